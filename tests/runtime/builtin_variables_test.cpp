// The built-in variable rows read and written from compiled source text, on an instance
// of a loaded game in a running room: their ids, the conversions of each kind of row,
// the side effects (box, motion, refiling, room changes, the lives and health events),
// read-only rows refused with the VM's write error and the rows that fail without a
// physics body or a room.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "foundation/timing.h"
#include "gamedata/event_context.h"
#include "gamedata/game_paths.h"
#include "gamedata/loader.h"
#include "gamedata/object.h"
#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "runtime/run_state.h"
#include "runtime/view_mapping.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/variable_registry.h"
#include "shell/platform/window.h"
#include "support/resource_game.h"
#include "support/script_harness.h"
#include "support/test_room.h"

namespace {

// Builds an event of type 7 whose code is plain source text. The number picks the event inside
// that type, so 6 and 9 in Game() become the two handlers whose counters
// LivesAndHealthRaiseTheirEventsWhenTheyRunOut reads.
gamepack::Event Other(int number, const char* code)
{
    gamepack::Event e;
    e.type = 7;
    e.number = number;
    e.code.source = code;
    e.code.name = "other";
    return e;
}

// Sprite 0: three opaque 8 x 6 frames with the origin at (2, 1). Background 0: 20 x 10.
// Object 0 counts the no-more-lives and no-more-health events; object 1 lies nearer.
gamepack::Project Game()
{
    // Starts from the shared base project, which must already hold a room: the first one is copied
    // further down.
    gamepack::Project p = resfix::Game();
    p.name = "variables";
    p.gameId = 31337;
    const gamepack::Image frame = resfix::Picture(8, 6, [](int, int) { return 0xFFFFFFFFu; });
    // The sizes and the frame count come back as expected numbers: 8 wide at scale 2 gives a
    // sprite_width of 16, and with three frames an image_index of 2.9 stays while 3.7 restarts at
    // 0.
    p.sprites = {resfix::SpriteOf("spr_three", {frame, frame, frame}, 2, 1)};
    gamepack::Background bg;
    bg.name = "bg_wide";
    bg.image = resfix::Picture(20, 10, [](int, int) { return 0xFF00FF00u; });
    p.backgrounds = {bg};
    gamepack::Object a;
    a.name = "obj_a";
    a.events = {Other(6, "global.lives_events += 1;"), Other(9, "global.health_events += 1;")};
    gamepack::Object b;
    b.name = "obj_b";
    b.depth = -10;
    p.objects = {a, b};
    // A copy of the first room gives the game rooms 0 and 1. So room_first * 10 + room_last is 1,
    // room = 1 is a valid change and room = 5 is not.
    gamepack::Room second = p.rooms[0];
    second.name = "room1";
    p.rooms.push_back(second);
    return p;
}

// Loads the packed game afresh for each test and runs small programs on self in a test room. No
// main loop turns here, so a write that waits for a later phase, such as a room or depth change,
// stays visible in g_Run or g_MainLoop for the test to look at.
class BuiltinVariables : public testing::Test {
protected:
    void SetUp() override
    {
        ScriptHarness_Init();
        const GameLoad load = LoadGameBytes(PackGame(Game()), true);
        ASSERT_TRUE(load.prepared) << load.console;
        ResetScriptState();
        g_Errors.g_fSuppressErrors = true;
        g_Run.New_Room = ROOM_CHANGE_NONE;
        m_room = std::make_unique<TestRoom>(100001);
        self = m_room->Add(0, 0, 0);
        // The handlers of object 0 use +=, which reads the counter first, so both globals must
        // exist before an event can run.
        ASSERT_TRUE(RunProgram("global.lives_events = 0; global.health_events = 0;", self).compiled);
    }
    // The error flags, the pending room and the depth queue are process-wide, so what one test
    // leaves there would reach the next. The room goes before the objects its instances were made
    // from.
    void TearDown() override
    {
        g_Errors.g_fSuppressErrors = false;
        g_Errors.aborterror = false;
        g_Run.New_Room = ROOM_CHANGE_NONE;
        // The queue holds plain pointers to instances, so it is emptied before the room that has
        // them goes away.
        g_MainLoop.g_InstanceChangeDepth.clear();
        m_room.reset();
        Object_Reset();
    }

