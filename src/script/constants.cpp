// The constant table: entries are only appended; every lookup takes the
// newest entry of a name, so later definitions shadow earlier ones.
#include "script/constants.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "foundation/memory_manager.h"
#include "foundation/message.h"
#include "foundation/text.h"
#include "script/engine_state.h"
#include "script/external.h"
#include "script/function_registry.h"

namespace {

// The single-precision value of pi widened to double.
constexpr double kSinglePrecisionPi = static_cast<double>(3.14159265358979323846f);

// Row type of the built-in table. It carries numbers only; a text constant has to come in through
// AddStringConstant instead.
struct RealConstant {
    // Points at a string literal. AddConstant makes its own copy of the name, so the table's
    // memory never mixes with literals and FINALIZE_Code_Constant can free every name alike.
    const char* name;
    // A double holds each integer in the table exactly, the largest colour 16777215 included.
    double value;
};

// The built-in constants in their fixed order.
const RealConstant kBuiltinConstants[] = {
    {"self", -1},
    {"other", -2},
    {"all", -3},
    {"noone", -4},
    {"global", -5},
    {"local", -7},
    {"true", 1},
    {"false", 0},
    {"pi", kSinglePrecisionPi},
    {"pr_pointlist", 1},
    {"pr_linelist", 2},
    {"pr_linestrip", 3},
    {"pr_trianglelist", 4},
    {"pr_trianglestrip", 5},
    {"pr_trianglefan", 6},
    {"c_aqua", 16776960},
    {"c_black", 0},
    {"c_blue", 16711680},
    {"c_dkgray", 4210752},
    {"c_fuchsia", 16711935},
    {"c_gray", 8421504},
    {"c_green", 32768},
    {"c_lime", 65280},
    {"c_ltgray", 12632256},
    {"c_maroon", 128},
    {"c_navy", 8388608},
    {"c_olive", 32896},
    {"c_purple", 8388736},
    {"c_red", 255},
    {"c_silver", 12632256},
    {"c_teal", 8421376},
    {"c_white", 16777215},
    {"c_yellow", 65535},
    {"c_orange", 4235519},
    {"bm_normal", 0},
    {"bm_add", 1},
    {"bm_max", 2},
    {"bm_subtract", 3},
    {"bm_zero", 1},
    {"bm_one", 2},
    {"bm_src_color", 3},
    {"bm_inv_src_color", 4},
    {"bm_src_alpha", 5},
    {"bm_inv_src_alpha", 6},
    {"bm_dest_alpha", 7},
    {"bm_inv_dest_alpha", 8},
    {"bm_dest_color", 9},
    {"bm_inv_dest_color", 10},
    {"bm_src_alpha_sat", 11},
    {"se_none", 0},
    {"se_chorus", 1},
    {"se_echo", 2},
    {"se_flanger", 4},
    {"se_gargle", 8},
    {"se_reverb", 16},
    {"se_compressor", 32},
    {"se_equalizer", 64},
    {"fa_left", 0},
    {"fa_center", 1},
    {"fa_right", 2},
    {"fa_top", 0},
    {"fa_middle", 1},
    {"fa_bottom", 2},
    {"mb_any", -1},
    {"mb_none", 0},
    {"mb_left", 1},
    {"mb_right", 2},
    {"mb_middle", 3},
    {"vk_nokey", 0},
    {"vk_anykey", 1},
    {"vk_enter", 13},
    {"vk_return", 13},
    {"vk_shift", 16},
    {"vk_control", 17},
    {"vk_alt", 18},
    {"vk_escape", 27},
    {"vk_space", 32},
    {"vk_backspace", 8},
    {"vk_tab", 9},
    {"vk_pause", 19},
    {"vk_printscreen", 44},
    {"vk_left", 37},
    {"vk_right", 39},
    {"vk_up", 38},
    {"vk_down", 40},
    {"vk_home", 36},
    {"vk_end", 35},
    {"vk_delete", 46},
    {"vk_insert", 45},
    {"vk_pageup", 33},
    {"vk_pagedown", 34},
    {"vk_f1", 112},
    {"vk_f2", 113},
    {"vk_f3", 114},
    {"vk_f4", 115},
    {"vk_f5", 116},
    {"vk_f6", 117},
    {"vk_f7", 118},
    {"vk_f8", 119},
    {"vk_f9", 120},
    {"vk_f10", 121},
    {"vk_f11", 128},
    {"vk_f12", 129},
    {"vk_numpad0", 96},
    {"vk_numpad1", 97},
    {"vk_numpad2", 98},
    {"vk_numpad3", 99},
    {"vk_numpad4", 100},
    {"vk_numpad5", 101},
    {"vk_numpad6", 102},
    {"vk_numpad7", 103},
    {"vk_numpad8", 104},
    {"vk_numpad9", 105},
    {"vk_divide", 111},
    {"vk_multiply", 106},
    {"vk_subtract", 109},
    {"vk_add", 107},
    {"vk_decimal", 110},
    {"vk_lshift", 160},
    {"vk_lcontrol", 162},
    {"vk_lalt", 164},
    {"vk_rshift", 161},
    {"vk_rcontrol", 163},
    {"vk_ralt", 165},
    {"gp_face1", 32769},
    {"gp_face2", 32770},
    {"gp_face3", 32771},
    {"gp_face4", 32772},
    {"gp_shoulderl", 32773},
    {"gp_shoulderr", 32774},
    {"gp_shoulderlb", 32775},
    {"gp_shoulderrb", 32776},
    {"gp_select", 32777},
    {"gp_start", 32778},
    {"gp_stickl", 32779},
    {"gp_stickr", 32780},
    {"gp_padu", 32781},
    {"gp_padd", 32782},
    {"gp_padl", 32783},
    {"gp_padr", 32784},
    {"gp_axislh", 32785},
    {"gp_axislv", 32786},
    {"gp_axisrh", 32787},
    {"gp_axisrv", 32788},
    {"ev_create", 0},
    {"ev_destroy", 1},
    {"ev_step", 3},
    {"ev_alarm", 2},
    {"ev_keyboard", 5},
    {"ev_mouse", 6},
    {"ev_collision", 4},
    {"ev_other", 7},
    {"ev_draw", 8},
    {"ev_keypress", 9},
    {"ev_keyrelease", 10},
    {"ev_left_button", 0},
    {"ev_right_button", 1},
    {"ev_middle_button", 2},
    {"ev_no_button", 3},
    {"ev_left_press", 4},
    {"ev_right_press", 5},
    {"ev_middle_press", 6},
    {"ev_left_release", 7},
    {"ev_right_release", 8},
    {"ev_middle_release", 9},
    {"ev_mouse_enter", 10},
    {"ev_mouse_leave", 11},
    {"ev_global_press", 12},
    {"ev_global_release", 13},
    {"ev_joystick1_left", 16},
    {"ev_joystick1_right", 17},
    {"ev_joystick1_up", 18},
    {"ev_joystick1_down", 19},
    {"ev_joystick1_button1", 21},
    {"ev_joystick1_button2", 22},
    {"ev_joystick1_button3", 23},
    {"ev_joystick1_button4", 24},
    {"ev_joystick1_button5", 25},
    {"ev_joystick1_button6", 26},
    {"ev_joystick1_button7", 27},
    {"ev_joystick1_button8", 28},
    {"ev_joystick2_left", 31},
    {"ev_joystick2_right", 32},
    {"ev_joystick2_up", 33},
    {"ev_joystick2_down", 34},
    {"ev_joystick2_button1", 36},
    {"ev_joystick2_button2", 37},
    {"ev_joystick2_button3", 38},
    {"ev_joystick2_button4", 39},
    {"ev_joystick2_button5", 40},
    {"ev_joystick2_button6", 41},
    {"ev_joystick2_button7", 42},
    {"ev_joystick2_button8", 43},
    {"ev_global_left_button", 50},
    {"ev_global_right_button", 51},
    {"ev_global_middle_button", 52},
    {"ev_global_left_press", 53},
    {"ev_global_right_press", 54},
    {"ev_global_middle_press", 55},
    {"ev_global_left_release", 56},
    {"ev_global_right_release", 57},
    {"ev_global_middle_release", 58},
    {"ev_mouse_wheel_up", 60},
    {"ev_mouse_wheel_down", 61},
    {"ev_outside", 0},
    {"ev_boundary", 1},
    {"ev_game_start", 2},
    {"ev_game_end", 3},
    {"ev_room_start", 4},
    {"ev_room_end", 5},
    {"ev_no_more_lives", 6},
    {"ev_animation_end", 7},
    {"ev_end_of_path", 8},
    {"ev_no_more_health", 9},
    {"ev_user0", 10},
    {"ev_user1", 11},
    {"ev_user2", 12},
    {"ev_user3", 13},
    {"ev_user4", 14},
    {"ev_user5", 15},
    {"ev_user6", 16},
    {"ev_user7", 17},
    {"ev_user8", 18},
    {"ev_user9", 19},
    {"ev_user10", 20},
    {"ev_user11", 21},
    {"ev_user12", 22},
    {"ev_user13", 23},
    {"ev_user14", 24},
    {"ev_user15", 25},
    {"ev_close_button", 30},
    {"ev_step_normal", 0},
    {"ev_step_begin", 1},
    {"ev_step_end", 2},
    {"ev_gui", 64},
    {"ty_real", 0},
    {"ty_string", 1},
    {"dll_cdecl", 0},
    {"dll_stdcall", 1},
    {"fa_readonly", 1},
    {"fa_hidden", 2},
    {"fa_sysfile", 4},
    {"fa_volumeid", 8},
    {"fa_directory", 16},
    {"fa_archive", 32},
    {"cr_default", 0},
    {"cr_none", -1},
    {"cr_arrow", -2},
    {"cr_cross", -3},
    {"cr_beam", -4},
    {"cr_size_nesw", -6},
    {"cr_size_ns", -7},
    {"cr_size_nwse", -8},
    {"cr_size_we", -9},
    {"cr_uparrow", -10},
    {"cr_hourglass", -11},
    {"cr_drag", -12},
    {"cr_nodrop", -13},
    {"cr_hsplit", -14},
    {"cr_vsplit", -15},
    {"cr_multidrag", -16},
    {"cr_sqlwait", -17},
    {"cr_no", -18},
    {"cr_appstart", -19},
    {"cr_help", -20},
    {"cr_handpoint", -21},
    {"cr_size_all", -22},
    {"pt_shape_pixel", 0},
    {"pt_shape_disk", 1},
    {"pt_shape_square", 2},
    {"pt_shape_line", 3},
    {"pt_shape_star", 4},
    {"pt_shape_circle", 5},
    {"pt_shape_ring", 6},
    {"pt_shape_sphere", 7},
    {"pt_shape_flare", 8},
    {"pt_shape_spark", 9},
    {"pt_shape_explosion", 10},
    {"pt_shape_cloud", 11},
    {"pt_shape_smoke", 12},
    {"pt_shape_snow", 13},
    {"ps_distr_linear", 0},
    {"ps_distr_gaussian", 1},
    {"ps_distr_invgaussian", 2},
    {"ps_shape_rectangle", 0},
    {"ps_shape_ellipse", 1},
    {"ps_shape_diamond", 2},
    {"ps_shape_line", 3},
    {"ps_force_constant", 0},
    {"ps_force_linear", 1},
    {"ps_force_quadratic", 2},
    {"ps_deflect_vertical", 0},
    {"ps_deflect_horizontal", 1},
    {"ps_change_all", 0},
    {"ps_change_shape", 1},
    {"ps_change_motion", 2},
    {"ef_explosion", 0},
    {"ef_ring", 1},
    {"ef_ellipse", 2},
    {"ef_firework", 3},
    {"ef_smoke", 4},
    {"ef_smokeup", 5},
    {"ef_star", 6},
    {"ef_spark", 7},
    {"ef_flare", 8},
    {"ef_cloud", 9},
    {"ef_rain", 10},
    {"ef_snow", 11},
    {"display_landscape", 0},
    {"display_portrait", 1},
    {"phy_joint_anchor_1_x", 0},
    {"phy_joint_anchor_1_y", 1},
    {"phy_joint_anchor_2_x", 2},
    {"phy_joint_anchor_2_y", 3},
    {"phy_joint_reaction_force_x", 4},
    {"phy_joint_reaction_force_y", 5},
    {"phy_joint_reaction_torque", 6},
    {"phy_joint_angle", 8},
    {"phy_joint_motor_speed", 7},
    {"phy_joint_motor_torque", 9},
    {"phy_joint_max_motor_torque", 10},
    {"phy_joint_translation", 11},
    {"phy_joint_speed", 12},
    {"phy_joint_motor_force", 13},
    {"phy_joint_max_motor_force", 14},
    {"phy_joint_length_1", 15},
    {"phy_joint_length_2", 16},
    {"phy_joint_damping_ratio", 17},
    {"phy_joint_frequency", 18},
    {"phy_debug_render_shapes", 1},
    {"phy_debug_render_joints", 2},
    {"phy_debug_render_coms", 4},
    {"phy_debug_render_aabb", 8},
    {"phy_debug_render_obb", 16},
    {"phy_debug_render_core_shapes", 32},
    {"phy_debug_render_collision_pairs", 64},
    {"audio_falloff_none", 0},
    {"audio_falloff_inverse_distance", 1},
    {"audio_falloff_inverse_distance_clamped", 2},
    {"audio_falloff_linear_distance", 3},
    {"audio_falloff_linear_distance_clamped", 4},
    {"audio_falloff_exponent_distance", 5},
    {"audio_falloff_exponent_distance_clamped", 6},
    {"audio_old_system", 0},
    {"audio_new_system", 1},
    {"ov_friends", 0},
    {"ov_community", 1},
    {"ov_players", 2},
    {"ov_settings", 3},
    {"ov_gamegroup", 4},
    {"ov_achievements", 5},
    {"lb_sort_none", 0},
    {"lb_sort_ascending", 1},
    {"lb_sort_descending", 2},
    {"lb_disp_none", 0},
    {"lb_disp_numeric", 1},
    {"lb_disp_time_sec", 2},
    {"lb_disp_time_ms", 3},
};
// Ties the table to the count declared for it, so adding or removing a row without changing
// BUILTIN_CONSTANTS stops the build. The number of entries at run time can still be two lower,
// because INITIALIZE_Code_Constant may skip the dll_ rows.
static_assert(sizeof kBuiltinConstants / sizeof kBuiltinConstants[0] == BUILTIN_CONSTANTS);

// Compares ranges directly instead of calling isalpha, so the answer does not change with the
// locale and a byte above 127 is never a letter.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Default finder: a negative result means no resource has that name, which sends
// Code_Constant_Find on to the constant table.
int NoResource(const char*) { return -1; }

// Never null: it starts as NoResource and the setter turns null back into NoResource, so
// Code_Constant_Find calls it without a test.
ConstantResourceFinder g_resourceFinder = NoResource;

}  // namespace

