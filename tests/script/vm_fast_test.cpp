// The decoded path's fused runs (operands from variables, results into them,
// constants folded into the operation, array elements, text appends): each
// gives what the plain loop gives, including where it must fall back (texts,
// missing variables, errors, a stack near its limit).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "foundation/memory_manager.h"
#include "gamedata/options.h"
#include "runtime/instance.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "script/vm_fast.h"
#include "support/script_harness.h"
#include "vm_asm.h"

namespace {

class VMFused : public VMTest {
protected:
    // Runs the code; returns the error message, or the result as text.
    std::string Outcome(const Asm& code)
    {
        VMRun run;
        Run(code, &run);
        if (run.error) return "error: " + run.message;
        if (run.IsString()) return "text: " + run.Text();
        char number[64];
        std::snprintf(number, sizeof number, "%.17g", run.Real());
        return number;
    }
    // Compiles and runs a program that must run without an error.
    static ScriptRun RunCleanly(const std::string& source)
    {
        ScriptRun r = RunProgram(source);
        EXPECT_TRUE(r.compiled) << source << ": " << r.error;
        EXPECT_EQ(r.runError, "") << source;
        return r;
    }
    int a = Var("fa"), b = Var("fb"), c = Var("fc");
};

TEST_P(VMFused, ArithmeticRunsAndTheirFallbacks)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::function<void(Asm&, int, int, int)> code;  // a, b, c
        const char* outcome;
    } cases[] = {
        {"var * var",
         [this] {
             Set(self, a, 6);
             Set(self, b, 7);
         },
         [](Asm& x, int a, int b, int) {
             x.PushVar(eVM_Self, a).PushVar(eVM_Self, b).Op(eVM_Mul, eVM_Variable, eVM_Variable).Ret();
         },
         "42"},
        {"var / zero var",
         [this] {
             Set(self, a, 6);
             Set(self, b, 0);
         },
         [](Asm& x, int a, int b, int) {
             x.PushVar(eVM_Self, a).PushVar(eVM_Self, b).Op(eVM_Div, eVM_Variable, eVM_Variable).Ret();
         },
         "error: DoDiv :: Divide by zero"},
        {"text - var",
         [this] {
             SetText(self, a, "x");
             Set(self, b, 1);
         },
         [](Asm& x, int a, int b, int) {
             x.PushVar(eVM_Self, a).PushVar(eVM_Self, b).Op(eVM_Sub, eVM_Variable, eVM_Variable).Ret();
         },
         "error: DoSub :: Execution Engine - Cannot operate on string type"},
        {"missing var + var reads 0", [this] { Set(self, b, 5); },
         [](Asm& x, int a, int b, int) {
             x.PushVar(eVM_Self, a).PushVar(eVM_Self, b).Op(eVM_Add, eVM_Variable, eVM_Variable).Ret();
         },
         "5"},
        {"var mod constant", [this] { Set(self, a, -7); },
         [](Asm& x, int a, int, int) { x.PushVar(eVM_Self, a).PushShort(3).Op(eVM_Mod, eVM_Int, eVM_Variable).Ret(); },
         "-1"},
        {"var mod constant, exact zero keeps the sign", [this] { Set(self, a, -6); },
         [](Asm& x, int a, int, int) {
             x.PushVar(eVM_Self, a)
                 .PushShort(3)
                 .Op(eVM_Mod, eVM_Int, eVM_Variable)
                 .Conv(eVM_Variable, eVM_String)
                 .Conv(eVM_String, eVM_Variable)
                 .Ret();
         },
         "text: -0"},
        {"var div constant zero", [this] { Set(self, a, 4); },
         [](Asm& x, int a, int, int) { x.PushVar(eVM_Self, a).PushShort(0).Op(eVM_Rem, eVM_Int, eVM_Variable).Ret(); },
         "error: DoRem :: Divide by zero"},
        {"c = a + b",
         [this] {
             Set(self, a, 2);
             Set(self, b, 3);
             Set(self, c, 0);
         },
         [](Asm& x, int a, int b, int c) {
             x.PushVar(eVM_Self, a)
                 .PushVar(eVM_Self, b)
                 .Op(eVM_Add, eVM_Variable, eVM_Variable)
                 .PopVar(eVM_Self, c, eVM_Variable)
                 .PushVar(eVM_Self, c)
                 .Ret();
         },
         "5"},
        {"c = a + b, c new",
         [this] {
             Set(self, a, 2);
             Set(self, b, 3);
         },
         [](Asm& x, int a, int b, int c) {
             x.PushVar(eVM_Self, a)
                 .PushVar(eVM_Self, b)
                 .Op(eVM_Add, eVM_Variable, eVM_Variable)
                 .PopVar(eVM_Self, c, eVM_Variable)
                 .PushVar(eVM_Self, c)
                 .Ret();
         },
         "5"},
        {"c = a - 1",
         [this] {
             Set(self, a, 2);
             SetText(self, c, "old");
         },
         [](Asm& x, int a, int, int c) {
             x.PushVar(eVM_Self, a)
                 .PushShort(1)
                 .Op(eVM_Sub, eVM_Int, eVM_Variable)
                 .PopVar(eVM_Self, c, eVM_Variable)
                 .PushVar(eVM_Self, c)
                 .Ret();
         },
         "1"},
        {"c = (value) * 2", [this] { Set(self, c, 0); },
         [](Asm& x, int, int, int c) {
             x.PushVR(4)
                 .PushShort(2)
                 .Op(eVM_Mul, eVM_Int, eVM_Variable)
                 .PopVar(eVM_Self, c, eVM_Variable)
                 .PushVar(eVM_Self, c)
                 .Ret();
         },
         "8"},
        {"compare var with constant", [this] { Set(self, a, 1.000001); },
         [](Asm& x, int a, int, int) {
             int no = x.Label();
             x.PushVar(eVM_Self, a)
                 .PushShort(1)
                 .Op(eVM_SetEq, eVM_Int, eVM_Variable)
                 .Branch(eVM_Bf, no)
                 .PushVS("eq")
                 .Ret();
             x.Mark(no).PushVS("ne").Ret();
         },
         "text: eq"},
        {"compare text var with constant", [this] { SetText(self, a, "1"); },
         [](Asm& x, int a, int, int) {
             int no = x.Label();
             x.PushVar(eVM_Self, a)
                 .PushShort(1)
                 .Op(eVM_SetEq, eVM_Int, eVM_Variable)
                 .Branch(eVM_Bf, no)
                 .PushVS("eq")
                 .Ret();
             x.Mark(no).PushVS("ne").Ret();
         },
         "error: DoSet :: Invalid comparison type"},
        {"compare two vars",
         [this] {
             Set(self, a, 1);
             Set(self, b, 2);
         },
         [](Asm& x, int a, int b, int) {
             int no = x.Label();
             x.PushVar(eVM_Self, a)
                 .PushVar(eVM_Self, b)
                 .Op(eVM_SetLt, eVM_Variable, eVM_Variable)
                 .Branch(eVM_Bt, no)
                 .PushVS("ge")
                 .Ret();
             x.Mark(no).PushVS("lt").Ret();
         },
         "text: lt"},
    };
    for (const Case& k : cases) {
        self->m_variables.Clear();
        k.setup();
        Asm code;
        k.code(code, a, b, c);
        EXPECT_EQ(Outcome(code), k.outcome) << k.name;
    }
}

