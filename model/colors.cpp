/*
 * Turns hues into RGB bytes. hsvToRgb does the six-sector HSV conversion, and materialColor picks
 * a hue and value for a material number. paletteHue and buildPalette fill a Palette's rgba table
 * from its size, period, white flag and alpha.
 */
#include "model/colors.h"

#include <cmath>

// The arguments are hue, value, saturation in that order; a non-finite hue counts as 0.
void hsvToRgb(double h, double v, double s, float rgb[3]) {
    if (!std::isfinite(h)) h = 0;
    const double fl = std::floor(h / 60.0);
    const double f = h / 60.0 - fl;
    // Floor modulo, so negative hues land in the sector they belong to.
    int n = int(std::fmod(fl, 6.0));
    if (n < 0) n += 6;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r, g, b;
    switch (n) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
    }
    rgb[0] = float(r);
    rgb[1] = float(g);
    rgb[2] = float(b);
}

void materialColor(int a, unsigned char alpha, unsigned char out[4]) {
    double hue, value = 1;
    if (a < 1) {
        hue = 0;
    } else if (a < 4) {
        hue = (a - 1) * 80.0;
    } else {
        // Material 4 gives f 12, g 6, e 1, so hue 20 + 40 * -3 = -100, which hsvToRgb wraps to
        // 260. Material 13 doubles f to 24, giving value 0.75 and hue 10.
        long long e = 1, f = 12, g = 6;
        while (f < a) {
            e += 1;
            g = f;
            f *= 2;
        }
        value = 0.5 / double(e) + 0.5;
        hue = 240.0 / double(f) + (240.0 / double(g)) * double(a - g - 1);
    }
    float rgb[3];
    hsvToRgb(hue, value, 1.0, rgb);
    for (int c = 0; c < 3; ++c) out[c] = (unsigned char)(rgb[c] * 255.0f);
    out[3] = alpha;
}

double paletteHue(int i, int size, int period) {
    if (period <= 1) return 0;
    // A period of at most 1 returns before dividing by period - 1. With size 10 and period 5, i =
    // 0 gets hue 240, and the hues repeat every period entries counting back from the last.
    return double((size - i - 1) % period) * 240.0 / double(period - 1);
}

void buildPalette(Palette& palette) {
    // A negative size leaves an empty table.
    const int size = palette.size > 0 ? palette.size : 0;
    palette.rgba.assign(size_t(size) * 4, 0);
    for (int i = 0; i < size; ++i) {
        float rgb[3] = {1, 1, 1};
        if (!palette.white) hsvToRgb(paletteHue(i, size, palette.period), 0.9, 1.0, rgb);
        for (int c = 0; c < 3; ++c)
            palette.rgba[size_t(i) * 4 + size_t(c)] = (unsigned char)(rgb[c] * 255.0f);
        palette.rgba[size_t(i) * 4 + 3] = (unsigned char)palette.alpha;
    }
}
