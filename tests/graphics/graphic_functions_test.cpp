// The registration of the drawing family: every name with its argument count, in the
// order that fixes the indexes.
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "support/script_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One expected registration. The position in kRows matters as much as the contents, since a row's
// offset from the first one is its offset in the engine's function table.
struct Row {
    const char* name;
    int argc;
};

// The window and display rows, then the drawing rows (screen, colour, shapes and states,
// textures, text).
const std::vector<Row> kRows = {
    {"display_get_width", 0},
    {"display_get_height", 0},
    {"display_get_colordepth", 0},
    {"display_get_frequency", 0},
    {"display_get_orientation", 0},
    {"display_set_size", 2},
    {"display_set_colordepth", 1},
    {"display_set_frequency", 1},
    {"display_set_all", 4},
    {"display_test_all", 4},
    {"display_reset", 1},
    {"display_mouse_get_x", 0},
    {"display_mouse_get_y", 0},
    {"display_mouse_set", 2},
    {"draw_enable_drawevent", 1},
    {"window_set_visible", 1},
    {"window_get_visible", 0},
    {"window_set_fullscreen", 1},
    {"window_get_fullscreen", 0},
    {"window_set_showborder", 1},
    {"window_get_showborder", 0},
    {"window_set_showicons", 1},
    {"window_get_showicons", 0},
    {"window_set_stayontop", 1},
    {"window_get_stayontop", 0},
    {"window_set_sizeable", 1},
    {"window_get_sizeable", 0},
    {"window_set_caption", 1},
    {"window_get_caption", 0},
    {"window_set_cursor", 1},
    {"window_get_cursor", 0},
    {"window_set_color", 1},
    {"window_get_color", 0},
    {"window_set_position", 2},
    {"window_set_size", 2},
    {"window_set_rectangle", 4},
    {"window_center", 0},
    {"window_default", 0},
    {"window_get_x", 0},
    {"window_get_y", 0},
    {"window_get_width", 0},
    {"window_get_height", 0},
    {"window_mouse_get_x", 0},
    {"window_mouse_get_y", 0},
    {"window_mouse_set", 2},
    {"window_view_mouse_get_x", 1},
    {"window_view_mouse_get_y", 1},
    {"window_view_mouse_set", 3},
    {"window_views_mouse_get_x", 0},
    {"window_views_mouse_get_y", 0},
    {"window_views_mouse_set", 2},
    {"screen_save", 1},
    {"screen_save_part", 5},
    {"draw_getpixel", 2},
    {"draw_set_color", 1},
    {"draw_set_alpha", 1},
    {"draw_get_color", 0},
    {"draw_get_alpha", 0},
    {"make_color", 3},
    {"make_color_rgb", 3},
    {"make_color_hsv", 3},
    {"color_get_red", 1},
    {"color_get_green", 1},
    {"color_get_blue", 1},
    {"color_get_hue", 1},
    {"color_get_saturation", 1},
    {"color_get_value", 1},
    {"merge_color", 3},
    {"draw_set_blend_mode", 1},
    {"draw_set_blend_mode_ext", 2},
    {"draw_set_color_write_enable", 4},
    {"draw_set_alpha_test", 1},
    {"draw_set_alpha_test_ref_value", 1},
    {"draw_get_alpha_test", 0},
    {"draw_get_alpha_test_ref_value", 0},
    {"draw_clear", 1},
    {"draw_clear_alpha", 2},
    {"draw_point", 2},
    {"draw_line", 4},
    {"draw_line_width", 5},
    {"draw_rectangle", 5},
    {"draw_roundrect", 5},
    {"draw_triangle", 7},
    {"draw_circle", 4},
    {"draw_ellipse", 5},
    {"draw_arrow", 5},
    {"draw_button", 5},
    {"draw_healthbar", 11},
    {"draw_path", 4},
    {"draw_point_color", 3},
    {"draw_line_color", 6},
    {"draw_line_width_color", 7},
    {"draw_rectangle_color", 9},
    {"draw_roundrect_color", 7},
    {"draw_triangle_color", 10},
    {"draw_circle_color", 6},
    {"draw_ellipse_color", 7},
    {"draw_set_circle_precision", 1},
    {"draw_primitive_begin", 1},
    {"draw_primitive_begin_texture", 2},
    {"draw_primitive_end", 0},
    {"draw_vertex", 2},
    {"draw_vertex_color", 4},
    {"draw_vertex_texture", 4},
    {"draw_vertex_texture_color", 6},
    {"sprite_get_texture", 2},
    {"background_get_texture", 1},
    {"texture_exists", 1},
    {"texture_set_interpolation", 1},
    {"texture_set_blending", 1},
    {"texture_set_repeat", 1},
    {"texture_get_width", 1},
    {"texture_get_height", 1},
    {"texture_preload", 1},
    {"texture_set_priority", 2},
    {"draw_set_font", 1},
    {"draw_set_halign", 1},
    {"draw_set_valign", 1},
    {"string_width", 1},
    {"string_height", 1},
    {"string_width_ext", 3},
    {"string_height_ext", 3},
    {"draw_text", 3},
    {"draw_text_ext", 5},
    {"draw_text_transformed", 6},
    {"draw_text_ext_transformed", 8},
    {"draw_text_color", 8},
    {"draw_text_transformed_color", 11},
    {"draw_text_ext_color", 10},
    {"draw_text_ext_transformed_color", 13},
};

