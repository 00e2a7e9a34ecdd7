// A packed game played by the runner reads and writes built-in variables of every kind
// (instance rows, global rows, array rows, argument rows), calls scripts with 0, 3 and
// 16 arguments, nested, with fewer than they read and writing their own slots, recursively,
// with locals as arguments and their results stored into locals, and execute_string with
// arguments, and uses a globalvar name without global. - the same, packed as bytecode and
// as source text.
#include "support/code_forms.h"

#include <gtest/gtest.h>

namespace {

class PackedVariables : public BothCodeForms {};

TEST_P(PackedVariables, ReadWriteAndCallAsSpecified)
{
    ASSERT_TRUE(PackGame("variables"));
    const std::string game = Game();
    const gamerun::Run run = gamerun::Play(game);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::vector<std::string> expected = {
        "zero 7",
        "three 42",
        "sixteen 16 136 16",
        "nested 1,2,2,38",
        "nested in arguments 28",
        "execute_string 42",
        "execute_string texts ab3",
        "argument_count outside a script 0",
        "fewer 0:000 2:a20 6:126 0:000",
        "written 7 1:100",
        "written past t4 1:100 0 0:000",
        "recursion 610 script_execute 207",
        "into locals 20 01234!01234! 15/4 0",
        // assigned unqualified after globalvar, then bumped by a script compiled before it
        "globalvar 6",
        // the same instructions, before and after globalvar declared the name
        "late 11 12",
        "late declared 101 own 12",
        "scopes 60 6",
        "position 10 20 depth 5",
        "direction 270 vspeed 2",
        "alarm 5 5",
        "image_blend 1",
        "solid 1 timeline_running 0",
        "object 0 id 100002 bbox -100000",
        "game 4711 room 0 200x150 speed 40 caption Main",
        // instance_id runs by depth: obj_other (depth -3) first; past the end noone
        "instances 2 first 100001 past -4",
        "background 255 visible 10 x 3 outside 0",
        "views 1 xview 100 wview 100",
        "score 12 caption Points: ",
        // lives 3 -> 0 runs the event once; 0 -> -1 does not. health 0.5 -> 0 likewise.
        "no more lives, lives 0",
        "no more health, health 0",
        "event 0 0 0",
        "directory 1 debug 1 guid []",
        // the deeper instance is created first; the globalvar name that obj_other's own
        // code declares exists globally (0) before anything assigns it
        "other create, gv_early 0",
        "step delta 1 event 3 score 12 xview 100",
        "past and nested x251 1:100",
        "with script_execute x7101 -3",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
}

INSTANTIATE_BOTH_CODE_FORMS(PackedVariables);

}  // namespace