TEST_P(VMFused, TextsAppendInPlaceAndStayIndependent)
{
    // a = "x"; b = a; repeat 3: a += "yz";  then a += b
    Asm code;
    int loop = code.Label(), end = code.Label();
    code.PushS("x").PopVar(eVM_Self, a, eVM_String).PushVar(eVM_Self, a).PopVar(eVM_Self, b, eVM_Variable);
    code.PushShort(3).Op(eVM_Dup, eVM_Int).PushI(0).Op(eVM_SetLe, eVM_Int, eVM_Int).Branch(eVM_Bt, end).Mark(loop);
    code.PushVar(eVM_Self, a).PushS("yz").Op(eVM_Add, eVM_String, eVM_Variable).PopVar(eVM_Self, a, eVM_Variable);
    code.PushI(1).Op(eVM_Sub, eVM_Int, eVM_Int).Op(eVM_Dup, eVM_Int).Conv(eVM_Int, eVM_Bool).Branch(eVM_Bt, loop);
    code.Mark(end).PopZ(eVM_Int);
    code.PushVar(eVM_Self, a)
        .PushVar(eVM_Self, b)
        .Op(eVM_Add, eVM_Variable, eVM_Variable)
        .PopVar(eVM_Self, a, eVM_Variable);
    code.PushVar(eVM_Self, a).Ret();
    EXPECT_EQ(Outcome(code), "text: xyzyzyzx");
    EXPECT_EQ(Get(self, b).text, "x") << "the copy taken before the appends keeps its text";
    // A real on the left of a text append is the add error.
    Set(self, a, 1);
    EXPECT_EQ(Outcome(Asm()
                          .PushVar(eVM_Self, a)
                          .PushS("yz")
                          .Op(eVM_Add, eVM_String, eVM_Variable)
                          .PopVar(eVM_Self, a, eVM_Variable)),
              "error: DoAdd :: Execution Error");
}

TEST_P(VMFused, ArrayElementsThroughAConstantSelector)
{
    // a[i] = 5 with i = 2; then a[2] + a[i]; then a[7] (beyond the row)
    Set(self, b, 2);
    Asm code;
    code.PushVR(5)
        .PushShort(eVM_Local)
        .PushVar(eVM_Self, b)
        .Conv(eVM_Variable, eVM_Int)
        .PopVar(0, a, eVM_Variable, true, true);
    code.PushVR(6)
        .PushShort(eVM_Local)
        .PushVar(eVM_Self, b)
        .Conv(eVM_Variable, eVM_Int)
        .PopVar(0, a, eVM_Variable, true, true);  // overwrites the element in place
    code.PushShort(eVM_Local).PushShort(2).PushVar(0, a, true, true);
    code.PushShort(eVM_Local).PushVar(eVM_Self, b).Conv(eVM_Variable, eVM_Int).PushVar(0, a, true, true);
    code.Op(eVM_Add, eVM_Variable, eVM_Variable).Ret();
    EXPECT_EQ(Outcome(code), "12");
    EXPECT_EQ(Outcome(Asm()
                          .PushVR(1)
                          .PushShort(eVM_Local)
                          .PushShort(3)
                          .PopVar(0, a, eVM_Variable, true, true)
                          .PushShort(eVM_Local)
                          .PushShort(7)
                          .PushVar(0, a, true, true)
                          .Ret()),
              "error: Push :: Execution Error - Variable Index [0,7] out of range [1,4] - -7.fa(" + std::to_string(a) +
                  ",7)");
    // Values other than variables stored into elements: a text and an int.
    EXPECT_EQ(Outcome(Asm()
                          .PushS("t")
                          .PushShort(eVM_Local)
                          .PushVar(eVM_Self, b)
                          .Conv(eVM_Variable, eVM_Int)
                          .PopVar(0, a, eVM_String, true, true)
                          .PushI(9)
                          .PushShort(eVM_Local)
                          .PushShort(1)
                          .PopVar(0, a, eVM_Int, true, true)
                          .PushShort(eVM_Local)
                          .PushShort(1)
                          .PushVar(0, a, true, true)
                          .Conv(eVM_Variable, eVM_String)
                          .PushShort(eVM_Local)
                          .PushVar(eVM_Self, b)
                          .Conv(eVM_Variable, eVM_Int)
                          .PushVar(0, a, true, true)
                          .Conv(eVM_Variable, eVM_String)
                          .Op(eVM_Add, eVM_String, eVM_String)
                          .Conv(eVM_String, eVM_Variable)
                          .Ret()),
              "text: 9t");
    // Through self, with the index of a text variable: "x" converts to 0, the
    // scalar of a variable self does not have, which reads 0.
    SetText(self, b, "x");
    EXPECT_EQ(
        Outcome(
            Asm().PushShort(eVM_Self).PushVar(eVM_Self, b).Conv(eVM_Variable, eVM_Int).PushVar(0, a, true, true).Ret()),
        "0");
}

TEST_P(VMFused, CompiledArrayLoopsOfLocals)
{
    // The element runs as the compiler lays them out: the selector and the
    // index pushed, the element read or written through the stack.
    struct Case {
        const char* source;
        double result;
    } cases[] = {
        {"var a; a[0] = 5; a[1] = 7; return a[1];", 7},
        {"var i, a; for (i = 0; i < 10; i += 1) { a[i] = i * 2; } return a[3];", 6},
        {"var i, s, a; s = 0; for (i = 0; i < 10; i += 1) { a[i] = i * 2; } "
         "for (i = 0; i < 10; i += 1) { s += a[i]; } return s;",
         90},
        {"a[2] = 4; b = a[2] + a[0]; return b;", 4},
        // Writes one past the end grow the row in place, through many growths
        // of its block; a write further on leaves zeros between.
        {"var i, s, a; for (i = 1; i < 1000; i += 1) { a[i] = i; } s = 0; "
         "for (i = 1; i < 1000; i += 1) { s += a[i]; } return s;",
         499500},
        {"var a; a[1] = 1; a[2] = 2; a[5] = 5; a[6] = 6; return a[3] + a[4] + a[5] * 10 + a[6] * 100 + a[2];", 652},
        {"for (i = 1; i < 300; i += 1) { arr[i] = i * 3; } return arr[299] + arr[150];", 1347},
        {"var a; a[1] = 1; a[32001] = 2; a[32002] = 3; a[2] = 4; return a[32002] * 10 + a[2];", 34},
    };
    for (const Case& c : cases) {
        ScriptRun r = RunProgram(c.source);
        ASSERT_TRUE(r.compiled) << c.source << ": " << r.error;
        EXPECT_EQ(r.output, "") << c.source;
        EXPECT_EQ(r.real, c.result) << c.source;
        // Run again: the decoded block and its caches outlive the first run.
        CCode code(c.source, false);
        ASSERT_TRUE(code.Compile("again"));
        for (int run = 0; run < 3; ++run) {
            ConsoleCapture capture;
            RValue value;
            Code_Execute(self, self, &code, &value);
            EXPECT_EQ(capture.Text(), "") << c.source << " run " << run;
            EXPECT_EQ(value.GetReal(), c.result) << c.source << " run " << run;
            value.Free();
        }
    }
}

