// A packed game's sprites, backgrounds and fonts for drawing tests: a 3-frame sprite, a
// bar, a white block, a trimmed sprite, a background of two halves (and a trimmed one)
// and fonts of block glyphs, loaded before each test, with a room to tile over.
#pragma once

#include "graphics/screenshot_fixture.h"

#include "gamedata/background.h"
#include "gamedata/font.h"
#include "gamedata/sprite.h"
#include "gamedata/text.h"
#include "graphics/rom_disk.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "support/resource_game.h"

#include <climits>

namespace resdraw {
using resfix::Picture;
using resfix::SpriteOf;
using testgfx::RGBA;

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = RGBA(0, 0, 0);

inline gamepack::Image Solid(int w, int h, uint32_t colour)
{
    return Picture(w, h, [=](int, int) { return colour; });
}

// Glyphs of the block font: ' ' (advance 3), '#' a bar 1 wide, 'A' a block 5 wide, 'B' 3
// wide, 'C' 2 wide drawn one pixel right of the pen; all 7 high, apart on the sheet.
inline gamepack::Font BlockFont()
{
    gamepack::Font f;
    f.name = "fnt_blocks";
    f.face = "Blocks";
    f.size = 7;
    f.first = 32;
    f.last = 67;
    f.sheet = Picture(28, 7, [](int x, int) {
        return (x == 14 || (x >= 0 && x < 5) || (x >= 8 && x < 11) || (x >= 20 && x < 22)) ? 0xFFFFFFFFu : 0u;
    });
    f.glyphs = {{32, 24, 0, 0, 7, 3, 0},
                {35, 14, 0, 1, 7, 2, 0},
                {65, 0, 0, 5, 7, 6, 0},
                {66, 8, 0, 3, 7, 4, 0},
                {67, 20, 0, 2, 7, 4, 1}};
    return f;
}

// Block glyphs with transparent texels all round them on their sheet, but for 'C', which
// has an opaque texel just right of its rectangle: 'A' 5 x 7, 'B' 3 x 7 and 'C' 2 x 7,
// advancing 6, 4 and 3.
inline gamepack::Font PaddedFont()
{
    gamepack::Font f = BlockFont();
    f.name = "fnt_padded";
    f.sheet = Picture(20, 9, [](int x, int y) {
        const bool glyph = y >= 1 && y < 8 && ((x >= 1 && x < 6) || (x >= 8 && x < 11) || (x >= 14 && x < 16));
        return glyph || (x == 16 && y == 4) ? 0xFFFFFFFFu : 0u;
    });
    f.glyphs = {{65, 1, 1, 5, 7, 6, 0}, {66, 8, 1, 3, 7, 4, 0}, {67, 14, 1, 2, 7, 3, 0}};
    return f;
}

// A font whose only glyph, 'A' (a block 5 x 7), does not move the pen: a line of it has a
// total width of 0.
inline gamepack::Font FlatFont()
{
    gamepack::Font f = BlockFont();
    f.name = "fnt_flat";
    f.glyphs = {{65, 0, 0, 5, 7, 0, 0}};
    return f;
}

class ResourceDraw : public ScreenshotTest {
protected:
    void SetUp() override
    {
        ScreenshotTest::SetUp();
        gamepack::Project p = resfix::Game();
        // Three frames red, green, blue, origin at the centre.
        p.sprites.push_back(SpriteOf("spr_rgb", {Solid(4, 4, kRed), Solid(4, 4, kGreen), Solid(4, 4, kBlue)}, 2, 2));
        p.sprites.push_back(SpriteOf("spr_bar", {Solid(4, 2, kRed)}));
        p.sprites.push_back(SpriteOf("spr_white", {Solid(4, 4, kWhite)}));
        // 6 x 6, visible only in the 2 x 2 centre: its page entry is cut to that.
        gamepack::Sprite trim =
            SpriteOf("spr_trim",
                     {Picture(6, 6, [](int x, int y) { return (x >= 2 && x < 4 && y >= 2 && y < 4) ? kGreen : 0u; })});
        trim.trim = true;
        p.sprites.push_back(trim);
        gamepack::Background bg;
        bg.name = "bg_halves";  // left half red, right half blue
        bg.image = Picture(8, 8, [](int x, int) { return x < 4 ? kRed : kBlue; });
        p.backgrounds.push_back(bg);
        gamepack::Background cut;
        cut.name = "bg_trim";  // 8 x 8, visible only in the 4 x 4 centre
        cut.image = Picture(8, 8, [](int x, int y) { return (x >= 2 && x < 6 && y >= 2 && y < 6) ? kBlue : 0u; });
        cut.trim = true;
        p.backgrounds.push_back(cut);
        p.fonts.push_back(BlockFont());
        p.fonts.push_back(FlatFont());
        p.fonts.push_back(PaddedFont());
        resfix::Load(p);
        m_room.m_width = testgfx::kWidth;
        m_room.m_height = testgfx::kHeight;
        g_Run.Run_Room = &m_room;
        RunExpression("draw_set_font(-1)");
        RunExpression("draw_set_halign(fa_left)");
        RunExpression("draw_set_valign(fa_top)");
    }
    void TearDown() override
    {
        g_Run.Run_Room = nullptr;
        ScreenshotTest::TearDown();
    }
    // Probes of the render target itself, for draws made directly from here.
    void ExpectPixels(const std::vector<Probe>& probes)
    {
        for (const Probe& p : probes)
            EXPECT_TRUE(Near(testgfx::Pixel(p.x, p.y), p.expected, p.tolerance)) << "at (" << p.x << ", " << p.y << ")";
    }
    CRunRoom m_room;
};

}  // namespace resdraw
