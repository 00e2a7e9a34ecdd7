// The current drawing colour and alpha, clearing in a colour, and the packing of colours
// with alpha. A script colour is 0x00BBGGRR; a device colour adds the alpha byte on top,
// so that its bytes in memory are R, G, B, A.
#pragma once

#include <cstdint>

extern uint32_t Draw_Color;  // current colour with the current alpha in its top byte
extern int Draw_Alpha;       // 0-255

// Keeps the current alpha.
void GR_Draw_Set_Color(uint32_t colour);
uint32_t GR_Draw_Set_Color3(int r, int g, int b);
uint32_t GR_Draw_Set_Color4(int r, int g, int b, float alpha);
// Draw_Color whole, alpha byte included.
uint32_t GR_Draw_Get_Color();
uint32_t GR_Draw_Get_D3DColor();
float GR_Draw_Get_Alpha();
// Sets the current alpha (0..1, truncated to a byte) and returns the new Draw_Color.
uint32_t GR_Draw_Set_Alpha(float alpha);

// Clears colour, depth and stencil of the current target: the colour word's bytes as
// R, G, B, A (so a script colour as given clears with alpha 0).
void GR_Draw_Clear(uint32_t colour);
void GR_Draw_Clear_Alpha(uint32_t colour, float alpha);

// Packing: each component keeps its low byte.
uint32_t GR_Draw_Create_Color(int r, int g, int b);
uint32_t GR_RGBA_To_D3DColor(int r, int g, int b, int a);
uint32_t GR_Color_To_D3DColor(uint32_t colour, int alpha);
uint32_t GR_D3DColor_Change_Alpha(uint32_t colour, int alpha);
uint32_t GR_D3DColor_To_Color(uint32_t colour);
// alpha capped at 1; 0 below 0, else the integer part of 255 x alpha.
int ConvertAlpha(float alpha);
