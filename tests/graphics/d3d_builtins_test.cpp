// The 3D built-ins through game code: their registration in order, how they read their
// arguments (flags, truncated and rounded indexes, fog distances as numbers), the model
// file built-ins' answers, and the alpha-blend switch's errors.
#include "graphics/builtin_calls.h"
#include "graphics/device_fixture.h"

#include "graphics/graphics_3d.h"
#include "graphics/model_3d.h"
#include "graphics/render_device.h"
#include "graphics/render_states.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "support/save_area.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
using testgfx::Real;
using testgfx::Reported;

// The registered 3D built-ins are compared with a fixed table, then called from script text, with
// their effect read from the engine's global state: lights, fog, models and pending render states.
// Answers come back through Real, while printed error reports come through Reported, which resets
// the script state around its run. Arguments are converted differently from one built-in to the
// next, so fractional values such as 1.9 and 0.4 are used to tell truncation from rounding. Within
// a test the calls build on each other, since lights and models persist between script runs.
struct Row {
    const char* name;
    int argc;
};

// Position matters as much as content, because row i is compared with the function registered i
// places after d3d_start. The model vertex rows take one argument more than their d3d_vertex
// counterparts, for the model index, whereas the model shapes take as many as the drawn ones.
// Adding a row also changes the count and possibly the fixed offsets used in the test below.
const std::vector<Row> k3DRows = {
    {"d3d_start", 0},
    {"d3d_end", 0},
    {"d3d_set_perspective", 1},
    {"d3d_set_hidden", 1},
    {"d3d_set_depth", 1},
    {"d3d_set_lighting", 1},
    {"d3d_set_shading", 1},
    {"d3d_set_fog", 4},
    {"d3d_set_culling", 1},
    {"d3d_set_zwriteenable", 1},
    {"d3d_primitive_begin", 1},
    {"d3d_primitive_begin_texture", 2},
    {"d3d_primitive_end", 0},
    {"d3d_vertex", 3},
    {"d3d_vertex_color", 5},
    {"d3d_vertex_texture", 5},
    {"d3d_vertex_texture_color", 7},
    {"d3d_vertex_normal", 6},
    {"d3d_vertex_normal_color", 8},
    {"d3d_vertex_normal_texture", 8},
    {"d3d_vertex_normal_texture_color", 10},
    {"d3d_draw_block", 9},
    {"d3d_draw_cylinder", 11},
    {"d3d_draw_cone", 11},
    {"d3d_draw_ellipsoid", 10},
    {"d3d_draw_wall", 9},
    {"d3d_draw_floor", 9},
    {"d3d_set_projection", 9},
    {"d3d_set_projection_ext", 13},
    {"d3d_set_projection_ortho", 5},
    {"d3d_set_projection_perspective", 5},
    {"d3d_transform_set_identity", 0},
    {"d3d_transform_set_translation", 3},
    {"d3d_transform_set_scaling", 3},
    {"d3d_transform_set_rotation_x", 1},
    {"d3d_transform_set_rotation_y", 1},
    {"d3d_transform_set_rotation_z", 1},
    {"d3d_transform_set_rotation_axis", 4},
    {"d3d_transform_add_translation", 3},
    {"d3d_transform_add_scaling", 3},
    {"d3d_transform_add_rotation_x", 1},
    {"d3d_transform_add_rotation_y", 1},
    {"d3d_transform_add_rotation_z", 1},
    {"d3d_transform_add_rotation_axis", 4},
    {"d3d_transform_stack_clear", 0},
    {"d3d_transform_stack_empty", 0},
    {"d3d_transform_stack_push", 0},
    {"d3d_transform_stack_pop", 0},
    {"d3d_transform_stack_top", 0},
    {"d3d_transform_stack_discard", 0},
    {"d3d_light_define_ambient", 1},
    {"d3d_light_define_direction", 5},
    {"d3d_light_define_point", 6},
    {"d3d_light_enable", 2},
    {"d3d_model_create", 0},
    {"d3d_model_destroy", 1},
    {"d3d_model_clear", 1},
    {"d3d_model_load", 2},
    {"d3d_model_save", 2},
    {"d3d_model_draw", 5},
    {"d3d_model_primitive_begin", 2},
    {"d3d_model_primitive_end", 1},
    {"d3d_model_vertex", 4},
    {"d3d_model_vertex_color", 6},
    {"d3d_model_vertex_texture", 6},
    {"d3d_model_vertex_texture_color", 8},
    {"d3d_model_vertex_normal", 7},
    {"d3d_model_vertex_normal_color", 9},
    {"d3d_model_vertex_normal_texture", 9},
    {"d3d_model_vertex_normal_texture_color", 11},
    {"d3d_model_block", 9},
    {"d3d_model_cylinder", 11},
    {"d3d_model_cone", 11},
    {"d3d_model_ellipsoid", 10},
    {"d3d_model_wall", 9},
    {"d3d_model_floor", 9},
    {"Kavo_EnableAlphaBlend", 1},
    {"draw_enable_alphablend", 1},
    {"draw_texture_flush", 0},
};

