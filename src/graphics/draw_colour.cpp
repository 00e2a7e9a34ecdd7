// The current drawing colour and alpha.
#include "graphics/draw_colour.h"

#include <algorithm>

uint32_t Draw_Color = 0xFF000000u;
int Draw_Alpha = 255;

float GR_Draw_Get_Alpha() { return static_cast<float>(Draw_Alpha) / 255.0f; }

int ConvertAlpha(float alpha)
{
    float a = std::min(alpha, 1.0f);
    return a < 0 ? 0 : static_cast<int>(255 * a);
}

uint32_t GR_Draw_Set_Alpha(float alpha)
{
    Draw_Alpha = ConvertAlpha(alpha);
    Draw_Color = (Draw_Color & 0xFFFFFFu) | static_cast<uint32_t>(Draw_Alpha) << 24;
    return Draw_Color;
}

uint32_t GR_Color_To_D3DColor(uint32_t colour, int alpha)
{
    return static_cast<uint32_t>(alpha) << 24 | (colour & 0xFFFFFFu);
}
