// Writing a drawn frame to an image file, shared by the view's Save As Image and the headless
// render: the formats by file ending, labels drawn as pixels or as gl2ps text, and the raster
// and vector writers. Everything GL here runs in the current context.
#pragma once

#include <QString>
#include <functional>

class QFileDevice;
class QFont;
class QImage;
class QIODevice;

struct ImageFileFormat {
    const char* suffix;
    const char* tag;           // the filter's name in the save dialog
    const char* rasterFormat;  // QImageWriter's format; null for vector formats
    int vectorFormat;          // GL2PS_SVG, GL2PS_PDF or GL2PS_PS for vector formats
};

// The format of a file ending ("png", "svg", ...; case ignored); null when none has it.
const ImageFileFormat* imageFormatBySuffix(const QString& suffix);
// The format of a save-dialog filter ("PNG(*.png)"); null when none has it.
const ImageFileFormat* imageFormatByFilter(const QString& filter);

// A label at a model point in the current colour, drawn as pixels: works in any framebuffer.
// With the depth test on, faces in front of the view's middle plane hide it, as they hide the
// window's text.
void drawTextPixels(double x, double y, double z, const QString& text, const QFont& font);
// A label at a model point as gl2ps text, for vector output.
void drawTextVector(double x, double y, double z, const QString& text, const QFont& font);

// Writes `image` to the open `out` in the raster format at quality 95; false on failure.
bool writeRasterImage(QIODevice& out, const QImage& image, const ImageFileFormat& format);
// Writes the vector file of the frame `drawFrame` draws (gl2ps records it through GL's
// feedback; labels must go through drawTextVector) into the open `out`, titled `title`, with
// gl2ps's BSP sort when `bspSort`, else its simple sort. A frame too large for the feedback
// buffer is drawn again with a larger one. False on failure; `out` is then left partly
// written, so it should be a QSaveFile that is not committed.
bool writeVectorImage(QFileDevice& out, const ImageFileFormat& format, const QByteArray& title, bool bspSort,
                      const std::function<void()>& drawFrame);
