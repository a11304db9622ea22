// A desktop OpenGL context with no window system: Mesa's surfaceless EGL platform, drawing
// into a framebuffer object of a fixed size. GL calls dispatch through the same GL library as
// the viewer's, so the view's drawing code runs in it unchanged.
#pragma once

#include <QImage>
#include <QString>

class OffscreenContext {
public:
    OffscreenContext() = default;
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Makes a context current with a w x h colour and depth framebuffer bound for drawing;
    // false, with `error` set, when the platform, the context or the buffer cannot be had.
    bool create(int w, int h, QString* error);
    // Hands the context over to another thread: release it on the thread that has it, then
    // make it current on the other (false, with `error` set, when that fails). The buffer
    // stays bound.
    void release();
    bool makeCurrent(QString* error);
    // The framebuffer's pixels, top row first, without alpha.
    QImage read() const;

private:
    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
    unsigned int framebuffer_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};
