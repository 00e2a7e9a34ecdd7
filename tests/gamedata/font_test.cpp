// Fonts: game-file records and their first-character word, glyph lookups and text width
// with missing characters, sprite fonts, the code-page table, the debug font, system
// fonts without a rasteriser, fonts rasterised from a TrueType file, and the table.
#include "support/resource_game.h"

#include "gamedata/font.h"
#include "gamedata/sprite.h"
#include "gamedata/texture_pages.h"
#include "graphics/rom_disk.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
using resfix::Stencil;

std::vector<uint16_t> U16(const std::string& text) { return std::vector<uint16_t>(text.begin(), text.end() + 1); }

gamepack::Font GlyphFont(const std::string& name)
{
    gamepack::Font f;
    f.name = name;
    f.face = "Face " + name;
    f.size = 9;
    f.bold = true;
    f.first = 32;
    f.last = 90;
    f.xscale = 2;
    f.yscale = 0.5f;
    f.sheet = resfix::Picture(16, 8, [](int, int) { return 0xFFFFFFFFu; });
    f.glyphs = {{32, 0, 0, 2, 8, 3, 0}, {65, 2, 0, 5, 8, 6, 0}, {66, 8, 0, 4, 6, 5, -1}};
    return f;
}

TEST(FontRecord, FieldsGlyphsAndTheFirstCharacterWord)
{
    gamepack::Project p = resfix::Game();
    gamepack::Font a = GlyphFont("fnt_a");
    gamepack::Font b = GlyphFont("fnt_b");
    b.first = 300;  // bits 0-15
    b.charset = 0;
    b.antialias = 1;  // stored + 1 in bits 24-31: 2
    gamepack::Font c = GlyphFont("fnt_c");
    c.first = 32;
    c.charset = 1;
    c.antialias = -1;  // bits 24-31 hold 0
    p.fonts = {a, b, c};
    p.codePage.resize(256);
    for (int i = 0; i < 256; ++i) p.codePage[size_t(i)] = uint16_t(i == 65 ? 'Z' : i);
    resfix::Load(p);

    ASSERT_EQ(Font_Number(), 3);
    const CFontTS* f = Font_Data(0);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(Font_Name(0), "fnt_a");
    EXPECT_STREQ(f->GetName(), "Face fnt_a");
    EXPECT_EQ(f->GetSize(), 9);
    EXPECT_TRUE(f->GetBold());
    EXPECT_FALSE(f->GetItalic());
    EXPECT_EQ(f->GetFirst(), 32);
    EXPECT_EQ(f->GetLast(), 90);
    EXPECT_EQ(f->GetXScale(), 2.0f);
    EXPECT_EQ(f->GetYScale(), 0.5f);
    EXPECT_EQ(f->GlyphCount(), 3);
    EXPECT_EQ(f->TextHeight(nullptr), 8);
    ASSERT_NE(f->PageEntry(), nullptr);
    EXPECT_EQ(f->PageEntry()->w, 16);
    const KVGlyph* g = f->GetGlyph('B');
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->x, 8);
    EXPECT_EQ(g->w, 4);
    EXPECT_EQ(g->h, 6);
    EXPECT_EQ(g->shift, 5);
    EXPECT_EQ(g->offset, -1);

    EXPECT_EQ(Font_Data(1)->GetFirst(), 300);
    EXPECT_EQ(Font_Data(1)->GetCharset(), 0);
    EXPECT_EQ(Font_Data(1)->GetAntialias(), 1);
    EXPECT_EQ(Font_Data(2)->GetFirst(), 32);
    EXPECT_EQ(Font_Data(2)->GetCharset(), 1);
    EXPECT_EQ(Font_Data(2)->GetAntialias(), 0);

    ASSERT_NE(g_pFontCodePageTranslation, nullptr);
    EXPECT_EQ(g_pFontCodePageTranslation[65], 'Z');
    EXPECT_EQ(g_pFontCodePageTranslation[200], 200);
}

