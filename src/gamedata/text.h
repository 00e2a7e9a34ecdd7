// Text: the current font and alignment, splitting a text into lines ('#', line feeds and
// carriage returns break lines, "\#" writes a '#', a wrap width breaks between words),
// measuring, and drawing each line through the font in the current colour and alpha or
// with four corner colours, scaled and turned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CFontTS;

namespace Graphics_Text {
// The current font and alignment; TextState{} holds their start values.
struct TextState {
    int fontid = -1;             // -1: the built-in default font
    CFontTS* thefont = nullptr;  // the font of the current operation
    CFontTS* deffont = nullptr;  // the default font, built on first need, owned here
    int halign = 0;              // 0 left, 1 centre, 2 right
    int valign = 0;              // 0 top, 1 middle, 2 bottom
};
extern TextState g_Text;

}  // namespace Graphics_Text

// The lines of one text: zero-terminated UTF-16 lines inside the one buffer it owns.
class TStringList {
public:
    void Add(const uint16_t* line) { m_lines.push_back(line); }
    void Clear()
    {
        m_lines.clear();
        m_buffer.clear();
    }
    int Count() const { return int(m_lines.size()); }
    const uint16_t* Line(int i) const { return m_lines[size_t(i)]; }
    std::vector<uint16_t>& Buffer() { return m_buffer; }

private:
    std::vector<const uint16_t*> m_lines;
    std::vector<uint16_t> m_buffer;
};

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
void GR_Text_Draw_Color(float x, float y, const char* text, int sep, int wrap, uint32_t c1, uint32_t c2, uint32_t c3,
                        uint32_t c4, float alpha);
void GR_Text_Draw_Transformed_Color(float x, float y, const char* text, int sep, int wrap, float xscale, float yscale,
                                    float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);

// Fills list with the lines of text (rewritten in place by the '#' handling); a null text
// leaves the list as it is.
void Split_TextBlock(char* text, int wrap, TStringList& list);
// Resolves thefont: the chosen font while it exists, else the default font.
void SetFont();
void MakeDefaultFont();
void FINALIZE_Graphics_Text();
