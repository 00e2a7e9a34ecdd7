// Moves by rule (snap, wrap, contact, outside, bounce), the life of instances (create,
// destroy, change, at a point) and the room commands, with their error messages.
#include "runtime/instance_commands.h"

#include "collision_fixture.h"
#include "gamedata/error_capture.h"
#include "runtime/room_commands.h"

namespace {

using namespace collide;

class InstanceCommands : public CollisionGame {};

}  // namespace

TEST_F(InstanceCommands, SnapRoundsHalvesToEven)
{
    struct Case {
        float x, y, hs, vs;
        float ex, ey;
    } cases[] = {
        {24, 0, 16, 0, 32, 0},                                 // 1.5 -> 2
        {40, 0, 16, 0, 32, 0},                                 // 2.5 -> 2
        {41, 7, 16, 5, 48, 5},         {24, 7, 0, -4, 24, 7},  // 0 or less leaves the axis
        {-24, -7.5f, 16, 5, -32, -10},
    };
    for (const Case& c : cases) {
        CInstance* inst = Make(PARENT, c.x, c.y);
        Command_Snap(inst, c.hs, c.vs);
        EXPECT_EQ(inst->i_x, c.ex) << c.x << " by " << c.hs;
        EXPECT_EQ(inst->i_y, c.ey) << c.y << " by " << c.vs;
    }
}