// Appends one entry to two parallel arrays, where index i of const_names belongs to index i of
// const_values. The name is copied and the caller keeps ownership of its own value;
// AddStringConstant and Code_Constant_Add free theirs right afterwards. Nothing checks for
// duplicates or for a valid name: a repeated name simply gets another entry, and name must not be
// null.
void AddConstant(const char* name, const RValue& value)
{
    // The new length. const_numb itself stays the index of the slot being filled until the end:
    // with 5 entries n is 6, slot 5 is written, and only then does the count become 6.
    int n = g_ScriptEngine.constants.const_numb + 1;
    // Growing may move the arrays, so pointers to entries obtained earlier must not be kept across
    // an add.
    MemoryManager::SetLength(&g_ScriptEngine.constants.const_names, sizeof(char*) * n, __FILE__, __LINE__);
    MemoryManager::SetLength(&g_ScriptEngine.constants.const_values, sizeof(RValue) * n, __FILE__, __LINE__);
    // Counts the terminating zero, so the memcpy below brings it along: "pi" takes 3 bytes.
    size_t length = std::strlen(name) + 1;
    g_ScriptEngine.constants.const_names[g_ScriptEngine.constants.const_numb] =
        static_cast<char*>(MemoryManager::Alloc(length, __FILE__, __LINE__, false));
    std::memcpy(g_ScriptEngine.constants.const_names[g_ScriptEngine.constants.const_numb], name, length);
    GetVariable(&g_ScriptEngine.constants.const_values[g_ScriptEngine.constants.const_numb], &value);
    // Raised last, once name and value are both in place, because the lookups read every slot
    // below the count.
    g_ScriptEngine.constants.const_numb = n;
}

