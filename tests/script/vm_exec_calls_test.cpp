// Script calls inside one run (argument slots, counts, locals, returns,
// exits, recursion to the stack limit) and with loops, over hand-assembled bytecode.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "runtime/run_state.h"
#include "runtime/startup.h"
#include "script/arguments.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "vm_asm.h"

namespace {

// Tests written with TEST_P run once for each parameter given to the suite by VM_ENGINES at the
// end, so a body has to work when it is run again in the same process.
class VMScript : public VMTest {
protected:
    // Pushes argument slot n, as the built-in variable argument[n].
    Asm& Arg(Asm& a, int n) { return a.PushShort(n).PushVar(eVM_Self, ArgumentVariable(), true); }
};

TEST_P(VMScript, ArgumentsArriveInTheSlotsAndTheCallersComeBack)
{
    // s(a, b, c) returns "argument_count:arg0,arg1,arg2,arg3".
    const int join = JoinFunction();
    Asm body;
    // Arguments go on the stack last to first, so slot 3 is pushed before slot 0 and the count,
    // pushed after them, becomes the first of the five arguments of join.
    Arg(body, 3);
    Arg(body, 2);
    Arg(body, 1);
    Arg(body, 0);
    body.PushVar(eVM_Self, ArgumentCountVariable());
    body.Call(join, 5).Ret();
    const int s = AddScript("s", body);

    // The outer values are chosen so that a leak shows: the call below overwrites slot 0 and the
    // count (1 and 3 in place of "outer" and 7), while slot 5 lies beyond its three arguments.
    g_ScriptEngine.arguments.Argument[0].SetString("outer");
    g_ScriptEngine.arguments.Argument[5].SetReal(55);
    g_ArgumentCount = 7;
    Asm a;
    // Pushed in reverse, so inside s slot 0 is 1, slot 1 is "two" and slot 2 is 3.
    a.PushVR(3).PushVS("two").PushVR(1).Call(s, 3).PopVar(eVM_Self, Var("got"), eVM_Variable);
    Arg(a, 0).PopVar(eVM_Self, Var("after0"), eVM_Variable);
    Arg(a, 5).PopVar(eVM_Self, Var("after5"), eVM_Variable);
    a.PushVar(eVM_Self, ArgumentCountVariable()).PopVar(eVM_Self, Var("count"), eVM_Variable);
    VMRun run;
    Run(a, &run);
    EXPECT_FALSE(run.error) << run.message;
    // The leading 3 is argument_count, then come the three arguments, and the final 0 is slot 3,
    // which this call passes nothing for.
    EXPECT_EQ(Get(self, Var("got")).text, "3,1,two,3,0");
    EXPECT_EQ(Get(self, Var("after0")).text, "outer");
    EXPECT_EQ(Get(self, Var("after5")).real, 55);
    EXPECT_EQ(Get(self, Var("count")).real, 7);
    // The count is checked twice: the bytecode read 7 after the call returned, and the global
    // itself is still 7 once the run is over.
    EXPECT_EQ(g_ArgumentCount, 7);
}

TEST_P(VMScript, ReturnsExitsAndRunningOffTheEnd)
{
    const int value = AddScript("value", Asm().PushVS("r").Ret());
    // The 1 is popped again, so the script reaches its end with nothing on its stack and no Ret.
    // The caller must still find a result there, and it is the number 0.
    const int fall = AddScript("fall", Asm().PushShort(1).PopZ(eVM_Int));
    // exit inside a repeat and a with: the script's stack state is dropped.
    Asm withExit;
    // The 3 plays the counter of the repeat and stays on the stack under the loop's own state, so
    // exit leaves from a point where both are still pending.
    withExit.PushShort(3).PushShort(eVM_All).With([](Asm& a) { a.Exit(); });
    const int exits = AddScript("exits", withExit);
    Asm a;
    a.PushI(123);  // sentinel
    a.Call(value, 0).PopVar(eVM_Self, Var("v"), eVM_Variable);
    // The result has to replace the argument "x", which fall does not read; a leftover would end
    // up above the sentinel.
    a.PushVS("x").Call(fall, 1).PopVar(eVM_Self, Var("f"), eVM_Variable);
    a.Call(exits, 0).PopVar(eVM_Self, Var("e"), eVM_Variable);
    a.PushVar(eVM_Self, Var("mark")).PopVar(eVM_Self, Var("mark2"), eVM_Variable);
    // Popped last, as a 4-byte int: 123 comes out only if the three calls before it left the stack
    // at exactly the height they found it.
    a.PopVar(eVM_Self, Var("sentinel"), eVM_Int);
    VMRun run;
    Run(a, &run);
    EXPECT_FALSE(run.error) << run.message;
    EXPECT_EQ(Get(self, Var("v")).text, "r");
    EXPECT_FALSE(Get(self, Var("f")).isString);
    EXPECT_EQ(Get(self, Var("f")).real, 0);
    EXPECT_EQ(Get(self, Var("e")).real, 0);
    EXPECT_EQ(Get(self, Var("sentinel")).real, 123);
}

TEST_P(VMScript, ReturnInsideAWithGivesBackSelfAndOther)
{
    // s: with (other) return 1;  then the caller's self must be self again.
    Asm body;
    // Ret runs while self is the other instance, so the return itself has to end the loop's
    // environment; the PopEnv behind it is not reached.
    body.PushShort(eVM_Other).With([](Asm& a) { a.PushVR(1).Ret(); });
    const int s = AddScript("s", body);
    Asm a;
    // The store after the call is the probe. If self were still the other instance, the 5 would
    // land there, which is why both instances are read below.
    a.Call(s, 0).PopZ(eVM_Variable).PushShort(5).PopVar(eVM_Self, Var("mine"), eVM_Int);
    VMRun run;
    Run(a, &run);
    EXPECT_FALSE(run.error) << run.message;
    EXPECT_EQ(Get(self, Var("mine")).real, 5);
    EXPECT_EQ(Get(other, Var("mine")).real, 0);
}

TEST_P(VMScript, EachCallHasItsOwnLocals)
{
    // s: local v = argument0; if argument0 > 0 s(argument0 - 1); return local v
    const int v = Var("lv");
    Asm body;
    int skip = body.Label();
    // The argument is saved before the recursive call, so the value returned at the end depends on
    // this call's local list and not on the argument slot.
    Arg(body, 0).PopVar(eVM_Local, v, eVM_Variable);
    Arg(body, 0).PushShort(0).Op(eVM_SetGt, eVM_Int, eVM_Variable).Branch(eVM_Bf, skip);
    // The script calls itself by number, because the body must be complete before AddScript can
    // hand out an index.
    Arg(body, 0).PushShort(1).Op(eVM_Sub, eVM_Int, eVM_Variable).Call(100000, 1).PopZ(eVM_Variable);
    body.Mark(skip).PushVar(eVM_Local, v).Ret();
    // An ASSERT and not an EXPECT: with another index the literal 100000 in the body would call
    // the wrong script, and the rest of the test would mean nothing.
    ASSERT_EQ(AddScript("s", body), 100000);
    VMRun run;
    Run(Asm().PushVR(3).Call(100000, 1).Ret(), &run);
    EXPECT_FALSE(run.error) << run.message;
    // The nested calls store 2, 1 and 0 in the same variable. With one shared list the outermost
    // call would return 0 in place of its own 3.
    EXPECT_EQ(run.Real(), 3);
}

// rec(n): if (n > 0) rec(n - 1); each level takes one call record.
Asm Recursion()
{
    // The body names script 100000 as its own callee, so it has to be the first script a test
    // adds; both users assert that index.
    Asm body;
    int done = body.Label();
    // Slot 0 is pushed by hand, index first and then the array variable, because Arg belongs to
    // the fixture and this is a free function.
    body.PushShort(0).PushVar(eVM_Self, VMTest::ArgumentVariable(), true);
    body.PushShort(0).Op(eVM_SetGt, eVM_Int, eVM_Variable).Branch(eVM_Bf, done);
    body.PushShort(0).PushVar(eVM_Self, VMTest::ArgumentVariable(), true);
    body.PushShort(1).Op(eVM_Sub, eVM_Int, eVM_Variable).Call(100000, 1).PopZ(eVM_Variable);
    // At n = 0 the branch lands here, past the last instruction, so a level ends by running off
    // the end and its result is dropped by the PopZ of the level above.
    body.Mark(done);
    return body;
}

TEST_P(VMScript, RecursionRunsUpTo128KBOfStack)
{
    ASSERT_EQ(AddScript("rec", Recursion()), 100000);
    // 345 levels of 296 bytes: about 100 KB.
    VMRun fits;
    Run(Asm().PushVR(345).Call(100000, 1).Ret(), &fits);
    EXPECT_FALSE(fits.error) << fits.message;
    VMRun deep;
    // At 296 bytes a level, 600 levels would need 177,600 bytes against a limit of 131,072, so the
    // overflow comes at roughly level 440, well before n reaches 0.
    Run(Asm().PushVR(600).Call(100000, 1).Ret(), &deep);
    EXPECT_EQ(deep.message, "Stack overflow...");
}

TEST_P(VMScript, SuppressedErrorUnwindsCallsSlotsAndLocals)
{
    // inner fails while two calls deep and inside a with loop.
    const int inner = AddScript("inner", Asm().PushShort(eVM_All).With([](Asm& a) {
        // Subtracting 1 from the text "a" raises the error while the loop is open and an operand
        // pair is on the stack.
        a.PushVS("a").PushVR(1).Op(eVM_Sub, eVM_Variable, eVM_Variable);
    }));
    const int outer = AddScript("outer", Asm().PushVR(2).Call(inner, 1).Ret());
    // Both calls pass one argument and so overwrite slot 0 and the count. The values 10 and 4 can
    // only be read afterwards if the unwinding restored them through both levels.
    g_ScriptEngine.arguments.Argument[0].SetReal(10);
    g_ArgumentCount = 4;
    const int localsBefore = g_ScriptEngine.vm.g_localVarsSP;
    VMRun run;
    Run(Asm().PushVR(1).Call(outer, 1).Ret(), &run);
    EXPECT_EQ(run.message, "DoSub :: Execution Engine - Cannot operate on string type");
    EXPECT_EQ(g_ScriptEngine.arguments.Argument[0].real, 10);
    EXPECT_EQ(g_ArgumentCount, 4);
    EXPECT_EQ(g_ScriptEngine.vm.g_localVarsSP, localsBefore);
    // A null current record means the failed run has been taken off completely, including the
    // records of outer and inner.
    EXPECT_EQ(g_ScriptEngine.vm.g_pCurrentExec, nullptr);
    // The next run starts clean.
    VMRun next;
    Run(Asm().PushVR(7).Ret(), &next);
    EXPECT_FALSE(next.error);
    EXPECT_EQ(next.Real(), 7);
}

// Without suppression the error is reported as fatal and the game is asked to
// end with a failure status; the process goes on to that ending.
TEST_P(VMScript, StackOverflowIsFatalAndEndsTheGame)
{
    ASSERT_EQ(AddScript("rec", Recursion()), 100000);
    g_fSuppressErrors = false;
    VMRun run;
    // The PushVR(5).Ret() after the call is a marker: a result of 5 would mean that the block went
    // on after the fatal error.
    Run(Asm().PushVR(600).Call(100000, 1).PopZ(eVM_Variable).PushVR(5).Ret(), &run);
    // The pattern asks for the header, the message and the script's name in that order, and leaves
    // open what stands between them. The dots of the message are escaped to match literally.
    EXPECT_THAT(run.output, testing::ContainsRegex("FATAL ERROR in.*Stack overflow\\.\\.\\..*at rec"));
    EXPECT_EQ(run.status, ExecStatus::Exit) << "the error was shown: the blocks around it end";
    EXPECT_TRUE(aborterror);
    EXPECT_EQ(New_Room, ROOM_CHANGE_ABORT);
    EXPECT_EQ(g_ExitStatus, 1);
    EXPECT_EQ(run.Real(), 0) << "the block stopped before its return";
    EXPECT_EQ(g_ScriptEngine.vm.g_localVarsSP, 0);
    // These are globals, so the abort request and the failure status are cleared here for the
    // tests that follow in this process.
    aborterror = false;
    New_Room = ROOM_CHANGE_NONE;
    g_ExitStatus = 0;
}

TEST_P(VMScript, TraceLinesOfScriptCalls)
{
    const int s = AddScript("scr_a", Asm().PushVR(1).Ret());
    g_ScriptEngine.vm.g_fVMTrace = true;
    VMRun run;
    Run(Asm().Call(s, 0).PopZ(eVM_Variable), &run);
    // The comparison is exact: one line for the block entered and one for the script called, with
    // nothing for the push, the return or the pop.
    EXPECT_EQ(run.output, "script = test\nscript call = scr_a\n");
}

// ---- with loops ------------------------------------------------------------

class VMWith : public VMTest {
protected:
    // with (selector) vm_test_visit();  then self's own id once more.
    std::string Visit(int selector)
    {
        // Visits() is one shared text that the visit function appends to; clearing it first makes
        // the returned string cover this run alone.
        Visits().clear();
        Asm a;
        a.PushI(selector).With([](Asm& b) { b.Call(VisitFunction(), 0).PopZ(eVM_Variable); });
        // This second visit is outside the loop, so expected strings end in "100001 " when self
        // was restored. If the loop body never ran, that id is the whole string.
        a.Call(VisitFunction(), 0).PopZ(eVM_Variable);
        VMRun run;
        Run(a, &run);
        EXPECT_FALSE(run.error) << run.message;
        return Visits();
    }

