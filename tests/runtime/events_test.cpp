// Object events run from a packed game: handlers found up the parent chain (collisions
// through the other object's parents too), the owner as the current object, the nesting
// limit, nothing while a room change is pending, raising on a whole room, timeline
// moments, and the action-relative flag around each handler.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gamedata/error_capture.h"
#include "gamedata/event.h"
#include "gamedata/event_context.h"
#include "gamedata/object.h"
#include "gamedata/prepare.h"
#include "runtime/events.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "script/arguments.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "support/game_loading.h"
#include "support/script_harness.h"

namespace {

// What the test built-in saw when game code last called it.
struct Seen {
    // No event in these tests has -99 as object, type or number, so a built-in that was never
    // called shows up in the comparisons.
    int object = -99, type = -99, number = -99;
    bool relative = true;
    int calls = 0;
} g_seen;

// Copies the event context while the handler is still running. The tests cannot read it
// afterwards, because the caller's values are back in place once the perform returns.
void F_EventsTestSee(RValue&, CInstance*, CInstance*, int, RValue*)
{
    g_seen.object = g_EventContext.Current_Object;
    g_seen.type = g_EventContext.Current_Event_Type;
    g_seen.number = g_EventContext.Current_Event_Number;
    g_seen.relative = g_ScriptEngine.arguments.Argument_Relative;
    ++g_seen.calls;
}

gamepack::Event Ev(int type, int number, const char* code)
{
    gamepack::Event e;
    e.type = type;
    e.number = number;
    e.code.source = code;
    e.code.name = "ev";
    return e;
}

// The other object is given by name, and the 0 is not the final number: after loading, the handler
// is found under that object's index, as GetEventDirect(4, WALL) shows.
gamepack::Event Hit(const char* with, const char* code)
{
    gamepack::Event e = Ev(4, 0, code);
    e.with = with;
    return e;
}

gamepack::Object Obj(const char* name, const char* parent, std::vector<gamepack::Event> events, int depth = 0)
{
    gamepack::Object o;
    o.name = name;
    o.parent = parent;
    o.depth = depth;
    o.events = std::move(events);
    return o;
}

// These serve as object indexes, so their order must match the order of p.objects in Game().
enum { GRAND = 0, PARENT, CHILD, WALL, BRICK, LOOPER, PLAIN };

// GRAND <- PARENT <- CHILD; BRICK's parent is WALL; PARENT handles collisions with WALL.
// LOOPER's user event 0 performs itself again; user event 1 does so 31 more times only.
gamepack::Project Game()
{
    // The handlers leave marks for the tests to read: "trail" gains one letter per handler and so
    // records their order, "made", "gone" and "hit" show that one ran, and global.order numbers
    // the instances as an event reaches them.
    gamepack::Project p;
    p.name = "events";
    p.objects = {
        Obj("grand", "", {Ev(7, 11, "trail += \"G\";"), Ev(7, 12, "events_test_see();")}),
        Obj("parent", "grand",
            {Ev(0, 0, "made = 1; events_test_see();"), Ev(7, 11, "trail += \"P\"; event_inherited();"),
             Hit("wall", "hit = other.tag; events_test_see();")}),
        Obj("child", "parent", {Ev(1, 0, "gone = 1;")}),
        Obj("wall", "", {}),
        Obj("brick", "wall", {}, -3),
        Obj("looper", "",
            {Ev(7, 10, "n += 1; event_user(0); after += 1;"), Ev(7, 11, "n += 1; if (n < 32) event_user(1);"),
             Ev(7, 4, "global.order += 1; seen = global.order;")}),
        Obj("plain", "", {}, 5),
    };
    // Moments are performed by their place in this list, 0 and 1, while the event number they
    // report is their step, here 3 and 40.
    gamepack::TimeLine line;
    line.name = "line";
    gamepack::Moment early, late;
    early.step = 3;
    early.code.source = "tick = 1; events_test_see();";
    early.code.name = "m3";
    late.step = 40;
    late.code.source = "tock = 1;";
    late.code.name = "m40";
    line.moments = {early, late};
    p.timelines = {line};
    return p;
}

// -1 when the instance has no such variable.
double Real(CInstance& inst, const char* name)
{
    const int id = Variable_FindName(name);
    RValue out;
    if (!inst.m_variables.Exists(id) || !inst.m_variables.GetVar(id, 0, &out)) return -1;
    return out.GetReal();
}

std::string Text(CInstance& inst, const char* name)
{
    RValue out;
    std::string text;
    // The text is copied out before Free releases the value. A missing variable gives an empty
    // string.
    if (inst.m_variables.GetVar(Variable_FindName(name), 0, &out) && out.GetString()) text = out.GetString();
    out.Free();
    return text;
}

void SetVar(CInstance& inst, const char* name, const RValue& value)
{
    inst.m_variables.SetVar(Variable_FindName(name), 0, &value);
}

class Events : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptHarness_Init();
        GameLoad load = LoadGameBytes(PackGame(Game()), false);
        ASSERT_TRUE(load.walk) << load.console;
        // After the header pass has registered the built-ins, before the code compiles.
        Function_Add("events_test_see", F_EventsTestSee, 0);
        Variable_Global_Init();
        // Holds back what preparation prints, so that it appears only with a failure. The capture
        // has to be ended before the assertion, which may leave SetUp at once.
        testing::internal::CaptureStdout();
        const bool prepared = PrepareGame();
        const std::string console = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(prepared) << console;
        g_seen = Seen{};
        // A pending room change would keep every event in the next test from running.
        g_Run.New_Room = ROOM_CHANGE_NONE;
        g_EventContext.Current_Object = g_EventContext.Current_Event_Type = g_EventContext.Current_Event_Number = 0;
    }
    void TearDown() override
    {
        // One test points this at a room on its own stack, so the pointer must not outlive the
        // test.
        g_Run.Run_Room = nullptr;
        g_Run.New_Room = ROOM_CHANGE_NONE;
        Object_Reset();
    }
};

}  // namespace

