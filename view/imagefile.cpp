#include "view/imagefile.h"

#include <GL/gl.h>
#include <gl2ps.h>
#include <unistd.h>

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {
const ImageFileFormat kImageFormats[] = {
    {"jpg", "JPG", "JPG", 0},        {"jpeg", "JPG", "JPG", 0},          {"png", "PNG", "PNG", 0},
    {"bmp", "BMP", "BMP", 0},        {"svg", "SVG", nullptr, GL2PS_SVG}, {"pdf", "PDF", nullptr, GL2PS_PDF},
    {"ps", "PS", nullptr, GL2PS_PS},
};
}  // namespace

const ImageFileFormat* imageFormatBySuffix(const QString& suffix) {
    for (const ImageFileFormat& f : kImageFormats)
        if (suffix.compare(QLatin1String(f.suffix), Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

const ImageFileFormat* imageFormatByFilter(const QString& filter) {
    const QString tag = filter.section(QLatin1Char('('), 0, 0).trimmed();
    for (const ImageFileFormat& f : kImageFormats)
        if (tag.compare(QLatin1String(f.tag), Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

void drawTextPixels(double x, double y, double z, const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    const int w = std::max(metrics.horizontalAdvance(text), 1), h = std::max(metrics.height(), 1);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor::fromRgbF(colour[0], colour[1], colour[2]));
        painter.drawText(0, metrics.ascent(), text);
    }
    image = image.mirrored();  // GL rows run bottom up
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The depth test stays as the caller set it, at the middle of the depth range: the window's
    // text is drawn there (Qt's paint engine ignores the point's depth), and pictures should
    // hide the labels the screen hides.
    glDepthRange(0.5, 0.5);
    glRasterPos3d(x, y, z);
    // The baseline on the point, as the window's text has it: the image's bottom row is the
    // lowest descent, so it starts that far below.
    glBitmap(0, 0, 0, 0, 0, GLfloat(-metrics.descent()), nullptr);
    glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
    glPopAttrib();
}

void drawTextVector(double x, double y, double z, const QString& text, const QFont& font) {
    glRasterPos3d(x, y, z);
    gl2psText(text.toUtf8().constData(), "Helvetica", GLshort(std::max(font.pointSize(), 8)));
}

bool writeRasterImage(QIODevice& out, const QImage& image, const ImageFileFormat& format) {
    if (image.isNull() || !format.rasterFormat) return false;
    QImageWriter writer(&out, format.rasterFormat);
    writer.setQuality(95);
    return writer.write(image);
}

bool writeVectorImage(QFileDevice& out, const ImageFileFormat& format, const QByteArray& title, bool bspSort,
                      const std::function<void()>& drawFrame) {
    if (format.rasterFormat || out.handle() < 0) return false;
    // gl2ps writes through a FILE*: the device's own descriptor, so a save file's commit still
    // decides whether the old file is replaced.
    FILE* file = fdopen(dup(out.handle()), "wb");
    if (!file) return false;
    const QByteArray path = QFile::encodeName(out.fileName());
    GLint state = GL2PS_OVERFLOW;
    for (GLint size = 4 << 20; state == GL2PS_OVERFLOW && size > 0 && size <= (1 << 30); size *= 2) {
        std::rewind(file);
        if (ftruncate(fileno(file), 0) != 0) break;
        if (gl2psBeginPage(title.constData(), "Polyvane", nullptr, format.vectorFormat,
                           bspSort ? GL2PS_BSP_SORT : GL2PS_SIMPLE_SORT, GL2PS_USE_CURRENT_VIEWPORT, GL_RGBA,
                           0, nullptr, 0, 0, 0, size, file, path.constData()) != GL2PS_SUCCESS)
            break;
        drawFrame();
        state = gl2psEndPage();
    }
    const bool written = state == GL2PS_SUCCESS && std::fflush(file) == 0 && !std::ferror(file);
    return std::fclose(file) == 0 && written;
}