void AddRealConstant(const char* name, double value) { AddConstant(name, RValue(value)); }

void AddStringConstant(const char* name, const char* text)
{
    // This temporary value is separate from the table's entry, so it has to be released here after
    // the add.
    RValue value = RValue::String(text);
    AddConstant(name, value);
    value.Free();
}

// Accepts a letter or underscore followed by letters, digits or underscores. "_a1" passes, "1a"
// fails on its first character, and "my const" fails at the space; null and the empty string fail
// too.
bool CheckConstName(const char* name)
{
    if (!name || !*name) return false;
    // The first character is tested apart from the rest because a digit is allowed only from the
    // second one on.
    if (!IsAsciiLetter(name[0]) && name[0] != '_') return false;
    for (const char* p = name + 1; *p; ++p)
        if (!IsAsciiLetter(*p) && !(*p >= '0' && *p <= '9') && *p != '_') return false;
    return true;
}

// Passing null selects the compiler-based Code_Constant_EvaluateText, so the evaluator is set
// after this call whatever the argument.
void Code_Constant_SetEvaluator(ConstantEvaluator evaluator)
{
    g_ScriptEngine.constants.evaluator = evaluator ? evaluator : Code_Constant_EvaluateText;
}

// Counts attempts, not successes: ComputeConstValue raises the number even when it returns false.
int Code_Constant_EvaluationCount() { return g_ScriptEngine.constants.evaluationCount; }

