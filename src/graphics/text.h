// Text: the current font and alignment, measuring and drawing. The font choice and the
// alignments are kept now; measuring and drawing need the fonts and their layout, which
// come with the fonts unit: until then every text measures 1 x 1 and nothing is drawn.
#pragma once

#include <cstdint>

namespace Graphics_Text {
extern int fontid;  // -1: the built-in default font
extern int halign;  // 0 left, 1 centre, 2 right
extern int valign;  // 0 top, 1 middle, 2 bottom
}

// An index without a font selects the default font (-1).
void GR_Text_Set_Font(int font);
// 2 and 1 are kept, anything else gives 0.
void GR_Text_Set_HAlign(int h);
void GR_Text_Set_VAlign(int v);

// A negative sep stands for the font's height, a negative wrap for no wrapping. The
// text is not changed (the layout works on its own copy).
int GR_Text_Width(const char* text, int sep, int wrap);
int GR_Text_Height(const char* text, int sep, int wrap);
void GR_Text_Draw(float x, float y, const char* text, int sep, int wrap);
// angle in degrees.
void GR_Text_Draw_Transformed(float x, float y, const char* text, int sep, int wrap, float xscale, float yscale,
                              float angle);
void GR_Text_Draw_Color(float x, float y, const char* text, int sep, int wrap, uint32_t c1, uint32_t c2,
                        uint32_t c3, uint32_t c4, float alpha);
void GR_Text_Draw_Transformed_Color(float x, float y, const char* text, int sep, int wrap, float xscale,
                                    float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                    float alpha);