    // Runs the program on self; the VM's first error, if any, in *error.
    ScriptRun Run(const std::string& program, std::string* error = nullptr)
    {
        // A program that does not compile fails the test here. A VM error does not: it is handed
        // over through *error, and a caller that passes no pointer does not hear of it.
        ScriptRun run = RunProgram(program, self);
        EXPECT_TRUE(run.compiled) << program << ": " << run.error;
        if (error) *error = run.runError;
        return run;
    }

    // Several results are often packed into one number, a decimal place or more for each. With a =
    // 2 and score = 4, a * 10 + score gives 24, so one comparison checks both. When text is set,
    // real is not looked at.
    struct Case {
        const char* program;
        double real;
        const char* text = nullptr;  // a string result instead of the real
    };
    // Each case on a fresh instance of object 0: its value, and no error.
    void Check(const std::vector<Case>& cases)
    {
        // Just the instance is new for each case. Room and global rows keep what earlier cases
        // wrote, and the added instances stay in the room. Afterwards self is the last one added,
        // so a later Run in the same test works on that instance.
        for (const Case& c : cases) {
            self = m_room->Add(0, 0, 0);
            std::string error;
            const ScriptRun r = Run(c.program, &error);
            EXPECT_EQ(error, "") << c.program;
            if (c.text) {
                EXPECT_TRUE(r.isString) << c.program;
                EXPECT_EQ(r.text, c.text) << c.program;
            } else {
                EXPECT_FALSE(r.isString) << c.program;
                // The comparison allows a few units in the last place of a double, so a value
                // rounded to single precision still shows: 16777216 does not pass for 16777217.
                EXPECT_DOUBLE_EQ(r.real, c.real) << c.program;
            }
        }
    }

    // The room has the instances; self is a borrowed pointer into it and is not deleted here.
    std::unique_ptr<TestRoom> m_room;
    CInstance* self = nullptr;
};

}  // namespace

// Game files and the VM name built-in variables by their ids: the instance rows first,
// then the global rows, then the networking layer's six.
TEST_F(BuiltinVariables, RowsHaveTheirIds)
{
    // The list takes mostly the first and last row of each run, so a row added or dropped inside a
    // run shifts the ends after it. For example argument at 79 and argument15 at 95 leave exactly
    // the 16 ids from 80 to 95 for the numbered slots.
    const std::pair<const char*, int> ids[] = {
        {"x", 0},
        {"gravity_direction", 12},
        {"object_index", 13},
        {"bbox_bottom", 23},
        {"sprite_index", 24},
        {"mask_index", 38},
        {"path_index", 39},
        {"timeline_loop", 50},
        {"async_load", 51},
        {"phy_rotation", 52},
        {"phy_col_normal_y", 74},
        {"display_aa", 75},
        {"webgl_enabled", 77},
        {"argument_relative", 78},
        {"argument", 79},
        {"argument15", 95},
        {"argument_count", 96},
        {"debug_mode", 97},
        {"room_persistent", 117},
        {"background_color", 118},
        {"background_alpha", 134},
        {"view_enabled", 135},
        {"view_surface_id", 152},
        {"mouse_x", 153},
        {"cursor_sprite", 161},
        {"show_score", 162},
        {"caption_health", 167},
        {"fps", 168},
        {"current_second", 176},
        {"event_type", 177},
        {"error_last", 183},
        {"os_type", 184},
        {"browser_height", 189},
    };
    for (const auto& [name, id] : ids) EXPECT_EQ(Variable_BuiltIn_Find(name), id) << name;
    // With browser_height at 189, a count of 190 means that no row follows it.
    EXPECT_EQ(g_ScriptEngine.variables.builtin_numb, 190);
}