TEST(FontMeasure, MissingCharactersCountAsTheFirstGlyph)
{
    gamepack::Project p = resfix::Game();
    p.fonts = {GlyphFont("fnt_a")};
    resfix::Load(p);
    const CFontTS* f = Font_Data(0);
    struct Case {
        std::string text;
        int width;
    };
    const Case cases[] = {
        {"", 0}, {"A", 6}, {"AB", 11}, {" A", 9}, {"?", 3}, {"A?B", 14}, {"\x7f\x7f", 6},
    };
    for (const Case& c : cases) EXPECT_EQ(f->TextWidth(U16(c.text).data()), c.width) << c.text;
    EXPECT_EQ(f->TextWidth(nullptr), 0);
    EXPECT_EQ(f->GetShift('?'), 3);
    EXPECT_EQ(f->GetGlyph('?'), nullptr);
    EXPECT_EQ(kvwcslen(U16("four").data()), 4);
    EXPECT_EQ(kvwcslen(nullptr), 0);
    // A font without glyphs measures 0 (the system fonts of this platform).
    CFontTS system("Sans", 12, false, false, -5, 400);
    EXPECT_EQ(system.TextWidth(U16("AB").data()), 0);
    EXPECT_EQ(system.GetShift('A'), 0);
    EXPECT_EQ(system.GetFirst(), 0);
    EXPECT_EQ(system.GetLast(), 255);
    EXPECT_EQ(system.GetAntialias(), 3);
    EXPECT_STREQ(system.GetName(), "Sans");
}

// Five frames 6 x 4 whose visible columns are, frame by frame, 1-3, 0-5, 2-2, 0-1 and 4-5;
// the trimmed page entries give the proportional boxes.
class SpriteFonts : public testing::Test {
protected:
    void SetUp() override
    {
        gamepack::Project p = resfix::Game();
        std::vector<gamepack::Image> frames;
        for (const char* row : {".###..", "######", "..#...", "##....", "....##"})
            frames.push_back(Stencil({row, row, row, row}));
        gamepack::Sprite s = resfix::SpriteOf("spr_glyphs", frames);
        s.trim = true;
        p.sprites = {s};
        p.codePage.resize(256);
        for (int i = 0; i < 256; ++i) p.codePage[size_t(i)] = uint16_t(i == 65 ? 0x410 : i);
        resfix::Load(p);
        sprite = Sprite_Find("spr_glyphs");
    }
    int sprite = -1;
};

TEST_F(SpriteFonts, GlyphsFromFramesWithAnAddedSpace)
{
    CFontTS f(sprite, "ABC", true, 1);
    ASSERT_EQ(f.GlyphCount(), 4);
    EXPECT_EQ(f.GetFirst(), 32);
    EXPECT_EQ(f.GetLast(), 36);
    EXPECT_EQ(f.GetSpriteIndex(), sprite);
    EXPECT_EQ(f.TextHeight(nullptr), 4);
    // Proportional: right + separation - left of the frame's visible columns.
    const KVGlyph* a = f.GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->w, 0);  // the frame index
    EXPECT_EQ(a->shift, 4 + 1 - 1);
    EXPECT_EQ(a->offset, -1);
    EXPECT_EQ(f.GetGlyph('B')->shift, 6 + 1);
    EXPECT_EQ(f.GetGlyph('C')->shift, 3 + 1 - 2);
    EXPECT_EQ(f.GetGlyph('C')->w, 2);
    // The added space advances as far as the widest of the others.
    EXPECT_EQ(f.GetGlyph(' ')->shift, 7);
    EXPECT_EQ(f.Glyph(0).ch, 32);  // sorted by character

    // Non-proportional glyphs advance by the sprite's width plus the separation.
    CFontTS fixed(sprite, "ABCDE", false, 2);
    EXPECT_EQ(fixed.GlyphCount(), 6);
    for (int i = 0; i < fixed.GlyphCount(); ++i) EXPECT_EQ(fixed.Glyph(i).shift, 8) << i;
    EXPECT_EQ(fixed.GetGlyph('A')->offset, 0);

    // More characters than frames: one glyph per frame, and the space.
    CFontTS many(sprite, "ABCDEFGH", false, 0);
    EXPECT_EQ(many.GlyphCount(), 6);
    EXPECT_EQ(many.GetGlyph('F'), nullptr);
}

