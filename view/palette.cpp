// The palette as a 1D texture for the function face mode.
#include <GL/gl.h>

#include "view/glwidget.h"

void GLWidget::uploadPalette() {
    if (!glReady_) return;
    makeCurrent();
    // A new name per upload would leak one texture per palette change.
    if (paletteUploaded_) glDeleteTextures(1, &palette_.textureId);
    paletteUploaded_ = false;
    if (palette_.size <= 0 || palette_.rgba.size() < size_t(palette_.size) * 4) return;
    GLuint id = 0;
    glGenTextures(1, &id);
    palette_.textureId = id;
    paletteUploaded_ = true;
    glBindTexture(GL_TEXTURE_1D, id);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Clamped to the edge texels: plain clamping blends the lowest and highest values with the
    // (black) border and draws them at half strength.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, palette_.size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 palette_.rgba.data());
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void GLWidget::rebuildPalette() {
    buildPalette(palette_);
    uploadPalette();
}