// A 320 x 240 room; the box sprite is 10 pixels wide and high.
TEST_F(InstanceCommands, WrapGoesByTheRoomAndTheSpriteSize)
{
    struct Case {
        int object;
        float x, y, hspeed, vspeed, xscale;
        bool horizontal, vertical;
        float ex, ey;
    } cases[] = {
        {PARENT, -1, 5, -1, 0, 1, true, true, 329, 5},
        {PARENT, 320, 5, 1, 0, 1, true, true, -10, 5},
        {PARENT, 319, 5, 1, 0, 1, true, true, 319, 5},
        {PARENT, -5, 5, 0, 0, 1, true, true, -5, 5},  // not moving that way
        {PARENT, -1, 5, -1, 0, 2, true, false, 339, 5},
        {PARENT, -1, 240, -1, 2, 1, false, true, -1, -10},
        {NO_SPRITE, -1, -1, -1, -1, 1, true, true, 319, 239},
    };
    for (const Case& c : cases) {
        CInstance* inst = Make(c.object, c.x, c.y);
        inst->SetHspeed(c.hspeed);
        inst->SetVspeed(c.vspeed);
        inst->SetImageScaleX(c.xscale);
        Command_Wrap(inst, c.horizontal, c.vertical);
        EXPECT_EQ(inst->i_x, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(inst->i_y, c.ey) << c.x << "," << c.y;
    }
    CInstance* inst = Make(PARENT, -0.5f, 5);
    EXPECT_TRUE(RunProgram("move_wrap(true, false, 0);", inst).compiled);
    EXPECT_EQ(inst->i_x, 319.5f) << "the margin form wraps without the sprite";
    inst->SetPosition(-2, 5);
    RunProgram("move_wrap(true, false, 2);", inst);
    EXPECT_EQ(inst->i_x, -2) << "exactly on the margin stays";
}

// Self's box is 10 x 10 from its position; a solid wall stands at (50, 0), a loose
// instance at (20, 0) is in the way of contact moves against all instances only.
TEST_F(InstanceCommands, ContactAndOutsideMoves)
{
    Make(WALL, 50, 0);
    struct Case {
        const char* what;
        float x;
        bool outside;
        float direction, maximum;
        bool all;
        float ex;
    } cases[] = {
        {"into contact", 0, false, 0, 0, false, 40},
        {"at most the maximum", 0, false, 0, 5, false, 5},
        {"a maximum of 0 is 1000", 0, false, 180, 0, false, -1000},
        {"blocked where it stands", 45, false, 0, 0, false, 45},
        {"stopped by any instance", 0, false, 0, 0, true, 10},
        {"out of the wall", 45, true, 180, 0, false, 40},
        {"out by at most the maximum", 45, true, 180, 3, false, 42},
        {"already free", 0, true, 180, 0, false, 0},
    };
    for (const Case& c : cases) {
        CInstance* loose = Make(OTHER, 20, 0);
        CInstance* self = Make(PARENT, c.x, 0);
        if (c.outside)
            Command_MoveOutside(self, c.direction, c.maximum, c.all);
        else
            Command_MoveContact(self, c.direction, c.maximum, c.all);
        EXPECT_EQ(self->i_x, c.ex) << c.what;
        self->i_marked = loose->i_marked = true;
    }
}

// Self 10 x 10 at (40, 40) moving by (5, 5); walls placed round it per case.
TEST_F(InstanceCommands, SimpleBounceReversesTheBlockedAxes)
{
    struct Wall {
        float x, y;
    };
    struct Case {
        const char* what;
        std::vector<Wall> walls;
        float ehspeed, evspeed;
    } cases[] = {
        {"nothing in the way", {}, 5, 5},
        {"a wall to the right", {{50, 40}}, -5, 5},
        {"a wall below", {{40, 50}}, 5, -5},
        {"both axes blocked", {{50, 40}, {40, 50}}, -5, -5},
        {"only the diagonal blocked", {{50, 50}}, -5, -5},
    };
    for (const Case& c : cases) {
        NewRoom();
        for (const Wall& w : c.walls) Make(WALL, w.x, w.y);
        CInstance* self = Make(PARENT, 40, 40);
        self->SetHspeed(5);
        self->SetVspeed(5);
        Command_Bounce(self, false, false);
        EXPECT_EQ(self->i_hspeed, c.ehspeed) << c.what;
        EXPECT_EQ(self->i_vspeed, c.evspeed) << c.what;
    }
    // Where it stands is blocked: back to the previous position first.
    NewRoom();
    Make(WALL, 45, 40);
    CInstance* self = Make(PARENT, 40, 40);
    self->i_xprevious = 30;
    self->SetHspeed(15);
    Command_Bounce(self, false, false);
    EXPECT_EQ(self->i_x, 30);
    EXPECT_EQ(self->i_hspeed, -15) << "tested from the previous position";
    // Loose instances block only a bounce against all.
    NewRoom();
    Make(OTHER, 50, 40);
    self = Make(PARENT, 40, 40);
    self->SetHspeed(5);
    Command_Bounce(self, false, false);
    EXPECT_EQ(self->i_hspeed, 5);
    Command_Bounce(self, false, true);
    EXPECT_EQ(self->i_hspeed, -5);
}

// A wall 100 pixels high at x = 50; self touches it from the left.
TEST_F(InstanceCommands, AdvancedBounceMirrorsAboutTheFreeHeadings)
{
    struct Case {
        float direction, expected;
    } cases[] = {
        {0, 180},
        {45, 140},  // 45 rounds to 40 in tens; the free headings are -90 and 90
        {350, 190},
        {180, 180},  // moving away: every heading tried is free, nothing changes
    };
    for (const Case& c : cases) {
        NewRoom();
        CInstance* wall = Make(WALL, 50, 0);
        wall->SetImageScaleY(10);
        CInstance* self = Make(PARENT, 40, 40);
        self->SetSpeed(5);
        self->SetDirection(c.direction);
        Command_Bounce(self, true, false);
        EXPECT_NEAR(self->i_direction, c.expected, 1e-4) << c.direction;
    }
}

TEST_F(InstanceCommands, MoveTowardsAPoint)
{
    CInstance* self = Make(PARENT, 10, 10);
    Command_MoveTowards(self, 13, 6, 10);
    EXPECT_FLOAT_EQ(self->i_speed, 10);
    EXPECT_NEAR(self->i_direction, 53.1301, 1e-4);
    EXPECT_FLOAT_EQ(self->i_hspeed, 6);
    EXPECT_FLOAT_EQ(self->i_vspeed, -8);
}

TEST_F(InstanceCommands, CreateDestroyAndChangeRunTheirEventsOnce)
{
    ErrorCapture errors;
    CInstance* made = Command_Create(LIFE, 5, 6);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->i_created);
    EXPECT_EQ(made->i_x, 5);
    EXPECT_EQ(Instance_Find(made->i_id), made);
    EXPECT_EQ(Log(), "create;");
    Command_Destroy(made);
    Command_Destroy(made);
    EXPECT_EQ(Log(), "create;destroy;") << "once, though the destroy event destroys again";
    EXPECT_TRUE(made->i_marked);
    EXPECT_FALSE(errors.Occurred()) << errors.Message();

    // A change with events: the old object's destroy event unless it was destroyed,
    // the change, the new object's create event.
    CInstance* child = Make(CHILD, 0, 0);
    Command_Change(child, LIFE, true);
    EXPECT_EQ(child->i_objectindex, LIFE);
    EXPECT_EQ(child->i_sprite_index, SPR_RING);
    EXPECT_EQ(Log(), "create;destroy;child destroy;create;");
    Command_Change(child, LIFE, true);
    EXPECT_EQ(Log(), "create;destroy;child destroy;create;") << "already that object";
    CInstance* gone = Make(CHILD, 0, 0);
    gone->i_destroyed = true;
    Command_Change(gone, LIFE, true);
    EXPECT_EQ(Log(), "create;destroy;child destroy;create;create;");
    Command_Change(gone, CHILD, false);
    EXPECT_EQ(Log(), "create;destroy;child destroy;create;create;") << "without events";

    // At a point: by the masks.
    UpdateActiveLists();
    CInstance* ring = Make(LIFE, 100, 100);
    Command_DestroyAt(105, 105);
    EXPECT_FALSE(ring->i_marked) << "the point is in the ring's hole";
    Command_ChangeAt(100, 105, OTHER, false);
    EXPECT_EQ(ring->i_objectindex, OTHER);
    Command_DestroyAt(100, 105);
    EXPECT_TRUE(ring->i_marked);
}

