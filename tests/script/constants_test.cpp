// The constant table: the built-in entries in their fixed order with and
// without the workshop flag, resource names shadowing constants, the
// case-insensitive lookup and user constants.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "audio/audio_state.h"
#include "audio/sound_lookup.h"
#include "gamedata/options.h"
#include "gamedata/resource_lookup.h"
#include "runtime/run_state.h"
#include "script/constants.h"
#include "script/engine_state.h"
#include "script/external.h"
#include "script/function_registry.h"

namespace {

// The constant table is global and may already have been built by other tests in the same program.
// Each test here therefore starts with a newly built table, and a table that existed before is
// built again afterwards, with the built-in entries only.
class Constants : public testing::Test {
protected:
    void SetUp() override
    {
        // Has to be read before the table is taken down, as the count is the only sign that it
        // existed.
        m_wasBuilt = g_ScriptEngine.constants.const_numb > 0;
        FINALIZE_Code_Constant();
        INITIALIZE_Code_Constant();
    }
    void TearDown() override
    {
        FINALIZE_Code_Constant();
        // The flag is cleared before the rebuild below, because INITIALIZE_Code_Constant reads it
        // to decide which entries to add. Scripts are not cleared here, so a test that adds some
        // removes them itself.
        g_SteamWorkshop = false;
        Code_Constant_SetEvaluator(nullptr);
        MinimalResource_Clear();
        Audio_ResetState();
        if (m_wasBuilt) INITIALIZE_Code_Constant();
    }
    // For constants that hold a number. A missing name is reported as a failure, and v.real can
    // still be read then, because a failed lookup leaves a real in the value.
    static double Value(const char* name)
    {
        RValue v;
        EXPECT_TRUE(Code_Constant_Find(name, &v)) << name;
        return v.real;
    }
    bool m_wasBuilt = false;
};

// The list samples the table, mostly the first and last entry of each group. An entry added or
// lost in between moves the next sample and shows up there.
struct Entry {
    int position;
    const char* name;
    double value;
};

// Positions without the workshop flag; from dll_stdcall on they move down by
// two when it is set.
const Entry kPositions[] = {
    {0, "self", -1},
    {5, "local", -7},
    {7, "false", 0},
    {8, "pi", 3.1415927410125732},
    {9, "pr_pointlist", 1},
    {14, "pr_trianglefan", 6},
    {15, "c_aqua", 16776960},
    {28, "c_red", 255},
    {29, "c_silver", 12632256},
    {33, "c_orange", 4235519},
    {34, "bm_normal", 0},
    {37, "bm_subtract", 3},
    {38, "bm_zero", 1},
    {48, "bm_src_alpha_sat", 11},
    {49, "se_none", 0},
    {56, "se_equalizer", 64},
    {57, "fa_left", 0},
    {62, "fa_bottom", 2},
    {63, "mb_any", -1},
    {67, "mb_middle", 3},
    {68, "vk_nokey", 0},
    {71, "vk_return", 13},
    {90, "vk_pagedown", 34},
    {91, "vk_f1", 112},
    {100, "vk_f10", 121},
    {101, "vk_f11", 128},
    {102, "vk_f12", 129},
    {103, "vk_numpad0", 96},
    {112, "vk_numpad9", 105},
    {113, "vk_divide", 111},
    {123, "vk_ralt", 165},
    {124, "gp_face1", 32769},
    {143, "gp_axisrv", 32788},
    {144, "ev_create", 0},
    {146, "ev_step", 3},
    {154, "ev_keyrelease", 10},
    {155, "ev_left_button", 0},
    {168, "ev_global_release", 13},
    {169, "ev_joystick1_left", 16},
    {180, "ev_joystick1_button8", 28},
    {181, "ev_joystick2_left", 31},
    {192, "ev_joystick2_button8", 43},
    {193, "ev_global_left_button", 50},
    {201, "ev_global_middle_release", 58},
    {203, "ev_mouse_wheel_down", 61},
    {204, "ev_outside", 0},
    {213, "ev_no_more_health", 9},
    {214, "ev_user0", 10},
    {229, "ev_user15", 25},
    {230, "ev_close_button", 30},
    {231, "ev_step_normal", 0},
    {234, "ev_gui", 64},
    {235, "ty_real", 0},
    {236, "ty_string", 1},
    {237, "dll_cdecl", 0},
    {238, "dll_stdcall", 1},
    {239, "fa_readonly", 1},
    {244, "fa_archive", 32},
    {245, "cr_default", 0},
    {249, "cr_beam", -4},
    {250, "cr_size_nesw", -6},
    {266, "cr_size_all", -22},
    {267, "pt_shape_pixel", 0},
    {280, "pt_shape_snow", 13},
    {281, "ps_distr_linear", 0},
    {295, "ps_change_motion", 2},
    {296, "ef_explosion", 0},
    {307, "ef_snow", 11},
    {308, "display_landscape", 0},
    {309, "display_portrait", 1},
    {310, "phy_joint_anchor_1_x", 0},
    {317, "phy_joint_angle", 8},
    {318, "phy_joint_motor_speed", 7},
    {328, "phy_joint_frequency", 18},
    {329, "phy_debug_render_shapes", 1},
    {335, "phy_debug_render_collision_pairs", 64},
    {336, "audio_falloff_none", 0},
    {342, "audio_falloff_exponent_distance_clamped", 6},
    {343, "audio_old_system", 0},
    {344, "audio_new_system", 1},
    {345, "ov_friends", 0},
    {350, "ov_achievements", 5},
    {351, "lb_sort_none", 0},
    {357, "lb_disp_time_ms", 3},
    // The device and system constants follow.
    {358, "os_unknown", -1},
    {361, "os_macosx", 1},
    {371, "os_llvm_macosx", 65537},
    {409, "asset_timeline", 8},
};

// Entries at shiftFrom or later are expected shift places earlier: with 239 and 2, fa_readonly
// moves from 239 to 237 while self stays at 0. Passing 0 and 0 checks the positions as listed.
void ExpectPositions(int shiftFrom, int shift)
{
    for (const Entry& e : kPositions) {
        // With a shift these two names are missing from the table. Their listed positions, 237 and
        // 238, are below shiftFrom and would be compared with the entries that moved into their
        // place.
        if (shift && (std::strcmp(e.name, "dll_cdecl") == 0 || std::strcmp(e.name, "dll_stdcall") == 0)) continue;
        int position = e.position >= shiftFrom ? e.position - shift : e.position;
        // Stops before the arrays are read beyond their count.
        ASSERT_LT(position, g_ScriptEngine.constants.const_numb) << e.name;
        EXPECT_STREQ(g_ScriptEngine.constants.const_names[position], e.name) << "position " << position;
        EXPECT_EQ(g_ScriptEngine.constants.const_values[position].kind, VALUE_REAL) << e.name;
        EXPECT_EQ(g_ScriptEngine.constants.const_values[position].real, e.value) << e.name;
    }
}

}  // namespace

