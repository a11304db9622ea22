// Colour helpers shared by the model and the view: HSV to RGB, material colours, the palette.
#pragma once

#include <vector>

void hsvToRgb(double h, double v, double s, float rgb[3]);
// Colour of a material (or of a 1-based position in a material list) as 4 bytes.
void materialColor(int a, unsigned char alpha, unsigned char out[4]);

struct Palette {
    int size = 100;
    int repeat = 0;
    int period = 100;
    int white = 0;
    std::vector<unsigned char> rgba;
    unsigned int textureId = 1;
    int alpha = 255;
};

// Hue in degrees of palette entry i; a period of 1 or less gives 0.
double paletteHue(int i, int size, int period);
void buildPalette(Palette& palette);
