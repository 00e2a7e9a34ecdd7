// Text layout: the font choice and alignments, line splitting with word wrap, measuring,
// and drawing line by line through the current font.
#include "gamedata/text.h"

#include "foundation/text.h"
#include "gamedata/font.h"
#include "graphics/draw_colour.h"
#include "graphics/graphics_perf.h"
#include "graphics/rom_disk.h"
#include "graphics/texture_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Graphics_Text {
// Lays out text in three steps: resolve the font, split the text into lines, then measure or draw
// each line. SetFont has to run before the lines are built, because wrapping measures characters
// through g_Text.thefont. The plain and the turned drawing loops only compute positions and leave
// the drawing to a callable, so the one-colour and four-colour forms share them. The font and
// alignment in g_Text are shared by all of these calls.
TextState g_Text;
}  // namespace Graphics_Text

using namespace Graphics_Text;

namespace {
// Stands for no wrapping and is compared exactly in Split_TextBlock, so a caller who passes this
// very width gets unwrapped text too.
constexpr int kNoWrap = 10000000;
constexpr uint16_t kLineFeed = 10, kCarriageReturn = 13, kSpace = 32;
constexpr unsigned kPerfColour = 0xFFFF00;
constexpr float kPi = 3.1415927f;

int Alignment(int a) { return (a == 1 || a == 2) ? a : 0; }

// Splits a copy of the text, so that the caller's text stays as it was.
struct Lines {
    TStringList list;
    explicit Lines(const char* text, int wrap)
    {
        if (text == nullptr) return;
        std::string copy(text);
        // The copy may die at the end of this constructor, since the lines point into the list's
        // own buffer and not into the string.
        Split_TextBlock(copy.data(), wrap, list);
    }
};

int FontHeight() { return g_Text.thefont ? g_Text.thefont->TextHeight(nullptr) : 0; }
int LineWidth(const uint16_t* line) { return g_Text.thefont ? g_Text.thefont->TextWidth(line) : 0; }
// Only a negative value is replaced. A separation of 0 is kept and puts all lines at the same
// height.
int Separation(int sep) { return sep < 0 ? FontHeight() : sep; }
uint32_t CurrentColour() { return Draw_Color & 0xFFFFFFu; }

// The x offset of a plain line: left 0, centre -(width / 2), right -width.
int PlainOffset(int width)
{
    // Integer division drops the half: a width of 15 is moved by -7.
    if (g_Text.halign == 1) return -(width / 2);
    if (g_Text.halign == 2) return -width;
    return 0;
}

// The offset along a turned line, truncated (current colour) or rounded (colour forms).
float TurnedOffset(int width, float xscale, bool rounded)
{
    // The two modes differ at halves: a scaled width of 15 gives 7.5, which is truncated to 7 but
    // rounded to 8 in the default rounding mode.
    const float full = float(width) * xscale;
    if (g_Text.halign == 1) return rounded ? -float(std::lrint(full * 0.5f)) : -std::trunc(full * 0.5f);
    if (g_Text.halign == 2) return rounded ? -float(std::lrint(full)) : -std::trunc(full);
    return 0.0f;
}

template <class DrawLine>
void DrawPlain(float x, float y, const char* text, int sep, int wrap, DrawLine draw)
{
    SetFont();
    Lines lines(text, wrap);
    sep = Separation(sep);
    const int k = lines.list.Count();
    // The block is taken as k times sep high. Three lines at 15 make 45, so the middle alignment
    // moves up by 22 and the bottom one by 45.
    if (g_Text.valign == 1)
        y -= float((k * sep) / 2);
    else if (g_Text.valign == 2)
        y -= float(k * sep);
    for (int i = 0; i < k; ++i) {
        const uint16_t* line = lines.list.Line(i);
        // An empty line draws nothing but still advances y below. The check on thefont also lets
        // the callables use it without a test of their own.
        if (line[0] != 0 && g_Text.thefont) draw(x + float(PlainOffset(LineWidth(line))), y, line);
        y += float(sep);
    }
}

template <class DrawLine>
void DrawTurned(float x, float y, const char* text, int sep, int wrap, float xscale, float yscale, float angle,
                bool rounded, DrawLine draw)
{
    SetFont();
    Lines lines(text, wrap);
    sep = Separation(sep);
    const int k = lines.list.Count();
    const float a = kPi * angle / 180.0f, c = std::cos(a), s = std::sin(a);
    // The step from one line to the next is at right angles to the text. With sep 20, yscale 2 and
    // angle 0 it is (0, 40); at 90 degrees it becomes (40, 0), so the lines follow each other to
    // the right.
    const float dx = s * yscale * float(sep), dy = c * yscale * float(sep);
    if (g_Text.valign == 1) {
        x -= float(std::lrint(float(k) * dx * 0.5f));
        y -= float(std::lrint(float(k) * dy * 0.5f));
    } else if (g_Text.valign == 2) {
        x -= float(std::lrint(float(k) * dx));
        y -= float(std::lrint(float(k) * dy));
    }
    for (int i = 0; i < k; ++i) {
        const uint16_t* line = lines.list.Line(i);
        if (line[0] != 0 && g_Text.thefont) {
            const float t = TurnedOffset(LineWidth(line), xscale, rounded);
            // The offset runs along the turned line, with y growing downwards. At 90 degrees a
            // centred line with a scaled width of 100 has t = -50, so it starts 50 lower and runs
            // upwards.
            draw(x + t * c, y - t * s, line);
        }
        x += dx;
        y += dy;
    }
}
}  // namespace