TEST_F(Constants, BuiltinTableOrderCountAndValues)
{
    // The 52 agrees with the positions from os_unknown at 358 to asset_timeline at 409.
    EXPECT_EQ(g_ScriptEngine.constants.const_numb, BUILTIN_CONSTANTS + 52);
    ExpectPositions(0, 0);
    double pi = Value("pi");
    uint64_t bits;
    std::memcpy(&bits, &pi, sizeof bits);
    // Comparing the bits shows that pi is a single-precision value widened to a double: the low 29
    // bits are 0. A full-precision pi would differ here.
    EXPECT_EQ(bits, 0x400921FB60000000ull);
    for (int i = 0; i < g_ScriptEngine.constants.const_numb; ++i)
        EXPECT_EQ(g_ScriptEngine.constants.const_values[i].kind, VALUE_REAL) << g_ScriptEngine.constants.const_names[i];
}

TEST_F(Constants, WorkshopFlagLeavesOutTheCallingConventions)
{
    // The flag only matters while the table is being built, so the table from SetUp has to be
    // taken down and built again after setting it.
    FINALIZE_Code_Constant();
    g_SteamWorkshop = true;
    INITIALIZE_Code_Constant();
    EXPECT_EQ(g_ScriptEngine.constants.const_numb, BUILTIN_CONSTANTS - 2 + 52);
    ExpectPositions(239, 2);
    RValue v;
    EXPECT_FALSE(Code_Constant_Find("dll_cdecl", &v));
    EXPECT_FALSE(Code_Constant_Find("dll_stdcall", &v));
    EXPECT_STREQ(g_ScriptEngine.constants.const_names[237], "fa_readonly");
}

