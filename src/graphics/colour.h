// Colour arithmetic used across the runner: script colours (0x00BBGGRR) unpacked into
// three-byte RGB and HSV colours, the conversions between them, and colour mixing.
#pragma once

#include <cstdint>

// Byte 0 is blue, byte 2 red.
struct TRGB {
    uint8_t b, g, r;
};
// Hue, saturation and value, each 0-255 (hue 0-255 stands for 0-360 degrees).
struct THSV {
    uint8_t h, s, v;
};

// Each component keeps its low byte.
TRGB Color_RGB(int r, int g, int b);
THSV Color_HSV(int h, int s, int v);

TRGB Color_ColorToRGB(uint32_t colour);
uint32_t Color_RGBToColor(TRGB rgb);
THSV Color_RGBtoHSV(TRGB rgb);
TRGB Color_HSVToRGB(THSV hsv);
THSV Color_ColorToHSV(uint32_t colour);
uint32_t Color_HSVToColor(THSV hsv);

// Per channel c1 x (1 - f) + c2 x f in single precision, rounded to nearest (halves to
// even); the result has no alpha byte.
uint32_t Color_Merge(uint32_t c1, uint32_t c2, float f);
TRGB Color_MergeRGB(TRGB c1, TRGB c2, float f);
uint32_t GR_Color_Merge(uint32_t c1, uint32_t c2, float f);
