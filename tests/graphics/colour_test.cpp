// Colour arithmetic and the colour built-ins, called from compiled source text.
#include "graphics/colour.h"
#include "graphics/draw_colour.h"

#include "support/script_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Script expressions are compiled and run here and their results compared exactly, then the C++
// colour functions beneath are called directly with similar values. A packed colour holds red in
// the low byte, then green, then blue, and the drawing colour adds alpha in the top byte. The
// current colour and alpha are global and outlast a script run, so the order of the runs in the
// test of the current colour matters. Much of the table is about rounding: some paths truncate and
// others round halves to even.
struct ExpressionCase {
    const char* source;
    double expected;
};

void ExpectExpressions(const std::vector<ExpressionCase>& cases)
{
    for (const ExpressionCase& c : cases) {
        ScriptRun run = RunExpression(c.source);
        // A fatal assertion leaves just this helper: the remaining rows are skipped, but the
        // calling test goes on. The message carries the source text because the failing line is
        // the same for every row.
        ASSERT_TRUE(run.compiled) << c.source << ": " << run.error;
        EXPECT_FALSE(run.isString) << c.source;
        EXPECT_EQ(run.real, c.expected) << c.source;
    }
}

TEST(ColourBuiltins, PackingUnpackingAndMixing)
{
    // Packing is red + green * 256 + blue * 65536, so (255, 128, 0) gives 255 + 32768 = 33023. Hue
    // runs over 0 to 255 for the full circle: 85 * 360 / 255 = 120 degrees. Reading back
    // truncates: (255, 0, 128) has hue -30.1, which wraps to 329.9 degrees and scales to 233.7,
    // giving 233.
    ExpectExpressions({
        {"make_color_rgb(255, 128, 0)", 33023},
        {"make_color(255, 128, 0)", 33023},
        {"make_color_rgb(255.9, 0, 0)", 255},   // each channel truncated
        {"make_color_rgb(-0.9, 0, 1)", 65536},  // toward zero
        {"make_color_rgb(256, 0, 0)", 256},     // overflow runs into green
        {"make_color_rgb(0, 0, 256)", 16777216},
        {"make_color_rgb(0, 0, 32768)", -2147483648.0},  // 32-bit arithmetic wraps
        {"make_color_hsv(0, 255, 255)", 255},
        {"make_color_hsv(85, 255, 255)", 65280},  // hue 120 degrees: green
        {"make_color_hsv(170, 255, 255)", 16711680},
        {"make_color_hsv(0, 0, 128)", 8421504},  // no saturation: grey
        {"make_color_hsv(255, 255, 255)", 255},  // 360 degrees is 0
        {"make_color_hsv(256, 255, 255)", 255},  // each part keeps its low byte
        // From the double: 42.5 rounds to even 42, 43.5 to 44.
        {"make_color_hsv(42.5, 255, 255) == make_color_hsv(42, 255, 255)", 1},
        {"make_color_hsv(42.5, 255, 255) == make_color_hsv(43, 255, 255)", 0},
        {"make_color_hsv(43.5, 255, 255) == make_color_hsv(44, 255, 255)", 1},
        {"color_get_red(c_orange)", 255},
        {"color_get_green(1193046)", 52},
        {"color_get_blue(1193046)", 18},
        {"color_get_red(-1)", -1},  // the remainder keeps the dividend's sign
        {"color_get_green(-256)", -1},
        {"color_get_red(300.5)", 44},  // 300.5 rounds to even 300
        {"color_get_hue(c_red)", 0},
        {"color_get_saturation(c_red)", 255},
        {"color_get_value(c_red)", 255},
        {"color_get_hue(c_lime)", 85},
        {"color_get_hue(c_blue)", 170},
        {"color_get_hue(c_gray)", 0},
        {"color_get_saturation(c_gray)", 0},
        {"color_get_value(c_gray)", 128},
        {"color_get_hue(make_color_rgb(255, 0, 128))", 233},  // negative hue wraps by 360
        {"color_get_saturation(make_color_rgb(200, 100, 100))", 127},
        {"merge_color(c_black, c_red, 0.5)", 128},                                     // 127.5 rounds to even
        {"merge_color(c_black, make_color_rgb(1, 3, 5), 0.5)", 0 | 2 << 8 | 2 << 16},  // 0.5, 1.5, 2.5 to even
        {"merge_color(c_red, c_blue, 0)", 255},
        {"merge_color(c_red, c_blue, 1)", 16711680},
        {"merge_color(c_white, c_black, 0.25)", 191 | 191 << 8 | 191 << 16},
    });
}