// The step of a counting loop over a local runs with its branch back and the
// comparison: every comparison, steps up and down, a body that changes the
// counter (to a text too, which leaves the step to the plain way), continue.
TEST_P(VMFused, CountingLoopsOfLocals)
{
    struct Case {
        const char* source;
        double result;
    } cases[] = {
        {"var i, s; s = 0; for (i = 0; i < 5; i += 1) s += i; return s * 100 + i;", 1005},
        {"var i, s; s = 0; for (i = 0; i <= 5; i += 2) s += i; return s * 100 + i;", 606},
        {"var i, s; s = 0; for (i = 10; i > 0; i -= 3) s += i; return s * 100 + i;", 2198},
        {"var i, s; s = 0; for (i = 10; i >= 1; i -= 3) s += i; return s * 100 + i;", 2198},
        {"var i, s; s = 0; for (i = 0; i != 6; i += 2) s += i; return s * 100 + i;", 606},
        {"var i, s; s = 0; for (i = 0; i == 0; i += 1) s += 7; return s * 100 + i;", 701},
        {"var i, s; s = 0; for (i = 0; i < 9; i += 1) { if (i == 2) i = 6; s += i; } return s * 100 + i;", 2209},
        {"var i, s; s = 0; for (i = 0; i < 5; i += 1) { if (i mod 2) continue; s += i; } return s * 100 + i;", 605},
        {"var i, s; s = 0; for (i = 0.5; i < 3; i += 1) s += i; return s * 100 + i;", 453.5},
        {"var i, j, s; s = 0; for (i = 0; i < 30; i += 1) for (j = i; j > 0; j -= 1) s += 1; return s;", 435},
        {"var i, s; s = 0; for (i = 0; i < 3; i += 1) { if (i == 1) i = \"1\"; s += 1; } return s;", 0},
    };
    for (const Case& c : cases) {
        ScriptRun r = RunProgram(c.source);
        ASSERT_TRUE(r.compiled) << c.source << ": " << r.error;
        if (c.result == 0) {
            EXPECT_EQ(r.status, ExecStatus::Error) << c.source;  // a text plus a number
            continue;
        }
        EXPECT_EQ(r.status, ExecStatus::Ran) << c.source;
        EXPECT_EQ(r.real, c.result) << c.source;
    }
    // The comparison branching into the body when true (bt), as a compiler
    // may lay a loop out, and the step into another local than it reads.
    for (int into : {a, b}) {
        Asm code;
        const int back = code.Label(), body = code.Label(), exit = code.Label();
        for (int local : {a, b, c}) code.PushShort(0).PopVar(eVM_Local, local, eVM_Int);
        code.Mark(back);
        code.PushVar(eVM_Local, into).PushShort(5).Op(eVM_SetLt, eVM_Int, eVM_Variable).Branch(eVM_Bt, body);
        code.Branch(eVM_B, exit).Mark(body);
        code.PushVar(eVM_Local, c).PushShort(1).Op(eVM_Add, eVM_Int, eVM_Variable).PopVar(eVM_Local, c, eVM_Variable);
        if (into == b) code.PushVar(eVM_Local, b).PopVar(eVM_Local, a, eVM_Variable);
        code.PushVar(eVM_Local, a)
            .PushShort(2)
            .Op(eVM_Add, eVM_Int, eVM_Variable)
            .PopVar(eVM_Local, into, eVM_Variable);
        code.Branch(eVM_B, back).Mark(exit).PushVar(eVM_Local, c).Ret();
        EXPECT_EQ(Outcome(code), "3") << (into == a ? "a = a + 2" : "b = a + 2");
    }
}

TEST_P(VMFused, RecursionThroughFusedRunsOverflowsAtTheSameDepth)
{
    // rec(n): if (argument0 > 0) rec(argument0 - 1); counting the levels in a global.
    const int levels = Var("levels");
    Asm body;
    int done = body.Label();
    body.PushVar(eVM_Global, levels)
        .PushShort(1)
        .Op(eVM_Add, eVM_Int, eVM_Variable)
        .PopVar(eVM_Global, levels, eVM_Variable);
    body.PushShort(0)
        .PushVar(eVM_Self, ArgumentVariable(), true)
        .PushShort(0)
        .Op(eVM_SetGt, eVM_Int, eVM_Variable)
        .Branch(eVM_Bf, done);
    body.PushShort(0)
        .PushVar(eVM_Self, ArgumentVariable(), true)
        .PushShort(1)
        .Op(eVM_Sub, eVM_Int, eVM_Variable)
        .Call(100000, 1)
        .PopZ(eVM_Variable);
    body.Mark(done);
    ASSERT_EQ(AddScript("rec", body), 100000);
    RValue zero(0);
    Variable_Global_SetVar(levels, 0, &zero);
    VMRun run;
    Run(Asm().PushVR(1000).Call(100000, 1).Ret(), &run);
    EXPECT_EQ(run.message, "Stack overflow...");
    RValue reached;
    Variable_Global_GetVar(levels, 0, &reached);
    // The levels a 128 KB stack holds (less its last 1 KB), 296 bytes of call record each.
    EXPECT_EQ(reached.real, (131072 - 16 - 1024) / 296);
}

// s += s and s = s + s on a local, an instance and a global variable: the
// appended text is the variable's own, whether it fits its block or moves.
TEST_P(VMFused, TextsAppendedToThemselves)
{
    const char* sources[] = {
        "var s; s = \"ab\"; repeat (12) { s += s; } return s;",
        "var s; s = \"ab\"; repeat (12) { s = s + s; } return s;",
        "s = \"ab\"; repeat (12) { s += s; } return s;",
        "s = \"ab\"; repeat (12) { s = s + s; } return s;",
        "global.s = \"ab\"; repeat (12) { global.s += global.s; } return global.s;",
        "global.s = \"ab\"; repeat (12) { global.s = global.s + global.s; } return global.s;",
    };
    std::string expected;
    for (int i = 0; i < 4096; ++i) expected += "ab";
    for (const char* source : sources) {
        ScriptRun r = RunProgram(source);
        ASSERT_TRUE(r.compiled) << source << ": " << r.error;
        EXPECT_EQ(r.text.size(), expected.size()) << source;
        EXPECT_TRUE(r.text == expected) << source;
    }
}

