// Pictures of the view: supersampled raster images, gl2ps vector files and printing.
#include <GL/gl.h>

#include <QFileInfo>
#include <QGLFramebufferObject>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>

#include "model/modelclass.h"
#include "view/glwidget.h"
#include "view/imagefile.h"

#ifndef GL_MAX_RENDERBUFFER_SIZE
// Lets the renderbuffer limit be queried with GL headers that lack the name.
#define GL_MAX_RENDERBUFFER_SIZE 0x84E8
#endif

QString GLWidget::imageFilter() {
    return QStringLiteral("JPG(*.jpg *.jpeg);;PNG(*.png);;BMP(*.bmp);;SVG(*.svg);;PDF(*.pdf);;PS(*.ps);;");
}

// Renders the current frame into an offscreen buffer q times the widget size, with line and point
// widths and label fonts scaled by q. It then restores the view and redraws the window, and
// returns null when no context or buffer can be had. Example: an 800x600 widget with 4096x4096
// viewport limits gives limit min(5, 6) = 5, so q = 8 becomes 5 and the image is 4000x3000.
QImage GLWidget::grabSupersampled(int q) {
    if (!activateContext()) return QImage();
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    GLint dims[2] = {0, 0}, buffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &buffer);
    // Clears any errors the queries raised, so none stays queued for later checks. Where the
    // renderbuffer query is unknown, buffer stays 0 and is skipped below.
    while (glGetError() != GL_NO_ERROR) {
    }
    int limit = std::min(dims[0] / w, dims[1] / h);
    if (buffer > 0) limit = std::min({limit, buffer / w, buffer / h});
    // The upper bound is kept at least 1 so the clamp's range stays valid when the widget exceeds
    // the limits.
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
    // Fonts set in pixels, with a point size that is not positive, keep their size.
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
    // The projection was set for the offscreen size, so it is reset to the widget before the
    // window redraws.
    setupProjection(width(), height());
    updateGL();
    return image;
}

// Returns the name actually written, or an empty string with *error set. Without a known suffix,
// the dialog's filter picks the format (PNG when the filter is unknown too) and its suffix is
// appended: "plot" with "PDF(*.pdf)" becomes "plot.pdf".
QString GLWidget::saveImage(const QString& fileName, const QString& selectedFilter, QString* error) {
    QString name = fileName;
    const ImageFileFormat* format = imageFormatBySuffix(QFileInfo(name).suffix());
    if (!format) {
        format = imageFormatByFilter(selectedFilter);
        if (!format) format = imageFormatBySuffix(QStringLiteral("png"));
        name += QLatin1Char('.') + QLatin1String(format->suffix);
    }
    const QString failed = tr("Cannot write the image %1.").arg(name);
    // The old file is replaced only by commit, so a failed write leaves it as it was.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = failed;
        return QString();
    }
    bool written = false;
    if (format->rasterFormat) {
        written = writeRasterImage(file, grabSupersampled(config_.printingQuality), *format);
    } else if (activateContext()) {
        const QByteArray title = modelList_.count() > 1 ? modelList_.current()->name.toUtf8() : QByteArray();
        setupProjection(width(), height());
        frame_.setTextSink(drawTextVector);
        written = writeVectorImage(file, *format, title, config_.isBSPenable,
                                   [this] { frame_.draw(modelList_, frameScene()); });
        frame_.setTextSink(widgetTextSink());
        updateGL();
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
    // Fits the image to the page keeping its shape, then centres it. Example: 4000x3000 on a
    // 6000x4000 page becomes 5333x4000, offset 333 from the left.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport((page.width() - size.width()) / 2, (page.height() - size.height()) / 2, size.width(),
                        size.height());
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
}
