// Pictures of the view: supersampled raster images, gl2ps vector files and printing.
#include <GL/gl.h>
#include <gl2ps.h>
#include <unistd.h>

#include <QFileInfo>
#include <QFontMetrics>
#include <QGLFramebufferObject>
#include <QImageWriter>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>

#include "model/modelclass.h"
#include "view/glwidget.h"

#ifndef GL_MAX_RENDERBUFFER_SIZE
#define GL_MAX_RENDERBUFFER_SIZE 0x84E8
#endif

namespace {

struct ImageFormat {
    const char* suffix;
    const char* tag;           // the filter's name in the save dialog
    const char* rasterFormat;  // null for vector formats
    GLint vectorFormat;
};

const ImageFormat kImageFormats[] = {
    {"jpg", "JPG", "JPG", 0},        {"jpeg", "JPG", "JPG", 0},          {"png", "PNG", "PNG", 0},
    {"bmp", "BMP", "BMP", 0},        {"svg", "SVG", nullptr, GL2PS_SVG}, {"pdf", "PDF", nullptr, GL2PS_PDF},
    {"ps", "PS", nullptr, GL2PS_PS},
};

const ImageFormat* formatBySuffix(const QString& suffix) {
    for (const ImageFormat& f : kImageFormats)
        if (suffix.compare(QLatin1String(f.suffix), Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

const ImageFormat* formatByFilter(const QString& filter) {
    const QString tag = filter.section(QLatin1Char('('), 0, 0).trimmed();
    for (const ImageFormat& f : kImageFormats)
        if (tag.compare(QLatin1String(f.tag), Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

// A label drawn as pixels at a model point: works in any framebuffer, unlike the widget's
// text, which always goes to the window.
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
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glRasterPos3d(x, y, z);
    glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
    glPopAttrib();
}

}  // namespace

QString GLWidget::imageFilter() {
    return QStringLiteral("JPG(*.jpg *.jpeg);;PNG(*.png);;BMP(*.bmp);;SVG(*.svg);;PDF(*.pdf);;PS(*.ps);;");
}

QImage GLWidget::grabSupersampled(int q) {
    if (!activateContext()) return QImage();
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    GLint dims[2] = {0, 0}, buffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &buffer);
    while (glGetError() != GL_NO_ERROR) {
    }
    int limit = std::min(dims[0] / w, dims[1] / h);
    if (buffer > 0) limit = std::min({limit, buffer / w, buffer / h});
    q = std::clamp(q, 1, std::max(limit, 1));

    QGLFramebufferObjectFormat format;
    format.setAttachment(QGLFramebufferObject::Depth);
    QGLFramebufferObject fbo(w * q, h * q, format);
    if (!fbo.isValid()) return QImage();
    const ViewConfig saved = config_;
    config_.lineThickness *= q;
    config_.pointThickness *= q;
    fbo.bind();
    setupProjection(w * q, h * q);
    frame_.setTextSink([q](double x, double y, double z, const QString& text, const QFont& font) {
        QFont scaled(font);
        if (scaled.pointSizeF() > 0) scaled.setPointSizeF(scaled.pointSizeF() * q);
        drawTextPixels(x, y, z, text, scaled);
    });
    frame_.draw(modelList_, frameScene());
    glFinish();
    const QImage image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
    fbo.release();
    config_ = saved;
    frame_.setTextSink(widgetTextSink());
    setupProjection(width(), height());
    updateGL();
    return image;
}

QString GLWidget::saveImage(const QString& fileName, const QString& selectedFilter, QString* error) {
    QString name = fileName;
    const ImageFormat* format = formatBySuffix(QFileInfo(name).suffix());
    if (!format) {
        format = formatByFilter(selectedFilter);
        if (!format) format = formatBySuffix(QStringLiteral("png"));
        name += QLatin1Char('.') + QLatin1String(format->suffix);
    }
    const QString failed = tr("Cannot write the image %1.").arg(name);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = failed;
        return QString();
    }
    bool written = false;
    if (format->rasterFormat) {
        const QImage image = grabSupersampled(config_.printingQuality);
        QImageWriter writer(&file, format->rasterFormat);
        writer.setQuality(95);
        written = !image.isNull() && writer.write(image);
    } else if (activateContext()) {
        // gl2ps writes through a FILE*: the save file's own descriptor, so the commit below
        // still decides whether the old file is replaced.
        FILE* out = fdopen(dup(file.handle()), "wb");
        if (out) {
            const QByteArray title =
                modelList_.count() > 1 ? modelList_.current()->name.toUtf8() : QByteArray();
            const QByteArray path = QFile::encodeName(name);
            setupProjection(width(), height());
            frame_.setTextSink([](double x, double y, double z, const QString& text, const QFont& font) {
                glRasterPos3d(x, y, z);
                gl2psText(text.toUtf8().constData(), "Helvetica", GLshort(std::max(font.pointSize(), 8)));
            });
            // A frame too large for the feedback buffer is drawn again with twice the buffer,
            // so a large model never yields a cut-off file.
            GLint state = GL2PS_OVERFLOW;
            for (GLint size = 4 << 20; state == GL2PS_OVERFLOW && size > 0 && size <= (1 << 30); size *= 2) {
                std::rewind(out);
                if (ftruncate(fileno(out), 0) != 0) break;
                if (gl2psBeginPage(title.constData(), "Polyvane", nullptr, format->vectorFormat,
                                   config_.isBSPenable ? GL2PS_BSP_SORT : GL2PS_SIMPLE_SORT,
                                   GL2PS_USE_CURRENT_VIEWPORT, GL_RGBA, 0, nullptr, 0, 0, 0, size, out,
                                   path.constData()) != GL2PS_SUCCESS)
                    break;
                frame_.draw(modelList_, frameScene());
                state = gl2psEndPage();
            }
            frame_.setTextSink(widgetTextSink());
            written = state == GL2PS_SUCCESS && std::fflush(out) == 0 && !std::ferror(out);
            std::fclose(out);
            updateGL();
        }
    }
    if (!written || !file.commit()) {
        if (error) *error = failed;
        return QString();
    }
    return name;
}

void GLWidget::save2pic() {
    QString selected;
    const QString name = host_->imageFileName(imageFilter(), &selected);
    if (name.isEmpty()) return;
    QString error;
    if (saveImage(name, selected, &error).isEmpty()) host_->viewWarning(error);
}

void GLWidget::printGLpreview() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &GLWidget::printGLprint);
    preview.exec();
}

void GLWidget::printGLprint(QPrinter* printer) {
    const QImage image = grabSupersampled(config_.printingQuality);
    if (image.isNull()) return;
    QPainter painter(printer);
    const QRect page = painter.viewport();
    QSize size = image.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport((page.width() - size.width()) / 2, (page.height() - size.height()) / 2, size.width(),
                        size.height());
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
}