// An element of a local array read or written through a local index when
// the array or the element is not there goes the plain way, errors and all.
TEST_P(VMFused, LocalArrayElementsThatAreNotThere)
{
    const std::string a = std::to_string(Var("a"));
    struct Case {
        const char* source;
        std::string error;
    } cases[] = {
        {"var i, a; i = 0; return a[i];", "Push :: Execution Error - Variable Get -7.a(" + a + ", 0)"},
        {"var i, a; a[0] = 1; i = 5; return a[i];",
         "Push :: Execution Error - Variable Index [0,5] out of range [0,-1] - -7.a(" + a + ",5)"},
        {"var i, a; a[0] = 1; i = -1; return a[i];",
         "Push :: Execution Error - Variable Index [0,-1] out of range [0,-1] - -7.a(" + a + ",-1)"},
        {"var i, a; a[0] = 1; i = -1; a[i] = 2; return a[0];",
         "Pop :: Execution Error - Variable index out of range a"},
        {"var i, a; i = 3; a[i] = 2; return a[i] + a[0];", ""},
        {"var i, a; a = \"t\"; i = 2; a[i] = 2; return a[i] + a[1];", ""},
    };
    g_Options.option_variableerrors = true;
    for (const Case& c : cases) {
        ScriptRun r = RunProgram(c.source);
        ASSERT_TRUE(r.compiled) << c.source << ": " << r.error;
        EXPECT_EQ(r.runError, c.error) << c.source;
    }
    g_Options.option_variableerrors = false;
}

// Texts longer than the managed heap's largest block are refused with the
// operator's error, sizes checked before they are multiplied.
TEST_P(VMFused, TextsBeyondTheLongestAreRefused)
{
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"var n; n = 2147483647; s = n * \"x\";", "DoMul :: Execution Error - Text too long"},
        {"var n; n = 1073741824; s = n * \"xy\";", "DoMul :: Execution Error - Text too long"},
        {"var n; n = 4294967297; s = n * \"xy\";", ""},  // truncated to the int 1
        {"var n; n = 715827883; s = n * \"abc\";", "DoMul :: Execution Error - Text too long"},
    };
    for (const Case& c : cases) {
        ScriptRun r = RunProgram(c.source);
        ASSERT_TRUE(r.compiled) << c.source << ": " << r.error;
        EXPECT_EQ(r.runError, std::string(c.error)) << c.source;
    }
}

// Appending a built piece (s += string(i)) works in the variable's own block
// when only the variable holds its text: the block has room to spare and
// keeps its place; a text another variable shares is never changed.
TEST_P(VMFused, AppendingABuiltPieceGrowsTheVariablesOwnText)
{
    ScriptRun r = RunProgram("var i; global.s = \"\"; for (i = 0; i < 1000; i += 1) { global.s += string(i mod 10); }"
                             " global.t = global.s; global.t += string(1); return string_length(global.s);");
    ASSERT_TRUE(r.compiled) << r.error;
    EXPECT_EQ(r.real, 1000);
    RValue t;
    Variable_Global_GetVar(Var("t"), 0, &t);
    EXPECT_EQ(std::string(t.GetString()).substr(995), "567891");
    t.Free();
    if (GetParam()) return;  // the plain loop copies; only decoded code appends in place
    RValue before;
    Variable_Global_GetVar(Var("s"), 0, &before);
    const RefString* block = before.str;
    ASSERT_GT(MemoryManager::GetSize(block), static_cast<int>(sizeof(RefString) + 1001)) << "room to grow";
    before.Free();
    RunProgram("global.s += string(7);");
    RValue after;
    Variable_Global_GetVar(Var("s"), 0, &after);
    EXPECT_EQ(after.str, block) << "appended in place";
    EXPECT_EQ(std::string(after.GetString()).substr(998), "897");
    after.Free();
}

// string() of a number gives the same text inside and beyond the whole numbers
// whose texts are made once and shared, and appending to a variable that holds
// such a text, by every way an append runs, never changes the text the next
// string() gives.
TEST_P(VMFused, WholeNumberTextsAreSharedButNeverChanged)
{
    struct Case {
        const char* source;
        const char* text;
    } cases[] = {
        {"return string(-129) + ' ' + string(-128) + ' ' + string(-1) + ' ' + string(0) + ' ' + string(1023) + ' ' +"
         " string(1024);",
         "-129 -128 -1 0 1023 1024"},
        {"return string(2147483647) + ' ' + string(-2147483648) + ' ' + string(2147483648) + ' ' + string(0 * -1) +"
         " ' ' + string(0.5) + ' ' + string(-7.125) + ' ' + string(string_length(string(power(10, 300))));",
         "2147483647 -2147483648 2147483648.00 0 0.50 -7.12 255"},
        {"var a, b; a = string(5); b = string(5); a += 'x'; return a + '|' + b + '|' + string(5);", "5x|5|5"},
        {"var s, i; s = string(7); for (i = 0; i < 3; i += 1) { s += string(7); } return s + '|' + string(7);",
         "7777|7"},
        {"var s; s = string(3); s = s + string(3); s += s; return s + '|' + string(3);", "3333|3"},
        {"inst = string(12); inst += 'x'; inst = inst + string(12); return inst + '|' + string(12);", "12x12|12"},
        {"global.g = string(-5); global.g += global.g; return global.g + '|' + string(-5);", "-5-5|-5"},
        {"var s, t; s = string(1023); t = s; s += string(1024); return s + '|' + t + '|' + string(1023);",
         "10231024|1023|1023"},
    };
    for (const Case& c : cases) {
        ScriptRun r = RunCleanly(c.source);
        EXPECT_EQ(r.text, c.text) << c.source;
    }
}

// Every way back into the interpreter counts toward one nesting limit:
// recursion through script_execute and execute_string stops with the stack
// overflow, as direct recursion does, and everything is unwound.
// Local variables in slots: every call has its own, a local exists only once
// written (reads before then follow option_variableerrors), locals beyond the
// slots and those reached through a selector on the stack are the same
// variables, and a call that ends, however it ends, leaves none behind.
TEST_P(VMFused, LocalsInSlotsAreTheCallsOwn)
{
    std::string many = "var t; t = 0;";
    for (int k = 0; k < 70; ++k)
        many += " var v" + std::to_string(k) + "; v" + std::to_string(k) + " = " + std::to_string(k) + ";";
    for (int k = 0; k < 70; ++k) many += " t += v" + std::to_string(k) + ";";
    many += " return t;";
    DefineScripts(
        {{"scr_sum", "var n, rest; n = argument0; if (n <= 0) return 0; rest = scr_sum(n - 1); return n + rest;"},
         {"scr_count", "var c; c += 1; return c;"},
         {"scr_text", "var s; s = argument0; s += \"!\"; return s;"}});
    struct Case {
        std::string source;
        double result;
        const char* text;  // the text returned, when not a number
    } cases[] = {
        {"return scr_sum(60);", 1830, nullptr},
        {"var t; t = 0; repeat (5) t += scr_count(); return t;", 5, nullptr},
        {many, 2415, nullptr},
        // the scalar through its slot, an element through the selector on the stack
        {"var a; a[3] = 4; a = 2; a[1] = a + a[3]; return a[1] * 10 + a;", 62, nullptr},
        {"var s; s = scr_text(\"a\") + scr_text(\"b\"); return s;", 0, "a!b!"},
    };
    for (const Case& c : cases) {
        for (int run = 0; run < 2; ++run) {
            ScriptRun r = RunCleanly(c.source);
            if (c.text)
                EXPECT_EQ(r.text, c.text) << c.source;
            else
                EXPECT_EQ(r.real, c.result) << c.source;
            EXPECT_EQ(g_ScriptEngine.vm.g_localVarsSP, 0) << c.source;
        }
    }
}