// Three kinds of number conversion meet here. Positions are held in single precision, whole-number
// rows round halves to even (2.5 gives 2, 3.5 gives 4), and image_blend reads back as an unsigned
// 32-bit value, so -1 becomes 4294967295.
TEST_F(BuiltinVariables, InstanceRowsConvertAndKeepTheInstanceConsistent)
{
    // Some of the packed numbers, traced: hspeed 3 and vspeed -4 give speed 5 and direction 53.13,
    // hence 5000 + 5313. At x 10, y 20 with the origin at (2, 1) the 8 x 6 box runs from 8 to 15
    // and from 19 to 24, both ends included, hence 8151924. Scales 2 and -1 turn that origin into
    // offsets 4 and -1, and 4 * 10 - 1 is 39. gravity_direction and image_angle keep 400 as it is,
    // while direction is wrapped, so -90 reads 270.
    Check({
        // single precision; an index is ignored by a plain row
        {"x = 10; x[3] = 12; return x;", 12},
        {"x = 16777217; return x;", 16777216},
        {"y = -2.5; return y;", -2.5},
        {"xprevious = 4; yprevious = 5; xstart = 6; ystart = 7; return xprevious * 1000 + yprevious * 100 + "
         "xstart * 10 + ystart;",
         4567},
        // the motion stays consistent: hspeed and vspeed give direction and speed, and back
        {"hspeed = 3; vspeed = -4; return speed * 1000 + round(direction * 100);", 5000 + 5313},
        {"direction = -90; return direction;", 270},
        {"speed = 2; direction = -90; return vspeed * 10 + hspeed;", 20},
        {"speed = 3; return hspeed;", 3},
        // huge and infinite angles are wrapped without looping
        {"direction = power(10, 300); return direction >= 0 && direction < 360;", 1},
        {"direction = power(10, 400); speed = power(10, 400); return 7;", 7},
        {"friction = 0.5; gravity = 2; gravity_direction = 400; return friction + gravity + gravity_direction;", 402.5},
        // alarms: index 0..11, anything else (two indices included) means alarm 0
        {"alarm[3] = 7; return alarm[3];", 7},
        {"alarm = 4; return alarm[0];", 4},
        {"alarm[12] = 5; return alarm[0];", 5},
        {"alarm[-1] = 6; return alarm;", 6},
        {"alarm[1] = 9; return alarm[1, 2];", -1},
        {"alarm[2] = 2.5; alarm[3] = 3.5; return alarm[2] * 10 + alarm[3];", 24},
        // flags set by any whole number but 0; the timeline flags only above 0
        {"solid = -1; return solid;", 1},
        {"solid = 0.5; return solid;", 0},
        {"solid = 1.5; return solid;", 1},
        {"visible = -1; persistent = -1; return visible + persistent;", 2},
        {"timeline_running = -1; return timeline_running;", 0},
        {"timeline_running = 0.6; timeline_loop = 2; return timeline_running + timeline_loop;", 2},
        {"timeline_index = 3.5; timeline_position = 1.5; timeline_speed = 2; return timeline_index * 100 + "
         "timeline_position * 10 + timeline_speed;",
         417},
        // image_single
        {"image_speed = 0.5; return image_single;", -1},
        {"image_single = 2; return image_index * 10 + image_speed;", 20},
        {"image_index = 1; image_speed = 0; image_single = -1; return image_index * 10 + image_speed;", 11},
        // a new sprite restarts an image index past its frames
        {"sprite_index = 0; image_index = 3.7; sprite_index = 0; return image_index;", 0},
        {"sprite_index = 0; image_index = 2.9; sprite_index = 0; return round(image_index * 10);", 29},
        {"sprite_index = 0; return image_number;", 3},
        {"sprite_index = 9; return image_number;", 0},
        {"sprite_index = 0; image_xscale = 2; image_yscale = -1; return sprite_width * 1000 + sprite_height;",
         16000 - 6},
        {"sprite_index = 0; image_xscale = 2; image_yscale = -1; return sprite_xoffset * 10 + sprite_yoffset;", 39},
        {"sprite_index = -1; return sprite_width + sprite_height + sprite_xoffset + sprite_yoffset;", 0},
        {"image_angle = 400; image_alpha = -3; return image_angle + image_alpha;", 397},
        {"image_blend = -1; return image_blend;", 4294967295.0},
        {"image_speed = 0.25; return image_speed;", 0.25},
        {"mask_index = 2.5; return mask_index;", 2},
        // the box follows the position at once
        {"sprite_index = 0; x = 10; y = 20; return bbox_left * 1000000 + bbox_right * 10000 + bbox_top * 100 + "
         "bbox_bottom;",
         8151924},
        {"sprite_index = 0; a = bbox_left; x += 10; return bbox_left - a;", 10},
        {"return bbox_left;", INSTANCE_NO_BOX},
        // paths: the positions are held to 0..1
        {"path_position = 1.5; path_positionprevious = -3; return path_position * 10 + path_positionprevious;", 10},
        {"path_speed = 2; path_scale = 3; path_orientation = 4; path_endaction = 2.5; return path_speed * 1000 + "
         "path_scale * 100 + path_orientation * 10 + path_endaction;",
         2342},
        {"return path_index;", -1},
        {"return object_index;", 0},
        {"return id > 100000;", 1},
        {"return async_load * 100 + display_aa * 10 + webgl_enabled;", -99},
    });
}