TEST_F(InstanceCommands, MisuseIsReportedWithItsNumber)
{
    CInstance* self = Make(PARENT, 0, 0);
    struct Case {
        const char* code;
        const char* message;
        double result;
    } cases[] = {
        {"return instance_create(1, 2, 99);", "Creating instance for non-existing object: 99", -1},
        {"return instance_create(\"1\", 2, obj_life);", "instance_create( ) error: Illegal type", -1},
        {"return instance_create(1, 2, \"obj_life\");", "instance_create( ) error: Illegal type", -1},
        {"instance_change(77, true);", "Asking to change into non-existing object: 77", 0},
        {"position_change(0, 0, 78, false);", "Asking to change into non-existing object: 78", 0},
        {"instance_sprite(55);", "Setting instance to non-existing sprite: 55", 0},
        {"mp_linear_path(9, 0, 0, 4, false);", "Trying to assign to a non-existing path.", 0},
        {"mp_grid_path(0, 9, 0, 0, 0, 0, false);", "Trying to assign to a non-existing path.", 0},
        {"return mp_grid_create(0, 0, 4, 4, 0, 32);", "mp_grid_create: the cell width and height must not be 0.", -1},
        {"return mp_grid_create(0, 0, -1, 4, 32, 32);",
         "mp_grid_create: the number of cells must be between 0 and 67108864.", -1},
        {"return mp_grid_create(0, 0, 100000, 100000, 32, 32);",
         "mp_grid_create: the number of cells must be between 0 and 67108864.", -1},
    };
    for (const Case& c : cases) {
        ErrorCapture errors;
        const ScriptRun run = RunProgram(c.code, self);
        ASSERT_TRUE(run.compiled) << c.code << ": " << run.error;
        EXPECT_NE(errors.Message().find(c.message), std::string::npos) << c.code << ": " << errors.Message();
        EXPECT_FALSE(errors.Aborted()) << c.code;
        EXPECT_EQ(run.real, c.result) << c.code;
    }
    EXPECT_EQ(self->i_objectindex, PARENT);
    EXPECT_EQ(Command_InstanceNumber(INSTANCE_ALL), 1) << "nothing was made";

    ErrorCapture errors;
    Command_ScreenShot("");
    EXPECT_NE(errors.Message().find("Trying to save screen to empty image file name."), std::string::npos)
        << errors.Message();
}

