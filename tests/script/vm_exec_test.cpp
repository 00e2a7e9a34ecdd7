// The interpreter loop over hand-assembled bytecode: pushes, stores, stack
// instructions, branches, calls, returns, with loops, breaks and the errors of
// each, all through the execution entry.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gamedata/options.h"
#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "script/arguments.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/script.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "vm_asm.h"

namespace {

// ---- Pushes of every operand form -------------------------------------------

struct PushCase {
    // Printed with a failed check, since all cases share the same expectations.
    const char* name;
    std::function<void(Asm&)> code;  // leaves one variable on top
    // The three expected fields are compared in each case: a text result expects real to be 0, and
    // a numeric one expects text to be empty.
    bool isString;
    double real;
    const char* text;
};

// Adds nothing to VMTest; it gives the tests of pushes, reads, branches and breaks a suite of
// their own that VM_ENGINES can instantiate.
class VMPush : public VMTest {};

TEST_P(VMPush, EveryConstantForm)
{
    // The first entry is a raw instruction word whose low 16 bits, 0x0005, are the value. The
    // numbers sit where the forms differ: -32768 is the lowest short, 40000 no longer fits a
    // short, and 1 << 40 no longer fits an int. Each entry converts to a variable, so one PopVar
    // serves them all.
    const PushCase cases[] = {
        {"short int", [](Asm& a) { a.W(0xC00F0005).Conv(eVM_Int, eVM_Variable); }, false, 5, ""},
        {"negative short", [](Asm& a) { a.PushShort(-32768).Conv(eVM_Int, eVM_Variable); }, false, -32768, ""},
        {"double", [](Asm& a) { a.PushD(0.1).Conv(eVM_Double, eVM_Variable); }, false, 0.1, ""},
        {"float reads 4 bytes", [](Asm& a) { a.PushF(2.5f).Conv(eVM_Float, eVM_Variable); }, false, 2.5, ""},
        {"int", [](Asm& a) { a.PushI(40000).Conv(eVM_Int, eVM_Variable); }, false, 40000, ""},
        {"long", [](Asm& a) { a.PushL(int64_t(1) << 40).Conv(eVM_Long, eVM_Variable); }, false, 1099511627776.0, ""},
        {"bool", [](Asm& a) { a.PushB(true).Conv(eVM_Bool, eVM_Variable); }, false, 1, ""},
        {"string", [](Asm& a) { a.PushS("hello").Conv(eVM_String, eVM_Variable); }, true, 0, "hello"},
        {"empty string", [](Asm& a) { a.PushS("").Conv(eVM_String, eVM_Variable); }, true, 0, ""},
    };
    for (const PushCase& c : cases) {
        Asm a;
        // A sentinel below shows that the push took exactly its own size.
        a.PushI(777);
        c.code(a);
        // The result is on top and goes first. The sentinel is then popped as an int and is 777
        // only if push and conversion left nothing extra and took nothing from below.
        a.PopVar(eVM_Self, Var("r"), eVM_Variable).PopVar(eVM_Self, Var("s"), eVM_Int);
        VMRun run;
        Run(a, &run);
        EXPECT_FALSE(run.error) << c.name << ": " << run.message;
        Value r = Get(self, Var("r"));
        EXPECT_EQ(r.isString, c.isString) << c.name;
        EXPECT_EQ(r.real, c.real) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(Get(self, Var("s")).real, 777) << c.name;
    }
}

TEST_P(VMPush, FloatPushLeavesTheNextWordAnInstruction)
{
    // With an 8-byte read the float would take the next word with it.
    Asm a;
    a.PushF(1.5f).PushShort(3).Op(eVM_Add, eVM_Int, eVM_Float);
    // Reached only if the add is accepted; the run would then return 9 with no error message.
    a.PopZ(eVM_Double).PushShort(9).Conv(eVM_Int, eVM_Variable).Ret();
    VMRun run;
    Run(a, &run);
    // float x int is not an add pair: the error shows the float arrived as a float.
    EXPECT_EQ(run.message, "DoAdd :: Execution Error");
}

// ---- Variable reads by selector -----------------------------------------------

TEST_P(VMPush, VariableReadsBySelector)
{
    // The same variable holds 1 in self, 2 in other and 3 in the global scope, so the number
    // returned tells which one a selector reached.
    const int v = Var("v");
    Set(self, v, 1);
    Set(other, v, 2);
    RValue g(3);
    Variable_Global_SetVar(v, 0, &g);
    // Self is an instance of object 0 and other of object 1, hence 2 for object index 1. In the
    // last two cases the selector comes off the stack and the immediate 0 is not used. With an
    // index as well, the selector is pushed first and the index lies on top: -1 (self), then 0.
    struct Case {
        const char* name;
        std::function<void(Asm&)> code;
        double expected;
    } cases[] = {
        {"self", [&](Asm& a) { a.PushVar(eVM_Self, v); }, 1},
        {"other", [&](Asm& a) { a.PushVar(eVM_Other, v); }, 2},
        {"global", [&](Asm& a) { a.PushVar(eVM_Global, v); }, 3},
        {"unqualified is self", [&](Asm& a) { a.PushVar(eVM_Unqualified, v); }, 1},
        {"noone reads 0", [&](Asm& a) { a.PushVar(eVM_Noone, v); }, 0},
        {"all reads the first", [&](Asm& a) { a.PushVar(eVM_All, v); }, 1},
        {"object index", [&](Asm& a) { a.PushVar(1, v); }, 2},
        {"instance id in the immediate", [&](Asm& a) { a.PushVar(100002, v); }, 2},
        {"selector popped", [&](Asm& a) { a.PushI(100002).PushVar(0, v, false, true); }, 2},
        {"selector popped, index popped", [&](Asm& a) { a.PushShort(-1).PushShort(0).PushVar(0, v, true, true); }, 1},
    };
    for (const Case& c : cases) {
        Asm a;
        c.code(a);
        // Ret hands the variable on top of the stack to the run, where Real() reads it.
        a.Ret();
        VMRun run;
        Run(a, &run);
        EXPECT_FALSE(run.error) << c.name << ": " << run.message;
        EXPECT_EQ(run.Real(), c.expected) << c.name;
    }
}

TEST_P(VMPush, OperandWithSelectorFromImmediateAndIndexFromStack)
{
    // 0xA0000000 | id: the user variable of the immediate's selector, no index
    // (0xA00186A0 for the first user variable).
    const uint32_t id = static_cast<uint32_t>(Var("first_variable"));
    Set(self, id, 42);
    // Element 2 gets a different value from element 0, so the two reads below cannot be confused.
    Set(self, id, 43, 2);
    VMRun run;
    Run(Asm().Op(eVM_Push, eVM_Variable, 0, -1).W(0xA0000000 | id).Ret(), &run);
    EXPECT_EQ(run.Real(), 42);
    VMRun indexed;
    // The two operand words differ in the top bit, 0xA0000000 against 0x20000000. With it clear,
    // the read takes an index from the stack, here 2, and so finds 43 and not 42; the selector is
    // still the -1 in the instruction.
    Run(Asm().PushShort(2).Op(eVM_Push, eVM_Variable, 0, -1).W(0x20000000 | id).Ret(), &indexed);
    EXPECT_EQ(indexed.Real(), 43);
}

TEST_P(VMPush, UnqualifiedNameOfAGlobalvarReadsTheGlobal)
{
    const int v = Var("declared");
    Set(self, v, 1);
    // The declaration is what changes the lookup: without it an unqualified name reads self, as
    // the selector test above expects, and the result would be 1.
    Variable_Global_Declare(v);
    RValue g(9);
    Variable_Global_SetVar(v, 0, &g);
    VMRun run;
    Run(Asm().PushVar(eVM_Unqualified, v).Ret(), &run);
    EXPECT_EQ(run.Real(), 9);
}

TEST_P(VMPush, LocalsBelongToTheRun)
{
    const int v = Var("loc");
    VMRun first;
    // The store and the read are in one run, so the value survives between instructions; the same
    // read in the second run must give 0, and without an error.
    Run(Asm().PushShort(5).PopVar(eVM_Local, v, eVM_Int).PushVar(eVM_Local, v).Ret(), &first);
    EXPECT_EQ(first.Real(), 5);
    // The next run takes the same list emptied.
    VMRun second;
    Run(Asm().PushVar(eVM_Local, v).Ret(), &second);
    EXPECT_FALSE(second.error);
    EXPECT_EQ(second.Real(), 0);
}

TEST_P(VMPush, ReadErrors)
{
    const int v = Var("arr");
    // Writing element 3 makes the row four long, indices 0 to 3, so 4 is the first index out of
    // range. The message shows this as [0,4] against the bounds [1,4]: one row of length 4.
    Set(self, v, 1, 3);  // row 0 of length 4
    struct Case {
        const char* name;
        std::function<void(Asm&)> code;
        // A std::string, because the expected messages contain the variable's number, which is
        // known only at run time.
        std::string message;
    } cases[] = {
        {"index beyond the row", [&](Asm& a) { a.PushShort(4).PushVar(eVM_Self, v, true); },
         "Push :: Execution Error - Variable Index [0,4] out of range [1,4] - -1.arr(" + std::to_string(v) + ",4)"},
        {"missing instance", [&](Asm& a) { a.PushVar(100099, v); },
         "Push :: Execution Error - Variable Get 100099.arr(" + std::to_string(v) + ", 0)"},
        {"object without instances", [&](Asm& a) { a.PushVar(7, v); },
         "Push :: Execution Error - Variable Get 7.arr(" + std::to_string(v) + ", 0)"},
    };
    for (const Case& c : cases) {
        Asm a;
        c.code(a);
        a.Ret();
        VMRun run;
        Run(a, &run);
        // A missing instance or an object without instances is an error for a read, unlike noone,
        // which reads 0, and unlike stores, which drop the value quietly.
        EXPECT_TRUE(run.error) << c.name;
        EXPECT_EQ(run.message, c.message) << c.name;
    }
}

TEST_P(VMPush, NeverWrittenVariableIsZeroUnlessVariableErrorsAreOn)
{
    const int v = Var("never");
    VMRun quiet;
    Run(Asm().PushVar(eVM_Self, v).Ret(), &quiet);
    EXPECT_FALSE(quiet.error);
    EXPECT_EQ(quiet.Real(), 0);
    option_variableerrors = true;
    VMRun loud;
    Run(Asm().PushVar(eVM_Self, v).Ret(), &loud);
    // The option is global, so it goes back to false straight after the run that needs it.
    option_variableerrors = false;
    // No index was pushed, yet the message ends in 0: a plain read is reported as a read of
    // element 0.
    EXPECT_EQ(loud.message, "Push :: Execution Error - Variable Get -1.never(" + std::to_string(v) + ", 0)");
}

// ---- Stores ------------------------------------------------------------------

class VMPop : public VMTest {};

TEST_P(VMPop, StoresEveryValueType)
{
    const int v = Var("target");
    struct Case {
        const char* name;
        std::function<void(Asm&)> code;
        bool isString;
        double real;
        const char* text;
    } cases[] = {
        {"double", [&](Asm& a) { a.PushD(2.5).PopVar(eVM_Self, v, eVM_Double); }, false, 2.5, ""},
        {"int", [&](Asm& a) { a.PushShort(-3).PopVar(eVM_Self, v, eVM_Int); }, false, -3, ""},
        {"bool by bit 0", [&](Asm& a) { a.PushI(3).PopVar(eVM_Self, v, eVM_Bool); }, false, 1, ""},
        {"long", [&](Asm& a) { a.PushL(-5).PopVar(eVM_Self, v, eVM_Long); }, false, -5, ""},
        {"variable", [&](Asm& a) { a.PushVS("x").PopVar(eVM_Self, v, eVM_Variable); }, true, 0, "x"},
        {"string", [&](Asm& a) { a.PushS("y").PopVar(eVM_Self, v, eVM_String); }, true, 0, "y"},
        {"value on top (first type int)",
         [&](Asm& a) {
             // With first type int the value lies on top, above selector -1 and index 0. The
             // operand word is the bare variable number without flag bits, so both of those come
             // from the stack. In the array element case below it is the index that lies on top of
             // the value.
             a.PushShort(-1).PushShort(0).PushD(4.5).Op(eVM_Pop, eVM_Int, eVM_Double, 0).W(static_cast<uint32_t>(v));
         },
         false, 4.5, ""},
        {"array element", [&](Asm& a) { a.PushShort(8).PushShort(2).PopVar(eVM_Self, v, eVM_Int, true); }, false, 0,
         ""},
    };
    for (const Case& c : cases) {
        // Each case stores to the same variable. Emptying the list first means that a store that
        // did nothing reads as 0 and cannot pass on the value of the case before.
        self->m_variables.Clear();
        Asm a;
        c.code(a);
        VMRun run;
        Run(a, &run);
        EXPECT_FALSE(run.error) << c.name << ": " << run.message;
        Value r = Get(self, v);
        EXPECT_EQ(r.isString, c.isString) << c.name;
        EXPECT_EQ(r.real, c.real) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
    }
    // Reads what the last case left behind, so the array element case has to stay at the end of
    // the table: its 8 is in element 2 and element 0 reads 0.
    EXPECT_EQ(Get(self, v, 2).real, 8);
    EXPECT_EQ(Get(self, v, 0).real, 0);
}

TEST_P(VMPop, StoresBySelector)
{
    const int v = Var("where");
    VMRun run;
    // One run stores a different number through each selector, so a value in the wrong place can
    // be traced to its store. The stores of 4, 6 and 7 have no target and must vanish without an
    // error; the local is read back inside the run, because the next run would find it emptied.
    Run(Asm()
            .PushShort(1)
            .PopVar(eVM_Self, v, eVM_Int)
            .PushShort(2)
            .PopVar(eVM_Other, v, eVM_Int)
            .PushShort(3)
            .PopVar(eVM_Global, v, eVM_Int)
            .PushShort(4)
            .PopVar(eVM_Noone, v, eVM_Int)
            .PushShort(5)
            .PopVar(eVM_Local, v, eVM_Int)
            .PushShort(6)
            .PopVar(9, v, eVM_Int)  // an object with no instances: nothing
            .PushShort(7)
            .PopVar(100555, v, eVM_Int)  // no such instance: nothing
            .PushVar(eVM_Local, v)
            .Ret(),
        &run);
    EXPECT_FALSE(run.error) << run.message;
    EXPECT_EQ(run.Real(), 5);
    EXPECT_EQ(Get(self, v).real, 1);
    EXPECT_EQ(Get(other, v).real, 2);
    RValue g;
    Variable_Global_GetVar(v, 0, &g);
    EXPECT_EQ(g.real, 3);
    VMRun all;
    // A store through all reaches both instances, while a read through all takes the first one
    // only.
    Run(Asm().PushShort(8).PopVar(eVM_All, v, eVM_Int), &all);
    EXPECT_EQ(Get(self, v).real, 8);
    EXPECT_EQ(Get(other, v).real, 8);
}

bool ReadOnlyGetter(CInstance*, int, RValue* out)
{
    // Returning true reports a successful read, so what makes the variable read-only is the null
    // setter it is registered with.
    out->SetReal(1);
    return true;
}

TEST_P(VMPop, StoreErrors)
{
    // The body runs once per engine but the registry outlives a test, so the static keeps the
    // index and the name is registered a single time per process.
    static int readOnly = -1;
    if (readOnly < 0) {
        Variable_BuiltIn_Add("vm_test_read_only", ReadOnlyGetter, nullptr, false);
        readOnly = Variable_BuiltIn_Find("vm_test_read_only");
    }
    const int v = Var("stored");
    // A float can be pushed and dropped but has no store, hence its error. The malformed case
    // gives the pop a first type of double, and the two zero words after it fill the 8-byte
    // operand which that type announces.
    struct Case {
        const char* name;
        std::function<void(Asm&)> code;
        const char* message;
    } cases[] = {
        {"read-only built-in", [&](Asm& a) { a.PushShort(1).PopVar(eVM_Self, readOnly, eVM_Int); },
         "Pop :: Execution Error - Variable set problem vm_test_read_only"},
        {"negative index", [&](Asm& a) { a.PushShort(1).PushShort(-1).PopVar(eVM_Self, v, eVM_Int, true); },
         "Pop :: Execution Error - Variable index out of range stored"},
        {"float value", [&](Asm& a) { a.PushF(1).PopVar(eVM_Self, v, eVM_Float); }, "Pop :: Execution Engine"},
        {"malformed", [&](Asm& a) { a.PushShort(1).Op(eVM_Pop, eVM_Double).W(0).W(0); },
         "Pop :: Execution Error - Instruction malformed"},
    };
    for (const Case& c : cases) {
        Asm a;
        c.code(a);
        VMRun run;
        Run(a, &run);
        EXPECT_TRUE(run.error) << c.name;
        EXPECT_EQ(run.message, c.message) << c.name;
    }
}

TEST_P(VMPop, RearrangingPopSwapsTheTopValues)
{
    // pop with first type none, second type int, k = 1 word: swaps two ints.
    Asm a;
    // The low byte 1 is k: the stack 1 2 becomes 2 1, so the next pop gets 1 and the one after it
    // 2.
    a.PushShort(1).PushShort(2).Op(eVM_Pop, eVM_None, eVM_Int, 0x0001);
    a.PopVar(eVM_Self, Var("top"), eVM_Int).PopVar(eVM_Self, Var("below"), eVM_Int);
    // High byte m drops words: push 3 ints, drop two of them.
    a.PushShort(5).PushShort(6).PushShort(7).Op(eVM_Pop, eVM_None, eVM_Int, 0x0201);
    a.PopVar(eVM_Self, Var("left"), eVM_Int);
    VMRun run;
    Run(a, &run);
    EXPECT_FALSE(run.error) << run.message;
    EXPECT_EQ(Get(self, Var("top")).real, 1);
    EXPECT_EQ(Get(self, Var("below")).real, 2);
    EXPECT_EQ(Get(self, Var("left")).real, 5);
}

TEST_P(VMPop, PopzAndDupOfEveryType)
{
    Asm a;
    a.PushI(1);  // sentinel
    // Each value is dropped with the type it was pushed with. The types differ in size, so a wrong
    // count of bytes in one of them would shift everything down to the sentinel.
    a.PushD(1).PopZ(eVM_Double).PushL(1).PopZ(eVM_Long).PushF(1).PopZ(eVM_Float);
    a.PushB(true).PopZ(eVM_Bool).PushS("s").PopZ(eVM_String).PushVS("v").PopZ(eVM_Variable);
    // dup of two ints as one block: 3 4 -> 3 4 3 4
    a.PushShort(3).PushShort(4).Op(eVM_Dup, eVM_Int, 0, 1);
    // Three adds fold the four ints into one, 3 + 4 + 3 + 4 = 14.
    a.Op(eVM_Add, eVM_Int, eVM_Int).Op(eVM_Add, eVM_Int, eVM_Int).Op(eVM_Add, eVM_Int, eVM_Int);
    a.PopVar(eVM_Self, Var("sum"), eVM_Int);
    // a string dup with immediate 1 pushes two copies of the top text
    a.PushS("ab")
        .Op(eVM_Dup, eVM_String, 0, 1)
        .Op(eVM_Add, eVM_String, eVM_String)
        .Op(eVM_Add, eVM_String, eVM_String)
        .PopVar(eVM_Self, Var("text"), eVM_String);
    // With immediate 0 the dup makes one copy, so the multiply has its two operands, 2 * 2 = 4,
    // and the stack is back at the sentinel.
    a.PushVR(2)
        .Op(eVM_Dup, eVM_Variable, 0, 0)
        .Op(eVM_Mul, eVM_Variable, eVM_Variable)
        .PopVar(eVM_Self, Var("square"), eVM_Variable);
    a.PopVar(eVM_Self, Var("sentinel"), eVM_Int);
    VMRun run;
    Run(a, &run);
    EXPECT_FALSE(run.error) << run.message;
    EXPECT_EQ(Get(self, Var("sum")).real, 14);
    // Two copies on top of the original make three texts, and two adds join them to "ababab".
    EXPECT_EQ(Get(self, Var("text")).text, "ababab");
    EXPECT_EQ(Get(self, Var("square")).real, 4);
    EXPECT_EQ(Get(self, Var("sentinel")).real, 1);
}

// ---- Branches, repeat and switch shapes ------------------------------------

TEST_P(VMPush, BranchesAndACountedLoop)
{
    // n = 0; repeat (5) n += 2;   as the generator lays out repeat
    const int n = Var("n");
    Asm a;
    int end = a.Label(), loop = a.Label();
    a.PushShort(0).PopVar(eVM_Self, n, eVM_Int);
    // The compare uses up a copy, so the counter itself stays on the stack. For 5 the test 5 <= 0
    // is false and the loop starts; a count of zero or less would jump to end without a pass.
    a.PushShort(5).Op(eVM_Dup, eVM_Int).PushI(0).Op(eVM_SetLe, eVM_Int, eVM_Int).Branch(eVM_Bt, end);
    a.Mark(loop);
    a.PushVar(eVM_Self, n).PushShort(2).Op(eVM_Add, eVM_Int, eVM_Variable).PopVar(eVM_Self, n, eVM_Variable);
    // The counter goes 5, 4, 3, 2, 1, 0. After the subtraction a copy is turned into a bool, which
    // is true for anything but 0, so the fifth pass is the last.
    a.PushI(1).Op(eVM_Sub, eVM_Int, eVM_Int).Op(eVM_Dup, eVM_Int).Conv(eVM_Int, eVM_Bool).Branch(eVM_Bt, loop);
    // Both ways to this label arrive with the counter still on the stack, and this pop removes it.
    a.Mark(end).PopZ(eVM_Int);
    // bf taken, b over a store
    int skip = a.Label(), after = a.Label();
    // A false value makes bf jump over the store of 99, and the plain branch on the next line
    // jumps over 98. If either jump failed, n would no longer be the 5 * 2 = 10 from the loop.
    a.PushB(false).Branch(eVM_Bf, skip).PushShort(99).PopVar(eVM_Self, n, eVM_Int).Mark(skip);
    a.Branch(eVM_B, after).PushShort(98).PopVar(eVM_Self, n, eVM_Int).Mark(after);
    VMRun run;
    Run(a, &run);
    EXPECT_FALSE(run.error) << run.message;
    EXPECT_EQ(Get(self, n).real, 10);
}

TEST_P(VMPush, BranchOutsideTheCodeEndsIt)
{
    const int n = Var("n");
    VMRun run;
    // The offset of -50 from the first word points before the code. The run ends there quietly, so
    // the store of 1 behind it must not happen.
    Run(Asm().W(VM_BranchWord(eVM_B, -50)).PushShort(1).PopVar(eVM_Self, n, eVM_Int), &run);
    EXPECT_FALSE(run.error);
    EXPECT_EQ(Get(self, n).real, 0);
}

// ---- Built-in calls -----------------------------------------------------------

int JoinIndex() { return VMTest::JoinFunction(); }

// Adds nothing to VMTest; it groups built-in calls with return and exit at the top level.
class VMCall : public VMTest {};

TEST_P(VMCall, BuiltInGetsItsArgumentsFirstOnTop)
{
    // f(1, "b", 3): arguments pushed last to first.
    Asm a;
    // The text returned by join lists its arguments in the order it received them, so "1,b,3"
    // proves that the last push became the first argument.
    a.PushVR(3).PushVS("b").PushVR(1).Call(JoinIndex(), 3).Ret();
    VMRun run;
    Run(a, &run);
    EXPECT_FALSE(run.error) << run.message;
    EXPECT_EQ(run.Text(), "1,b,3");
}

TEST_P(VMCall, BuiltInArgumentsOverAFourByteValueAreReadAligned)
{
    Asm a;
    a.PushShort(1);  // leaves the arguments off 8-byte alignment
    // The 4 is pushed last and so is the first argument, which gives "4,5".
    a.PushVR(5).PushVR(4).Call(JoinIndex(), 2).PopVar(eVM_Self, Var("joined"), eVM_Variable);
    a.PopZ(eVM_Int);
    VMRun run;
    Run(a, &run);
    EXPECT_FALSE(run.error);
    EXPECT_EQ(Get(self, Var("joined")).text, "4,5");
}

// A built-in's result takes the place of its arguments, whatever their number
// (none included, and more than a copy of them fits below them), their kinds
// and their alignment (over a 4-byte value they are read from an aligned
// copy); the values below them stay as they were.
TEST_P(VMCall, BuiltInResultsTakeThePlaceOfTheirArguments)
{
    // A null entry stands for the number 9 and a text for itself. The sizes cover no argument,
    // one, a mixed pair, 17 and 70.
    std::vector<std::vector<const char*>> cases = {
        {}, {"only"}, {nullptr, "b"}, std::vector<const char*>(17, nullptr), std::vector<const char*>(70, "t")};
    // Texts go into the even positions of the 17-argument case and the odd ones stay null, so the
    // kinds alternate.
    for (int i = 0; i < 17; i += 2) cases[3][i] = "s";
    for (const std::vector<const char*>& args : cases) {
        std::string joined;
        // Builds the text join should return. The comma is left out while joined is empty, so the
        // case without arguments expects an empty string.
        for (const char* arg : args) joined += std::string(joined.empty() ? "" : ",") + (arg ? arg : "9");
        for (const bool offset : {false, true}) {
            Asm a;
            a.PushVS("below");
            if (offset) a.PushShort(1);
            // The index is unsigned, so it is tested before it is decreased: the loop pushes the
            // last argument first, ends after index 0 and does nothing for an empty list.
            for (size_t i = args.size(); i-- > 0;) args[i] ? a.PushVS(args[i]) : a.PushVR(9);
            a.Call(JoinIndex(), static_cast<int>(args.size())).PopVar(eVM_Self, Var("joined"), eVM_Variable);
            // The int lies between the result and "below", so it has to come off before the last
            // pop.
            if (offset) a.PopVar(eVM_Self, Var("counter"), eVM_Int);
            a.PopVar(eVM_Self, Var("below"), eVM_Variable);
            VMRun run;
            Run(a, &run);
            EXPECT_FALSE(run.error) << run.message;
            EXPECT_EQ(Get(self, Var("joined")).text, joined) << offset;
            if (offset) {
                EXPECT_EQ(Get(self, Var("counter")).real, 1) << joined;
            }
            EXPECT_EQ(Get(self, Var("below")).text, "below") << joined;
        }
    }
}

TEST_P(VMCall, CallErrors)
{
    struct Case {
        const char* name;
        // The cases capture nothing from the test, so the finished code is stored here and no
        // builder function is needed.
        Asm code;
        const char* message;
    } cases[] = {
        {"not an int operand", Asm().Op(eVM_Call, eVM_Double).W(0).W(0), "DoCall :: Execution Engine type error"},
        {"missing script", Asm().Call(100000 + 999, 0), "call to non-existent script\n"},
        {"missing built-in", Asm().PushVS("x").Call(99999, 1), "call to non-existent function 99999"},
    };
    // Scripts number from 100000, so 100999 is looked up as a script and 99999, just under it, as
    // a built-in; the messages differ accordingly.
    for (const Case& c : cases) {
        VMRun run;
        Run(c.code, &run);
        EXPECT_EQ(run.message, c.message) << c.name;
    }
}

TEST_P(VMCall, TraceLines)
{
    g_ScriptEngine.vm.g_fVMTrace = true;
    VMRun run;
    Run(Asm().PushVR(1).Call(JoinIndex(), 1).PopZ(eVM_Variable), &run);
    // A built-in is traced as "func call" under its registered name, where a script would give
    // "script call".
    EXPECT_EQ(run.output, "script = test\nfunc call = vm_test_join\n");
}

// ---- Return and exit at depth 0 ------------------------------------------------

TEST_P(VMCall, ReturnAndExitAtTheTop)
{
    VMRun ret;
    // The first Ret ends the run, so the 5 behind it is not returned.
    Run(Asm().PushVR(4).Ret().PushVR(5).Ret(), &ret);
    EXPECT_EQ(ret.Real(), 4);
    // exit leaves the caller's result untouched, even with values on the stack.
    VMRun exited;
    // A preset value of -1 makes "untouched" visible; starting from 0 it could not be told from a
    // result reset to 0.
    exited.value.SetReal(-1);
    Run(Asm().PushVR(6).Exit(), &exited);
    EXPECT_EQ(exited.Real(), -1);
    // running off the end with an empty stack leaves it too
    VMRun empty;
    empty.value.SetReal(-2);
    // The 1 is popped first, so nothing on the stack could be taken for a result when the code
    // ends.
    Run(Asm().PushShort(1).PopZ(eVM_Int), &empty);
    EXPECT_EQ(empty.Real(), -2);
}

// ---- Breaks ------------------------------------------------------------------

TEST_P(VMPush, ArrayIndexCheck)
{
    struct Case {
        int index;
        const char* message;
    } cases[] = {{0, ""}, {31999, ""}, {-1, "Array index must be +'ve"}, {32000, "Array index must be < 32000"}};
    // The indices stand on both sides of each limit: 0 and 31999 are the outermost ones accepted,
    // -1 and 32000 the first ones refused.
    for (const Case& c : cases) {
        VMRun run;
        // The check leaves the index on the stack, which is why it can be converted and returned
        // right after it.
        Run(Asm().PushI(c.index).W(VM_ARRAY_CHECK_WORD).Conv(eVM_Int, eVM_Variable).Ret(), &run);
        EXPECT_EQ(run.message, c.message) << c.index;
        if (!run.error) {
            EXPECT_EQ(run.Real(), c.index);
        }
    }
}

TEST_P(VMPush, UnknownOpcodesSkipTheirOperand)
{
    // 0x42 has bit 6 set: its 8-byte operand (first type double) is skipped.
    VMRun run;
    // 0x42 is 0100 0010 in binary, so bit 6 is set. The two words after it have the form of short
    // pushes, but here they are the operand and must be passed over as data.
    Run(Asm().W(VM_Word(0x42, eVM_Double)).W(0xC00F0001).W(0xC00F0002).PushVR(3).Ret(), &run);
    EXPECT_FALSE(run.error);
    EXPECT_EQ(run.Real(), 3);
}

// These three lines make the suites run. The tests of VMPush are spread over the whole file, so
// its line comes after the last of them.
VM_ENGINES(VMCall);
VM_ENGINES(VMPop);
VM_ENGINES(VMPush);

}  // namespace
