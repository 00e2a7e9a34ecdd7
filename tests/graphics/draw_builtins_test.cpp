// The drawing built-ins' conversions of their arguments and their reports: states,
// texture queries, paths, fonts and alignment.
#include "graphics/device_fixture.h"

#include "graphics/builtin_calls.h"

#include "gamedata/path.h"
#include "gamedata/resource_lookup.h"
#include "gamedata/text.h"
#include "gamedata/text_builtins.h"
#include "graphics/draw_colour.h"
#include "graphics/draw_entries.h"
#include "graphics/graphic_functions.h"
#include "graphics/render_device.h"
#include "runtime/run_state.h"
#include "script/rvalue.h"
#include "support/script_harness.h"

#include <string>

namespace {

using testgfx::Real;
using testgfx::Reported;

// Opens the device through the fixture for the settings test; the DrawBuiltins tests below are
// plain tests without it.
class DrawStates : public DeviceTest {};

TEST_F(DrawStates, FlagsAndValues)
{
    // The alpha test needs more than one half; an outline takes one half.
    EXPECT_EQ(Real("draw_set_alpha_test(1) + draw_get_alpha_test()"), 1);
    // The setter returns 0, so the sum is what the getter reads after it. One half is not enough
    // to switch the test on.
    EXPECT_EQ(Real("draw_set_alpha_test(0.5) + draw_get_alpha_test()"), 0);
    // Halves go to the even neighbour: 128.5 becomes 128 and 129.5 becomes 130. Adding one half
    // and cutting would give 129 for the first.
    EXPECT_EQ(Real("draw_set_alpha_test_ref_value(128.5) + draw_get_alpha_test_ref_value()"), 128);
    EXPECT_EQ(Real("draw_set_alpha_test_ref_value(129.5) + draw_get_alpha_test_ref_value()"), 130);
    RunExpression("draw_set_alpha_test_ref_value(0)");
    // Four flags, each needing more than one half: 1 and 0.51 count, 0.5 and 0 do not. That leaves
    // the first and third bits, 1 and 4.
    RunExpression("draw_set_color_write_enable(1, 0.5, 0.51, 0)");
    EXPECT_EQ(g_RenderSettings.set_colwriteenable, 1u | 4u);
    RunExpression("draw_set_color_write_enable(1, 1, 1, 1)");
    // The single mode call sets source and destination factors together, while the extended call
    // below sets each by itself.
    RunExpression("draw_set_blend_mode(bm_add)");
    EXPECT_EQ(g_RenderSettings.set_sblend, 5);
    EXPECT_EQ(g_RenderSettings.set_dblend, 2);
    RunExpression("draw_set_blend_mode_ext(bm_one, bm_zero)");
    EXPECT_EQ(g_RenderSettings.set_sblend, 2);
    EXPECT_EQ(g_RenderSettings.set_dblend, 1);
    RunExpression("draw_set_blend_mode(bm_normal)");
    RunExpression("texture_set_repeat(0.5)");
    EXPECT_TRUE(g_RenderSettings.set_texrepeat) << "texture flags take one half";
    RunExpression("texture_set_repeat(0)");
    RunExpression("texture_set_interpolation(0)");
    EXPECT_FALSE(g_RenderSettings.set_texlinear);
    RunExpression("texture_set_blending(1)");
    EXPECT_TRUE(g_RenderSettings.set_texblend);
    // The plain tests that follow do not reset the settings themselves, so the changes are undone
    // here.
    testgfx::ResetSettings();
}

TEST(DrawBuiltins, TextureQueries)
{
    // The resource lists are global, so they are emptied before and after. The first sprite and
    // the first background both get id 0 and have no frames.
    MinimalResource_Clear();
    MinimalResource_Add(eMinimalResource::Sprite, "spr_empty");
    MinimalResource_Add(eMinimalResource::Background, "bg_empty");
    EXPECT_EQ(Real("texture_exists(-1)"), 0);
    EXPECT_EQ(Real("texture_exists(100000)"), 0);
    EXPECT_EQ(Real("texture_get_width(-1)"), 1) << "an invalid id covers the whole texture";
    EXPECT_EQ(Real("texture_preload(-1)"), 0);
    EXPECT_EQ(Real("texture_set_priority(-1, 3)"), 0);
    EXPECT_EQ(Real("sprite_get_texture(0, 0)"), -1) << "a sprite without frames";
    EXPECT_EQ(Real("sprite_get_texture(0, -1)"), -1);
    EXPECT_EQ(Real("background_get_texture(0)"), -1);
    // An existing sprite without frames just gives -1, while an id that does not exist is also
    // reported. The text is searched for, so other words around it do not matter.
    EXPECT_NE(Reported("sprite_get_texture(5, 0);").find("Trying to get texture from non-existing sprite."),
              std::string::npos);
    EXPECT_NE(Reported("background_get_texture(-1);").find("Trying to get texture from non-existing background."),
              std::string::npos);
    MinimalResource_Clear();
}

TEST(DrawBuiltins, PathsThatDoNotExistAreReported)
{
    Path_Reset();
    EXPECT_NE(Reported("draw_path(0, 10, 10, false);").find("Trying to drawn non-existing path."), std::string::npos);
    // The new path takes id 0, the same id that was reported a moment ago. Now the report has to
    // be empty.
    Path_Add();  // a path without points draws nothing
    EXPECT_EQ(Reported("draw_path(0, 10, 10, true);"), "");
    Path_Reset();
}

TEST(DrawBuiltins, FontAndAlignment)
{
    struct {
        const char* call;
        int halign, valign;
    } cases[] = {{"draw_set_halign(fa_right)", 2, 0}, {"draw_set_halign(fa_center)", 1, 0},
                 {"draw_set_halign(7)", 0, 0},        {"draw_set_valign(fa_bottom)", 0, 2},
                 {"draw_set_valign(1.4)", 0, 1},      {"draw_set_valign(-1)", 0, 0}};
    for (const auto& c : cases) {
        // Both fields are set back before each call, so a call that writes to the wrong one is
        // caught. Values out of range, such as 7 or -1, end as 0, and 1.4 is rounded to 1.
        Graphics_Text::g_Text.halign = Graphics_Text::g_Text.valign = 0;
        RunExpression(c.call);
        EXPECT_EQ(Graphics_Text::g_Text.halign, c.halign) << c.call;
        EXPECT_EQ(Graphics_Text::g_Text.valign, c.valign) << c.call;
    }
    MinimalResource_Clear();
    MinimalResource_Add(eMinimalResource::Font, "fnt_main");
    RunExpression("draw_set_font(0)");
    EXPECT_EQ(Graphics_Text::g_Text.fontid, 0);
    // Font 0 is the one font added above, so 3 does not exist.
    RunExpression("draw_set_font(3)");
    EXPECT_EQ(Graphics_Text::g_Text.fontid, -1) << "an unknown font selects the default font";
    MinimalResource_Clear();
    // Measuring takes a string as it is; every text measures at least 1 x 1.
    EXPECT_GE(Real("string_width('')"), 1);
    EXPECT_GE(Real("string_height_ext('a#b', -1, -1)"), 1);
}

TEST(DrawBuiltins, TextOfANumberArgument)
{
    struct {
        RValue value;
        const char* text;
    } cases[] = {
        {RValue(3.0), "3"},
        {RValue(2.5), "2.50"},
        {RValue(123456789.0), "123456792"},  // through single precision
        {RValue(0.1), "0.10"},
        {RValue(-7.0), "-7"},
        {RValue(1e20), "100000002004087734272.00"},
        {RValue::String("abc"), "abc"},
        {RValue::String(nullptr), ""},
    };
    // Whole numbers print without decimals and others with two, so 2.5 gives 2.50. 123456789 lies
    // between two single precision values that are 8 apart and prints as the nearer, 123456792.
    // 1e20 is whole too, yet takes the form with two decimals. A null string gives an empty text.
    for (auto& c : cases) {
        char buffer[1024];
        GetTextFromArg(&c.value, sizeof buffer, buffer);
        EXPECT_STREQ(buffer, c.text);
        c.value.Free();
    }
    RValue long_text = RValue::String("abcdefgh");
    // Four bytes hold three letters and the closing zero.
    char small[4];
    GetTextFromArg(&long_text, sizeof small, small);
    EXPECT_STREQ(small, "abc") << "cut to the buffer";
    long_text.Free();
}

TEST(DrawBuiltins, DirectEntries)
{
    // Red is the lowest byte: 255 + 128 * 256 = 33023.
    EXPECT_EQ(KVTSL_make_color_rgb(255, 128, 0), 33023);
    // Components are not limited to a byte, so a red of 256 runs over into green.
    EXPECT_EQ(KVTSL_make_color_rgb(256, 0, 0), 256);
    KVTSL_draw_set_color(0x123456);
    KVTSL_draw_set_alpha(0.5f);
    // The colour and alpha setters fill one shared value, with alpha in the top byte: 0.5 * 255 =
    // 127.5 is cut to 0x7F.
    EXPECT_EQ(GR_Draw_Get_Color(), 0x7F123456u);
    KVTSL_draw_set_alpha(1);
    KVTSL_draw_set_color(0);
    KVTSL_draw_set_halign(2);
    EXPECT_EQ(Graphics_Text::g_Text.halign, 2);
    KVTSL_draw_set_halign(0);
    const char text[] = "a#b";
    KVTSL_draw_text(0, 0, text);
    // A null text has to be accepted. The check after it concerns the draw above, which must not
    // replace the # in the caller's own array.
    KVTSL_draw_text_ext_color(0, 0, nullptr, -1, -1, 0, 0, 0, 0, 1);
    EXPECT_STREQ(text, "a#b") << "the caller's text stays untouched";
}

}  // namespace
