// The registration tables of the game, action and interaction families: each registers
// its rows in one block of the specified size, with the rows whose indexes games rely on
// at their places.
#include "runtime/action_builtins.h"
#include "runtime/game_builtins.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "shell/interaction_builtins.h"
#include "support/script_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Row {
    int place;  // from 1
    const char* name;
    int argc;
};

struct Family {
    const char* name;
    void (*registers)();
    int count;
    Row rows[8];
};

const Family kFamilies[] = {
    {"game",
     InitGameFunctions,
     83,
     {{1, "move_random", 2},
      {41, "mp_grid_draw", 1},
      {42, "collision_point", 5},
      {63, "instance_deactivate_all", 1},
      {68, "instance_activate_region", 5},
      {69, "room_goto", 1},
      {81, "transition_define", 2},
      {83, "sleep", 1}}},
    {"action",
     InitActionFunctions,
     131,
     {{1, "action_path_old", 3},
      {8, "action_set_relative", 1},
      {67, "action_replace_background", 2},
      {68, "action_if_empty", 3},
      {84, "action_highscore_show", 11},
      {94, "action_partsyst_create", 1},
      {116, "action_draw_sprite", 4},
      {131, "action_effect", 6}}},
    {"interaction",
     InitInteractionFunctions,
     102,
     {{1, "splash_set_caption", 1},
      {20, "show_message", 1},
      {34, "highscore_clear", 0},
      {56, "get_string", 2},
      {65, "get_directory_alt", 2},
      {66, "keyboard_get_numlock", 0},
      {100, "device_mouse_dbclick_enable", 0},
      {102, "mouse_wait", 0}}},
};

TEST(FamilyTables, EachFamilyRegistersItsRowsInOrder)
{
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        ScriptEngine_Reset();  // the family alone in the table
        const int first = g_ScriptEngine.functions.the_numb;
        family.registers();
        EXPECT_EQ(g_ScriptEngine.functions.the_numb - first, family.count);
        for (const Row& row : family.rows) {
            ASSERT_LE(row.place, g_ScriptEngine.functions.the_numb - first);
            const RFunction& f = g_ScriptEngine.functions.the_functions[first + row.place - 1];
            EXPECT_STREQ(f.f_name, row.name) << "row " << row.place;
            EXPECT_EQ(f.f_argnumb, row.argc) << row.name;
        }
    }
    ScriptEngine_Reset();  // the script harness registers every family again for later tests
}

// Rows of one family that another layer's file holds: the registration puts them in their
// place among the family's rows, so the indexes after them do not move.
TEST(FamilyTables, RowsFromOtherFilesStandInTheirFamilies)
{
    ScriptHarness_Init();
    const std::vector<std::vector<const char*>> runs = {
        {"ini_section_delete", "http_post_string", "http_get", "json_encode", "json_decode"},
        {"clipboard_get_text", "date_current_datetime"},
    };
    for (const std::vector<const char*>& run : runs) {
        int first = -1;
        ASSERT_TRUE(Code_Function_Find(run[0], &first)) << run[0];
        for (size_t i = 1; i < run.size(); ++i) {
            int index = -1;
            ASSERT_TRUE(Code_Function_Find(run[i], &index)) << run[i];
            EXPECT_EQ(index, first + static_cast<int>(i)) << run[i] << " after " << run[0];
        }
    }
}

}  // namespace
