// The palette as a 1D texture for the function face mode.
#include <GL/gl.h>

#include "view/glwidget.h"
#include "view/palettetexture.h"

void GLWidget::uploadPalette() {
    if (!glReady_) return;
    makeCurrent();
    // A new name per upload would leak one texture per palette change.
    if (paletteUploaded_) glDeleteTextures(1, &palette_.textureId);
    paletteUploaded_ = false;
    const unsigned int id = uploadPaletteTexture(palette_);
    if (id == 0) return;
    palette_.textureId = id;
    paletteUploaded_ = true;
}

void GLWidget::rebuildPalette() {
    buildPalette(palette_);
    uploadPalette();
}