// Some groups skip a number, and counting on from the entry before would give a wrong value:
// vk_f10 is 121 but vk_f11 is 128, and the cursors go from -4 for cr_beam straight to -6.
TEST_F(Constants, GapsAndSpotValues)
{
    EXPECT_EQ(Value("vk_f11"), 128);
    EXPECT_EQ(Value("c_red"), 255);
    for (int i = 0; i < g_ScriptEngine.constants.const_numb; ++i) {
        // Positions 0 to 7, from self to false.
        bool instance = i < 8;
        bool cursor = std::strncmp(g_ScriptEngine.constants.const_names[i], "cr_", 3) == 0;
        if (instance) {
            EXPECT_NE(g_ScriptEngine.constants.const_values[i].real, -6) << "no instance constant for -6";
        }
        if (cursor) {
            EXPECT_NE(g_ScriptEngine.constants.const_values[i].real, -5) << "no cursor constant for -5";
        }
    }
}

TEST_F(Constants, CaseAndResourceShadowing)
{
    RValue v;
    EXPECT_FALSE(Code_Constant_Find("C_RED", &v));
    // This lookup returns a pointer into the table, or null when no entry matches, so it is
    // checked before being read.
    const RValue* key = Code_Constant_Find_IgnoreCase("VK_LEFT");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->real, 37);
    EXPECT_EQ(Code_Constant_Find_IgnoreCase("vk_nothing"), nullptr);

    // Resource kinds in their order: the first kind that knows the name wins.
    MinimalResource_Add(eMinimalResource::Sprite, "spr_zero");
    MinimalResource_Add(eMinimalResource::Sprite, "c_red");
    EXPECT_EQ(Value("c_red"), 1);
    // Two fillers put the object c_red at index 2. The sprite of that name still exists at 1, so
    // the result shows which kind was asked first.
    MinimalResource_Add(eMinimalResource::Object, "o0");
    MinimalResource_Add(eMinimalResource::Object, "o1");
    MinimalResource_Add(eMinimalResource::Object, "c_red");
    EXPECT_EQ(Value("c_red"), 2) << "objects before sprites";
    Audio().assets.items.push_back(std::make_unique<cAudio_Sound>());
    Audio().assets.items.back()->m_fileName = "snd_boom.wav";
    EXPECT_EQ(Value("snd_boom"), 0) << "an audio asset matches its name before the '.'";
    EXPECT_FALSE(Code_Constant_Find("snd_boom.wa", &v));
    MinimalScript_Add("scr_a");
    MinimalScript_Add("rm_start");
    EXPECT_EQ(Value("rm_start"), 1) << "scripts before rooms";
    // With the scripts gone, the 1 found below can only come from the room, whose index is also 1
    // because of the filler rm0.
    MinimalScript_Clear();
    MinimalResource_Add(eMinimalResource::Room, "rm0");
    MinimalResource_Add(eMinimalResource::Room, "rm_start");
    EXPECT_EQ(Value("rm_start"), 1);
    EXPECT_EQ(Code_Constant_Find_IgnoreCase("rm_start"), nullptr) << "resources are not consulted";

    // A failed lookup leaves a real behind, releasing a text the value held.
    RValue held = RValue::String("was a string");
    EXPECT_FALSE(Code_Constant_Find("no_such_name", &held));
    EXPECT_EQ(held.kind, VALUE_REAL);
}

// Outer blanks are removed before the name is judged, so " abc " is stored as "abc" and "   " is
// refused as an empty name. A letter or an underscore may come first, a digit may not.
TEST_F(Constants, UserConstantNames)
{
    struct {
        const char* name;
        bool accepted;
        const char* stored;
    } cases[] = {
        {"_a1", true, "_a1"},  {"A", true, "A"}, {" abc ", true, "abc"}, {"1a", false, "1a"},
        {"a-b", false, "a-b"}, {"", false, ""},  {"   ", false, ""},
    };
    for (const auto& c : cases) {
        // New constants go to the end of the table, so the old count is also the position of the
        // new entry. A refused name has to leave the count as it was.
        int before = g_ScriptEngine.constants.const_numb;
        testing::internal::CaptureStdout();
        // A null value text is accepted and gives the constant the real 0.
        bool accepted = Code_Constant_Add(c.name, nullptr);
        std::string shown = testing::internal::GetCapturedStdout();
        EXPECT_EQ(accepted, c.accepted) << '"' << c.name << '"';
        if (c.accepted) {
            EXPECT_EQ(shown, "");
            ASSERT_EQ(g_ScriptEngine.constants.const_numb, before + 1);
            EXPECT_STREQ(g_ScriptEngine.constants.const_names[before], c.stored);
            EXPECT_EQ(g_ScriptEngine.constants.const_values[before].real, 0);
        } else {
            EXPECT_EQ(shown, std::string("Constant name ") + c.stored + "  is not valid.\n");
            EXPECT_EQ(g_ScriptEngine.constants.const_numb, before);
        }
    }
}