TEST_P(VMFused, LocalsBeforeTheirFirstWriteAndAfterAnAbortedCall)
{
    const int a = Var("a");
    g_Options.option_variableerrors = true;
    ScriptRun unwritten = RunProgram("var a; return a + 1;");
    EXPECT_EQ(unwritten.status, ExecStatus::Error);
    EXPECT_EQ(unwritten.runError, "Push :: Execution Error - Variable Get -7.a(" + std::to_string(a) + ", 0)");
    ScriptRun written = RunProgram("var a; a = 2; return a + 1;");
    g_Options.option_variableerrors = false;
    EXPECT_EQ(written.status, ExecStatus::Ran);
    EXPECT_EQ(written.real, 3);

    // A call stopped by an error in the middle of its locals: the next calls
    // start without them (so reading one before writing it is the error again).
    DefineScripts({{"scr_fail", "var p, q; p = \"text\"; q[2] = \"kept?\"; p -= 1; return 0;"},
                   {"scr_fresh", "var p, q; return p;"}});
    ScriptRun failed = RunProgram("var keep; keep = 7; scr_fail(); return keep;");
    EXPECT_EQ(failed.status, ExecStatus::Error);
    EXPECT_EQ(failed.runError, "DoSub :: Execution Engine - Cannot operate on string type");
    EXPECT_EQ(g_ScriptEngine.vm.g_localVarsSP, 0);
    g_Options.option_variableerrors = true;
    ScriptRun fresh = RunProgram("var keep; keep = 1; return scr_fresh() + keep;");
    g_Options.option_variableerrors = false;
    EXPECT_EQ(fresh.status, ExecStatus::Error);
    EXPECT_EQ(fresh.runError, "Push :: Execution Error - Variable Get -7.p(" + std::to_string(Var("p")) + ", 0)");
}