// The game has one room: going before it or past it, or to a missing one, ends the game.
TEST_F(InstanceCommands, RoomCommandsOutsideTheRoomOrderAreFatal)
{
    g_Run.Current_Room = 0;
    struct Case {
        const char* code;
        const char* message;
        int newRoom;
    } cases[] = {
        {"room_goto(12);", "Unexisting room number: 12", ROOM_CHANGE_ABORT},
        {"room_goto_previous();", "Moving to previous room before the first room.", ROOM_CHANGE_ABORT},
        {"room_goto_next();", "Moving to next room after the last room.", ROOM_CHANGE_ABORT},
        {"room_restart();", nullptr, 0},
        {"room_goto(0);", nullptr, 0},
        {"game_end();", nullptr, ROOM_CHANGE_END},
        {"game_restart();", nullptr, ROOM_CHANGE_RESTART},
    };
    for (const Case& c : cases) {
        ErrorCapture errors;
        RunProgram(c.code);
        EXPECT_EQ(g_Run.New_Room, c.newRoom) << c.code;
        if (c.message) {
            EXPECT_NE(errors.Message().find(c.message), std::string::npos) << c.code << ": " << errors.Message();
            EXPECT_TRUE(errors.Aborted()) << c.code;
        } else {
            EXPECT_FALSE(errors.Occurred()) << c.code << ": " << errors.Message();
        }
    }
}

// The rows not built yet keep their indexes: code that calls them compiles, and the call
// is reported.
TEST_F(InstanceCommands, EmptyRowsKeepTheirNamesAndIndexes)
{
    for (const char* code : {"instance_activate_all();", "game_save(\"a\");", "sleep(1);"}) {
        std::string error;
        EXPECT_TRUE(CompileProgram(code, &error)) << code << ": " << error;
    }
}

// A copy has the original's state and an id of its own; a depth the original was given is
// the copy's too, and the room files it there once the phase is over.
TEST_F(InstanceCommands, ACopyTakesTheStateButNotTheId)
{
    CInstance* front = Make(OTHER, 0, 0);
    CInstance* original = Make(LIFE, 30, 40);
    original->i_depth = -20;  // set as such, not yet refiled: the original stays behind front
    original->SetHspeed(3);
    const ScriptRun run = RunProgram("return instance_copy(true);", original);
    ASSERT_TRUE(run.compiled) << run.error;
    CInstance* copy = Instance_Find(int(run.real));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(Instance_Find(original->i_id), original);
    EXPECT_EQ(copy->i_x, 30);
    EXPECT_EQ(copy->i_hspeed, 3);
    EXPECT_TRUE(copy->i_created);
    EXPECT_EQ(Log(), "create;") << "the copy's create event";
    EXPECT_EQ(Command_InstanceNumber(LIFE), 2);
    UpdateActiveLists();
    EXPECT_EQ(room->room.m_Active.GetFirst(), copy) << "the copy is filed by its depth, before " << front->i_id;
    EXPECT_EQ(RunProgram("return instance_copy(false);", original).real, copy->i_id + 1);
    EXPECT_EQ(Log(), "create;") << "no create event without performevent";
}
