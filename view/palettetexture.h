// The palette as the 1D texture of function colouring, for the view and the headless render.
#pragma once

struct Palette;

// Uploads the palette under a new texture name in the current context and returns it; 0 (no
// texture made) when the palette is empty. The caller deletes the texture.
unsigned int uploadPaletteTexture(const Palette& palette);