TEST_F(SpriteFonts, SpacesEmptyMapsMissingSpritesAndUTF8)
{
    // A space among the characters keeps its own shift and adds no glyph.
    CFontTS spaced(sprite, "A B", true, 0);
    EXPECT_EQ(spaced.GlyphCount(), 3);
    EXPECT_EQ(spaced.GetGlyph(' ')->shift, 6);
    // An empty map holds only a space, whose shift is the starting -999.
    CFontTS empty(sprite, "", true, 0);
    ASSERT_EQ(empty.GlyphCount(), 1);
    EXPECT_EQ(empty.Glyph(0).ch, 32);
    EXPECT_EQ(empty.Glyph(0).shift, -999);
    // A missing sprite gives an empty font that measures 0.
    CFontTS none(99, "AB", true, 0);
    EXPECT_EQ(none.GlyphCount(), 0);
    EXPECT_EQ(none.TextWidth(U16("AB").data()), 0);
    // UTF-8 characters become 16-bit codes.
    CFontTS utf(sprite, "\xc3\xa9\xe2\x82\xac", false, 0);
    EXPECT_NE(utf.GetGlyph(0xE9), nullptr);
    EXPECT_NE(utf.GetGlyph(0x20AC), nullptr);
    EXPECT_EQ(utf.GlyphCount(), 3);
}

TEST_F(SpriteFonts, AddSpriteReadsTheCodePageOnlyInsideIt)
{
    // Frame i stands for code-page position first + i; 65 is mapped to 0x410.
    const int font = Font_AddSprite(sprite, 64, false, 0);
    const CFontTS* f = Font_Data(font);
    EXPECT_NE(f->GetGlyph(64), nullptr);
    EXPECT_NE(f->GetGlyph(0x410), nullptr);
    EXPECT_EQ(f->GetGlyph(65), nullptr);
    EXPECT_NE(f->GetGlyph(68), nullptr);
    // Positions past the table stand for themselves: no read outside it.
    const CFontTS* past = Font_Data(Font_AddSprite(sprite, 253, false, 0));
    for (int code : {253, 254, 255, 256, 257}) EXPECT_NE(past->GetGlyph(uint16_t(code)), nullptr) << code;
    // Replacing gives frame i the code first + i, without the table.
    EXPECT_TRUE(Font_ReplaceSprite(font, sprite, 64, false, 0));
    EXPECT_NE(Font_Data(font)->GetGlyph(65), nullptr);
    EXPECT_STREQ(Font_Name(font), ("__newfont" + std::to_string(font)).c_str());
    EXPECT_FALSE(Font_ReplaceSprite(font + 10, sprite, 64, false, 0));
    // A first code at the top of the integers wraps to 16-bit codes instead of overflowing.
    const CFontTS* top = Font_Data(Font_AddSprite(sprite, 2147483647, false, 0));
    EXPECT_NE(top->GetGlyph(0xFFFF), nullptr);
    EXPECT_NE(top->GetGlyph(0), nullptr);
    EXPECT_TRUE(Font_ReplaceSprite(font, sprite, 2147483647, false, 0));
    EXPECT_NE(Font_Data(font)->GetGlyph(0), nullptr);
}