// Finds where the family starts, then walks the engine's table and kRows side by side. Only the
// start is looked up by name; the other entries are reached by offset, so a function that is
// registered but out of place still fails.
TEST(GraphicFunctions, RegisteredInTheirOrderWithTheirCounts)
{
    // The registry must be filled before the lookups below can find anything.
    ScriptHarness_Init();
    // The split is 51 window and display rows and 79 drawing rows. A row added to kRows has to be
    // counted here, and one added before make_color also moves the fixed offsets at the end of
    // this test.
    ASSERT_EQ(kRows.size(), 51u + 79u);
    int first = -1;
    // This has to stop the test on failure, because first would stay -1 and every later index
    // would be wrong.
    ASSERT_TRUE(Code_Function_Find("display_get_width", &first));
    // The maths family registers just before.
    int maths = -1;
    ASSERT_TRUE(Code_Function_Find("point_direction", &maths));
    // Compares order only: other functions could stand between the two families without failing
    // this line.
    EXPECT_LT(maths, first);
    // Guards the loop against reading past the registered entries. With first at 200, for example,
    // the table must hold at least 330.
    ASSERT_LE(first + static_cast<int>(kRows.size()), g_ScriptEngine.functions.the_numb);
    // A function missing or added in the middle shifts all the rows after it, so the first row
    // number reported is the place to look.
    for (size_t i = 0; i < kRows.size(); ++i) {
        const RFunction& f = g_ScriptEngine.functions.the_functions[first + static_cast<int>(i)];
        // Compares the characters, not the pointers, as the two names are separate strings.
        EXPECT_STREQ(f.f_name, kRows[i].name) << "row " << i;
        // A wrong count here would make the compiler refuse correct calls, which the next test
        // shows for draw_rectangle.
        EXPECT_EQ(f.f_argnumb, kRows[i].argc) << kRows[i].name;
        // Shows only that a routine is bound, not that it is the right one for the name.
        EXPECT_NE(f.f_routine, nullptr) << kRows[i].name;
    }
    // make_color and make_color_rgb are one binding.
    EXPECT_EQ(g_ScriptEngine.functions.the_functions[first + 58].f_routine,
              g_ScriptEngine.functions.the_functions[first + 59].f_routine);
}

// The registered count is enforced when a program is compiled, before anything runs.
TEST(GraphicFunctions, TheCompilerChecksTheCounts)
{
    std::string error;
    // Five arguments match the row {"draw_rectangle", 5}; the call below drops the last one and
    // must be refused.
    EXPECT_TRUE(CompileProgram("draw_rectangle(0, 0, 1, 1, false);"));
    EXPECT_FALSE(CompileProgram("draw_rectangle(0, 0, 1, 1);", &error));
    // Asks for some message but leaves its wording open.
    EXPECT_FALSE(error.empty());
}

}  // namespace