TEST_F(BuiltinVariables, DepthRefilesOnlyWhenItChanges)
{
    // The field is set directly, past the depth row, so that nothing is queued before the first
    // program runs.
    self->i_depth = 4;
    Run("depth = 4;");
    EXPECT_TRUE(g_MainLoop.g_InstanceChangeDepth.empty()) << "the same depth queues nothing";
    Run("depth = 7.5;");
    // The new depth is in the field at once and the instance is queued a single time; moving it
    // within the room's list is left to whoever empties the queue.
    ASSERT_EQ(g_MainLoop.g_InstanceChangeDepth.size(), 1u);
    EXPECT_EQ(g_MainLoop.g_InstanceChangeDepth[0], self);
    EXPECT_EQ(self->i_depth, 7.5f);
    EXPECT_EQ(m_room->room.m_Active.GetFirst(), self) << "refiled only after the phase";
}

TEST_F(BuiltinVariables, DeltaTimeIsTheStepsMicroseconds)
{
    // The row hands out the stored step time unchanged, here about a sixtieth of a second in
    // microseconds.
    g_Run.g_TSL_DeltaTime = 16667;
    EXPECT_EQ(Run("return delta_time;").real, 16667);
}

// Every read-only row refuses a write with the VM's write error naming it.
TEST_F(BuiltinVariables, ReadOnlyRowsRefuseWrites)
{
    // A row that becomes writable must leave this list, and a new read-only row belongs in it.
    const char* const names[] = {
        "object_index",
        "id",
        "bbox_left",
        "bbox_right",
        "bbox_top",
        "bbox_bottom",
        "image_number",
        "sprite_width",
        "sprite_height",
        "sprite_xoffset",
        "sprite_yoffset",
        "path_index",
        "async_load",
        "phy_mass",
        "phy_inertia",
        "phy_com_x",
        "phy_com_y",
        "phy_dynamic",
        "phy_kinematic",
        "phy_sleeping",
        "phy_collision_points",
        "phy_collision_x",
        "phy_collision_y",
        "phy_col_normal_x",
        "phy_col_normal_y",
        "display_aa",
        "delta_time",
        "webgl_enabled",
        "argument_relative",
        "argument_count",
        "debug_mode",
        "room_first",
        "room_last",
        "game_id",
        "game_guid",
        "working_directory",
        "temp_directory",
        "program_directory",
        "instance_count",
        "instance_id",
        "room_width",
        "room_height",
        "background_width",
        "background_height",
        "view_current",
        "mouse_x",
        "mouse_y",
        "fps",
        "current_time",
        "current_year",
        "current_month",
        "current_day",
        "current_weekday",
        "current_hour",
        "current_minute",
        "current_second",
        "event_type",
        "event_number",
        "event_object",
        "event_action",
        "secure_mode",
        "os_type",
        "os_device",
        "os_version",
        "os_browser",
        "browser_width",
        "browser_height",
    };
    for (const char* name : names) {
        std::string error;
        Run(std::string(name) + " = 1;", &error);
        // The whole message is compared, so the refusal must also name the right row. A writable
        // row whose set fails gives the same wording, as phy_rotation does without a body in
        // PhysicsRowsFailWithoutABody.
        EXPECT_EQ(error, std::string("Pop :: Execution Error - Variable set problem ") + name);
    }
}

// Without a physics body (and a world) the physics rows fail both ways.
TEST_F(BuiltinVariables, PhysicsRowsFailWithoutABody)
{
    std::string error;
    // For reads just the kind of error and the row's name are looked for, not the full wording;
    // the write further down is compared whole.
    Run("a = phy_mass;", &error);
    EXPECT_NE(error.find("Variable Get"), std::string::npos) << error;
    EXPECT_NE(error.find("phy_mass"), std::string::npos) << error;
    Run("a = phy_collision_x[0];", &error);
    EXPECT_NE(error.find("phy_collision_x"), std::string::npos) << error;
    Run("phy_rotation = 90;", &error);
    EXPECT_EQ(error, "Pop :: Execution Error - Variable set problem phy_rotation");
}