// Runs the current evaluator on the text under a generated unit name, and returns false when there
// is no evaluator, no text, or the evaluator fails.
bool ComputeConstValue(const char* text, RValue* value)
{
    char name[32];
    // The counter gives each evaluation its own name: at 7 the name is "Constant.7" and the
    // counter moves on to 8. The prefix has 9 characters and a 32-bit int prints at most 11, so
    // with the terminator 21 of the 32 bytes are enough.
    std::snprintf(name, sizeof name, "Constant.%d", g_ScriptEngine.constants.evaluationCount++);
    // Tested after the counter has moved, so a refused call uses up a number as well; value is
    // left untouched.
    if (!g_ScriptEngine.constants.evaluator || !text) return false;
    return g_ScriptEngine.constants.evaluator(text, name, value);
}

// Trims and checks the name, evaluates the text and appends the result. The return value speaks
// only for the name: the entry is added even when valueText is null or does not evaluate, with
// whatever value then holds.
bool Code_Constant_Add(const char* name, const char* valueText)
{
    char* trimmed = nullptr;
    // A null name goes in as an empty text, which CheckConstName refuses. The trimmed text belongs
    // to this function, and both exits free it.
    Trim(trimmed, name ? name : "");
    // Checking after the trim lets "  lives " through as "lives", while a space inside the name is
    // still refused.
    if (!CheckConstName(trimmed)) {
        std::string message = std::string("Constant name ") + trimmed + "  is not valid.";
        ShowMessage(message.c_str());
        MemoryManager::Free(trimmed);
        return false;
    }
    RValue value;
    // Evaluated before the entry exists, so a table lookup made meanwhile sees only the older
    // entries, even one of the same name.
    if (valueText) ComputeConstValue(valueText, &value);
    AddConstant(trimmed, value);
    value.Free();
    MemoryManager::Free(trimmed);
    return true;
}