namespace {

// Written by FakeEvaluator so that tests can see which block name a definition was evaluated
// under.
std::string g_lastBlockName;

// Stands in for the compiler: a quoted text is a string, digits a number,
// anything else does not compile.
bool FakeEvaluator(const char* text, const char* name, RValue* value)
{
    // Recorded before the text is judged, so the name is known for texts that fail as well.
    g_lastBlockName = name;
    size_t n = std::strlen(text);
    // The length check keeps a single quote character from counting as both the opening and the
    // closing one.
    if (n >= 2 && text[0] == '"' && text[n - 1] == '"') {
        value->SetString(std::string(text + 1, n - 2).c_str());
        return true;
    }
    // The check on n refuses an empty text, whose span of 0 digits would otherwise equal its
    // length.
    if (n && std::strspn(text, "0123456789") == n) {
        value->SetReal(std::atof(text));
        return true;
    }
    return false;
}

}  // namespace

// A user constant is found before a built-in one of the same name, but does not replace it: c_red
// gives 12 while position 28 keeps 255.
TEST_F(Constants, UserConstantsShadowAndEvaluate)
{
    Code_Constant_SetEvaluator(FakeEvaluator);
    int counter = Code_Constant_EvaluationCount();
    EXPECT_TRUE(Code_Constant_Add("c_red", "12"));
    EXPECT_EQ(g_lastBlockName, "Constant." + std::to_string(counter));
    EXPECT_EQ(Value("c_red"), 12);
    EXPECT_STREQ(g_ScriptEngine.constants.const_names[28], "c_red") << "the built-in entry stays";
    EXPECT_EQ(g_ScriptEngine.constants.const_values[28].real, 255);

    EXPECT_TRUE(Code_Constant_Add("str_const", "\"abc\""));
    RValue v;
    ASSERT_TRUE(Code_Constant_Find("str_const", &v));
    EXPECT_STREQ(v.GetString(), "abc");
    v.Free();

    // The name is valid, so the definition succeeds even though its text does not compile.
    EXPECT_TRUE(Code_Constant_Add("broken", "1 +* 2"));
    EXPECT_EQ(Value("broken"), 0) << "a text that does not compile gives the real 0";
    EXPECT_TRUE(Code_Constant_Add("after", "7"));
    // The block name uses the count before the evaluation. The four definitions run as counter,
    // counter + 1, counter + 2 for the broken one, and counter + 3.
    EXPECT_EQ(g_lastBlockName, "Constant." + std::to_string(counter + 3)) << "the counter advanced on failure too";
}

// Names before the refused one stay defined and those after it are not reached.
TEST_F(Constants, PrepareStopsAtTheFirstRefusedName)
{
    char n0[] = "first_user", n1[] = "9bad", n2[] = "never_defined";
    char v0[] = "1", v1[] = "2", v2[] = "3";
    char* names[] = {n0, n1, n2};
    char* values[] = {v0, v1, v2};
    // The options point at local arrays, so they have to be set back before this test returns.
    g_Options.option_const_numb = 3;
    g_Options.option_const_name = names;
    g_Options.option_const_val = values;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Code_Constant_Prepare());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Constant name 9bad  is not valid.\n");
    RValue v;
    EXPECT_TRUE(Code_Constant_Find("first_user", &v));
    EXPECT_FALSE(Code_Constant_Find("never_defined", &v));
    // The last name is now the only one listed and is accepted, so it was missing before only
    // because the first run had stopped early.
    g_Options.option_const_numb = 1;
    g_Options.option_const_name = names + 2;
    g_Options.option_const_val = values + 2;
    EXPECT_TRUE(Code_Constant_Prepare());
    EXPECT_TRUE(Code_Constant_Find("never_defined", &v));
    g_Options.option_const_numb = 0;
    g_Options.option_const_name = nullptr;
    g_Options.option_const_val = nullptr;
}