// with loops over many instances step to the next one without leaving decoded
// code; what the body does (returns, nested loops, a break, x += 1 on each
// instance) ends as the plain loop ends it.
TEST_P(VMFused, WithLoopsOverManyInstances)
{
    for (int k = 0; k < 4; ++k) m_room->Add(k % 2);  // six instances, ids 100001 ... 100006
    DefineScripts({{"scr_first_big", "with (all) { if (n > 3) return id; } return -1;"},
                   {"scr_text", "var t; t = argument0 + \"!\"; return t;"}});
    struct Case {
        const char* source;
        double result;
    } cases[] = {
        {"with (all) n = id - 100000; global.s = 0; with (all) { n += 1; global.s += n; } return global.s;", 27},
        // walked from the last instance down: 100006 comes first
        {"with (all) n = id - 100000; return scr_first_big() * 100 + (100006).n;", 10000606},
        {"global.s = 0; with (all) with (all) global.s += 1; return global.s;", 36},
        {"global.s = 0; with (all) { global.s += 1; if (global.s == 4) break; } return global.s;", 4},
        {"with (all) n = 0; with (obj_b) n = 7; global.s = 0; with (all) global.s += n; return global.s;", 21},
        {"return string_length(scr_text(\"ab\"));", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(RunCleanly(c.source).real, c.result) << c.source;
}

// Scripts that name no local variable run without a locals list of their own
// but still count toward the nesting limit; the scripts they call (deeper
// than the lists made so far) get their own lists, and the caller's locals
// are its own again after the calls.
TEST_P(VMFused, ScriptsWithoutLocalsAndScriptsWithThem)
{
    DefineScripts(
        {{"scr_deep", "if (argument0 > 0) return scr_deep(argument0 - 1, argument1); return scr_var(argument1);"},
         {"scr_var", "var t; t = argument0 * 2; with (all) t += 0; return t;"}});
    struct Case {
        const char* source;
        double result;
    } cases[] = {
        {"return scr_deep(40, 21);", 42},
        {"var a; a = 3; return scr_deep(100, a) + a;", 9},
        {"var a, b; a = 1; b = scr_deep(5, 4); return scr_deep(200, b) * 10 + a;", 161},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunCleanly(c.source).real, c.result) << c.source;
        EXPECT_EQ(g_ScriptEngine.vm.g_localVarsSP, 0) << c.source;
    }
}

// Runs whose operands are all arguments, with numbers and with texts (which
// go the plain way).
TEST_P(VMFused, RunsOverArguments)
{
    DefineScripts({{"scr_add", "return argument0 + argument1;"},
                   {"scr_less", "if (argument0 < 2) return 1; return 0;"},
                   {"scr_dec", "return argument0 - 1;"},
                   {"scr_down", "if (argument0 <= 0) return 0; if (argument0 == 3) execute_string(\"global.g = 1;\");"
                                " return scr_down(argument0 - 1) + 1;"},
                   {"scr_downv", "var t; t = argument0; if (t <= 0) return 0; return scr_downv(argument0 - 1) + t;"}});
    struct Case {
        const char* source;
        double result;
    } cases[] = {
        {"return scr_add(1, 2);", 3},
        {"return string_length(scr_add(\"ab\", \"cde\"));", 5},
        {"return scr_less(1) * 10 + scr_less(3);", 10},
        {"return scr_less(1.99999) * 10 + scr_less(2);", 10},
        {"return scr_add(scr_dec(3), 0.5);", 2.5},
        {"return scr_dec(scr_dec(-1));", -3},
        {"return scr_down(6) * 100 + scr_down(6);", 606},
        {"return scr_downv(6) * 100 + scr_downv(6);", 2121},
    };
    for (const Case& c : cases) EXPECT_EQ(RunCleanly(c.source).real, c.result) << c.source;
}

// The argument window of a call: slots past the count read 0, a slot the
// callee writes (even past its count) is its own and empty for the next call
// at that depth, texts pass through recursion, and every count comes back.
TEST_P(VMFused, ArgumentWindowsOfCalls)
{
    DefineScripts(
        {{"scr_read", "return string(argument_count) + \":\" + string(argument0) + string(argument1)"
                      " + string(argument5) + string(argument15);"},
         {"scr_write", "argument5 = \"w\"; argument1 = argument0 * 2; return argument1 + argument_count;"},
         {"scr_cat", "if (argument0 <= 0) return argument1; return scr_cat(argument0 - 1, argument1 + \"x\");"},
         {"scr_nest", "var t; t = scr_read(7); return t + \"/\" + scr_read(argument0, argument1)"
                      " + string(argument_count);"},
         {"scr_exec", "return string(argument_count) + string(script_execute(scr_count, 4, 5, 6))"
                      " + string(argument_count);"},
         {"scr_count", "return argument_count * 10 + argument2;"}});
    struct Case {
        const char* source;
        const char* text;
    } cases[] = {
        {"return scr_read();", "0:0000"},
        {"return scr_read(\"a\", 2);", "2:a200"},
        {"return scr_read(1, 2, 3, 4, 5, 6) + scr_read();", "6:12600:0000"},
        {"return string(scr_write(3)) + \" \" + scr_read(1);", "7 1:1000"},
        {"scr_write(3); return scr_read(argument5, argument1);", "2:0000"},
        {"return string(string_length(scr_cat(200, \"\")));", "200"},
        {"return scr_cat(3, \"ab\");", "abxxx"},
        {"return scr_nest(\"p\", \"q\");", "1:7000/2:pq002"},
        {"return scr_exec(1, 2);", "2362"},
    };
    for (const Case& c : cases) {
        const ScriptRun r = RunCleanly(c.source);
        EXPECT_EQ(r.text, c.text) << c.source;
        EXPECT_EQ(g_ScriptEngine.vm.g_localVarsSP, 0) << c.source;
    }
}

// Calls of locals in their slots and their results stored into locals:
// f(a) and f(a, b) copy each argument from its slot into the callee's, and
// k = f(...) has the return store the result into k itself. Every kind of
// return (an expression, a variable, running off the end, a with loop cut
// short), arguments that are texts, arrays or never written (the pushes run
// on their own), texts and arrays replaced, a local not yet written (whose
// first store finds it through the list), a text handed back and then the
// caller's own copy changed, calls nested in the arguments, and the calls of
// a loop. (A call site finds its callee on its first run; the calls of locals
// go straight from the second, so each such case runs its calls twice.)
TEST_P(VMFused, CallsOfLocalsAndResultsIntoLocals)
{
    for (int k = 0; k < 3; ++k) m_room->Add(0);  // five instances, ids 100001 ... 100005
    DefineScripts({{"scr_add", "return argument0 + argument1;"},
                   {"scr_same", "return argument0;"},
                   {"scr_none", "var q; q = 1;"},
                   {"scr_first", "with (all) { if (id > 100001) return id; } return -1;"},
                   {"scr_twice", "var u; u = argument0; u = scr_add(u, u); return u;"},
                   {"scr_order", "return string(argument_count) + string(argument0) + string(argument1);"},
                   {"scr_addv", "var t; t = argument0 + argument1; return t;"},
                   {"scr_addl", "var t; t = 1; return argument0 + argument1;"}});
    struct Case {
        const char* source;
        const char* text;
    } cases[] = {
        {"var s, i; s = 0; for (i = 0; i < 10; i += 1) s = scr_add(s, i); return string(s);", "45"},
        {"var k; k = scr_add(2, 3); k = scr_add(k, k); return string(k);", "10"},
        {"var t; t = \"a\"; repeat (3) t = scr_add(t, \"b\"); return t;", "abbb"},
        {"var t; t = \"\"; t = scr_same(\"x\"); t = scr_same(t + \"y\"); return t;", "xy"},
        {"var t, u; t = \"k\"; u = 1; u = scr_same(t); t = 2; return u + string(t);", "k2"},
        {"var k; k = 5; k = scr_none(); return string(k);", "0"},
        {"var k; k = 0; k = scr_first(); return string(k);", "100005"},
        {"var a; a[2] = \"e\"; a = scr_add(1, 1); return string(a);", "2"},
        {"var k; k = 1; k = scr_twice(scr_twice(k)); return string(k);", "4"},
        {"var k; k = 0; k = scr_add(scr_add(1, 2), scr_same(4)) + 1; return string(k);", "8"},
        {"var a, b, r; a = 1; b = 2; repeat (2) r = scr_order(a, b) + scr_order(b) + scr_order(b, a); return r;",
         "212120221"},
        {"var a, b, r; a = \"p\"; b = 2; repeat (2) r = scr_order(a, b) + scr_order(b, a) + scr_order(a); return r;",
         "2p222p1p0"},
        {"var a, b; a[1] = 7; b = 3; repeat (2) a = scr_same(a); return string(a[1] + b);", "10"},
        {"var a, b, r; b = 3; repeat (2) r = scr_order(a, b); return r;", "203"},
        // callees with locals; a third argument; a decoded block freed inside the loop
        {"var s, i; s = 0; for (i = 0; i < 10; i += 1) { s = scr_addv(s, i); s = scr_addl(s, i); } return string(s);",
         "90"},
        {"var k, t; t = \"x\"; k = scr_add(1, 2, t); k = scr_add(k, 1, t + \"y\"); return string(k) + t;", "4x"},
        {"var s, i; s = 0; for (i = 0; i < 6; i += 1) {"
         " s = scr_add(s, i); if (i == 2) execute_string(\"global.g = 1;\"); } return string(s);",
         "15"},
    };
    for (const Case& c : cases) {
        for (int run = 0; run < 2; ++run) {
            const ScriptRun r = RunCleanly(c.source);
            EXPECT_EQ(r.text, c.text) << c.source;
            EXPECT_EQ(g_ScriptEngine.vm.g_localVarsSP, 0) << c.source;
        }
    }
    // Recursion through calls of a slotted local stops at the depth the plain loop reaches.
    DefineScripts({{"scr_deep", "var k; global.levels += 1; k = argument0 - 1; if (k <= 0) return 0;"
                                " return scr_deep(k) + 1;"}});
    EXPECT_EQ(RunCleanly("global.levels = 0; return string(scr_deep(100));").text, "99");
    int reached[2];
    for (int plain = 0; plain < 2; ++plain) {
        g_ScriptEngine.vm.g_VMPlainLoopOnly = plain != 0;
        ScriptRun deep = RunProgram("global.levels = 0; return scr_deep(1000);");
        EXPECT_EQ(deep.status, ExecStatus::Error);
        EXPECT_EQ(deep.runError, "Stack overflow...");
        reached[plain] = static_cast<int>(RunCleanly("return global.levels;").real);
        EXPECT_EQ(g_ScriptEngine.vm.g_localVarsSP, 0);
    }
    g_ScriptEngine.vm.g_VMPlainLoopOnly = GetParam();
    EXPECT_EQ(reached[0], reached[1]);
    EXPECT_GT(reached[0], 400);
}

TEST_P(VMFused, RecursionThroughBuiltInsMeetsTheOneLimit)
{
    DefineScripts(
        {{"scr_execute", "global.levels += 1; script_execute(scr_execute);"},
         {"scr_string", "global.levels += 1; execute_string(\"scr_string()\");"},
         {"scr_mixed", "global.levels += 1; if (global.levels mod 2) scr_mixed(); else script_execute(scr_mixed);"}});
    for (const char* start : {"scr_execute();", "scr_string();", "scr_mixed();"}) {
        // The decoded loop's calls of code without locals take no locals
        // list, the plain loop's do: both stop at the same depth.
        double reached[2];
        for (int plain = 0; plain < 2; ++plain) {
            g_ScriptEngine.vm.g_VMPlainLoopOnly = plain != 0;
            ScriptRun r = RunProgram(std::string("global.levels = 0; ") + start + " return global.levels;");
            ASSERT_TRUE(r.compiled) << start << ": " << r.error;
            EXPECT_STREQ(g_Errors.Code_Error_String, "Stack overflow...") << start;
            EXPECT_EQ(r.status, ExecStatus::Ran) << start << ": the blocks around the one that failed go on";
            EXPECT_GT(r.real, 100) << start;
            EXPECT_LT(r.real, 443) << start;
            EXPECT_EQ(g_ScriptEngine.vm.g_localVarsSP, 0) << start;
            reached[plain] = r.real;
        }
        EXPECT_EQ(reached[0], reached[1]) << start;
    }
    g_ScriptEngine.vm.g_VMPlainLoopOnly = GetParam();
}

// Expressions over locals that run as one instruction in decoded code
// (x = y o (a i b), x = y o (a i c), x = y o ((a i b) k c), x = y o arr[j],
// arr[j] = b i c) give what the plain loop gives, run by run, for every
// operator and every kind of operand: reals of both signs, fractions,
// numbers beyond 32 bits, zero divisors, bools, texts, locals never set,
// elements out of range, and a local made a text inside the loop. Results,
// their kinds and the error messages alike; the plain loop's own figures for
// a few of them are checked too.
TEST_P(VMFused, LocalExpressionsGiveWhatThePlainLoopGives)
{
    const char* ops[] = {"+", "-", "*", "/", "div", "mod"};
    // y, a, b as assigned (an empty text leaves the local unset)
    struct Operands {
        const char *y, *a, *b;
    } operands[] = {
        {"7", "-7", "3"},
        {"7.5", "-9", "2.5"},
        {"-6", "6", "-3"},
        {"1", "5", "0"},
        {"4", "10000000000", "-7"},
        {"-3", "3000000000", "2000000000"},
        {"2", "true", "4"},
        {"\"t\"", "2", "3"},
        {"1", "\"t\"", "3"},
        {"1", "2", "\"t\""},
        {"", "2", "3"},
        {"1", "", "3"},
        {"1", "2", ""},
        {"0.5", "0.25", "0.00000000001"},
        {"3", "-2147483648", "-1"},
        {"3", "-0", "-1"},
    };
    std::vector<std::string> bodies;
    for (const char* o : ops)
        for (const char* i : ops) {
            bodies.push_back(std::string("t = u ") + o + " (a " + i + " b);");
            bodies.push_back(std::string("t = u ") + o + " (a " + i + " 3);");
            bodies.push_back(std::string("t = u ") + o + " ((a " + i + " b) " + o + " 7);");
        }
    for (const char* o : ops) {
        for (const char* c : {"0", "-2", "100000", "-1"}) {
            bodies.push_back(std::string("t = u ") + o + " (a " + o + " " + c + ");");
            bodies.push_back(std::string("t = u ") + o + " ((a * b) " + o + " " + c + ");");
            bodies.push_back(std::string("w[j] = b ") + o + " " + c + "; t = w[j];");
            bodies.push_back(std::string("w[j] = j ") + o + " " + c + "; t = w[j];");  // the index local once
        }
        bodies.push_back(std::string("t = u ") + o + " w[j];");
        if (std::strlen(o) > 1) continue;  // no div= or mod=
        bodies.push_back(std::string("u ") + o + "= (a * b); t = u;");
        bodies.push_back(std::string("u ") + o + "= (a - 3); t = u;");
        bodies.push_back(std::string("u ") + o + "= ((a * b) mod 7); t = u;");
        bodies.push_back(std::string("u ") + o + "= w[j]; t = u;");
    }
    // where j points and what arr holds before
    const char* arrays[] = {"j = 1;",
                            "j = 2.7;",
                            "j = 4;",
                            "j = 9;",
                            "j = -1;",
                            "j = \"t\";",
                            "j = 0;",
                            "j = 1; w = 5;",
                            "j = 1; w = \"t\";",
                            "j = 1; w[1] = \"t\";",
                            "j = 32001;"};
    struct Outcome {
        std::string value, error;
        bool operator==(const Outcome&) const = default;
    };
    auto play = [](const std::string& source, bool plain) {
        g_ScriptEngine.vm.g_VMPlainLoopOnly = plain;
        const ScriptRun r = RunProgram(source);
        char number[64];
        std::snprintf(number, sizeof number, "%.17g", r.real);
        Outcome o{r.compiled ? (r.isString ? "text " + r.text : number) : "no compile: " + r.error, r.runError};
        o.error += r.output;
        return o;
    };
    // Both engines run in each case: the table runs once.
    int runs = 0;
    for (const bool errors : {false, true}) {
        g_Options.option_variableerrors = errors;
        for (const Operands& v : operands)
            for (const std::string& body : bodies) {
                if (GetParam() || (errors && *v.y && *v.a && *v.b)) continue;  // reading unset locals only
                const bool element = body.find("w") != std::string::npos;
                for (size_t k = 0; k < (element ? std::size(arrays) : 1); ++k) {
                    // A built text left on the stack below an operation that an error stops
                    // is not freed, on either engine: u *= a * b with b a text makes u one,
                    // which the second round pushes before its error.
                    if (body.rfind("u *=", 0) == 0 && v.b[0] == '"') continue;
                    std::string source = "var t, u, a, b, j, w; w[0] = 1; w[1] = 10; w[2] = -4; w[3] = 0.5;";
                    if (*v.y) source += std::string(" u = ") + v.y + ";";
                    if (*v.a) source += std::string(" a = ") + v.a + ";";
                    if (*v.b) source += std::string(" b = ") + v.b + ";";
                    if (element) source += std::string(" ") + arrays[k];
                    // twice, the second time after a was made a text
                    for (const char* round : {" a = \"t\";", ""})
                        source += std::string(" t = \"old\"; ") + body + round;
                    source += " return t;";
                    const Outcome decoded = play(source, false), plain = play(source, true);
                    ASSERT_EQ(plain.value.rfind("no compile", 0), std::string::npos) << plain.value;
                    EXPECT_EQ(decoded.value, plain.value) << source;
                    EXPECT_EQ(decoded.error, plain.error) << source;
                    ++runs;
                }
            }
    }
    g_ScriptEngine.vm.g_VMPlainLoopOnly = GetParam();
    g_Options.option_variableerrors = false;
    if (!GetParam()) {
        EXPECT_GT(runs, 1000);
    }
    // The same in a loop over a counter, the updated local made a text on the way.
    for (const char* source :
         {"var i, j, s; s = 0; for (i = 0; i < 6; i += 1) for (j = 0; j < 6; j += 1) {"
          " s += (i * j) mod 7; if (i == 4) s = \"s\"; } return s;",
          "var i, s, a; s = 0; for (i = 0; i < 8; i += 1) { a[i] = i * 2; if (i == 5) a[3] = \"t\"; }"
          " for (i = 0; i < 8; i += 1) s += a[i]; return s;"}) {
        const Outcome decoded = play(source, false), plain = play(source, true);
        EXPECT_EQ(decoded, plain) << source;
        EXPECT_NE(plain.error, "") << source;
    }
    g_ScriptEngine.vm.g_VMPlainLoopOnly = GetParam();
    // What the plain loop itself gives for some of them.
    struct Case {
        const char* source;
        const char* value;
        const char* error;
    } cases[] = {
        {"var t, u, a, b; u = 1; a = -7; b = 3; t = u + (a mod b); return t;", "0", ""},
        {"var t, u, a, b; u = 1; a = -6; b = 3; t = u * (a mod b); return t;", "-0", ""},
        {"var t, u, a, b; u = 1; a = 7; b = 0; t = u + (a div b); return t;", "0", "DoRem :: Divide by zero"},
        {"var t, u, a, b; u = 1; a = 7; b = 0.00000000001; t = u + (a / b); return t;", "0", "DoDiv :: Divide by zero"},
        {"var t, u, a, b; u = \"t\"; a = 7; b = 2; t = u + (a * b); return t;", "0", "DoAdd :: Execution Error"},
        {"var t, u, a, b; u = 2; a = 3000000000; b = 2000000000; t = u + ((a * b) mod 7); return t;", "8", ""},
        {"var t, u, a, b; u = 0; a = 10000000000; t = u + (a div 3); return t;", "-715827882", ""},
        {"var t, u, a, b; u = 0.5; a = 5; b = 2; t = u - ((a * b) / 4); return t;", "-2", ""},
        {"var i, a; i = 0; a[0] = 1; a[i] = i * 2; a[3] = 4; return a[1];", "0", ""},
    };
    for (const Case& c : cases) {
        const Outcome o = play(c.source, GetParam());
        EXPECT_EQ(o.value, c.value) << c.source;
        EXPECT_EQ(o.error, c.error) << c.source;
    }
    g_ScriptEngine.vm.g_VMPlainLoopOnly = GetParam();
}

// A variable compared with an int constant and the branch on the result,
// which decoded code tests against bounds that stand for the constant and the
// epsilon: every comparison of an argument, a local in its slot, an instance
// variable and a global with constants, at reals around c - eps, c + eps and
// c to the last bits, NaN, both zeros and the infinities, under epsilons that
// math_set_epsilon changes between and within runs, gives what the plain loop
// gives; so does a text, with its error, and a branch taken when true.
TEST_P(VMFused, ComparisonsWithAConstantGiveWhatThePlainLoopGives)
{
    const char* ops[] = {"<", "<=", "==", "!=", ">=", ">"};
    const int constants[] = {2, -3, 0, 100000};
    // Each comparison of the operand sets one bit of the result.
    auto compare = [&](const std::string& x) {
        std::string body = "var r; r = 0;";
        int bit = 1;
        for (int c : constants)
            for (const char* op : ops) {
                body += " if (" + x + " " + op + " " + std::to_string(c) + ") r += " + std::to_string(bit) + ";";
                bit *= 2;
            }
        return body + " return r;";
    };
    const std::string arg = compare("argument0"), slot = "var t; t = argument0; " + compare("t"),
                      own = "cmp_v = argument0; " + compare("cmp_v"),
                      global = "global.cmp_g = argument0; " + compare("global.cmp_g");
    DefineScripts({{"scr_arg", arg.c_str()},
                   {"scr_slot", slot.c_str()},
                   {"scr_self", own.c_str()},
                   {"scr_global", global.c_str()}});
    const char* forms[] = {"scr_arg", "scr_slot", "scr_self", "scr_global"};
    auto play = [](const std::string& source, bool plain) {
        g_ScriptEngine.vm.g_VMPlainLoopOnly = plain;
        const ScriptRun r = RunProgram(source);
        EXPECT_TRUE(r.compiled) << source << ": " << r.error;
        return (r.isString ? r.text : std::to_string(r.real)) + " | " + r.runError;
    };
    const int values = Var("cmp_values");
    const double inf = std::numeric_limits<double>::infinity();
    for (const double eps : {0.00001, 0.0, 0.5, 0.1}) {
        std::vector<double> reals = {std::numeric_limits<double>::quiet_NaN(), -0.0, 0.0, inf, -inf, 1e300, -1e300};
        for (int c : constants)
            for (double near : {double(c), c - eps, c + eps, c - eps / 2, c + eps / 2, c - 2 * eps, c + 2 * eps}) {
                double up = near, down = near;
                reals.push_back(near);
                for (int k = 0; k < 3; ++k) {
                    reals.push_back(up = std::nextafter(up, inf));
                    reals.push_back(down = std::nextafter(down, -inf));
                }
            }
        for (size_t k = 0; k < reals.size(); ++k) {
            RValue v(reals[k]);
            Variable_Global_SetVar(values, static_cast<int>(k), &v);
        }
        char setEps[64];
        std::snprintf(setEps, sizeof setEps, "math_set_epsilon(%.20f);", eps);
        for (const char* form : forms) {
            // The epsilon set before the loop, and changed and set back inside it.
            const std::string source = std::string("var k, s; s = \"\"; ") + setEps + " for (k = 0; k < " +
                                       std::to_string(reals.size()) + "; k += 1) { s += string(" + form +
                                       "(global.cmp_values[k])) + \" \"; if (k == 9) { math_set_epsilon(0.75); s += "
                                       "string(" +
                                       form + "(2.5)) + \" \"; " + setEps + " } } return s;";
            const std::string decoded = play(source, false), plain = play(source, true);
            EXPECT_EQ(decoded, plain) << form << " at epsilon " << eps;
            EXPECT_EQ(plain.find("| D"), std::string::npos) << plain;  // no error
        }
    }
    for (const char* form : forms) {
        const std::string source = std::string("return ") + form + "(\"2\");";
        const std::string decoded = play(source, false), plain = play(source, true);
        EXPECT_EQ(decoded, plain) << source;
        EXPECT_NE(plain.find("DoSet :: Invalid comparison type"), std::string::npos) << plain;
    }
    g_ScriptEngine.vm.g_TSLMathEpsilon = 0.00001;
    // bt as well as bf after the comparison (bytecode of another compiler may branch when true)
    const int v = Var("cmp_w");
    for (const char* op : ops) {
        const uint32_t opcode = eVM_SetLt + static_cast<uint32_t>(&op - ops);
        for (const int scope : {eVM_Self, eVM_Local})
            for (const double value : {2 - 0.00001, 2.0, 2 + 0.00001, 2.000005, std::nextafter(2 - 0.00001, 0.0),
                                       std::numeric_limits<double>::quiet_NaN()}) {
                Asm code;
                const int yes = code.Label();
                if (scope == eVM_Local) code.PushVar(eVM_Self, v).PopVar(eVM_Local, v, eVM_Variable);
                code.PushVar(scope, v).PushShort(2).Op(opcode, eVM_Int, eVM_Variable).Branch(eVM_Bt, yes);
                code.PushVS("no").Ret();
                code.Mark(yes).PushVS("yes").Ret();
                Set(self, v, value);
                g_ScriptEngine.vm.g_VMPlainLoopOnly = true;
                const std::string plain = Outcome(code);
                g_ScriptEngine.vm.g_VMPlainLoopOnly = false;
                EXPECT_EQ(Outcome(code), plain) << op << " " << value << (scope == eVM_Local ? " local" : " self");
            }
    }
    g_ScriptEngine.vm.g_VMPlainLoopOnly = GetParam();
    // What the plain loop itself gives for some of them (epsilon 1e-5).
    struct Case {
        const char* source;
        double bits;  // of scr_arg's first six: < <= == != >= > 2
    } cases[] = {
        {"return scr_arg(1.99999) mod 64;", 1 + 2 + 8},
        {"return scr_arg(1.999991) mod 64;", 2 + 4 + 16},
        {"return scr_arg(2.00001) mod 64;", 8 + 16 + 32},
        {"return scr_arg(2.000009) mod 64;", 2 + 4 + 16},
        {"var n; n = 1; repeat (1100) n *= 2; return scr_arg(n - n) mod 64;", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RunCleanly(c.source).real, c.bits) << c.source;
}

VM_ENGINES(VMFused);

}  // namespace