TEST_F(Events, HandlersAreFoundUpTheParentChainWithTheirOwner)
{
    int owner = -1;
    // GetEventDirect names the object expected to hold the handler, and the owner must agree with
    // it. CHILD has no create handler, so the search goes one step up to PARENT; for event 7, 12
    // it goes two steps, to GRAND.
    EXPECT_EQ(Find_Event(CHILD, 0, 0, &owner), Object_Data(PARENT)->GetEventDirect(0, 0));
    EXPECT_EQ(owner, PARENT);
    EXPECT_EQ(Find_Event(CHILD, 7, 12, &owner), Object_Data(GRAND)->GetEventDirect(7, 12));
    EXPECT_EQ(owner, GRAND);
    EXPECT_EQ(Find_Event(CHILD, 1, 0, &owner), Object_Data(CHILD)->GetEventDirect(1, 0));
    EXPECT_EQ(owner, CHILD);
    EXPECT_EQ(Find_Event(PLAIN, 0, 0, &owner), nullptr);
    EXPECT_EQ(Find_Event(77, 0, 0, &owner), nullptr) << "no such object";

    CInstance child(0, 0, 100050, CHILD, true);
    Perform_Event(&child, &child, 0, 0);
    EXPECT_EQ(Real(child, "made"), 1);
    // The inherited handler runs with its owner as the current object.
    EXPECT_EQ(g_seen.object, PARENT);
    EXPECT_EQ(g_seen.type, 0);
    EXPECT_EQ(g_seen.number, 0);
    Perform_Event(&child, &child, 7, 12);
    EXPECT_EQ(g_seen.object, GRAND);
    EXPECT_EQ(g_seen.number, 12);
    EXPECT_EQ(g_EventContext.Current_Object, 0) << "the caller's event is put back";
    EXPECT_EQ(g_EventContext.Current_Event_Type, 0);

    // event_inherited goes on from the owner: parent's handler, then grand's, once each.
    RValue empty = RValue::String("");
    // The handlers append to this with +=, so it has to exist before the first one runs.
    SetVar(child, "trail", empty);
    empty.Free();
    // CHILD has no handler for this event, so PARENT's runs and adds "P", then event_inherited
    // finds GRAND's, which adds "G". Searching on from CHILD instead would find PARENT's handler
    // again and again.
    Perform_Event(&child, &child, 7, 11);
    EXPECT_EQ(Text(child, "trail"), "PG");

    // From a given object: the child's own handler is not seen from its parent.
    Perform_Event_Object(&child, &child, PARENT, 1, 0);
    EXPECT_EQ(Real(child, "gone"), -1);
    Perform_Event_Object(&child, &child, CHILD, 1, 0);
    EXPECT_EQ(Real(child, "gone"), 1);
    Perform_Event(nullptr, &child, 0, 0);  // no self: nothing
}

