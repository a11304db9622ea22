#include "view/palettetexture.h"

#include <GL/gl.h>

#include <cstddef>

#include "model/colors.h"

unsigned int uploadPaletteTexture(const Palette& palette) {
    if (palette.size <= 0 || palette.rgba.size() < std::size_t(palette.size) * 4) return 0;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_1D, id);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Clamped to the edge texels: plain clamping blends the lowest and highest values with the
    // (black) border and draws them at half strength.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, palette.size, 0, GL_RGBA, GL_UNSIGNED_BYTE, palette.rgba.data());
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    return id;
}