TEST(ColourBuiltins, CurrentColourAndAlpha)
{
    // The setter returns 0 and the left operand runs first, so each sum equals what the getter
    // reads afterwards. Alpha is kept as a byte: 0.5 becomes 127 and reads back as 127 / 255, not
    // 0.5.
    ExpectExpressions({
        {"draw_set_color(c_teal) + draw_get_color()", 8421376},
        {"draw_set_color(-1) + draw_get_color()", 0xFFFFFF},  // masked to 24 bits
        {"draw_set_alpha(0.5) + draw_get_alpha()", 127.0f / 255.0f},
        {"draw_set_alpha(2) + draw_get_alpha()", 1},
        {"draw_set_alpha(-1) + draw_get_alpha()", 0},
    });
    // Setting the colour keeps the alpha; setting the alpha keeps the colour.
    ScriptRun run = RunProgram("draw_set_alpha(0.5); draw_set_color(c_red); draw_set_alpha(1); return 0;");
    ASSERT_TRUE(run.compiled) << run.error;
    EXPECT_EQ(GR_Draw_Get_Color(), 0xFF0000FFu);
    // This run sets no colour, so the red expected below must come from the run before it. 0.2 *
    // 255 is 51, or 0x33 in the top byte.
    RunProgram("draw_set_alpha(0.2); return 0;");
    EXPECT_EQ(Draw_Alpha, 51);
    EXPECT_EQ(GR_Draw_Get_Color(), 0x330000FFu);
    // The state would otherwise carry over into later tests in the same process, so it is left at
    // opaque black.
    RunProgram("draw_set_color(c_black); draw_set_alpha(1); return 0;");
}

TEST(Colour, RGBAndHSVRoundTrips)
{
    // Every grey and every pure hue come back unchanged.
    for (int v = 0; v < 256; ++v) {
        THSV hsv = Color_ColorToHSV(Color_RGBToColor(Color_RGB(v, v, v)));
        // With three equal channels the spread between largest and smallest is zero, so saturation
        // is 0 and hue has no defined angle; the code settles on 0.
        EXPECT_EQ(hsv.s, 0);
        EXPECT_EQ(hsv.h, 0);
        EXPECT_EQ(hsv.v, v);
        EXPECT_EQ(Color_HSVToColor(Color_HSV(0, 0, v)), static_cast<uint32_t>(v | v << 8 | v << 16));
    }
    TRGB rgb = Color_ColorToRGB(0x123456);
    EXPECT_EQ(rgb.r, 0x56);
    EXPECT_EQ(rgb.g, 0x34);
    EXPECT_EQ(rgb.b, 0x12);
    // The struct's memory order is the reverse of the packed colour, whose lowest byte is red.
    // Converting between them has to go through the functions, since a plain memory copy would
    // swap red and blue.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&rgb)[0], 0x12) << "byte 0 is blue";
    EXPECT_EQ(Color_RGBToColor(rgb), 0x123456u);
    // A channel above 255 keeps its low byte and is not clamped: 0x1FF gives 0xFF.
    EXPECT_EQ(Color_RGB(0x1FF, -1, 2).r, 0xFF);
}

TEST(Colour, MergeAndAlphaConversion)
{
    EXPECT_EQ(GR_Color_Merge(0x000000, 0x0000FF, 0.5f), 128u);
    // Both blue and green land on 127.5 and round to the even 128, which is 0x80 in each channel.
    EXPECT_EQ(Color_Merge(0xFF0000, 0x00FF00, 0.5f), 0x808000u);
    TRGB mixed = Color_MergeRGB(Color_RGB(0, 0, 0), Color_RGB(255, 255, 255), 0.75f);
    EXPECT_EQ(mixed.r, 191);
    // Blending red 255 towards 0 by 1e30 gives roughly -2.5e32, which fits no integer type, so
    // converting it directly would be undefined in C++.
    EXPECT_EQ(Color_Merge(0x0000FF, 0, 1e30f), 0u) << "a mix far outside the channel keeps a defined byte";
    struct {
        float alpha;
        int byte;
    } alphas[] = {{0.5f, 127}, {2, 255}, {-1, 0}, {1, 255}, {0, 0}, {0.999f, 254}};
    // Alpha is clamped to 0..1 and then truncated: 0.999 * 255 = 254.7 gives 254, so only a full 1
    // reaches 255.
    for (const auto& a : alphas) EXPECT_EQ(ConvertAlpha(a.alpha), a.byte) << a.alpha;
    EXPECT_EQ(GR_RGBA_To_D3DColor(1, 2, 3, 4), 0x04030201u);
    // Each channel is cut to its low byte here, so 0x101 gives red 1. In make_color_rgb the same
    // excess would spill into green.
    EXPECT_EQ(GR_Draw_Create_Color(0x101, 0x102, 0x103), 0x030201u);
    EXPECT_EQ(GR_D3DColor_Change_Alpha(0x11223344, 0x80), 0x80223344u);
}

}  // namespace