TEST_F(Events, CollisionsThroughBothParentChains)
{
    int owner = -1;
    // PARENT's collision handler names only "wall"; the searches below must come back to this same
    // handler by different ways.
    CEvent* handler = Object_Data(PARENT)->GetEventDirect(4, WALL);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(Find_Event(CHILD, 4, WALL, &owner), handler);
    EXPECT_EQ(owner, PARENT);
    // BRICK's parent is WALL: the child colliding with a brick takes the parent's handler.
    owner = -1;
    EXPECT_EQ(Find_Event(CHILD, 4, BRICK, &owner), handler);
    EXPECT_EQ(owner, PARENT);
    // The search only climbs: starting at PARENT still finds the handler, starting at GRAND does
    // not, since a child's handlers are not looked at.
    EXPECT_EQ(Find_Event(PARENT, 4, BRICK, &owner), handler);
    EXPECT_EQ(Find_Event(GRAND, 4, BRICK, &owner), nullptr) << "the grandparent has no such handler";
    EXPECT_EQ(Find_Event(CHILD, 4, PLAIN, &owner), nullptr);

    CInstance child(0, 0, 100050, CHILD, true);
    CInstance brick(0, 0, 100051, BRICK, true);
    // Only the brick gets a tag, so a 7 in the child's "hit" can have come only through other.
    SetVar(brick, "tag", RValue(7.0));
    Perform_Event(&child, &brick, 4, BRICK);
    EXPECT_EQ(Real(child, "hit"), 7) << "other is the instance collided with";
    EXPECT_EQ(g_seen.object, PARENT);
    EXPECT_EQ(g_seen.type, 4);
    // The handler is stored under WALL, index 3, but the number seen inside it is BRICK, index 4.
    EXPECT_EQ(g_seen.number, BRICK) << "the event keeps the number it was raised with";
}

TEST_F(Events, PerformsNestAtMost32Deep)
{
    CInstance looper(0, 0, 100060, LOOPER, true);
    SetVar(looper, "n", RValue(0.0));
    SetVar(looper, "after", RValue(0.0));
    {
        // Each run has its own capture, so an error from one is not counted against another.
        ErrorCapture errors;
        // The first run makes n 1 and each nested one adds 1 while n is below 32. That is one
        // outer run and 31 nested ones, exactly the deepest chain allowed.
        Perform_Event(&looper, &looper, 7, 11);  // stops itself at 32
        EXPECT_EQ(Real(looper, "n"), 32);
        EXPECT_FALSE(errors.Occurred()) << errors.Message();
    }
    SetVar(looper, "n", RValue(0.0));
    {
        ErrorCapture errors;
        Perform_Event(&looper, &looper, 7, 10);  // never stops by itself
        EXPECT_EQ(Real(looper, "n"), 32) << "the 33rd is not run";
        EXPECT_TRUE(errors.Occurred());
        EXPECT_TRUE(errors.Aborted()) << "the recursion error aborts";
        EXPECT_NE(errors.Message().find(
                      "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting"),
                  std::string::npos)
            << errors.Message();
    }
    // The depth is counted back down: a full chain runs again afterwards.
    SetVar(looper, "n", RValue(0.0));
    ErrorCapture errors;
    // Had the aborted run left even one level counted, this chain of 32 would go past the limit
    // and raise the error.
    Perform_Event(&looper, &looper, 7, 11);
    EXPECT_EQ(Real(looper, "n"), 32);
    EXPECT_FALSE(errors.Occurred());
}

TEST_F(Events, NothingIsPerformedWhileARoomChangeIsPending)
{
    CInstance child(0, 0, 100050, CHILD, true);
    // Any room number counts as pending; the game built here has no rooms, and none is entered.
    g_Run.New_Room = 2;
    Perform_Event(&child, &child, 0, 0);
    Perform_Event(&child, &child, 1, 0);  // not even the destroy event
    Perform_Event_Object(&child, &child, CHILD, 1, 0);
    Perform_Event_TimeLine(&child, &child, 0, 0);
    EXPECT_EQ(Real(child, "made"), -1);
    EXPECT_EQ(Real(child, "gone"), -1);
    EXPECT_EQ(Real(child, "tick"), -1);
    EXPECT_EQ(g_seen.calls, 0);
    // Ending the game is a pending change as well, although it names no room.
    g_Run.New_Room = ROOM_CHANGE_END;
    Perform_Event(&child, &child, 0, 0);
    EXPECT_EQ(Real(child, "made"), -1);
    g_Run.New_Room = ROOM_CHANGE_NONE;
    // The same call now works, which shows that the pending change alone held it back before.
    Perform_Event(&child, &child, 0, 0);
    EXPECT_EQ(Real(child, "made"), 1);
}