TEST(D3DFunctions, RegisteredInTheirOrderBetweenInteractionAndParticles)
{
    ScriptHarness_Init();
    // A fatal check, since the particle position and the offsets 76 and 77 below all depend on
    // this count.
    ASSERT_EQ(k3DRows.size(), 79u);
    int first = -1, before = -1, after = -1;
    ASSERT_TRUE(Code_Function_Find("d3d_start", &first));
    ASSERT_TRUE(Code_Function_Find("highscore_name", &before));
    ASSERT_TRUE(Code_Function_Find("part_type_create", &after));
    EXPECT_LT(before, first);
    // The family has to be contiguous: with 79 rows starting at first, the particle functions
    // begin at exactly first + 79.
    EXPECT_EQ(after, first + static_cast<int>(k3DRows.size())) << "the particle family follows at once";
    for (size_t i = 0; i < k3DRows.size(); ++i) {
        const RFunction& f = g_ScriptEngine.functions.the_functions[first + static_cast<int>(i)];
        EXPECT_STREQ(f.f_name, k3DRows[i].name) << "row " << i;
        EXPECT_EQ(f.f_argnumb, k3DRows[i].argc) << k3DRows[i].name;
    }
    // Offsets 76 and 77 are Kavo_EnableAlphaBlend and draw_enable_alphablend, two names that must
    // share one routine.
    EXPECT_EQ(g_ScriptEngine.functions.the_functions[first + 76].f_routine,
              g_ScriptEngine.functions.the_functions[first + 77].f_routine)
        << "one alpha-blend binding";
}

class D3DBuiltins : public DeviceTest {
protected:
    void TearDown() override
    {
        // Models live in global storage and survive script resets, so they are dropped after each
        // test. Without this, a later test could not count on its first d3d_model_create answering
        // 0. It runs before the base class takes down its own setup.
        GR_3DM_Reset();
        DeviceTest::TearDown();
    }
};

TEST_F(D3DBuiltins, ModeStackAndLightsReadTheirArgumentsAsSpecified)
{
    EXPECT_EQ(Real("d3d_start()"), 1);
    EXPECT_EQ(Real("d3d_start()"), 1) << "also when 3D mode is on already";
    EXPECT_TRUE(GR_3DMode);
    // Popping an empty stack answers 0 and is no error; after the push below the stack holds one
    // matrix, so the empty query answers 0 as well.
    EXPECT_EQ(Real("d3d_transform_stack_pop()"), 0);
    EXPECT_EQ(Real("d3d_transform_stack_push()"), 1);
    EXPECT_EQ(Real("d3d_transform_stack_empty()"), 0);

    Real("d3d_light_define_direction(1.9, 0, 0, 2, c_white)");  // truncated: light 1, direction normalised
    // The direction (0, 0, 2) has length 2, is normalised to (0, 0, 1) and is stored negated,
    // hence -1.
    EXPECT_FLOAT_EQ(g_3D.g_LightPos[1][2], -1);
    EXPECT_FLOAT_EQ(g_3D.g_LightColour[1][0], 1);
    Real("d3d_light_define_point(1.9, 5, 6, 7, 100, c_red)");  // rounded: light 2
    EXPECT_FLOAT_EQ(g_3D.g_LightPos[2][0], 5);
    // The fourth component is 1 for a point light, marking the first three as a position.
    EXPECT_FLOAT_EQ(g_3D.g_LightPos[2][3], 1);
    // Normalising would divide by a length of zero here, so this case needs its own path.
    Real("d3d_light_define_direction(3, 0, 0, 0, c_white)");
    EXPECT_FLOAT_EQ(g_3D.g_LightPos[3][2], 0) << "a zero direction stays zero, no NaN";
    Real("d3d_light_define_ambient(c_red)");
    // The red set just before must survive this call, which shows that the string is ignored and
    // not read as black or as a colour name.
    Real("d3d_light_define_ambient('blue')");
    EXPECT_FLOAT_EQ(g_3D.g_LightAmbient[0], 1) << "a string changes nothing";
    EXPECT_FLOAT_EQ(g_3D.g_LightAmbient[2], 0);
    Real("d3d_light_enable(1.5, 0.5)");
    // 1.5 rounds to light 2, and 0.5 already counts as on. The exact comparison also shows that
    // defining lights 1, 2 and 3 above did not switch them on.
    EXPECT_EQ(g_3D.g_LightFlags, 1u << 2);
    EXPECT_EQ(Real("d3d_end()"), 1);
    EXPECT_FALSE(GR_3DMode);
}