void GR_Text_Set_Font(int font)
{
    if (!Font_Exists(font)) {
        MakeDefaultFont();
        g_Text.fontid = -1;
    } else {
        g_Text.fontid = font;
    }
}

void GR_Text_Set_HAlign(int h) { g_Text.halign = Alignment(h); }
void GR_Text_Set_VAlign(int v) { g_Text.valign = Alignment(v); }

void MakeDefaultFont()
{
    if (g_Text.deffont) return;
    // The built-in images are set up on first use, before the page is asked for.
    if (!RomDisk::ms_pRomDiskBase) RomDisk::Init(g_RomDiskData);
    // The debug-font page of the built-in images, in a texture-table slot of its own.
    Texture* page = RomDisk::LoadTexture(kRomDiskDebugFont);
    // Without a page the id is -1, yet the font is still created, so deffont is set afterwards and
    // the function does its work just once.
    const int id = page ? GR_Texture_Add(page, 256, 128) : -1;
    g_Text.deffont = new CFontTS(g_DebugFontGlyphs, kDebugFontFirstChar, kDebugFontLastChar, id);
}

void SetFont()
{
    // Checked for each operation and not just when the font is chosen, so a font deleted in
    // between gives way to the default one.
    if (Font_Exists(g_Text.fontid)) {
        g_Text.thefont = Font_Data(g_Text.fontid);
        return;
    }
    MakeDefaultFont();
    g_Text.thefont = g_Text.deffont;
}

void FINALIZE_Graphics_Text()
{
    // thefont may point to the same object, so it is cleared before the delete to avoid a dangling
    // pointer. With deffont null again, MakeDefaultFont can build a new one.
    if (g_Text.thefont == g_Text.deffont) g_Text.thefont = nullptr;
    delete g_Text.deffont;
    g_Text.deffont = nullptr;
}