TEST_F(BuiltinVariables, ArgumentRowsReachTheSlots)
{
    // Indices outside 0..15 fall back to slot 0, which is why writes to 16 and -2 come back
    // through argument0. argument[3] and argument3 are two names for one slot, and a slot can hold
    // a text as well as a number. These programs are not scripts, so argument_count is 0.
    Check({
        {"argument[16] = 5; return argument0;", 5},
        {"argument[-2] = 6; return argument0;", 6},
        {"argument3 = 'a'; return argument[3];", 0, "a"},
        {"argument[15] = 2; return argument15;", 2},
        {"return argument_relative * 10 + argument_count;", 0},
    });
}

TEST_F(BuiltinVariables, GameAndRoomRows)
{
    // The caption and size are given to the room itself, so the first reads show that the rows
    // look at the running room and not at a copy.
    m_room->room.SetCaption("Caption");
    m_room->room.m_width = 300;
    m_room->room.m_height = 200;
    // room_persistent is set just by values above 0: -1 clears it, unlike the instance's own
    // persistent flag, which -1 sets. transition_steps raises 0 to 1 and rounds 5.5 to 6, hence
    // 16. score keeps 16777217 exactly, so it does not pass through single precision as x does.
    Check({
        {"return room_first * 10 + room_last;", 1},
        {"return game_id;", 31337},
        {"return game_guid;", 0, ""},
        {"return temp_directory;", 0, ""},
        {"return debug_mode;", 1},
        {"return room_width * 1000 + room_height;", 300200},
        {"return room_caption;", 0, "Caption"},
        {"room_caption = 'New'; return room_caption;", 0, "New"},
        {"room_caption = 5; return room_caption;", 0, ""},
        {"room_speed = 40.5; return room_speed;", 40},
        {"room_persistent = -1; a = room_persistent; room_persistent = 1; return a * 10 + room_persistent;", 1},
        // the kind waits for the next room change; the steps are at least 1
        {"transition_kind = 2.5; return transition_kind;", 2},
        {"transition_steps = 0; a = transition_steps; transition_steps = 5.5; return a * 10 + transition_steps;", 16},
        // whole numbers straight from the double, halves to even
        {"score = 2.5; a = score; score = 3.5; return a * 10 + score;", 24},
        {"score = 16777217; return score;", 16777217},
        {"health = 0.5; return health;", 0.5},
        {"cursor_sprite = 3.5; return cursor_sprite;", 4},
    });
    EXPECT_EQ(Run("transition_kind = 2;").output, "");
    const std::string program = GetExeName();
    // Cuts the program's path before its last slash, so the row is expected without a slash at its
    // end.
    const std::string folder = program.substr(0, program.rfind('/'));
    EXPECT_EQ(Run("return program_directory;").text, folder);
}

TEST_F(BuiltinVariables, InstanceCountAndIdsRunByDepth)
{
    CInstance* nearer = m_room->Add(1, 0, 0);  // depth -10
    // The count of 3 holds for the first case alone, as each further case adds an instance; a case
    // that needs a fixed count must stand there. instance_id[instance_count] lies one past the
    // last instance and so gives noone, as a negative index does.
    Check({
        {"return instance_count;", 3},  // self, nearer, and the instance Check adds
        {"return instance_id[instance_count];", INSTANCE_NOONE},
        {"return instance_id[-1];", INSTANCE_NOONE},
    });
    // Depth -10 puts this instance ahead of self and of the ones Check added, although self joined
    // the room before it.
    EXPECT_EQ(Run("return instance_id[0];").real, nearer->i_id);
}

TEST_F(BuiltinVariables, RoomChangesAndTheRoomSpeedGuard)
{
    // Writing room records the wanted room in New_Room and nothing more happens yet. The field is
    // put back after each check so that the next one sees its own write.
    Run("room = 1;");
    EXPECT_EQ(g_Run.New_Room, 1);
    g_Run.New_Room = ROOM_CHANGE_NONE;

    Run("room = 5;");
    EXPECT_EQ(g_Run.New_Room, ROOM_CHANGE_ABORT) << "a room that does not exist ends the game";
    EXPECT_NE(std::string(g_Errors.Display_Error_Message).find("Unexisting room number: 5"), std::string::npos);
    g_Run.New_Room = ROOM_CHANGE_NONE;
    // The abort flag is cleared together with the pending room, so the part on the room speed
    // starts as if nothing had failed.
    g_Errors.aborterror = false;

    // 30 is a known value to compare with: a refused write must leave it in place, report its own
    // message and also fail as a VM write error.
    m_room->room.m_speed = 30;
    std::string error;
    Run("room_speed = 0;", &error);
    EXPECT_EQ(m_room->room.m_speed, 30);
    EXPECT_NE(std::string(g_Errors.Display_Error_Message).find("Trying to set the room speed to a value <= 0."),
              std::string::npos);
    EXPECT_EQ(error, "Pop :: Execution Error - Variable set problem room_speed");
}

