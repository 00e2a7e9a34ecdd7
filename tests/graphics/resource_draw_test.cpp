// Screenshots of a packed game's sprites, backgrounds and fonts drawn through the drawing
// built-ins: frames, origin, scale, rotation, blend, frame wrap, tiled and stretched
// backgrounds, and text in a packed font and the built-in debug font.
#include "graphics/resource_draw_fixture.h"

#include "graphics/graphics.h"

namespace {
using namespace resdraw;

// The box of the lit pixels inside [x0, x1) x [y0, y1); Any() is false when none is lit.
struct LitBox {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool Any() const { return right >= left; }
};
LitBox Lit(const PNGFile& file, int x0, int y0, int x1, int y1)
{
    LitBox box;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (file.At(x, y) & 0xFFFFFF)
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    return box;
}

TEST_F(ResourceDraw, SpriteFramesOriginScaleRotationAndBlend)
{
    ExpectProbes("sprites",
                 "draw_sprite(spr_rgb, 0, 10, 10);"                                // red over (8, 8)-(11, 11)
                 "draw_sprite(spr_rgb, 4, 30, 10);"                                // frame 4 wraps to 1: green
                 "draw_sprite(spr_rgb, -1, 50, 10);"                               // negative: the instance's frame (0)
                 "draw_sprite_pos(spr_rgb, -1, 70, 8, 74, 8, 74, 12, 70, 12, 1);"  // -1 wraps to blue
                 "draw_sprite_ext(spr_rgb, 2, 100, 50, 2, 3, 0, c_white, 1);"      // 8 x 12 from (96, 44)
                 "draw_sprite_ext(spr_bar, 0, 150, 100, 1, 1, 90, c_white, 1);"    // turned up: (150, 96)-(151, 99)
                 "draw_sprite_ext(spr_white, 0, 200, 10, 1, 1, 0, c_lime, 1);"
                 "draw_sprite_ext(spr_white, 0, 210, 10, 1, 1, 0, c_white, 0.5);"
                 "draw_sprite_stretched(spr_white, 0, 220, 10, 0, 4);",  // width 0: nothing
                 {{8, 8, kRed},
                  {11, 11, kRed},
                  {12, 11, kBlack},
                  {7, 8, kBlack},
                  {29, 9, kGreen},
                  {49, 9, kRed},
                  {71, 9, kBlue},
                  {96, 44, kBlue},
                  {103, 55, kBlue},
                  {104, 50, kBlack},
                  {100, 56, kBlack},
                  {95, 50, kBlack},
                  {150, 96, kRed},
                  {151, 99, kRed},
                  {152, 98, kBlack},
                  {150, 100, kBlack},
                  {150, 95, kBlack},
                  {201, 11, kGreen},
                  {211, 11, RGBA(127, 127, 127, 191), 2},
                  {221, 11, kBlack}});
}

TEST_F(ResourceDraw, FrameNumbersWrapInTheDrawRoutinesThemselves)
{
    const CSprite* s = Sprite_Data(Sprite_Find("spr_rgb"));
    ASSERT_NE(s, nullptr);
    s->DrawSimple(-1, 10, 30);                               // frame 2
    s->DrawSimple(-5, 20, 30);                               // frame 1
    s->Draw(3, 30, 30, 1, 1, 0, 0xFFFFFF, 1);                // frame 0
    s->DrawPart(-2, 0, 0, 2, 2, 40, 30, 1, 1, 0xFFFFFF, 1);  // frame 1, its top-left quarter
    ExpectPixels(
        {{9, 29, kBlue}, {19, 29, kGreen}, {29, 29, kRed}, {40, 30, kGreen}, {41, 31, kGreen}, {42, 30, kBlack}});
}

TEST_F(ResourceDraw, CullingSkipsSpritesBeyondTheirRadiusFromTheDrawnArea)
{
    const CSprite* s = Sprite_Data(Sprite_Find("spr_rgb"));
    g_roomExtents = {100, 100, 200, 200};
    // The radius of a 4 x 4 sprite about its centre is 3: at x = 97 it still draws, at 96 not.
    s->Draw(0, 97, 150, 1, 1, 0, 0xFFFFFF, 1);
    s->Draw(1, 96, 170, 1, 1, 0, 0xFFFFFF, 1);
    // At scale 2 the radius doubles.
    s->Draw(2, 94, 190, 2, 2, 0, 0xFFFFFF, 1);
    g_roomExtents = {INT_MIN / 4, INT_MIN / 4, INT_MAX / 4, INT_MAX / 4};
    ExpectPixels({{96, 150, kRed}, {95, 170, kBlack}, {93, 190, kBlue}});
}

TEST_F(ResourceDraw, BackgroundTiledOverTheRoom)
{
    // Tiles of 8 anchored at x = 2 cover the whole room, left of the anchor too.
    ExpectProbes("tiled", "draw_background_tiled(bg_halves, 2, 0);",
                 {{2, 0, kRed},
                  {5, 3, kRed},
                  {6, 0, kBlue},
                  {9, 7, kBlue},
                  {10, 8, kRed},
                  {1, 0, kBlue},
                  {316, 230, kRed},
                  {318, 239, kBlue},
                  {0, 239, kBlue}});
}

TEST_F(ResourceDraw, BackgroundsStretchedBlendedAndInPart)
{
    ExpectProbes("backgrounds",
                 "draw_background_stretched(bg_halves, 100, 100, 16, 32);"
                 "draw_background_ext(bg_halves, 200, 100, 1, 1, 0, c_gray, 1);"
                 "draw_background_part(bg_halves, 2, 0, 4, 4, 260, 100);"
                 "draw_background_stretched(bg_halves, 280, 100, 0, 8);",
                 {{100, 100, kRed},
                  {107, 131, kRed},
                  {108, 100, kBlue},
                  {115, 131, kBlue},
                  {116, 100, kBlack},
                  {100, 132, kBlack},
                  {201, 101, RGBA(128, 0, 0), 2},
                  {205, 101, RGBA(0, 0, 128), 2},
                  {260, 100, kRed},
                  {261, 103, kRed},
                  {262, 100, kBlue},
                  {263, 103, kBlue},
                  {264, 100, kBlack},
                  {260, 104, kBlack},
                  {280, 100, kBlack}});
}

TEST_F(ResourceDraw, PackedFontPlainTransformedAndColoured)
{
    ExpectProbes("font",
                 "draw_set_font(fnt_blocks);"
                 "draw_text(10, 10, \"AB\");"                                                  // A 10-14, B 16-18
                 "draw_set_color(c_red); draw_text(40, 10, \"CA\"); draw_set_color(c_white);"  // C 41-42, A 44-48
                 "draw_text_transformed(10, 30, \"A\", 2, 2, 0);"                              // 10 x 14
                 "draw_text_transformed(60, 60, \"A\", 1, 1, 90);"  // turned up: x 60-66, y 55-59
                 "draw_text_color(100, 10, \"AA\", c_red, c_blue, c_blue, c_red, 1);",
                 {{10, 10, kWhite},
                  {14, 16, kWhite},
                  {15, 13, kBlack},
                  {16, 13, kWhite},
                  {18, 16, kWhite},
                  {19, 13, kBlack},
                  {9, 13, kBlack},
                  {10, 17, kBlack},
                  {40, 13, kBlack},
                  {41, 13, kRed},
                  {42, 13, kRed},
                  {43, 13, kBlack},
                  {44, 13, kRed},
                  {10, 30, kWhite},
                  {19, 43, kWhite},
                  {20, 35, kBlack},
                  {10, 44, kBlack},
                  {62, 57, kWhite},
                  {65, 56, kWhite},
                  {68, 57, kBlack},
                  {63, 53, kBlack},
                  {63, 61, kBlack},
                  {100, 13, RGBA(255, 0, 0), 60},
                  {110, 13, RGBA(0, 0, 255), 60}});
}

// Unscaled on whole pixels and blended by alpha, a glyph with transparent texels all round
// it on its sheet is drawn as its bare rectangle: the pixels of the quad with its half-pixel
// border, which a move of the drawing by 1/256 of a pixel brings back. A glyph with an opaque
// neighbour keeps its border.
TEST_F(ResourceDraw, GlyphsOnWholePixelsDrawTheSamePixelsWithoutTheirBorder)
{
    const std::string lines = "draw_set_font(fnt_padded); draw_text(10, 10, \"ABBA#BA\");"
                              "draw_set_color(c_red); draw_text(101, 57, \"BAB\"); draw_set_color(c_white);";
    const PNGFile bare = Shoot(lines);
    const PNGFile bordered = Shoot("d3d_transform_set_translation(1 / 256, 0, 0);" + lines + "d3d_transform_set_identity();");
    ASSERT_TRUE(bare.ok && bordered.ok);
    EXPECT_TRUE(bare.pixels == bordered.pixels);
    EXPECT_EQ(testgfx::Hex(bare.At(10, 10)), testgfx::Hex(kWhite));
    EXPECT_EQ(testgfx::Hex(bare.At(101, 57)), testgfx::Hex(kRed));

    RunExpression("draw_set_font(fnt_padded)");
    Graphics::Flush();
    GR_Text_Draw(10, 10, "AC", -1, -1);
    const auto* v = reinterpret_cast<const SVertex_Float*>(SrcVerts);
    EXPECT_EQ(v[0].x, 10.0f) << "A bare";
    EXPECT_EQ(v[0].y, 10.0f);
    EXPECT_EQ(v[6].x, 15.5f) << "C with its border";
    Graphics::Flush();
}

TEST_F(ResourceDraw, LineBreaksHashesWrapAndAlignment)
{
    ExpectProbes("layout",
                 "draw_set_font(fnt_blocks);"
                 "draw_text(10, 10, \"A#B\");"                             // B on the next line, 7 lower
                 "draw_text(30, 10, \"A\\#\");"                            // one line: A and a '#' bar at 36
                 "draw_text_ext(60, 10, \"AA AA\", -1, 15);"               // wraps into two lines of AA
                 "draw_text_ext(100, 10, \"A#A\", 10, -1);"                // lines 10 apart
                 "draw_set_halign(fa_center); draw_text(150, 10, \"A\");"  // x - 3
                 "draw_set_halign(fa_right); draw_text(200, 10, \"A\");"   // x - 6
                 "draw_set_halign(fa_left); draw_set_valign(fa_bottom); draw_text(250, 30, \"A#A\");"  // 14 above
                 "draw_set_valign(fa_middle); draw_text(280, 30, \"A\");"  // (7 / 2) = 3 above
                 "draw_set_valign(fa_top);",
                 {{10, 17, kWhite},  {12, 19, kWhite},  {13, 19, kBlack},  {10, 23, kWhite},  {30, 13, kWhite},
                  {36, 13, kWhite},  {35, 13, kBlack},  {37, 13, kBlack},  {30, 20, kBlack},  {60, 13, kWhite},
                  {70, 13, kWhite},  {71, 13, kBlack},  {60, 20, kWhite},  {70, 23, kWhite},  {78, 13, kBlack},
                  {100, 20, kWhite}, {100, 22, kWhite}, {147, 12, kWhite}, {146, 12, kBlack}, {151, 12, kWhite},
                  {152, 12, kBlack}, {194, 12, kWhite}, {198, 12, kWhite}, {199, 12, kBlack}, {250, 16, kWhite},
                  {250, 23, kWhite}, {250, 29, kWhite}, {250, 30, kBlack}, {250, 15, kBlack}, {280, 27, kWhite},
                  {280, 33, kWhite}, {280, 34, kBlack}, {280, 26, kBlack}});
}

// The debug font draws the glyphs of its page: every lit pixel lies inside the string's
// glyph boxes, each glyph but the space lights the inside of its own box (a quad reaches
// half a pixel past its box, so an edge column may take its neighbour's texel), and twice
// the scale lights a span twice as wide.
TEST_F(ResourceDraw, TheDebugFontDrawsInsideItsGlyphBoxes)
{
    const int x = 20, y = 100;
    PNGFile file = Shoot("draw_text(20, 100, \"Hi 5\"); draw_text_transformed(20, 150, \"Hi\", 2, 2, 0);");
    ASSERT_TRUE(file.ok);
    auto glyph = [](char c) { return g_DebugFontGlyphs[c - kDebugFontFirstChar]; };
    auto lit = [&](int px, int py) { return (file.At(px, py) & 0xFFFFFF) != 0; };
    int pen = x, inside[4] = {0, 0, 0, 0}, tallest = 0;
    const char* text = "Hi 5";
    for (int i = 0; text[i]; ++i) {
        const unsigned char* g = glyph(text[i]);
        for (int py = y; py < y + g[3]; ++py)
            for (int px = pen + 1; px < pen + g[2] - 1; ++px) inside[i] += lit(px, py);
        pen += g[2];
        tallest = std::max<int>(tallest, g[3]);
    }
    EXPECT_GT(inside[0], 0);
    EXPECT_GT(inside[1], 0);
    EXPECT_EQ(inside[2], 0);
    EXPECT_GT(inside[3], 0);
    int outside = 0;
    for (int py = 80; py < 140; ++py)
        for (int px = 0; px < 160; ++px)
            if (lit(px, py) && (px < x - 1 || px > pen || py < y - 1 || py > y + tallest)) ++outside;
    EXPECT_EQ(outside, 0);

    auto span = [&](int top, int bottom, int right) {
        int first = 1 << 20, last = -1;
        for (int py = top; py < bottom; ++py)
            for (int px = 0; px < right; ++px)
                if (lit(px, py)) first = std::min(first, px), last = std::max(last, px);
        return last - first + 1;
    };
    const int hiWidth = glyph('H')[2] + glyph('i')[2];
    const int plain = span(y, y + tallest, x + hiWidth), scaled = span(145, 150 + 2 * tallest + 2, 200);
    EXPECT_GT(plain, 0);
    EXPECT_NEAR(scaled, 2 * plain, 3);
}

// The edges of the layout in the packed font: centred text of odd width, lines of rotated
// text stepping along +x, and a colour draw of a line whose total width is 0.
TEST_F(ResourceDraw, CentredOddWidthsRotatedLinesAndAFlatLine)
{
    ExpectProbes("edges",
                 "draw_set_font(fnt_blocks);"
                 "draw_set_halign(fa_center); draw_text(150, 100, \"A \"); draw_set_halign(fa_left);"  // 9 wide: x - 4
                 "draw_text_transformed(60, 100, \"A#A\", 1, 1, 90);"  // lines at x 60-66 and 67-73, y 95-99
                 "draw_set_font(fnt_flat);"
                 "draw_text_color(230, 150, \"AA\", c_red, c_blue, c_blue, c_lime, 1);",  // both A at 230-234
                 {{145, 102, kBlack},
                  {146, 102, kWhite},
                  {150, 102, kWhite},
                  {151, 102, kBlack},
                  {63, 97, kWhite},
                  {70, 97, kWhite},
                  {75, 97, kBlack},
                  {63, 101, kBlack},
                  {63, 94, kBlack},
                  // No span to spread over: the start colours, red along the top, lime along the bottom.
                  {230, 150, RGBA(255, 0, 0), 50},
                  {234, 150, RGBA(255, 0, 0), 50},
                  {230, 156, RGBA(0, 255, 0), 50},
                  {234, 156, RGBA(0, 255, 0), 50},
                  {235, 153, kBlack}});
}

// The debug font through the layout: '#' breaks the line and "\#" stands for a '#', a
// wrap width breaks between words, the alignments move lines by their width and height,
// turned lines step along +x, and the colour form spreads its corners along the line.
// Its glyphs are 11 x 13 (the space 7 wide), so each draw is checked by the box of its lit
// pixels.
TEST_F(ResourceDraw, TheDebugFontThroughTheLayout)
{
    auto glyph = [](char c) { return g_DebugFontGlyphs[c - kDebugFontFirstChar]; };
    const int w = glyph('H')[2], h = glyph('H')[3];
    ASSERT_EQ(w, 11);
    ASSERT_EQ(h, 13);
    ASSERT_EQ(glyph(' ')[2], 7);
    PNGFile file = Shoot("draw_set_font(-1);"
                         "draw_text(10, 10, \"H#H\");"
                         "draw_text(60, 10, \"H\\#H\");"
                         "draw_text_ext(130, 10, \"H H\", -1, 12);"
                         "draw_set_halign(fa_right); draw_text(60, 80, \"H\");"
                         "draw_set_halign(fa_center); draw_text(150, 80, \"HH\");"
                         "draw_set_halign(fa_left); draw_set_valign(fa_bottom); draw_text(210, 110, \"H#H\");"
                         "draw_set_valign(fa_middle); draw_text(260, 110, \"H#H\"); draw_set_valign(fa_top);"
                         "draw_text_color(10, 150, \"HHHH\", c_red, c_blue, c_blue, c_red, 1);"
                         "draw_text_transformed(200, 200, \"H#H\", 1, 1, 90);");
    ASSERT_TRUE(file.ok);
    ASSERT_FALSE(file.pixels.empty());

    // '#': one H on each of two lines, 13 apart.
    EXPECT_TRUE(Lit(file, 0, 0, 50, 10 + h).Any());
    EXPECT_TRUE(Lit(file, 0, 10 + h, 50, 10 + 2 * h).Any());
    EXPECT_LE(Lit(file, 0, 0, 50, 60).right, 10 + w);
    // "\#": one line of three glyphs, the '#' lit between the two H.
    const LitBox hash = Lit(file, 55, 0, 120, 60);
    EXPECT_LE(hash.bottom, 10 + h);
    EXPECT_GT(hash.right, 60 + 2 * w);
    EXPECT_LE(hash.right, 60 + 3 * w);
    EXPECT_TRUE(Lit(file, 60 + w + 1, 0, 60 + 2 * w - 1, 60).Any());
    // A wrap width of 12 holds one H a line.
    EXPECT_TRUE(Lit(file, 125, 10 + h, 185, 10 + 2 * h).Any());
    EXPECT_LE(Lit(file, 125, 0, 185, 60).right, 130 + w);

    // Right: the line ends at x; centred: half the width either side.
    const LitBox right = Lit(file, 0, 70, 115, 100);
    EXPECT_LE(right.right, 60);
    EXPECT_GE(right.left, 60 - w - 1);
    const LitBox centre = Lit(file, 120, 70, 185, 100);
    EXPECT_GE(centre.left, 150 - w - 1);
    EXPECT_LE(centre.right, 150 + w);
    EXPECT_LT(centre.left, 150 - w / 2);
    EXPECT_GT(centre.right, 150 + w / 2);
    // Bottom: two lines ending at y; middle: half their height above y.
    const LitBox bottom = Lit(file, 190, 60, 245, 115);
    EXPECT_LE(bottom.bottom, 110);
    EXPECT_GE(bottom.top, 110 - 2 * h - 1);
    EXPECT_LT(bottom.top, 110 - h);
    const LitBox middle = Lit(file, 250, 60, 300, 140);
    EXPECT_GE(middle.top, 110 - h - 1);
    EXPECT_LE(middle.bottom, 110 + h);
    EXPECT_LT(middle.top, 110);
    EXPECT_GT(middle.bottom, 110);

    // The gradient: the first H reddest, the last bluest.
    auto channels = [&](int x0, int x1) {
        int red = 0, blue = 0;
        for (int y = 145; y < 170; ++y)
            for (int x = x0; x < x1; ++x) red += int(file.At(x, y) & 0xFF), blue += int((file.At(x, y) >> 16) & 0xFF);
        return std::pair<int, int>(red, blue);
    };
    const auto first = channels(10, 10 + w), last = channels(10 + 3 * w, 10 + 4 * w);
    EXPECT_GT(first.first, 2 * first.second);
    EXPECT_GT(last.second, 2 * last.first);
    EXPECT_LE(Lit(file, 0, 140, 100, 175).right, 10 + 4 * w);

    // Turned a quarter: each line runs up from y, the second 13 to the right of the first.
    const LitBox turned = Lit(file, 190, 180, 240, 215);
    EXPECT_GE(turned.left, 199);
    EXPECT_GE(turned.top, 200 - w - 1);
    EXPECT_LE(turned.bottom, 201);
    EXPECT_GT(turned.right, 200 + h + 2);
    EXPECT_LE(turned.right, 200 + 2 * h + 1);
}

TEST_F(ResourceDraw, StringWidthAndHeightFollowTheLayout)
{
    struct Case {
        const char* expression;
        double value;
    };
    const Case cases[] = {
        {"string_width(\"AB\")", 10},
        {"string_width(\"A#AB\")", 10},  // the widest line
        {"string_width(\"A\\#\")", 8},   // one line: A and '#'
        {"string_width(\"AZ\")", 9},     // a missing character counts as the first glyph (space, 3)
        {"string_width(\"\")", 1},
        {"string_width(3)", 1},  // a real is no text
        {"string_height(\"A\")", 7},
        {"string_height(\"A#B#\")", 14},  // a trailing '#' adds no line
        {"string_height(\"A##B\")", 21},
        {"string_height(\"A\" + chr(13) + chr(10) + \"B\")", 21},  // a carriage return then a line feed: two breaks
        {"string_height(\"A\" + chr(10) + \"B\" + chr(13) + \"B\")", 21},
        {"string_width(\"AB\" + chr(10) + \"A\")", 10},
        {"string_height(\"\")", 1},
        {"string_width_ext(\"AA AA\", -1, 15)", 12},
        {"string_height_ext(\"AA AA\", -1, 15)", 14},
        {"string_height_ext(\"AA AA\", 20, 15)", 27},
        {"string_height_ext(\"AAAAAA\", -1, 8)", 7},  // a word wider than the wrap stays whole
        {"string_width_ext(\"AAAAAA\", -1, 8)", 36},
        {"string_height_ext(\"AB\", -1, 0)", 1},  // wrap 0: no line at all
    };
    RunExpression("draw_set_font(fnt_blocks)");
    for (const Case& c : cases) {
        ScriptRun run = RunExpression(c.expression);
        EXPECT_TRUE(run.compiled) << c.expression << ": " << run.error;
        EXPECT_EQ(run.real, c.value) << c.expression;
    }
    // The debug font: the sum of its glyph widths, its tallest glyph.
    RunExpression("draw_set_font(-1)");
    const auto& g = g_DebugFontGlyphs;
    EXPECT_EQ(RunExpression("string_width(\"Hi\")").real, double(g['H' - 32][2] + g['i' - 32][2]));
    int tallest = 0;
    for (const auto& glyph : g) tallest = std::max<int>(tallest, glyph[3]);
    EXPECT_EQ(RunExpression("string_height(\"Hi#Hi\")").real, double(2 * tallest));
    // A deleted font leaves the default font in its place.
    RunExpression("draw_set_font(fnt_blocks)");
    EXPECT_TRUE(Font_Delete(Font_Find("fnt_blocks")));
    EXPECT_EQ(RunExpression("string_width(\"Hi\")").real, double(g['H' - 32][2] + g['i' - 32][2]));
}

}  // namespace
