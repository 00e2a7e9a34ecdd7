// RGB and HSV colours and colour mixing.
#include "graphics/colour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
// Single-precision counterpart of the mix, rounding ties to even in the default mode: 0 and 255 at
// 0.5 give 127.5, then 128.
uint8_t MergeChannel(int a, int b, float f)
{
    float mixed = std::nearbyintf(static_cast<float>(a) * (1.0f - f) + static_cast<float>(b) * f);
    // A mix far outside the channel's range (an amount far outside 0..1) keeps the low
    // byte of the 32-bit integer it converts to, the lowest integer when it does not fit.
    int whole = (mixed > -2147483648.0f && mixed < 2147483648.0f) ? static_cast<int>(mixed) : INT32_MIN;
    return static_cast<uint8_t>(whole);
}

// Truncates instead of rounding, so 0.5 becomes 127; unit is expected within 0 to 1.
uint8_t Byte(double unit) { return static_cast<uint8_t>(static_cast<int>(unit * 255.0)); }
}  // namespace

TRGB Color_RGB(int r, int g, int b)
{
    // TRGB is initialised in the order blue, green, red, the reverse of the parameters.
    return TRGB{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
}

THSV Color_HSV(int h, int s, int v)
{
    return THSV{static_cast<uint8_t>(h), static_cast<uint8_t>(s), static_cast<uint8_t>(v)};
}

TRGB Color_ColorToRGB(uint32_t colour)
{
    return Color_RGB(static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                     static_cast<int>(colour >> 16 & 0xFF));
}

uint32_t Color_RGBToColor(TRGB rgb)
{
    return rgb.r | static_cast<uint32_t>(rgb.g) << 8 | static_cast<uint32_t>(rgb.b) << 16;
}

// Hue is worked out in degrees and stored scaled to 0 to 255: pure green gives 120 degrees, stored
// as 85.
THSV Color_RGBtoHSV(TRGB rgb)
{
    double r = rgb.r / 255.0, g = rgb.g / 255.0, b = rgb.b / 255.0;
    double v = std::max({r, g, b});
    double s = 0, h = 0;
    if (v != 0) {
        double delta = v - std::min({r, g, b});
        s = delta / v;
        // Greys have a delta of 0; skipping them avoids the division and leaves hue 0.
        if (s != 0) {
            if (r == v)
                h = (g - b) * 60 / delta;
            else if (g == v)
                h = (b - r) * 60 / delta + 120;
            else
                h = (r - g) * 60 / delta + 240;
            // Reds leaning to blue come out negative: (255, 0, 128) gives about -30, which becomes
            // 330.
            if (h < 0) h += 360;
        }
    }
    return THSV{static_cast<uint8_t>(static_cast<int>(h * 255 / 360)), Byte(s), Byte(v)};
}

TRGB Color_HSVToRGB(THSV hsv)
{
    double s = hsv.s / 255.0, v = hsv.v / 255.0;
    if (s == 0) return TRGB{Byte(v), Byte(v), Byte(v)};
    double h = hsv.h * 360.0 / 255.0;
    // Byte 255 is a full turn, the same hue as 0; without this the sector would be 6.
    if (h == 360) h = 0;
    h /= 60;
    // The whole part picks one of six 60-degree sectors, f is the position inside it. Byte 85
    // gives sector 2 with f = 0, which at full s and v returns pure green.
    int i = static_cast<int>(h);
    double f = h - i;
    double p = (1 - s) * v, q = (1 - s * f) * v, t = (1 - s * (1 - f)) * v;
    double r, g, b;
    switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    return TRGB{Byte(b), Byte(g), Byte(r)};
}

THSV Color_ColorToHSV(uint32_t colour) { return Color_RGBtoHSV(Color_ColorToRGB(colour)); }

uint32_t Color_HSVToColor(THSV hsv) { return Color_RGBToColor(Color_HSVToRGB(hsv)); }

TRGB Color_MergeRGB(TRGB c1, TRGB c2, float f)
{
    return TRGB{MergeChannel(c1.b, c2.b, f), MergeChannel(c1.g, c2.g, f), MergeChannel(c1.r, c2.r, f)};
}

// The top byte of both colours is lost, and that of the result is 0.
uint32_t Color_Merge(uint32_t c1, uint32_t c2, float f)
{
    return Color_RGBToColor(Color_MergeRGB(Color_ColorToRGB(c1), Color_ColorToRGB(c2), f));
}

uint32_t GR_Color_Merge(uint32_t c1, uint32_t c2, float f) { return Color_Merge(c1, c2, f); }