// The event belongs to the step from above 0 to 0 or below, not to the value itself, and it has
// run by the time the next program reads the counter. The room holds one instance of object 0, so
// each event adds exactly 1.
TEST_F(BuiltinVariables, LivesAndHealthRaiseTheirEventsWhenTheyRunOut)
{
    Run("lives = 3; lives = 0;");
    EXPECT_EQ(Run("return global.lives_events;").real, 1);
    Run("lives = -1;");
    EXPECT_EQ(Run("return global.lives_events;").real, 1) << "the old value was not above 0";
    Run("health = 0.5;");
    EXPECT_EQ(Run("return global.health_events;").real, 0);
    // This event also shows that 0.5 was kept as a value above 0 and not rounded to 0 first, since
    // a drop from 0 to 0 would raise nothing.
    Run("health = 0;");
    EXPECT_EQ(Run("return global.health_events;").real, 1);
    Run("health = -5;");
    EXPECT_EQ(Run("return global.health_events;").real, 1);
}

TEST_F(BuiltinVariables, BackgroundLayerRows)
{
    // background_x is single precision: 16777217 is stored as 16777216, and adding 2.5 gives
    // 16777218.5. The 20 x 10 picture gives 20 * 100 + 10 = 2010. background_color reads -1 back
    // as an unsigned 32-bit value, while background_blend returns it as -1. background_index
    // rounds 7.5 to 8 and keeps it, although the game has no background of that number.
    Check({
        {"background_color = 255; return background_color;", 255},
        {"background_color = -1; return background_color;", 4294967295.0},
        {"background_showcolor = 0; return background_showcolor;", 0},
        // an index outside 0..7 means layer 0; -1 clears a flag
        {"background_visible[1] = 1; background_visible[9] = 1; return background_visible[1] * 10 + "
         "background_visible[0];",
         11},
        {"background_visible[2] = 1; background_visible[2] = -1; return background_visible[2];", 0},
        {"background_foreground[3] = 1; background_htiled[3] = 0; background_vtiled[3] = 0; return "
         "background_foreground[3] * 100 + background_htiled[3] * 10 + background_vtiled[3];",
         100},
        {"background_index[2] = 0; return background_width[2] * 100 + background_height[2];", 2010},
        {"background_index[2] = -1; return background_width[2] + background_height[2];", 0},
        {"background_index[4] = 7.5; return background_index[4];", 8},
        {"background_x[1] = 16777217; background_y[1] = 2.5; return background_x[1] + background_y[1];", 16777218.5},
        {"background_xscale[5] = 2; background_yscale[5] = 3; background_hspeed[5] = 4; background_vspeed[5] = 5; "
         "background_alpha[5] = 0.5; return background_xscale[5] * 1000 + background_yscale[5] * 100 + "
         "background_hspeed[5] * 10 + background_vspeed[5] + background_alpha[5];",
         2345.5},
        {"background_blend[0] = -1; return background_blend[0];", -1},
    });
}