void Split_TextBlock(char* text, int wrap, TStringList& list)
{
    if (text == nullptr) return;
    list.Clear();
    const int n = String_Replace_Hash(text);
    std::vector<uint16_t>& buffer = list.Buffer();
    // The buffer gets its full size before any line is added, because the list stores pointers
    // into it and a later growth would invalidate them. The extra element holds the terminator of
    // a line that ends at n.
    buffer.assign(size_t(n) + 1, 0);
    const char* cursor = text;
    for (int i = 0; i < n; ++i) buffer[size_t(i)] = utf8_extract_char(&cursor);
    uint16_t* b = buffer.data();
    // Ends a line by overwriting the character at end, so the caller must continue behind it. For
    // "ab", a line feed and "cd", the calls are (0, 2) and (3, 5).
    auto addLine = [&](int start, int end) {
        b[end] = 0;
        list.Add(b + start);
    };

    const int width = wrap >= 0 ? wrap : kNoWrap;
    int s = 0;
    while (s < n) {
        if (width == kNoWrap) {
            int e = s;
            while (e < n && b[e] != kLineFeed && b[e] != kCarriageReturn) ++e;
            addLine(s, e);
            s = e + 1;
            continue;
        }
        // Leading spaces stay in the line but are not measured.
        int i = s;
        while (i < n && b[i] == kSpace) ++i;
        int measured = 0;
        while (i < n && measured < width && b[i] != kCarriageReturn) {
            measured += g_Text.thefont ? g_Text.thefont->GetShift(b[i]) : 0;
            ++i;
        }
        // The loop stops once the width is reached or passed, and only a character that went past
        // it is given back. With shifts of 10, width 25 keeps two characters and width 30 keeps
        // three.
        if (measured > width) --i;
        if (i < n && b[i] == kCarriageReturn) {
            addLine(s, i);
            s = i + 1;
            continue;
        }
        // Not even one character fits: the rest of the text is dropped.
        if (i == s) break;
        int e = i;
        // A cut inside a word moves back to the space before it. For "hello big world" at width
        // 100 and shifts of 10, i is 10, on the "w"; e goes back to 9, the line is "hello big" and
        // the next one starts at 10.
        if (i < n && b[i] != kSpace)
            while (e > s && b[e] != kSpace) --e;
        if (e > s) {
            while (e > s && b[e - 1] == kSpace) --e;
            if (e > s) addLine(s, e);
            // Continues one past the trimmed end, so when several spaces stood at the break the
            // others lead the next line. As e is at least s, each pass moves forward and the loop
            // ends.
            s = e + 1;
        } else {
            // A word wider than the wrap width stands whole on its own line.
            e = s;
            while (e < n && b[e] != kSpace) ++e;
            if (e > s) addLine(s, e);
            s = e + 1;
        }
    }
}

int GR_Text_Width(const char* text, int, int wrap)
{
    SetFont();
    Lines lines(text, wrap);
    // Starts at 1, so a text without lines is 1 wide, matching the height of 1 in GR_Text_Height.
    int widest = 1;
    for (int i = 0; i < lines.list.Count(); ++i) widest = std::max(widest, LineWidth(lines.list.Line(i)));
    return widest;
}

int GR_Text_Height(const char* text, int sep, int wrap)
{
    SetFont();
    Lines lines(text, wrap);
    const int k = lines.list.Count();
    if (k == 0) return 1;
    // Only the gaps between lines use the separation: three lines with font height 16 and
    // separation 20 give 16 + 40 = 56.
    return FontHeight() + Separation(sep) * (k - 1);
}

void GR_Text_Draw(float x, float y, const char* text, int sep, int wrap)
{
    GraphicsPerf::Push(kPerfColour, "Text");
    // Colour and alpha are read once, so all lines of the text share them. The four-colour forms
    // use the values they are given and leave the current ones aside.
    const uint32_t colour = CurrentColour();
    const float alpha = GR_Draw_Get_Alpha();
    DrawPlain(x, y, text, sep, wrap, [&](float lx, float ly, const uint16_t* line) {
        g_Text.thefont->Draw_String(lx, ly, line, colour, alpha);
    });
    GraphicsPerf::Pop();
}

void GR_Text_Draw_Color(float x, float y, const char* text, int sep, int wrap, uint32_t c1, uint32_t c2, uint32_t c3,
                        uint32_t c4, float alpha)
{
    DrawPlain(x, y, text, sep, wrap, [&](float lx, float ly, const uint16_t* line) {
        g_Text.thefont->Draw_String_Color(lx, ly, line, c1, c2, c3, c4, alpha);
    });
}

void GR_Text_Draw_Transformed(float x, float y, const char* text, int sep, int wrap, float xscale, float yscale,
                              float angle)
{
    GraphicsPerf::Push(kPerfColour, "Text");
    const uint32_t colour = CurrentColour();
    const float alpha = GR_Draw_Get_Alpha();
    DrawTurned(x, y, text, sep, wrap, xscale, yscale, angle, false, [&](float lx, float ly, const uint16_t* line) {
        g_Text.thefont->Draw_String_Transformed(lx, ly, line, xscale, yscale, angle, colour, alpha);
    });
    GraphicsPerf::Pop();
}

void GR_Text_Draw_Transformed_Color(float x, float y, const char* text, int sep, int wrap, float xscale, float yscale,
                                    float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha)
{
    DrawTurned(x, y, text, sep, wrap, xscale, yscale, angle, true, [&](float lx, float ly, const uint16_t* line) {
        g_Text.thefont->Draw_String_Transformed_Color(lx, ly, line, xscale, yscale, angle, c1, c2, c3, c4, alpha);
    });
}
