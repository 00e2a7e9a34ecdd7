// The current drawing colour and alpha, and the packing of colours with alpha.
// A script colour is 0x00BBGGRR; a device colour adds the alpha byte on top.
#pragma once

#include <cstdint>

extern uint32_t Draw_Color;  // current colour with the current alpha in its top byte
extern int Draw_Alpha;       // 0-255

float GR_Draw_Get_Alpha();
// Sets the current alpha (0..1, truncated to a byte) and returns the new Draw_Color.
uint32_t GR_Draw_Set_Alpha(float alpha);
uint32_t GR_Color_To_D3DColor(uint32_t colour, int alpha);
// alpha capped at 1; 0 below 0, else the integer part of 255 x alpha.
int ConvertAlpha(float alpha);