TEST_F(BuiltinVariables, ViewRows)
{
    // View positions are whole numbers with halves to even: 100.5 reads 100 and 101.5 reads 102,
    // packed as 100102. They hold 16777217 exactly, whereas view_angle is single precision and
    // loses the last 1. Indices 9 and -1 both reach view 0, so 42 is read twice as 42042.
    Check({
        {"view_enabled = 1; return view_enabled;", 1},
        {"return view_current;", 0},
        {"view_visible[3] = 1; return view_visible[3];", 1},
        {"view_xview[0] = 42; return view_xview[9] * 1000 + view_xview[-1];", 42042},
        {"view_xview[2] = 100.5; a = view_xview[2]; view_xview[2] = 101.5; return a * 1000 + view_xview[2];", 100102},
        {"view_yview[2] = 16777217; return view_yview[2];", 16777217},
        {"view_wview[1] = 1; view_hview[1] = 2; view_xport[1] = 3; view_yport[1] = 4; view_wport[1] = 5; "
         "view_hport[1] = 6; return view_wview[1] * 100000 + view_hview[1] * 10000 + view_xport[1] * 1000 + "
         "view_yport[1] * 100 + view_wport[1] * 10 + view_hport[1];",
         123456},
        {"view_angle[1] = 16777217; return view_angle[1];", 16777216},
        {"view_hborder[4] = 1; view_vborder[4] = 2; view_hspeed[4] = 3; view_vspeed[4] = 4; view_object[4] = 5; "
         "view_surface_id[4] = 6; return view_hborder[4] * 100000 + view_vborder[4] * 10000 + view_hspeed[4] * 1000 + "
         "view_vspeed[4] * 100 + view_object[4] * 10 + view_surface_id[4];",
         123456},
    });
}

TEST_F(BuiltinVariables, InputRowsKeepOnlyWhatTheInputStateAccepts)
{
    // A refused value leaves the earlier one in place, so each program writes a good value first
    // and then the bad ones: button 2 outlives 0 and 4, and key 65 outlives 300. keyboard_lastchar
    // takes the first character of a longer text, and keyboard_string is cut at 1024 characters.
    Check({
        {"mouse_button = 2; mouse_button = 0; mouse_button = 4; return mouse_button;", 2},
        {"mouse_lastbutton = 3; mouse_lastbutton = -1; return mouse_lastbutton;", 3},
        {"keyboard_key = 65; keyboard_key = 300; return keyboard_key;", 65},
        {"keyboard_lastkey = 66; keyboard_lastkey = -1; return keyboard_lastkey;", 66},
        {"keyboard_lastchar = 'AB'; keyboard_lastchar = ''; keyboard_lastchar = 5; return keyboard_lastchar;", 0, "A"},
        {"keyboard_string = 'typed'; return keyboard_string;", 0, "typed"},
        {"keyboard_string = 'typed'; keyboard_string = 3; return keyboard_string;", 0, ""},
        {"keyboard_string = string_repeat('x', 2000); return string_length(keyboard_string);", 1024},
    });
    // Both mouse rows must agree with the window's mapping for view 0, whatever position it
    // reports at the time.
    EXPECT_EQ(Run("return mouse_x;").real, GR_Window_Views_Mouse_Get_X(0));
    EXPECT_EQ(Run("return mouse_y;").real, GR_Window_Views_Mouse_Get_Y(0));
}

TEST_F(BuiltinVariables, CaptionsAndTheirFlags)
{
    // Cleared first, so that finding it set at the end proves that writes in these programs set
    // it. In the first case the flags read 0, 1 and 0, since 2 counts as on and -1 as off, and
    // that packs to 10.
    g_Run.Score_ShowCaptionSet = false;
    Check({
        {"show_score = 0; show_lives = 2; show_health = -1; return show_score * 100 + show_lives * 10 + "
         "show_health;",
         10},
        // the caption keeps its own copy of a text that is gone afterwards
        {"var t; t = 'Sc' + 'ore: '; caption_score = t; t = 0; return caption_score;", 0, "Score: "},
        {"caption_lives = 'Lives'; caption_lives = 1; return caption_lives;", 0, ""},
        {"caption_health = 'HP'; return caption_health;", 0, "HP"},
    });
    EXPECT_TRUE(g_Run.Score_ShowCaptionSet);
}