    // An instance of the room; ids follow on from self and other.
    CInstance* Make(int id, int object)
    {
        CInstance* inst = m_room->Add(object);
        // The expected strings spell out ids, so a shift in numbering is reported here and not as
        // a puzzling visiting order.
        EXPECT_EQ(inst->i_id, id);
        return inst;
    }

    void TearDown() override
    {
        // The base goes first because g_InstanceChangeArray holds raw pointers to instances owned
        // by made; they must stay alive until the runtime lists have been dealt with.
        VMTest::TearDown();
        made.clear();
    }

    std::vector<std::unique_ptr<CInstance>> made;  // outside the room
};

TEST_P(VMWith, VisitingOrders)
{
    // The room holds self (100001) and other (100002); with two candidates the
    // order is the list's, with three or more it is reversed.
    EXPECT_EQ(Visit(eVM_All), "100001 100002 100001 ");
    Make(100003, 0);
    Make(100004, 1);
    EXPECT_EQ(Visit(eVM_All), "100004 100003 100002 100001 100001 ");
    // Object 0 has two instances, self and 100003, so this visit keeps list order although the
    // room now holds four.
    EXPECT_EQ(Visit(0), "100001 100003 100001 ");
    EXPECT_EQ(Visit(100004), "100004 100001 ");
    EXPECT_EQ(Visit(eVM_Self), "100001 100001 ");
    EXPECT_EQ(Visit(eVM_Unqualified), "100001 100001 ");
    EXPECT_EQ(Visit(eVM_Other), "100002 100001 ");
    // A selector that matches nothing is no error: noone, an unknown id and object 55 without
    // instances all skip the body, and only the visit after the loop remains.
    EXPECT_EQ(Visit(eVM_Noone), "100001 ");
    EXPECT_EQ(Visit(100999), "100001 ");
    EXPECT_EQ(Visit(55), "100001 ");
}

TEST_P(VMWith, MarkedDeactivatedAndChangedInstances)
{
    CInstance* c = Make(100003, 0);
    CInstance* d = Make(100004, 0);
    c->i_marked = true;
    d->i_deactivated = true;
    // Neither 100003 nor 100004 counts as a candidate, which leaves two and therefore list order;
    // counting them would have made four and reversed it.
    EXPECT_EQ(Visit(eVM_All), "100001 100002 100001 ");
    EXPECT_EQ(Visit(0), "100001 100001 ");
    // An instance changed to object 0 this step counts for object 0.
    made.push_back(std::make_unique<CInstance>(0, 0, 100005, 0, false));
    // The new instance is not in m_room, so a loop can reach it only through this list. The list
    // takes a bare pointer and made keeps the ownership.
    g_InstanceChangeArray.push_back(made.back().get());
    EXPECT_EQ(Visit(0), "100001 100005 100001 ");
}

TEST_P(VMWith, OtherIsTheOldSelfAndBothComeBack)
{
    // with (other) { x = 1; other.y = 2 }  then x = 3
    const int x = Var("wx"), y = Var("wy");
    Asm a;
    // Inside the loop the roles are swapped: x = 1 goes to the other instance as self, and other.y
    // = 2 goes back to the run's own self.
    a.PushShort(eVM_Other).With(
        [&](Asm& b) { b.PushShort(1).PopVar(eVM_Self, x, eVM_Int).PushShort(2).PopVar(eVM_Other, y, eVM_Int); });
    a.PushShort(3).PopVar(eVM_Self, x, eVM_Int);
    VMRun run;
    Run(a, &run);
    EXPECT_FALSE(run.error) << run.message;
    EXPECT_EQ(Get(other, x).real, 1);
    EXPECT_EQ(Get(self, y).real, 2);
    EXPECT_EQ(Get(self, x).real, 3);
}

TEST_P(VMWith, BreakOutOfALoopOverManyInstances)
{
    Make(100003, 0);
    Make(100004, 0);
    // with (all) { visit(); break; }  visit();
    Visits().clear();
    Asm a;
    // The loop is laid out by hand because it has two ways out. Running through all candidates
    // ends at PopEnv and jumps to clean, while a break jumps to end, where BreakOut discards what
    // is left of the loop.
    int body = a.Label(), end = a.Label(), clean = a.Label(), popenv = a.Label();
    a.PushShort(eVM_All);
    a.Branch(eVM_PushEnv, popenv);
    a.Mark(body).Call(VisitFunction(), 0).PopZ(eVM_Variable).Branch(eVM_B, end);
    a.Mark(popenv).Branch(eVM_PopEnv, body);
    a.Branch(eVM_B, clean).Mark(end).BreakOut().Mark(clean);
    a.Call(VisitFunction(), 0).PopZ(eVM_Variable);
    VMRun run;
    Run(a, &run);
    EXPECT_FALSE(run.error) << run.message;
    // One of four instances was visited, the first in reversed order, and the following 100001
    // shows that BreakOut gave self back.
    EXPECT_EQ(Visits(), "100004 100001 ");
}

TEST_P(VMWith, NestedLoops)
{
    Make(100003, 1);
    // with (0) with (1) visit();
    Visits().clear();
    Asm a;
    // Object 0 has self as its one instance, so the inner loop runs once over the two instances of
    // object 1. No visit follows the loops, so no closing 100001 is expected.
    a.PushI(0).With(
        [](Asm& outer) { outer.PushI(1).With([](Asm& inner) { inner.Call(VisitFunction(), 0).PopZ(eVM_Variable); }); });
    VMRun run;
    Run(a, &run);
    EXPECT_FALSE(run.error) << run.message;
    EXPECT_EQ(Visits(), "100002 100003 ");
}

TEST_P(VMWith, GlobalAndLocalAreRefused)
{
    for (auto [selector, message] : {std::pair{eVM_Global, "Cannot use global in with statement"},
                                     std::pair{eVM_Local, "Cannot use local in with statement"}}) {
        VMRun run;
        // The loop body is empty, so the message can only come from the selector.
        Run(Asm().PushI(selector).With([](Asm&) {}), &run);
        EXPECT_EQ(run.message, message);
    }
}

// A TEST_P suite needs its own instantiation to run, so a fixture added to this file also needs a
// line here.
VM_ENGINES(VMScript);
VM_ENGINES(VMWith);

}  // namespace