// Hands back the finder that was in force, so a caller can install its own for a while and then
// restore the old one. Before any change that is NoResource, not null.
ConstantResourceFinder Code_Constant_SetResourceFinder(ConstantResourceFinder finder)
{
    ConstantResourceFinder previous = g_resourceFinder;
    g_resourceFinder = finder ? finder : NoResource;
    return previous;
}

// Case-sensitive lookup in which resources come first: a resource hides a constant of the same
// name. value must be initialised on entry, since its kind is read at once.
bool Code_Constant_Find(const char* name, RValue* value)
{
    // The old string is released before being overwritten. This happens ahead of the search, so
    // the caller has lost it even when the result is false.
    if (value->kind == VALUE_STRING) value->Free();
    if (!name) return false;
    int resource = g_resourceFinder(name);
    // Index 0 is a valid resource, so only negative results count as not found.
    if (resource >= 0) {
        value->real = resource;
        return true;
    }
    // Walks down from the newest entry. If "pi" is added again at a higher index, that entry is
    // met first and the built-in one is never reached.
    for (int i = g_ScriptEngine.constants.const_numb - 1; i >= 0; --i) {
        if (std::strcmp(g_ScriptEngine.constants.const_names[i], name) == 0) {
            value->CopyFrom(g_ScriptEngine.constants.const_values[i]);
            return true;
        }
    }
    return false;
}