TEST_F(BuiltinVariables, ClockEventAndErrorRows)
{
    // The event fields are filled by hand, as no event is running; 3, 2 and 1 pack to 321.
    g_EventContext.Current_Event_Type = 3;
    g_EventContext.Current_Event_Number = 2;
    g_EventContext.Current_Object = 1;
    g_Run.Fps = 58;
    // error_occurred turns on from 0.5 upwards, unlike solid, where 0.5 rounds to 0.
    Check({
        {"return event_type * 100 + event_number * 10 + event_object;", 321},
        {"return event_action * 10 + secure_mode;", 0},
        {"return fps;", 58},
        {"error_occurred = 0.5; return error_occurred;", 1},
        {"error_occurred = 0.49; return error_occurred;", 0},
        {"error_last = 'oops'; return error_last;", 0, "oops"},
        {"error_last = 'oops'; error_last = 3; return error_last;", 0, ""},
        {"return os_type * 100 + os_device * 10 + os_browser;", 600 - 10 - 1},  // os_linux, no device or browser
    });
    // TearDown does not touch the event context, so it is put back here before other tests can
    // read it.
    g_EventContext.Current_Event_Type = g_EventContext.Current_Event_Number = g_EventContext.Current_Object = 0;
    // The clock counts microseconds and the row milliseconds. The division drops the fraction
    // before the row is read, so the row cannot be smaller; a second is allowed for compiling and
    // running the program.
    const double before = double(Timing_Time() / 1000);
    const double now = Run("return current_time;").real;
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 1000);
    const std::time_t t = std::time(nullptr);
    // The date rows follow UTC, not local time. tm_year counts from 1900 and tm_mon from 0, so
    // both are adjusted, while tm_wday is used as it is, with Sunday as 0.
    std::tm utc{};
    gmtime_r(&t, &utc);
    EXPECT_EQ(Run("return current_year;").real, utc.tm_year + 1900);
    EXPECT_EQ(Run("return current_month;").real, utc.tm_mon + 1);
    EXPECT_EQ(Run("return current_weekday;").real, utc.tm_wday);
    EXPECT_EQ(Run("return current_day;").real, utc.tm_mday);
    EXPECT_EQ(Run("return os_version > 0;").real, 1);
    EXPECT_EQ(Run("return browser_width * 10000 + browser_height;").real,
              g_Display.g_DeviceWidth * 10000 + g_Display.g_DeviceHeight);
}

// Before the first room has started the room rows read 0 and refuse writes.
TEST_F(BuiltinVariables, RoomRowsWithoutARoom)
{
    // With no running room most rows fall back to 0, but instance_id gives noone, because 0 would
    // look like an ordinary number to a program.
    g_Run.Run_Room = nullptr;
    EXPECT_EQ(Run("return room_width + room_speed + instance_count + background_visible[0] + view_xview[0];").real, 0);
    EXPECT_EQ(Run("return instance_id[0];").real, INSTANCE_NOONE);
    for (const char* program : {"room_speed = 5;", "view_xview[0] = 1;", "background_x[0] = 1;"}) {
        std::string error;
        Run(program, &error);
        EXPECT_NE(error.find("Variable set problem"), std::string::npos) << program;
    }
    // The room is made the running one again before TearDown takes it apart.
    g_Run.Run_Room = &m_room->room;
}

// working_directory: the folder of the game file, fixed once when the file is loaded.
TEST(WorkingDirectory, IsTheGameFilesFolder)
{
    struct Case {
        const char* file;
        const char* folder;
    } cases[] = {{"/a/b/game.ios", "/a/b"}, {"game.ios", ""}, {"C:\\games\\x.ios", "C:\\games"}};
    // Both pointers are process-wide and may belong to a game loaded earlier, so they are kept
    // aside and put back at the end, not freed.
    char* const savedFile = g_Loader.g_pGameFileName;
    char* const savedFolder = g_pWorkingDirectory;
    for (const Case& c : cases) {
        // The null pointer is what lets SetWorkingDirectory work the folder out again; once it is
        // set, a later call leaves it alone.
        g_pWorkingDirectory = nullptr;
        // The field is a plain char pointer, but the text is a literal, so nothing may write
        // through it or free it while the test runs.
        g_Loader.g_pGameFileName = const_cast<char*>(c.file);
        ConsoleCapture quiet;
        SetWorkingDirectory();
        EXPECT_EQ(RunExpression("working_directory").text, c.folder) << c.file;
        // A different file name and a second call: the folder must still be that of the first
        // name. Backslashes separate folders just as slashes do, so C:\games\x.ios gives C:\games.
        g_Loader.g_pGameFileName = const_cast<char*>("/else/where.ios");
        SetWorkingDirectory();
        EXPECT_EQ(RunExpression("working_directory").text, c.folder) << "set only once";
        // SetWorkingDirectory made this copy with the memory manager, so each case frees its own.
        // The pointer is stale from here until the next case clears it or the saved one returns.
        MemoryManager::Free(g_pWorkingDirectory);
    }
    g_Loader.g_pGameFileName = savedFile;
    g_pWorkingDirectory = savedFolder;
}
