// The text state. Measuring and drawing wait for the fonts unit (see text.h).
#include "graphics/text.h"

#include "gamedata/font.h"

namespace Graphics_Text {
int fontid = -1;
int halign = 0;
int valign = 0;
}

namespace {
// Both setters store their value through this, so 3 or -1 from a script becomes 0, which is left
// or top.
int Alignment(int a) { return (a == 1 || a == 2) ? a : 0; }
} // namespace

// The font is looked up only at this moment. The stored id is not tested again here if the set of
// fonts changes later.
void GR_Text_Set_Font(int font) { Graphics_Text::fontid = Font_Exists(font) ? font : -1; }
void GR_Text_Set_HAlign(int h) { Graphics_Text::halign = Alignment(h); }
void GR_Text_Set_VAlign(int v) { Graphics_Text::valign = Alignment(v); }

// The parameters are unnamed and unread, so the answer is the same for a null text.
int GR_Text_Width(const char*, int, int) { return 1; }
int GR_Text_Height(const char*, int, int) { return 1; }
void GR_Text_Draw(float, float, const char*, int, int) {}
void GR_Text_Draw_Transformed(float, float, const char*, int, int, float, float, float) {}
void GR_Text_Draw_Color(float, float, const char*, int, int, uint32_t, uint32_t, uint32_t, uint32_t, float) {}
void GR_Text_Draw_Transformed_Color(float, float, const char*, int, int, float, float, float, uint32_t, uint32_t,
                                    uint32_t, uint32_t, float)
{
}