// Unlike Code_Constant_Find, this does not ask the resource finder and returns a pointer into the
// table itself. Use it before the next AddConstant, which may move the array, and do not free it.
// Spelling variants compete by age: a later "PI" hides the built-in "pi" here, though not in the
// exact lookup.
const RValue* Code_Constant_Find_IgnoreCase(const char* name)
{
    if (!name) return nullptr;
    for (int i = g_ScriptEngine.constants.const_numb - 1; i >= 0; --i)
        if (strcasecmp(g_ScriptEngine.constants.const_names[i], name) == 0)
            return &g_ScriptEngine.constants.const_values[i];
    return nullptr;
}

namespace {
using RowsAdder = void (*)();
// Initialised at compile time, so a setter called from another unit's static initialiser cannot
// have its pointer overwritten by null later.
constinit RowsAdder g_TrailingConstantRows = nullptr;
}  // namespace

// Takes effect only if called before INITIALIZE_Code_Constant, which is where the callback runs.
// There is one slot: a second call replaces the first, and null removes it.
void Constant_SetTrailingRows(void (*adds)()) { g_TrailingConstantRows = adds; }

// Appends to whatever the table holds and does not clear it, so a second run without
// FINALIZE_Code_Constant in between would enter every row twice.
void INITIALIZE_Code_Constant()
{
    for (const RealConstant& c : kBuiltinConstants) {
        // With this flag set the two calling-convention names are left out, and the rows after
        // them move down two places. Code should therefore look constants up by name, not by their
        // position in kBuiltinConstants.
        if (g_SteamWorkshop && (std::strcmp(c.name, "dll_cdecl") == 0 || std::strcmp(c.name, "dll_stdcall") == 0))
            continue;
        AddRealConstant(c.name, c.value);
    }
    // Runs after the built-ins, so a row it adds under a built-in name wins the lookups.
    if (g_TrailingConstantRows) g_TrailingConstantRows();
}

// Releases the table and leaves it ready to be filled again. The evaluator, the evaluation
// counter, the resource finder and the trailing-rows callback are kept.
void FINALIZE_Code_Constant()
{
    // Names and string values are separate allocations reached only through the arrays, so they
    // must go before the arrays do.
    for (int i = 0; i < g_ScriptEngine.constants.const_numb; ++i) {
        MemoryManager::Free(g_ScriptEngine.constants.const_names[i]);
        g_ScriptEngine.constants.const_values[i].Free();
    }
    MemoryManager::Free(g_ScriptEngine.constants.const_names);
    MemoryManager::Free(g_ScriptEngine.constants.const_values);
    // With null arrays and a zero count, lookups find nothing, a repeated finalize has no entries
    // to walk, and the next AddConstant starts again at slot 0.
    g_ScriptEngine.constants.const_names = nullptr;
    g_ScriptEngine.constants.const_values = nullptr;
    g_ScriptEngine.constants.const_numb = 0;
}
