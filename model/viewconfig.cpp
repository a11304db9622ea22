/*
 * Parses "#RRGGBB" into three 0..1 floats, writing rgb only after all three pairs parse.
 */
#include "model/viewconfig.h"

bool parseColor(const QString& text, float rgb[3]) {
    if (text.size() != 7 || text[0] != QLatin1Char('#')) return false;
    float out[3];
    for (int c = 0; c < 3; ++c) {
        bool ok = false;
        const int v = text.mid(1 + 2 * c, 2).toInt(&ok, 16);
        // toInt would accept a signed pair such as "-1".
        if (!ok || text[1 + 2 * c] == QLatin1Char('+') || text[1 + 2 * c] == QLatin1Char('-')) return false;
        out[c] = float(v) / 255.0f;
    }
    for (int c = 0; c < 3; ++c) rgb[c] = out[c];
    return true;
}
