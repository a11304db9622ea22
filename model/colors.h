// Colour helpers shared by the model and the view: HSV to RGB, material colours, the palette.
#pragma once

#include <vector>

// Note the order: value before saturation. The hue is in degrees and wraps (a negative one
// too; NaN or infinity reads as 0); v and s are in 0..1 and not clamped. rgb gets 0..1.
void hsvToRgb(double h, double v, double s, float rgb[3]);
// Colour of a material (or of a 1-based position in a material list) as 4 bytes.
// Red, green and blue bytes, then `alpha`. Numbers below 1 are all red; from 4 on the hues
// halve their spacing at each doubling and darken slowly, so neighbours stay apart.
void materialColor(int a, unsigned char alpha, unsigned char out[4]);

// The function colouring's palette and its texture. The view owns the one in use.
struct Palette {
    // Entries in `rgba`; the palette panel sets it to `period` unless the palette repeats.
    int size = 100;
    // Non-zero when the hue cycle repeats along the palette (the panel's choice).
    int repeat = 0;
    // Entries per hue cycle, red to blue.
    int period = 100;
    // Non-zero: every entry white (the colour lines then carry the values).
    int white = 0;
    // 4 bytes per entry, filled by buildPalette.
    std::vector<unsigned char> rgba;
    // The GL texture name once the view has uploaded it; the view deletes it.
    unsigned int textureId = 1;
    // The alpha byte of every entry.
    int alpha = 255;
};

// Hue in degrees of palette entry i; a period of 1 or less gives 0.
// Entry i is 0-based; the last entry is red (0) and hues rise towards blue (240) down to the
// first, so low function values are blue.
double paletteHue(int i, int size, int period);
// Refills `rgba` from size, period, white and alpha (saturation 1, value 0.9); a size of 0 or
// less leaves it empty. Touches no GL: the view uploads the result.
void buildPalette(Palette& palette);