TEST_F(D3DBuiltins, FogDistancesStayNumbers)
{
    Real("d3d_set_fog(true, c_gray, 10.9, 70000)");
    EXPECT_TRUE(set_fog);
    EXPECT_FLOAT_EQ(set_fog_near, 10.9f);
    EXPECT_FLOAT_EQ(set_fog_far, 70000) << "not cut to a 16-bit integer (4464)";
    float end = 0;
    // Render states are held as unsigned integers, so the fog end is stored as the bit pattern of
    // a float. Copying those bits back recovers the number; a cast would convert the integer's
    // value instead.
    const unsigned bits = g_States.Pending(eRS_FogEnd);
    std::memcpy(&end, &bits, sizeof end);
    EXPECT_FLOAT_EQ(end, 70000);
    // Rebuilding the states after a reset keeps them too.
    GR_D3D_Settings_Init();
    EXPECT_FLOAT_EQ(set_fog_far, 70000);
    // Fog settings are globals, so fog is switched off again for whatever runs next.
    Real("d3d_set_fog(false, 0, 0, 0)");
}

TEST_F(D3DBuiltins, ModelFileBuiltinsAnswerWhatHappened)
{
    // The area has to stay alive for the whole test, because the model files below are saved into
    // it and loaded from it.
    TempSaveArea area{"d3d"};
    ResetScriptState();
    const double model = Real("d3d_model_create()");
    EXPECT_EQ(model, 0);
    // The answers fall into three kinds: -1 when an argument has the wrong type, 0 when the file
    // cannot be found, written or read as a model, and 1 on success.
    EXPECT_EQ(Real("d3d_model_save(0, 5)"), -1) << "a number is no name";
    EXPECT_EQ(Real("d3d_model_load(0, 5)"), -1);
    EXPECT_EQ(Real("d3d_model_load('0', 'x')"), -1) << "a string is no model";
    EXPECT_EQ(Real("d3d_model_load(0, 'no_model_here.txt')"), 0);
    // The same load is run again to capture its report, since Real discards what was printed. The
    // script resets inside Reported leave model 0 in place, and the calls below rely on that.
    EXPECT_NE(Reported("d3d_model_load(0, 'no_model_here.txt');")
                  .find("d3d_model_load - unable to find file no_model_here.txt\n"),
              std::string::npos);
    EXPECT_EQ(Real("d3d_model_save(0, '../outside_the_save_folder.txt')"), 0) << "nowhere to write it";
    Real("d3d_model_cylinder(0, 0, 0, 0, 1, 1, 1, 1, 1, 0.4, 24)");  // 0.4 is open
    EXPECT_EQ(Real("d3d_model_save(0, 'unit_model.txt')"), 1);
    // Clearing answers 0 and runs first, so a sum of 1 means the load succeeded, and the entry
    // found below can only have come from the file.
    EXPECT_EQ(Real("d3d_model_clear(0) + d3d_model_load(0, 'unit_model.txt')"), 1);
    const C3D_Model* m = GR_3DM_Model(0);
    ASSERT_EQ(m->Entries().size(), 1u);
    EXPECT_EQ(m->Entries()[0].kind, 11);
    // The values follow the script arguments without the model index: six coordinates and two
    // repeats fill 0 to 7, so closed is 8 and steps is 9. The 0.4 was turned into 0.
    EXPECT_EQ(m->Entries()[0].n[8], 0) << "closed";
    EXPECT_EQ(m->Entries()[0].n[9], 24) << "steps";
    // A file that is found but is no model answers 0 and leaves the model as it was.
    std::FILE* bad = std::fopen(area.PathOf("bad_model.txt").c_str(), "w");
    ASSERT_NE(bad, nullptr);
    std::fputs("not a model\n", bad);
    // Closing the file flushes the text to disk, so the load finds the whole content and not an
    // empty file.
    std::fclose(bad);
    EXPECT_EQ(Real("d3d_model_load(0, 'bad_model.txt')"), 0);
    // The pointer was taken before this load, so the model object must stay at the same address as
    // well as keep its single cylinder.
    EXPECT_EQ(m->Entries().size(), 1u);
}

TEST_F(D3DBuiltins, AlphaBlendSwitchChecksItsArgument)
{
    EXPECT_NE(Reported("draw_enable_alphablend('yes');").find("Illegal argument type: true/false expected"),
              std::string::npos);
    // The rejected call must stop before it touches the state, which is still on at this point.
    EXPECT_EQ(g_States.Pending(eRS_AlphaBlendEnable), 1u) << "left as it was";
    // This switch truncates, so even 0.9 turns blending off, whereas d3d_light_enable takes 0.5 as
    // on.
    Real("Kavo_EnableAlphaBlend(0.9)");  // truncated to 0
    EXPECT_EQ(g_States.Pending(eRS_AlphaBlendEnable), 0u);
    // The second name puts the switch back on, undoing what the first one did through the shared
    // routine.
    Real("draw_enable_alphablend(true)");
    EXPECT_EQ(g_States.Pending(eRS_AlphaBlendEnable), 1u);
}

}  // namespace
