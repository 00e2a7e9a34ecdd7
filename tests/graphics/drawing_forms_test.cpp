// A screenshot table of every form of the sprite, background and surface drawing
// built-ins: whole, scaled and turned, stretched, in part, general with corner colours,
// tiled over the room, with colour and alpha, and the frame rules (negative frames meaning
// the instance's image_index, truncated sprite and rounded background indices).
#include "graphics/resource_draw_fixture.h"

#include "graphics/builtin_calls.h"
#include "graphics/surface.h"
#include "runtime/instance.h"

#include <string>
#include <vector>

namespace {
using namespace resdraw;

// Alpha 0.5 over opaque black: half the colour, and 191 of alpha (0.5 x 0.5 + 1 x 0.5).
constexpr uint32_t kHalfRed = RGBA(127, 0, 0, 191), kHalfGreen = RGBA(0, 127, 0, 191), kHalfBlue = RGBA(0, 0, 127, 191),
                   kHalfWhite = RGBA(127, 127, 127, 191), kHalfBlack = RGBA(0, 0, 0, 191);

// One row of a table: a short script and the pixels it must leave. The name labels the failures,
// so it states the rule that the row pins down.
struct Form {
    const char* name;
    // The placeholder must be the letter S directly followed by a comma, as in "draw_surface(S,
    // 10, 20);", because WithSurface looks for that pair.
    std::string source;  // "S" stands for the quarters surface
    std::vector<Probe> probes;
};

// Puts the surface id in place of each "S,". With id 3, "draw_surface(S, 10.7, 20.2);" becomes
// "draw_surface(3, 10.7, 20.2);". Sources without the pair, such as the sprite and background
// rows, come back unchanged.
std::string WithSurface(std::string source, int surface)
{
    // Searching on from the same position is enough, since the digits just written cannot match
    // "S," again.
    for (size_t at = source.find("S,"); at != std::string::npos; at = source.find("S,", at))
        source.replace(at, 1, std::to_string(surface));
    return source;
}

// Adds to the base fixture a surface with four distinct quarters and a calling instance with a
// known sprite, frame, place and scale. The instance is shared with whatever else uses the
// harness, so its changed fields are saved and put back.
class DrawingForms : public ResourceDraw {
protected:
    void SetUp() override
    {
        ResourceDraw::SetUp();
        GR_Surface_Reset();
        // 8 x 8: red top-left, green top-right, blue bottom-left, white bottom-right.
        ScriptRun run =
            RunProgram("var s; s = surface_create(8, 8); surface_set_target(s); draw_clear_alpha(c_black, 0);"
                       "draw_sprite(spr_rgb, 0, 2, 2); draw_sprite(spr_rgb, 1, 6, 2); draw_sprite(spr_rgb, 2, 2, 6);"
                       "draw_sprite(spr_white, 0, 4, 4); surface_reset_target(); return s;");
        // The sprites of spr_rgb are drawn around their origin of (2, 2), so the one at (6, 2)
        // covers x 4 to 7 and y 0 to 3. spr_white starts at its own corner, hence (4, 4) for the
        // last quarter.
        ASSERT_TRUE(run.compiled) << run.error;
        // The script's return value is the only source of the id, so no test relies on a
        // particular number.
        m_surface = int(run.real);
        // The calling instance: frame 2.7 of spr_rgb at (50, 50), twice as wide.
        CInstance* self = HarnessInstance();
        // The values go in by position, so this list must keep the order of the fields in m_saved.
        m_saved = {self->i_sprite_index, self->i_image_index, self->i_x, self->i_y, self->i_image_xscale};
        self->i_sprite_index = Sprite_Find("spr_rgb");
        // A fraction above one half shows truncation: 2.7 must give frame 2, the blue one, where
        // rounding would give 3 and wrap to red.
        self->i_image_index = 2.7f;
        self->i_x = 50, self->i_y = 50;
        // Unequal scales show that draw_self applies image_xscale while plain draw_sprite, which
        // takes only the frame from the instance, does not.
        self->i_image_xscale = 2;
    }
    // Undoes SetUp in reverse: the instance first, then the surfaces, then the base fixture. It
    // also repairs the sprite index of 99 that the Sprites test leaves behind.
    void TearDown() override
    {
        CInstance* self = HarnessInstance();
        self->i_sprite_index = m_saved.sprite;
        self->i_image_index = m_saved.index;
        self->i_x = m_saved.x, self->i_y = m_saved.y;
        self->i_image_xscale = m_saved.xscale;
        GR_Surface_Reset();
        ResourceDraw::TearDown();
    }
    // Runs the rows in turn. m_surface must already be set, so this belongs in test bodies, after
    // SetUp.
    void Check(const std::vector<Form>& forms)
    {
        // Rows expect a fresh black screen each time: draw_sprite_part wants (12, 10) black
        // although the row before it paints that pixel.
        for (const Form& form : forms) ExpectProbes(form.name, WithSurface(form.source, m_surface), form.probes);
    }
    // Stays -1 until the set-up script has returned an id.
    int m_surface = -1;
    // The five instance fields that SetUp overwrites. A test that changes another field has to
    // save it here as well.
    struct {
        int sprite;
        float index, x, y, xscale;
    } m_saved{};
};

// Probes sit just inside and just outside the expected edges, so a shift of one pixel fails. For
// draw_self the origin of 2 is doubled: x runs from 50 - 4 = 46 to 53, and 45 and 54 must stay
// black.
TEST_F(DrawingForms, Sprites)
{
    // Frame 3.9 truncates to 3 and wraps to frame 0, red; -0.5 is already negative and so takes
    // the instance's frame. A stretched width of -8 draws nothing. In the general form 4 texels at
    // scale 4 cover 10 to 25, and a corner pixel's centre lies 1/32 along the blend, about 8 of
    // 255 off the pure colour, hence the wide margin of 24. spr_trim repeats every 6 pixels with
    // its green at 2 and 3, so 2 + 52 x 6 = 314 is green and 318 is black.
    Check({
        {"draw_self: frame 2 of image_index 2.7, scaled",
         "draw_self();",
         {{46, 48, kBlue}, {53, 51, kBlue}, {54, 50, kBlack}, {45, 50, kBlack}, {50, 52, kBlack}}},
        {"draw_sprite, negative frames are the instance's",
         "draw_sprite(spr_rgb, -1, 10, 10); draw_sprite(spr_rgb, -0.5, 20, 10); draw_sprite(spr_rgb, 3.9, 30, 10);"
         "draw_sprite(spr_rgb, 1.99, 40, 10); draw_sprite(2.9, 0, 50, 10);",
         {{8, 8, kBlue}, {19, 9, kBlue}, {29, 9, kRed}, {39, 9, kGreen}, {50, 10, kWhite}, {53, 13, kWhite}}},
        {"draw_sprite_ext: scaled, turned, coloured, translucent",
         "draw_sprite_ext(spr_rgb, -1, 20, 20, 2, 3, 0, c_white, 1);"
         "draw_sprite_ext(spr_bar, 0, 40, 20, 1, 1, 90, c_white, 1);"
         "draw_sprite_ext(spr_white, 0, 60, 20, 1, 1, 0, c_red, 0.5);",
         {{16, 14, kBlue},
          {23, 25, kBlue},
          {24, 20, kBlack},
          {40, 16, kRed},
          {41, 19, kRed},
          {42, 18, kBlack},
          {61, 21, kHalfRed, 2}}},
        {"draw_sprite_pos: stretched to four points, opaque whatever the alpha",
         "draw_sprite_pos(spr_white, 0, 10, 10, 20, 10, 20, 14, 10, 14, 0.5);",
         {{11, 11, kWhite}, {19, 13, kWhite}, {21, 11, kBlack}, {11, 15, kBlack}}},
        {"draw_sprite_stretched: the origin is not used",
         "draw_sprite_stretched(spr_rgb, -1, 10, 10, 8, 4); draw_sprite_stretched(spr_rgb, 0, 30, 10, -8, 4);",
         {{10, 10, kBlue}, {17, 13, kBlue}, {18, 10, kBlack}, {10, 14, kBlack}, {25, 11, kBlack}}},
        {"draw_sprite_stretched_ext: colour and alpha",
         "draw_sprite_stretched_ext(spr_white, 0, 10, 10, 8, 8, c_lime, 1);"
         "draw_sprite_stretched_ext(spr_white, 0, 20, 10, 8, 8, c_white, 0.5);",
         {{17, 17, kGreen}, {27, 17, kHalfWhite, 2}}},
        {"draw_sprite_part: a rectangle of the frame",
         "draw_sprite_part(spr_rgb, -1, 1, 1, 2, 3, 10, 10);",
         {{10, 10, kBlue}, {11, 12, kBlue}, {12, 10, kBlack}, {10, 13, kBlack}}},
        {"draw_sprite_part_ext: scaled, coloured, translucent",
         "draw_sprite_part_ext(spr_white, 0, 0, 0, 2, 2, 10, 10, 3, 2, c_red, 0.5);",
         {{10, 10, kHalfRed, 2}, {15, 13, kHalfRed, 2}, {16, 10, kBlack}, {10, 14, kBlack}}},
        {"draw_sprite_general: corner colours",
         "draw_sprite_general(spr_white, 0, 0, 0, 4, 4, 10, 10, 4, 4, 0, c_red, c_red, c_blue, c_blue, 1);"
         "draw_sprite_general(spr_white, 0, 0, 0, 4, 2, 40, 40, 1, 1, 90, c_white, c_white, c_white, c_white, 1);",
         {{10, 10, kRed, 24},
          {25, 10, kRed, 24},
          {10, 25, kBlue, 24},
          {25, 25, kBlue, 24},
          {26, 10, kBlack},
          {40, 37, kWhite},
          {41, 37, kWhite},
          {42, 37, kBlack}}},
        {"draw_sprite_tiled: over the whole room, page entry offset kept",
         "draw_sprite_tiled(spr_trim, 0, 0, 0);",
         {{2, 2, kGreen},
          {3, 3, kGreen},
          {8, 8, kGreen},
          {14, 2, kGreen},
          {0, 0, kBlack},
          {5, 5, kBlack},
          {314, 236, kGreen},
          {318, 239, kBlack}}},
        // Tiles of 12 from the anchor moved by the scaled offset, then back by the unscaled
        // frame width: columns from -13 and rows from -14, each tile 4 x 4.
        {"draw_sprite_tiled_ext: scaled tiles, colour",
         "draw_sprite_tiled_ext(spr_trim, 0, 1, 0, 2, 2, c_lime, 1);",
         {{0, 0, kGreen},
          {2, 1, kGreen},
          {11, 10, kGreen},
          {14, 13, kGreen},
          {3, 0, kBlack},
          {0, 2, kBlack},
          {5, 4, kBlack}}},
    });
    // The message may stand anywhere in the reported text, so wording around it is free to change.
    EXPECT_NE(testgfx::Reported("draw_sprite(99, 0, 0, 0);").find("Trying to draw non-existing sprite."),
              std::string::npos);
    // This has to follow the table, whose draw_self and negative frame rows need the instance's
    // real sprite.
    HarnessInstance()->i_sprite_index = 99;
    EXPECT_NE(testgfx::Reported("draw_self();").find("Trying to draw non-existing sprite."), std::string::npos);
}

// bg_halves is 8 x 8, red in columns 0 to 3 and blue in 4 to 7, so a probe on either side of the
// middle shows both scale and direction.
TEST_F(DrawingForms, Backgrounds)
{
    // Turned by 90 about (40, 40), the image's columns run up the screen: red fills y 39 to 36 and
    // blue 35 to 32. The part starting at column 3 takes one red and one blue column. The corner
    // colours go clockwise from the top left: white, black, black, white keeps the left edge red
    // and darkens the right. Tiled from x = 2, the tile to the left ends in blue at x = 1, and
    // (318 - 2) mod 8 = 4 is blue too.
    Check({
        {"draw_background: indices rounded half to even",
         "draw_background(bg_halves, 10, 10); draw_background(0.5, 30, 10);",
         {{10, 10, kRed},
          {13, 17, kRed},
          {14, 10, kBlue},
          {17, 17, kBlue},
          {18, 10, kBlack},
          {30, 10, kRed},
          {34, 10, kBlue}}},
        {"draw_background_ext: scaled, turned, coloured",
         "draw_background_ext(bg_halves, 10, 10, 2, 1, 0, c_white, 1);"
         "draw_background_ext(bg_halves, 40, 40, 1, 1, 90, c_white, 0.5);",
         {{10, 10, kRed},
          {17, 17, kRed},
          {18, 10, kBlue},
          {25, 17, kBlue},
          {26, 10, kBlack},
          {41, 38, kHalfRed, 2},
          {41, 34, kHalfBlue, 2},
          {41, 41, kBlack}}},
        {"draw_background_stretched",
         "draw_background_stretched(bg_halves, 10, 10, 4, 2);",
         {{10, 10, kRed}, {11, 11, kRed}, {12, 10, kBlue}, {13, 11, kBlue}, {14, 10, kBlack}, {10, 12, kBlack}}},
        {"draw_background_stretched_ext",
         "draw_background_stretched_ext(bg_halves, 10, 10, 4, 8, c_white, 0.5);",
         {{10, 10, kHalfRed, 2}, {13, 17, kHalfBlue, 2}}},
        {"draw_background_part",
         "draw_background_part(bg_halves, 3, 0, 2, 2, 10, 10);",
         {{10, 10, kRed}, {11, 11, kBlue}, {12, 10, kBlack}, {10, 12, kBlack}}},
        {"draw_background_part_ext",
         "draw_background_part_ext(bg_halves, 2, 0, 4, 4, 10, 10, 2, 2, c_white, 0.5);",
         {{10, 10, kHalfRed, 2},
          {13, 17, kHalfRed, 2},
          {14, 10, kHalfBlue, 2},
          {17, 17, kHalfBlue, 2},
          {18, 10, kBlack}}},
        {"draw_background_general: corner colours",
         "draw_background_general(bg_halves, 0, 0, 4, 4, 10, 10, 4, 4, 0, c_white, c_black, c_black, c_white, 1);",
         {{10, 10, kRed, 24}, {25, 10, kBlack, 24}, {10, 25, kRed, 24}, {26, 10, kBlack}}},
        {"draw_background_tiled",
         "draw_background_tiled(bg_halves, 2, 0);",
         {{2, 0, kRed}, {6, 0, kBlue}, {1, 0, kBlue}, {318, 239, kBlue}}},
        {"draw_background_tiled_ext: scaled tiles",
         "draw_background_tiled_ext(bg_halves, 0, 0, 0.5, 1, c_white, 1);",
         {{0, 0, kRed}, {1, 7, kRed}, {2, 0, kBlue}, {3, 7, kBlue}, {4, 0, kRed}, {319, 239, kBlue}}},
    });
    // With half to even, 1.5 goes to 2, which does not exist, while 0.5 goes to 0 in the table
    // above. Rounding halves up would fail that earlier row.
    EXPECT_NE(testgfx::Reported("draw_background(1.5, 0, 0);").find("Trying to draw non-existing background."),
              std::string::npos);
}

// These rows use the surface built in SetUp, whose quarters tell a flip or a swap of axes apart
// from a correct draw.
TEST_F(DrawingForms, Surfaces)
{
    // The position 10.7 floors to 10, where rounding would give 11. A width of 0 draws nothing.
    // The colour multiplies the texel: white times c_red stays red, while green times c_red gives
    // black, still with alpha 191 after blending. Tiled from (3, 2), pixel (0, 0) falls on texel
    // (5, 6) of the tile before, which is white, and (318, 238) on texel (3, 4), which is blue.
    Check({
        {"draw_surface: the position floored",
         "draw_surface(S, 10.7, 20.2);",
         {{10, 20, kRed},
          {13, 23, kRed},
          {14, 20, kGreen},
          {10, 24, kBlue},
          {17, 27, kWhite},
          {9, 20, kBlack},
          {18, 20, kBlack},
          {10, 28, kBlack}}},
        {"draw_surface_ext: scaled, turned about its corner",
         "draw_surface_ext(S, 10, 20, 2, 1, 0, c_white, 1); draw_surface_ext(S, 40, 60, 1, 1, 90, c_white, 1);",
         {{10, 20, kRed},
          {17, 23, kRed},
          {18, 20, kGreen},
          {25, 27, kWhite},
          {26, 20, kBlack},
          {41, 59, kRed},
          {41, 55, kGreen},
          {45, 59, kBlue},
          {41, 61, kBlack}}},
        {"draw_surface_ext: colour and alpha",
         "draw_surface_ext(S, 10, 20, 1, 1, 0, c_red, 0.5);",
         {{15, 25, kHalfRed, 2}, {11, 21, kHalfRed, 2}, {15, 21, kHalfBlack, 1}}},
        {"draw_surface_stretched",
         "draw_surface_stretched(S, 10, 20, 16, 4); draw_surface_stretched(S, 40, 20, 0, 4);",
         {{10, 20, kRed},
          {17, 21, kRed},
          {18, 20, kGreen},
          {10, 22, kBlue},
          {25, 23, kWhite},
          {26, 20, kBlack},
          {10, 24, kBlack},
          {40, 20, kBlack}}},
        {"draw_surface_stretched_ext",
         "draw_surface_stretched_ext(S, 10, 20, 16, 16, c_lime, 0.5);",
         {{20, 30, kHalfGreen, 2}, {11, 21, kHalfBlack, 1}}},
        {"draw_surface_part",
         "draw_surface_part(S, 4, 0, 4, 8, 10, 20);",
         {{10, 20, kGreen}, {13, 23, kGreen}, {10, 24, kWhite}, {13, 27, kWhite}, {14, 20, kBlack}, {10, 28, kBlack}}},
        {"draw_surface_part_ext",
         "draw_surface_part_ext(S, 0, 4, 8, 4, 10, 20, 2, 2, c_white, 0.5);",
         {{10, 20, kHalfBlue, 2},
          {17, 27, kHalfBlue, 2},
          {18, 20, kHalfWhite, 2},
          {25, 27, kHalfWhite, 2},
          {26, 20, kBlack},
          {10, 28, kBlack}}},
        {"draw_surface_general: corner colours, turned",
         "draw_surface_general(S, 4, 4, 4, 4, 10, 20, 4, 4, 0, c_red, c_red, c_blue, c_blue, 1);"
         "draw_surface_general(S, 4, 4, 4, 2, 40, 60, 1, 1, 90, c_white, c_white, c_white, c_white, 1);",
         {{10, 20, kRed, 24},
          {25, 20, kRed, 24},
          {10, 35, kBlue, 24},
          {25, 35, kBlue, 24},
          {26, 20, kBlack},
          {10, 36, kBlack},
          {40, 57, kWhite},
          {41, 57, kWhite},
          {42, 57, kBlack}}},
        {"draw_surface_tiled: over the whole room",
         "draw_surface_tiled(S, 3, 2);",
         {{3, 2, kRed},
          {7, 2, kGreen},
          {3, 6, kBlue},
          {10, 9, kWhite},
          {11, 10, kRed},
          {0, 0, kWhite},
          {318, 238, kBlue}}},
        {"draw_surface_tiled_ext: scaled tiles, alpha",
         "draw_surface_tiled_ext(S, 0, 0, 2, 2, c_white, 0.5);",
         {{0, 0, kHalfRed, 2},
          {8, 0, kHalfGreen, 2},
          {0, 8, kHalfBlue, 2},
          {15, 15, kHalfWhite, 2},
          {16, 16, kHalfRed, 2}}},
    });
}

}  // namespace