TEST(FontTable, GrowsByFiveAndReplacesAndDeletes)
{
    gamepack::Project p = resfix::Game();
    p.fonts = {GlyphFont("fnt_a"), GlyphFont("fnt_b")};
    resfix::Load(p);
    EXPECT_EQ(Font_Capacity(), 2);
    EXPECT_EQ(Font_Add("Sans", 10, false, false, 32, 127), 2);
    EXPECT_EQ(Font_Capacity(), 7);
    for (int i = 0; i < 4; ++i) Font_Add("Sans", 10, false, false, 32, 127);
    EXPECT_EQ(Font_Number(), 7);
    EXPECT_EQ(Font_Capacity(), 7);
    Font_Add("Sans", 10, false, false, 32, 127);
    EXPECT_EQ(Font_Capacity(), 12);
    EXPECT_STREQ(Font_Name(2), "__newfont2");
    EXPECT_EQ(Font_Find("fnt_b"), 1);

    EXPECT_TRUE(Font_Replace(1, "Serif", 20, true, true, 0, 300));
    EXPECT_STREQ(Font_Name(1), "fnt_b");
    EXPECT_STREQ(Font_Data(1)->GetName(), "Serif");
    EXPECT_FALSE(Font_Replace(40, "Serif", 20, true, true, 0, 300));
    EXPECT_TRUE(Font_Delete(1));
    EXPECT_FALSE(Font_Delete(1));
    EXPECT_FALSE(Font_Exists(1));
    EXPECT_STREQ(Font_Name(1), "<undefined>");
    EXPECT_EQ(Font_Data(1), nullptr);
}

TEST(DebugFont, GlyphsFromTheBuiltInTable)
{
    CFontTS f(g_DebugFontGlyphs, kDebugFontFirstChar, kDebugFontLastChar, 3);
    EXPECT_STREQ(f.GetName(), "debug");
    EXPECT_EQ(f.GetSize(), 10);
    EXPECT_EQ(f.GlyphCount(), kDebugFontLastChar - kDebugFontFirstChar + 1);
    const KVGlyph* h = f.GetGlyph('H');
    ASSERT_NE(h, nullptr);
    const unsigned char* row = g_DebugFontGlyphs['H' - kDebugFontFirstChar];
    EXPECT_EQ(h->x, row[0]);
    EXPECT_EQ(h->y, row[1]);
    EXPECT_EQ(h->w, row[2]);
    EXPECT_EQ(h->shift, row[2]);
    EXPECT_EQ(h->offset, 0);
    ASSERT_NE(f.PageEntry(), nullptr);
    EXPECT_EQ(f.PageEntry()->w, 256);
    EXPECT_EQ(f.PageEntry()->oh, 128);
    EXPECT_EQ(f.PageEntry()->tp, 3);
}

TEST(TrueTypeFont, RasterisedAtPackTimeWithAdvancesAndOneLineHeight)
{
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::ifstream(path)) GTEST_SKIP() << "no DejaVu Sans on this machine";
    gamepack::Font font;
    font.name = "fnt_sans";
    font.size = 16;
    font.first = 32;
    font.last = 126;
    std::string error;
    ASSERT_TRUE(gamepack::RasteriseFont(path, font, error)) << error;
    EXPECT_EQ(font.face, "DejaVu Sans");
    gamepack::Project p = resfix::Game();
    p.fonts = {font};
    resfix::Load(p);
    const CFontTS* f = Font_Data(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GlyphCount(), 95);
    const KVGlyph* m = f->GetGlyph('M');
    const KVGlyph* i = f->GetGlyph('i');
    ASSERT_TRUE(m && i);
    EXPECT_GT(m->shift, i->shift);
    EXPECT_GT(m->w, 0);
    EXPECT_EQ(m->h, i->h);  // every rectangle is one line high
    EXPECT_GE(f->TextHeight(nullptr), 16);
    EXPECT_EQ(f->TextWidth(U16("Mi").data()), m->shift + i->shift);
    EXPECT_EQ(f->GetGlyph(' ')->w, 0);
    EXPECT_GT(f->GetGlyph(' ')->shift, 0);

    // A glyph wider than the usual sheet widens the sheet: every rectangle stays on it.
    gamepack::Font huge;
    huge.name = "fnt_huge";
    huge.size = 900;
    huge.first = huge.last = 'W';
    ASSERT_TRUE(gamepack::RasteriseFont(path, huge, error)) << error;
    ASSERT_EQ(huge.glyphs.size(), 1u);
    EXPECT_GT(huge.glyphs[0].w, 512);
    EXPECT_LE(huge.glyphs[0].x + huge.glyphs[0].w, huge.sheet.width);
    EXPECT_EQ(huge.sheet.rgba.size(), size_t(huge.sheet.width) * size_t(huge.sheet.height) * 4);
}

}  // namespace
