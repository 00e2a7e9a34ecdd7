// Source snippets compiled and run end to end: results of every statement form
// and operator, and the exact first error of bad code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "script/variable_registry.h"
#include "support/script_harness.h"
#include "support/test_room.h"

namespace {

// One source and its expected result. When text is set, real is not compared and its 0 is only a
// filler.
struct ResultCase {
    const char* source;
    double real;
    const char* text;  // non-null: a string result is expected
};

const ResultCase kPrograms[] = {
    // operators and precedence
    {"return 1 + 2 * 3;", 7, nullptr},
    {"return (1 + 2) * 3;", 9, nullptr},
    {"return 2 + 3 == 5;", 1, nullptr},
    {"return 1 + 2 << 1;", 6, nullptr},
    {"return 1 | 2 & 3;", 3, nullptr},
    {"return 5 > 3 && 2 > 1;", 1, nullptr},
    {"return 1 or 0 and 0;", 0, nullptr},  // and, or, xor share one level, left to right
    {"return 10 / 4;", 2.5, nullptr},
    {"return -2 * -3;", 6, nullptr},
    {"a = 3; return -a;", -3, nullptr},
    {"a = 7; b = 2; return a div b;", 3, nullptr},
    {"a = -7; b = 3; return a mod b;", -1, nullptr},
    {"a = 7.5; return a mod 2;", 1.5, nullptr},
    {"a = -7.5; b = 2; return a mod b;", -1.5, nullptr},
    {"a = 1024 * 1024 * 1024 * 1024 * 1024 * 1024; b = 10; return a mod b;", 6, nullptr},  // beyond 2^53
    {"a = -4; b = 2; return arctan2(a mod b, -1) < 0;", 1, nullptr},                       // a zero keeps the left sign
    {"a = 4; b = -2; return arctan2(a mod b, -1) > 0;", 1, nullptr},
    {"a = 5; return a mod 3 + a div 3;", 3, nullptr},
    {"a = 1; return a << 33;", 2, nullptr},
    {"a = -8; return a >> 1;", -4, nullptr},
    {"a = 6; return a & 3 | 8;", 10, nullptr},
    {"a = 6; return a ^ 3;", 5, nullptr},
    {"a = 0; return ~a;", -1, nullptr},
    {"a = 0.4; return !a;", 1, nullptr},
    {"a = 1; b = 0; return a xor b;", 1, nullptr},
    {"a = 1; b = 1.000001; return a == b;", 1, nullptr},  // run-time comparison has a tolerance
    {"a = 2; return a <> 3;", 1, nullptr},
    {"a = 2; return a = 2;", 1, nullptr},  // = inside an expression compares
    {"a = 'x'; return a + 'y';", 0, "xy"},
    {"a = 'ab'; return 3 * a;", 0, "ababab"},
    {"a = 'a'; b = 'b'; return a < b;", 1, nullptr},
    {"u = 10; u -= 3; u *= 2; u /= 7; return u;", 2, nullptr},
    {"u = 6; u |= 1; u &= 5; u ^= 1; return u;", 4, nullptr},
    {"u = 'a'; u += 'b'; return u;", 0, "ab"},
    {"u = 1; u += 2 > 1; return u;", 2, nullptr},
    // constant folding
    {"return 0.1 + 0.2 == 0.3;", 1, nullptr},
    {"return 1 == 1.000001;", 0, nullptr},
    {"return 'ab' + 'cd';", 0, "abcd"},
    {"return 3 * 'ab';", 0, "ababab"},
    {"return 2.5 * 'ab';", 0, "abab"},
    {"return -1 * 'ab';", 0, ""},
    {"return 7 div 2 + -7 div 2;", 0, nullptr},
    {"return 7.9 div 2.9;", 3, nullptr},
    {"return -7 mod 3;", -1, nullptr},
    {"return 1 << 33;", 2, nullptr},
    {"return -8 >> 1;", -4, nullptr},
    {"return !0.4 + !0.5 * 10;", 1, nullptr},
    {"return ~0;", -1, nullptr},
    {"return 'a' < 'b';", 1, nullptr},
    {"return $FF + $10;", 271, nullptr},
    {"return .5 + 5.;", 5.5, nullptr},
    {"return 0.3;", 0.30000000000000004, nullptr},
    {"return 40000 + 1;", 40001, nullptr},
    {"return 5000000000;", 5000000000.0, nullptr},
    // if
    {"a = 3; if a > 2 then b = 1 else b = 2; return b;", 1, nullptr},
    {"if (0) { b = 1 } else { b = 2 } return b;", 2, nullptr},
    {"b = 0; if (1) b = 5 return b;", 5, nullptr},
    // while, do, for
    {"i = 0; s = 0; while (i < 5) { s += i; i += 1 } return s;", 10, nullptr},
    {"i = 0; while i < 3 do i += 1; return i;", 3, nullptr},
    {"i = 0; while (1) { i += 1; if i == 5 break; } return i;", 5, nullptr},
    {"i = 0; do { i += 1 } until (i >= 4); return i;", 4, nullptr},
    {"i = 0; n = 0; do { i += 1; if i < 3 continue; n += 1 } until i >= 5 return n;", 3, nullptr},
    {"s = 0; for (i = 0; i < 4; i += 1) s += i; return s;", 6, nullptr},
    {"s = 0; for (i = 0 i < 4 i += 1) s += i; return s;", 6, nullptr},
    {"s = 0; for (i = 0; i < 3; ;) { i += 1; s += 2 } return s;", 6, nullptr},
    {"s = 0; for (i = 0; i < 5; i += 1) { if i == 2 continue; s += i } return s;", 8, nullptr},
    {"for (i = 0; i < 9; i += 1) { if i == 4 break } return i;", 4, nullptr},
    {"s = 0; for ({ i = 0; j = 10 }; i < 3; { i += 1; j -= 1 }) s += j; return s;", 27, nullptr},
    // repeat
    {"n = 0; repeat (3) n += 1; return n;", 3, nullptr},
    {"n = 0; repeat (-2) n += 1; return n;", 0, nullptr},
    {"n = 0; repeat (2.4) n += 1; return n;", 2, nullptr},
    {"c = 1; n = 0; k = 0; repeat (3) { k += 1; if c continue; n += 1 } return k * 10 + n;", 30, nullptr},
    {"n = 0; repeat (10) { n += 1; if n == 4 break } return n;", 4, nullptr},
    {"n = 0; repeat (3) repeat (4) n += 1; return n;", 12, nullptr},
    // switch
    {"u = 2; switch (u) { case 1: r = 'one'; break; case 2: r = 'two'; break; default: r = 'other' } return r;", 0,
     "two"},
    {"u = 1; r = 0; switch (u) { case 1: r += 1; case 2: r += 10; break; case 3: r += 100 } return r;", 11, nullptr},
    {"u = 9; switch (u) { case 1: r = 1; break; default: r = 5; } return r;", 5, nullptr},
    {"u = 'b'; switch (u) { case 'a': r = 1; break; case 'b': r = 2; break } return r;", 2, nullptr},
    {"w = 3; u = 3; switch (u) { case w: r = 1; break; default: r = 0 } return r;", 1, nullptr},
    {"u = 5; switch (u) { case 2 + 3: r = 1; break } return r;", 1, nullptr},
    {"u = 1; r = 7; switch (u) { case 1: } return r;", 7, nullptr},
    {"u = 3; r = 0; switch (u) { case 1: case 3: r = 13; break; case 2: r = 2 } return r;", 13, nullptr},
    // continue inside switch keeps the value stack balanced over many passes
    {"s = 0; for (i = 0; i < 100000; i += 1) { switch (i mod 2) { case 0: continue; case 1: s += 1; break } } return "
     "s;",
     50000, nullptr},
    {"s = 0; i = 0; while (i < 30000) { i += 1; switch (i mod 3) { case 0: switch (i) { default: continue } } s += 1 } "
     "return s;",
     20000, nullptr},
    {"s = 0; repeat (30000) { switch (s) { default: s += 1; continue } } return s;", 30000, nullptr},
    // break and continue outside loops do nothing
    {"break; continue; return 4;", 4, nullptr},
    // var and globalvar
    {"var a; a = 5; return a;", 5, nullptr},
    {"var a; a = 5; return self.a;", 0, nullptr},
    {"u = 1; var u; u = 2; return self.u * 10 + u;", 12, nullptr},
    {"if (0) { var q; } q = 3; return self.q;", 0, nullptr},
    {"var a, b c; a = 1; b = 2; c = 3; return a + b + c + self.c;", 6, nullptr},
    {"globalvar g; g = 7; return global.g;", 7, nullptr},
    {"global.h = 4; return global.h + 1;", 5, nullptr},
    // arrays
    {"a[3] = 4; return a[3] + a[0];", 4, nullptr},
    {"a = 9; return a[0] + a[0, 0];", 18, nullptr},
    {"a[1, 2] = 5; return a[1, 2];", 5, nullptr},
    {"a[2] = 'x'; return a[2];", 0, "x"},
    {"for (i = 0; i < 10; i += 1) a[i] = i * i; s = 0; for (i = 0; i < 10; i += 1) s += a[i]; return s;", 285, nullptr},
    {"a[1] = 1; a[1] += 4; return a[1];", 5, nullptr},
    {"a[] = 3; return a;", 3, nullptr},
    // instances: self, dots, constant instances, with
    {"self.q = 4; return self.q;", 4, nullptr},
    {"(-1).q = 3; return q;", 3, nullptr},
    {"(100001).w = 8; return w;", 8, nullptr},
    {"with (self) { v = 5 } return v;", 5, nullptr},
    {"v = 1; with (noone) { v = 5 } return v;", 1, nullptr},
    {"v = 0; with (self) { v += 1; break; v += 10 } return v;", 1, nullptr},
    {"v = 0; for (i = 0; i < 3; i += 1) with (self) { if i == 1 continue; v += 1 } return v;", 2, nullptr},
    // exit
    {"r = 1; exit; r = 2;", 0, nullptr},
    // a program that is one block
    {"{ a = 2; return a * 3 }", 6, nullptr},
    {"begin a = 2 return a * 4 end", 8, nullptr},
    {"a = 1 { b = 2 } return a + b;", 3, nullptr},
    {"", 0, nullptr},
};

// Runs every case (as a program or an expression) and checks its value.
template <size_t N>
void CheckResults(const ResultCase (&cases)[N], bool expression)
{
    for (const ResultCase& c : cases) {
        // All rows share the checks below, so the source has to be in the failure message to tell
        // which row failed.
        SCOPED_TRACE(c.source);
        // Without the reset a row could read variables or arrays left by the row before it; "a =
        // 9; return a[0] + a[0, 0];" follows one that fills a[3].
        ResetScriptState();
        ScriptRun r = expression ? RunExpression(c.source) : RunProgram(c.source);
        // A row that does not compile ends this helper and skips the remaining rows. It returns
        // only from the helper, so the calling test still runs the lines after its call.
        ASSERT_TRUE(r.compiled) << r.error;
        if (c.text != nullptr) {
            // The kind is checked as well as the value, so a number returned as text fails even if
            // it reads the same.
            EXPECT_TRUE(r.isString);
            EXPECT_EQ(r.text, c.text);
        } else {
            EXPECT_FALSE(r.isString);
            // This comparison accepts a few units in the last place, so tiny rounding differences
            // in a result pass.
            EXPECT_DOUBLE_EQ(r.real, c.real);
        }
    }
}

TEST(CompilerPrograms, GiveTheirResults) { CheckResults(kPrograms, false); }

// Expressions have no return statement; the value of the text is the result, and an empty text
// gives 0. (2 + 3) * 4 mod 7 is 20 mod 7 = 6, so * and mod share one level and run left to right.
// pi has only single precision, hence the digits after 3.141592.
const ResultCase kExpressions[] = {
    {"1 + 2", 3, nullptr},
    {"", 0, nullptr},
    {"1 + 2 3", 3, nullptr},  // tokens after the expression are ignored
    {"'a' + 'b'", 0, "ab"},
    {"(2 + 3) * 4 mod 7", 6, nullptr},
    {"pi", 3.1415927410125732, nullptr},
};

TEST(CompilerExpressions, GiveTheirValues) { CheckResults(kExpressions, true); }

// The variable has to survive from one run to the next: k = 20 is set by a program and read by a
// separate expression, 20 * 2 + 1 = 41. CheckResults cannot be used here, because it resets the
// state before each row.
TEST(CompilerExpressions, ReadVariablesAtRunTime)
{
    ResetScriptState();
    ASSERT_TRUE(RunProgram("k = 20;").compiled);
    ScriptRun r = RunExpression("k * 2 + 1");
    EXPECT_DOUBLE_EQ(r.real, 41);
}

// A script that ends without return, or leaves through exit, gives 0: noreturn(4) + x is 0 + 4,
// and early(1) * 10 + early(0) is 0 * 10 + 5. The trailing comma in add2(2, 3,) adds no third
// argument. The scripts have to outlast the state reset that CheckResults does before each row.
TEST(CompilerScripts, TakeArgumentsAndRecurse)
{
    DefineScripts({{"add2", "return argument0 + argument1;"},
                   {"fib", "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2);"},
                   {"noreturn", "x = argument0;"},
                   {"early", "if argument0 exit; return 5;"}});
    const ResultCase cases[] = {
        {"return add2(2, 3);", 5, nullptr},
        {"return add2(2, 3,);", 5, nullptr},
        {"return add2('a', 'b');", 0, "ab"},
        {"return fib(15);", 610, nullptr},
        {"return noreturn(4) + x;", 4, nullptr},
        {"return early(1) * 10 + early(0);", 5, nullptr},
        {"return add2(add2(1, 2), add2(3, 4));", 10, nullptr},
    };
    CheckResults(cases, false);
    DefineScripts({});
}

// Printing calls make the order of evaluation visible. The last argument is evaluated first, and
// both sides of && run even when the left one is 0.
TEST(CompilerOrder, ArgumentsRightToLeftAndNoShortCircuit)
{
    // The script ignores its arguments; it exists only to take two, as show_debug_message accepts
    // just one.
    DefineScripts({{"two", "return 0;"}});
    ResetScriptState();
    EXPECT_EQ(RunProgram("two(show_debug_message('a'), show_debug_message('b'));").output, "b\na\n");
    EXPECT_EQ(RunProgram("r = 0 && show_debug_message('called');").output, "called\n");
    // A compound assignment evaluates the index twice, once to read the element and once to store
    // it, so a call in the index also has its side effects twice.
    EXPECT_EQ(RunProgram("a[show_debug_message('i')] += 1;").output, "i\ni\n");
    EXPECT_EQ(RunProgram("show_debug_message('a'); exit; show_debug_message('b');").output, "a\n");
    DefineScripts({});
}

// Three instances each add 1 to global.n, giving 3, while a break ends the whole with after the
// first one. The state is not reset between the runs, so each counting program sets global.n back
// to 0 itself.
TEST(CompilerWith, VisitsEveryInstanceOfAll)
{
    ResetScriptState();
    TestRoom room(100101);
    for (int i = 0; i < 3; ++i) room.Add(0);
    EXPECT_DOUBLE_EQ(RunProgram("global.n = 0; with (all) global.n += 1; return global.n;").real, 3);
    EXPECT_DOUBLE_EQ(RunProgram("global.n = 0; with (all) { global.n += 1; break } return global.n;").real, 1);
    // Reading the three ids back shows that each instance got its own w, 3 + 3 + 3 = 9. The ids
    // run on from the 100101 given to the room.
    EXPECT_DOUBLE_EQ(RunProgram("with (all) w = 3; return (100101).w + (100102).w + (100103).w;").real, 9);
}

TEST(CompilerInstances, ConstantIdsBeyondTheImmediateReachTheirInstance)
{
    ResetScriptState();
    // The ids surround the limit of the short form, which holds the id minus 100000 in 16 signed
    // bits: 132767 leaves 32767, the largest that fits, and 132768 is the first that does not.
    // 165536 leaves 65536, whose low 16 bits are 0, so a cut-off value would address instance
    // 100000 instead.
    for (int id : {132767, 132768, 165536, 200000, 2000000}) {
        SCOPED_TRACE(id);
        CInstance far(0, 0, id, 0, false);
        // The instance is a local object entered in the id map by hand. Its entry has to be taken
        // out again before the loop body ends, and eDelete_None is passed because the map does not
        // own the object.
        CInstance::ms_ID2Instance->Add(id, &far);
        std::string n = std::to_string(id);
        // The same name is set on both the far instance and the running one. 9 * 10 + 1 = 91 shows
        // they stayed apart; had both stores reached one instance, the result would be 1 * 10 + 1
        // = 11.
        ScriptRun r = RunProgram("(" + n + ").w = 9; w = 1; return (" + n + ").w * 10 + w;");
        ASSERT_TRUE(r.compiled) << r.error;
        EXPECT_DOUBLE_EQ(r.real, 91);
        CInstance::ms_ID2Instance->Delete(id, eDelete_None);
    }
}

// ---- the first compile error: message, line and position --------------------

struct ErrorCase {
    const char* source;
    const char* message;
    int line;
    int position;  // 1-based column within the line
};

// An error at the end of the text points one past the last character: "{ a = 1" has 7 characters
// and reports 8. A wrong operand found while folding is reported at the right operand, so "a = 1 /
// 0" gives 9; for a quoted text it is the first character inside the quotes, so "a = 1 | 's'"
// gives 10. A wrong argument count is reported at the closing bracket. "\r\n" counts as one line
// break, and columns start again at 1 on each line.
const ErrorCase kErrors[] = {
    {"a = 1 #", "Unexpected symbol.", 1, 7},
    {"a = 1 \\", "Unexpected symbol.", 1, 7},
    {"a = undefined_function(1)", "Unknown function or script: undefined_function", 1, 5},
    {"{ a = 1 } b = 2", "Program ends before end of the code.", 1, 11},
    {"{ a = 1", "Symbol  } expected.", 1, 8},
    {"switch (x) a = 1", "Symbol {  expected.", 1, 12},
    {"switch (x) { case 1 a = 2 }", "Symbol : expected.", 1, 21},
    {"switch (x) { default a = 2 }", "Symbol : expected.", 1, 22},
    {"switch (x) { case 1: a = 2", "Symbol  } expected.", 1, 27},
    {"do a = 1 b = 2", "Keyword until expected.", 1, 10},
    {"for i = 0", "Symbol ( expected.", 1, 5},
    {"for (i = 0; i < 3; i += 1 a = 1", "Symbol ) expected.", 1, 27},
    {"for (;;) {}", "Unexpected symbol in expression.", 1, 8},
    {"for (i = 0; i < 3;) {}", "Unexpected symbol in expression.", 1, 19},
    {"a = (1 + 2", "Symbol ) expected.", 1, 11},
    {"show_debug_message(1 2)", "Symbol , or ) expected.", 1, 22},
    {"show_debug_message(1", "Symbol ) expected.", 1, 21},
    {"show_debug_message(1, 2)", "Wrong number of arguments to function or script.", 1, 24},
    {"show_debug_message(,1)", "Unexpected symbol in expression.", 1, 20},
    {"-a = 5", "Variable name expected.", 1, 4},
    {"a.show_debug_message(1) = 1", "Variable name expected.", 1, 3},
    {"a.5 = 1", "Assignment operator expected.", 1, 2},
    {"a b", "Assignment operator expected.", 1, 3},
    {"var u = 1", "Unexpected symbol in expression.", 1, 7},
    {"var test_builtin", "Cannot redeclare a builtin variable.", 1, 5},
    {"globalvar a, test_builtin", "Cannot redeclare a builtin variable.", 1, 14},
    {"a[1, 2, 3] = 0", "Only 1- and 2-dimensional arrays are supported.", 1, 12},
    {"a[1", "Symbol ] expected.", 1, 4},
    {"a[1 2] = 0", "Symbol , or ] expected.", 1, 5},
    {"a = )", "Unexpected symbol in expression.", 1, 5},
    {"if (a)", "Unexpected end of code reached.", 1, 7},
    {"a = 1;\nb = ", "Unexpected symbol in expression.", 2, 5},
    {"a = 1\r\n  b = 2\r\n  c = #", "Unexpected symbol.", 3, 7},
    {"a = 'a' - 1", "Wrong type of arguments to -.", 1, 11},
    {"a = 'ab' * 3", "Wrong type of arguments to *.", 1, 12},
    {"a = 1 / 0", "Division by 0.", 1, 9},
    {"a = 5 div 0.5", "Division by 0.", 1, 11},
    {"a = 1 mod 0", "Modulo by 0.", 1, 11},
    {"a = 'a' == 1", "Cannot compare arguments.", 1, 12},
    {"a = 1 && 's'", "Wrong type of arguments for &&.", 1, 11},
    {"a = 1 | 's'", "Wrong type of arguments for |.", 1, 10},
    {"a = -'s'", "Wrong type of arguments to unary operator.", 1, 7},
    {"a = ('s').x", "Left hand side must be a real value.", 1, 7},
    {"a = 'x' b", "Assignment operator expected.", 1, 10},
};

// The parts of "Error in code at line L:\n   SOURCE LINE\n\nat position P: MESSAGE"; false
// when the report has another form.
bool ParseReport(const std::string& error, int* line, int* position, std::string* message)
{
    const std::string lead = "Error in code at line ", at = "\n\nat position ";
    if (error.rfind(lead, 0) != 0) return false;
    const size_t source = error.find(":\n   ", lead.size());
    // If the first search failed, source is npos and this search fails too, so both results can be
    // tested together below.
    const size_t where = error.find(at, source);
    // The first newline after the quoted source line has to be the one that begins the position
    // part. In the example the search starts at 25 and finds 33, so a report that quotes more than
    // one source line is refused.
    if (source == std::string::npos || where == std::string::npos || error.find('\n', source + 2) != where)
        return false;
    // The search starts behind the position part, so a ": " within the quoted source, as in a case
    // label, is not mistaken for the end of the number.
    const size_t colon = error.find(": ", where + at.size());
    if (colon == std::string::npos) return false;
    char* end = nullptr;
    *line = int(std::strtol(error.c_str() + lead.size(), &end, 10));
    // strtol stops at the first character that is not part of the number. That has to be the colon
    // found before, or something else stands in between. The output has already been written by
    // then, so callers may use the outputs only after a true result.
    if (end != error.c_str() + source) return false;
    *position = int(std::strtol(error.c_str() + where + at.size(), &end, 10));
    if (end != error.c_str() + colon) return false;
    *message = error.substr(colon + 2);
    return message->find('\n') == std::string::npos;
}

TEST(CompilerErrors, ReportTheFirstErrorWithLineAndPosition)
{
    // The built-in variable stays registered for the whole process, so the flag keeps a repeated
    // run of this test from adding it twice. Rows in kErrors that redeclare test_builtin depend on
    // it.
    static bool registered = false;
    if (!registered) {
        ScriptHarness_Init();
        Variable_BuiltIn_Add("test_builtin", nullptr, nullptr, false);
        registered = true;
    }
    for (const ErrorCase& c : kErrors) {
        SCOPED_TRACE(c.source);
        std::string error;
        ASSERT_FALSE(CompileProgram(c.source, &error));
        int line = 0, position = 0;
        std::string message;
        // The form of the report is checked before its parts, so a changed layout fails here with
        // the full text instead of as a wrong number.
        ASSERT_TRUE(ParseReport(error, &line, &position, &message)) << error;
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(position, c.position);
    }
}

// The error is in the middle line, so the report has to quote only that line, indented by three
// spaces, and leave out its neighbours.
TEST(CompilerErrors, ReportTheSourceLine)
{
    std::string error;
    ASSERT_FALSE(CompileProgram("a = 1\nb = )\nc = 2", &error));
    EXPECT_EQ(error, "Error in code at line 2:\n   b = )\n\nat position 5: Unexpected symbol in expression.");
}

// Depth is counted on the expression, not only on brackets: the chain has no brackets at all, yet
// 5000 additions are refused while 1000 compile. The operand b is a variable so that the sum
// cannot be folded into one constant, which would remove the depth. Both failures have to end in
// an ordinary compile error rather than exhaust the stack.
TEST(CompilerErrors, DeepNestingFailsCleanly)
{
    std::string deep = "a = " + std::string(5000, '(') + "1" + std::string(5000, ')');
    std::string error;
    ASSERT_FALSE(CompileProgram(deep, &error));
    EXPECT_NE(error.find("Code is nested too deeply."), std::string::npos);
    std::string chain = "a = 1";
    for (int i = 0; i < 5000; ++i) chain += " + b";
    ASSERT_FALSE(CompileProgram(chain, &error));
    EXPECT_NE(error.find("Code is nested too deeply."), std::string::npos);
    std::string fine = "a = 1";
    for (int i = 0; i < 1000; ++i) fine += " + b";
    EXPECT_TRUE(CompileProgram(fine, &error)) << error;
}

}  // namespace
