/*
 * Sets up a desktop OpenGL context on EGL's surfaceless platform and points all drawing at a
 * framebuffer object built from one colour and one depth renderbuffer. create() runs in a fixed
 * order: display, API binding, config, context, make current, then the framebuffer entry points
 * (which need the current context), then the buffers. Each step that fails returns false with a
 * message naming that step, and most messages also carry the EGL error code. release() and
 * makeCurrent() move the context between threads, and read() copies the colour buffer into a
 * QImage. The destructor deletes the GL objects only while this context is current on the calling
 * thread, then tears EGL down.
 */
#include "tools/render/offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

namespace {
// Framebuffer objects are core since GL 3.0, beyond what <GL/gl.h> declares: looked up once
// the context is current.
struct FramebufferFunctions {
    // Each pointer stays null until resolve() fills it; resolve() stops at the first name it
    // cannot find, so the pointers after that one stay null.
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;

    // True only when all nine names resolved; because && short-circuits, no lookup is made after
    // the first missing name.
    bool resolve() {
        auto get = [](auto& f, const char* name) {
            // `auto& f` deduces each member's own pointer type, so the cast targets the exact PFN
            // type of that member.
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(eglGetProcAddress(name));
            return f != nullptr;
        };
        return get(genFramebuffers, "glGenFramebuffers") && get(bindFramebuffer, "glBindFramebuffer") &&
               get(deleteFramebuffers, "glDeleteFramebuffers") &&
               get(genRenderbuffers, "glGenRenderbuffers") && get(bindRenderbuffer, "glBindRenderbuffer") &&
               get(deleteRenderbuffers, "glDeleteRenderbuffers") &&
               get(renderbufferStorage, "glRenderbufferStorage") &&
               get(framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
               get(checkFramebufferStatus, "glCheckFramebufferStatus");
    }
};

// A single function-local table shared by every OffscreenContext; each create() resolves it again
// once its own context is current.
FramebufferFunctions& fbo() {
    static FramebufferFunctions functions;
    return functions;
}
}  // namespace

OffscreenContext::~OffscreenContext() {
    // display_ is set only after eglInitialize succeeded, so a null display_ means there is
    // nothing to tear down.
    if (!display_) return;
    const EGLDisplay display = EGLDisplay(display_);
    // GL names can only be deleted while their context is current on this thread; framebuffer_ is
    // non-zero only once create() reached genFramebuffers.
    if (context_ && eglGetCurrentContext() == EGLContext(context_) && framebuffer_) {
        fbo().bindFramebuffer(GL_FRAMEBUFFER, 0);
        fbo().deleteFramebuffers(1, &framebuffer_);
        fbo().deleteRenderbuffers(1, &colour_);
        fbo().deleteRenderbuffers(1, &depth_);
    }
    // The context is unbound before it is destroyed and before the display is terminated.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display, EGLContext(context_));
    eglTerminate(display);
}

bool OffscreenContext::create(int w, int h, QString* error) {
    // Sets `error` only when it is non-null and appends eglGetError() in hexadecimal; it always
    // returns false so callers can write `return fail(...)`.
    auto fail = [error](const QString& what) {
        if (error) *error = what + QStringLiteral(" (EGL error 0x%1)").arg(eglGetError(), 0, 16);
        return false;
    };
    // The surfaceless platform needs no X, Wayland or DRM device: Mesa renders in software.
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return fail(QStringLiteral("EGL has no platform displays"));
    const EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return fail(QStringLiteral("no surfaceless EGL display"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return fail(QStringLiteral("cannot initialise EGL"));
    // Stored right after initialisation so the destructor terminates the display even when a later
    // step fails.
    display_ = display;
    // Desktop GL, not GL ES: the frame is drawn with the fixed-function pipeline.
    if (!eglBindAPI(EGL_OPENGL_API)) return fail(QStringLiteral("EGL offers no desktop OpenGL"));
    // Asks for a pbuffer-capable, desktop-GL-renderable config with 8 bits per colour channel; no
    // depth size is requested because drawing goes to the renderbuffers made below, not to a
    // surface of this config.
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // Only the first matching config is taken; configs < 1 is checked because the call can succeed
    // with no match.
    if (!eglChooseConfig(display, attributes, &config, 1, &configs) || configs < 1)
        return fail(QStringLiteral("no EGL configuration for OpenGL"));
    const EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return fail(QStringLiteral("cannot create an OpenGL context"));
    // Stored before making it current, so a failure from here on still leaves the destructor a
    // context to destroy.
    context_ = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return fail(QStringLiteral("cannot make the OpenGL context current"));
    if (!fbo().resolve()) return fail(QStringLiteral("OpenGL has no framebuffer objects"));

    // Both sides are checked against the largest renderbuffer size; this failure carries no EGL
    // code because EGL was not involved.
    GLint limit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
    if (w > limit || h > limit) {
        if (error) *error = QStringLiteral("the image may be at most %1 pixels wide and high").arg(limit);
        return false;
    }
    // read() uses these sizes, so they must match the renderbuffer storage allocated below.
    width_ = w;
    height_ = h;
    // The framebuffer stays bound after create() returns, so all later drawing in this context
    // lands in it.
    fbo().genFramebuffers(1, &framebuffer_);
    fbo().bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Colour goes to attachment 0 as 8-bit RGBA; depth goes to the depth attachment as a 24-bit
    // renderbuffer of the same size.
    fbo().genRenderbuffers(1, &colour_);
    fbo().bindRenderbuffer(GL_RENDERBUFFER, colour_);
    fbo().renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    fbo().framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    fbo().genRenderbuffers(1, &depth_);
    fbo().bindRenderbuffer(GL_RENDERBUFFER, depth_);
    fbo().renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    fbo().framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // On an incomplete framebuffer the names stay in the members, and the destructor deletes them
    // while the context is current.
    if (fbo().checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = QStringLiteral("cannot make a %1x%2 framebuffer").arg(w).arg(h);
        return false;
    }
    // With a framebuffer object bound, drawing and glReadPixels must name its attachment, not a
    // window buffer.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

void OffscreenContext::release() {
    // Unbinds whatever context is current on this thread for this display; it does nothing before
    // create() has initialised EGL.
    if (display_) eglMakeCurrent(EGLDisplay(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool OffscreenContext::makeCurrent(QString* error) {
    // Fails when create() never stored both a display and a context; the message then carries the
    // current EGL error.
    if (display_ && context_ &&
        eglMakeCurrent(EGLDisplay(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGLContext(context_)))
        return true;
    if (error)
        *error = QStringLiteral("cannot make the OpenGL context current (EGL error 0x%1)")
                     .arg(eglGetError(), 0, 16);
    return false;
}

// Needs this context current on the calling thread, with the framebuffer from create() still
// bound.
QImage OffscreenContext::read() const {
    QImage image(width_, height_, QImage::Format_RGBA8888);
    // The image is null when width_ or height_ is zero, e.g. before create(), and it is returned
    // unread.
    if (image.isNull()) return image;
    // Waits for all queued drawing to finish before the pixels are read.
    glFinish();
    // RGBA rows are 4 bytes per pixel, e.g. 12 bytes for a width of 3, and QImage rows are 32-bit
    // aligned, so packing at 4 leaves no gap between rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Writes straight into the image's bits; the conversion below then drops alpha, giving the
    // opaque image that read() promises.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // GL rows run bottom up.
    return image.mirrored().convertToFormat(QImage::Format_RGB32);
}