TEST_F(Events, TheActionRelativeFlagIsClearedForEachHandlerAndRestored)
{
    CInstance child(0, 0, 100050, CHILD, true);
    // Both values are tried, because a perform that simply left the flag false would pass with
    // false alone.
    for (bool relative : {true, false}) {
        g_ScriptEngine.arguments.Argument_Relative = relative;
        // Set to the wrong answer first, so that a false afterwards must come from this handler's
        // call.
        g_seen.relative = true;
        Perform_Event(&child, &child, 0, 0);
        EXPECT_FALSE(g_seen.relative) << "handlers start with the flag clear";
        EXPECT_EQ(g_ScriptEngine.arguments.Argument_Relative, relative) << "the caller's flag comes back";
    }
    g_ScriptEngine.arguments.Argument_Relative = false;
}

TEST_F(Events, RaisingOnEveryInstanceOfTheRoom)
{
    CRunRoom room;
    CInstance* deep = room.AddInstance(0, 0, LOOPER);
    CInstance* marked = room.AddInstance(0, 0, LOOPER);
    CInstance* off = room.AddInstance(0, 0, LOOPER);
    CInstance* shallow = room.AddInstance(0, 0, LOOPER);
    CInstance* bystander = room.AddInstance(0, 0, PLAIN);
    // "deep" was added first. Taking it out and adding it again with its new depth places it
    // behind "shallow", which the order values 1 and 2 below confirm. It is removed with
    // eDelete_None because the same instance goes straight back into the list.
    deep->i_depth = 10;
    room.m_Active.Delete(deep, eDelete_None);
    room.m_Active.Add(deep);
    marked->i_marked = true;
    off->i_deactivated = true;
    // The handler adds to global.order, so the variable must exist before the event is raised.
    ASSERT_TRUE(RunProgram("global.order = 0;").compiled);

    Perform_Event_All(7, 4);  // no room: nothing
    EXPECT_EQ(Real(*shallow, "seen"), -1);
    g_Run.Run_Room = &room;
    Perform_Event_All(7, 4);
    EXPECT_EQ(Real(*shallow, "seen"), 1) << "in the room's list order";
    EXPECT_EQ(Real(*deep, "seen"), 2);
    // Marked and deactivated instances are skipped, and they use up no order number either: "deep"
    // gets 2, not a later one.
    EXPECT_EQ(Real(*marked, "seen"), -1);
    EXPECT_EQ(Real(*off, "seen"), -1);
    EXPECT_EQ(Real(*bystander, "seen"), -1);
    g_Run.New_Room = 1;
    Perform_Event_All(7, 4);
    // Had the event run again, "shallow" would have taken 3 and "deep" 4.
    EXPECT_EQ(Real(*deep, "seen"), 2);
    g_Run.New_Room = ROOM_CHANGE_NONE;
    g_Run.Run_Room = nullptr;
}

TEST_F(Events, TimelineMoments)
{
    CInstance inst(0, 0, 100070, PLAIN, true);
    // Values other than 0, so that putting the caller's event back can be told from merely
    // clearing it.
    g_EventContext.Current_Object = 6;
    g_EventContext.Current_Event_Type = 3;
    g_EventContext.Current_Event_Number = 1;
    // The last argument is the moment's place in the timeline, not its step: place 0 is the moment
    // at step 3.
    Perform_Event_TimeLine(&inst, &inst, 0, 0);
    EXPECT_EQ(Real(inst, "tick"), 1);
    EXPECT_EQ(g_seen.object, 0) << "the timeline's index";
    EXPECT_EQ(g_seen.type, EVENT_TIMELINE);
    EXPECT_EQ(g_seen.number, 3) << "the moment's step";
    EXPECT_EQ(g_EventContext.Current_Object, 6);
    EXPECT_EQ(g_EventContext.Current_Event_Type, 3);
    EXPECT_EQ(g_EventContext.Current_Event_Number, 1);
    Perform_Event_TimeLine(&inst, &inst, 0, 1);
    EXPECT_EQ(Real(inst, "tock"), 1);
    Perform_Event_TimeLine(&inst, &inst, 0, 2);  // no such moment
    Perform_Event_TimeLine(&inst, &inst, 5, 0);  // no such timeline
    // Only the first moment's code calls the test built-in. The second moment does not, and the
    // two calls with indexes out of range run nothing.
    EXPECT_EQ(g_seen.calls, 1);
    g_EventContext.Current_Object = g_EventContext.Current_Event_Type = g_EventContext.Current_Event_Number = 0;
}

TEST_F(Events, TheLibraryInitialisationTableIsEmpty)
{
    testing::internal::CaptureStdout();
    // Output is the only thing examined here: both calls have to return without printing.
    Library_Execute_InitCode();
    FINALIZE_Event_Action();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
