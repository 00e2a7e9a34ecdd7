// The current drawing colour and alpha.
#include "graphics/draw_colour.h"

#include "graphics/graphics.h"

#include <algorithm>

// Keeps the current drawing colour and alpha in two globals that must agree: the setters rebuild
// Draw_Color so that its top byte equals Draw_Alpha, starting from opaque black. Clearing ignores
// both and uses only the colour it is given. Code that writes Draw_Alpha directly must repack
// Draw_Color as well.
uint32_t Draw_Color = 0xFF000000u;
int Draw_Alpha = 255;

int ConvertAlpha(float alpha)
{
    float a = std::min(alpha, 1.0f);
    return a < 0 ? 0 : static_cast<int>(255 * a);
}

void GR_Draw_Set_Color(uint32_t colour) { Draw_Color = GR_Color_To_D3DColor(colour, Draw_Alpha); }

uint32_t GR_Draw_Set_Color3(int r, int g, int b)
{
    GR_Draw_Set_Color(GR_Draw_Create_Color(r, g, b));
    return Draw_Color;
}

uint32_t GR_Draw_Set_Color4(int r, int g, int b, float alpha)
{
    // The alpha must be stored first, because setting the colour packs whatever Draw_Alpha holds
    // at that moment.
    Draw_Alpha = ConvertAlpha(alpha);
    return GR_Draw_Set_Color3(r, g, b);
}

uint32_t GR_Draw_Get_Color() { return Draw_Color; }
uint32_t GR_Draw_Get_D3DColor() { return Draw_Color; }
// Returns the stored byte's value, not the float that was set: 0.5 is kept as 127 and reads back
// as about 0.498.
float GR_Draw_Get_Alpha() { return static_cast<float>(Draw_Alpha) / 255.0f; }

uint32_t GR_Draw_Set_Alpha(float alpha)
{
    Draw_Alpha = ConvertAlpha(alpha);
    Draw_Color = GR_D3DColor_Change_Alpha(Draw_Color, Draw_Alpha);
    return Draw_Color;
}

void GR_Draw_Clear(uint32_t colour)
{
    Graphics::Clear(colour, 1.0f, 0, eClear_Target | eClear_ZBuffer | eClear_Stencil);
}

void GR_Draw_Clear_Alpha(uint32_t colour, float alpha)
{
    GR_Draw_Clear(colour | static_cast<uint32_t>(ConvertAlpha(alpha)) << 24);
}

uint32_t GR_Draw_Create_Color(int r, int g, int b)
{
    return static_cast<uint32_t>(r & 0xFF) | static_cast<uint32_t>(g & 0xFF) << 8 |
           static_cast<uint32_t>(b & 0xFF) << 16;
}

uint32_t GR_RGBA_To_D3DColor(int r, int g, int b, int a)
{
    return GR_Draw_Create_Color(r, g, b) | static_cast<uint32_t>(a & 0xFF) << 24;
}

uint32_t GR_Color_To_D3DColor(uint32_t colour, int alpha)
{
    return static_cast<uint32_t>(alpha) << 24 | (colour & 0xFFFFFFu);
}

uint32_t GR_D3DColor_Change_Alpha(uint32_t colour, int alpha) { return GR_Color_To_D3DColor(colour, alpha); }
uint32_t GR_D3DColor_To_Color(uint32_t colour) { return colour; }
