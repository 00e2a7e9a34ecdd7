// External library calls: the external_* built-ins on this platform (nothing
// can be defined), their argument checks, and the call layer's marshalling
// over functions of this test program entered as a binder would enter them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory_manager.h"
#include "script/engine_state.h"
#include "script/external.h"
#include "script/function_registry.h"
#include "script/vm.h"
#include "support/script_harness.h"

namespace {

// Checks two sides of external calls: how the built-ins answer when a definition is refused, and
// how DLL_Call hands values to real C++ functions. For the first, tests run scripts or enter a
// built-in straight from the function table. For the second, Enter puts records over local
// functions into the engine's table, scripts or DLL_Call use the returned handles, and g_calls and
// g_received show whether and how a call arrived. The table belongs to the engine, so the fixture
// empties it after each test and a handle is good only within the test that made it.
const char kDefineFailed[] = "Error defining an external function.";

class External : public testing::Test {
protected:
    void SetUp() override { ResetScriptState(); }
    void TearDown() override
    {
        // Records entered by a test point at functions and data of this program, and a leftover
        // one would upset the test that expects function_number to be 0. The flag is engine state
        // too, so it is put back whatever the test left in it.
        DLL_ClearFunctions();
        g_ScriptEngine.extensions.ExtDisabled = false;
    }
};

bool Mentions(const std::string& output, const char* text) { return output.find(text) != std::string::npos; }

TEST_F(External, NothingCanBeDefinedOnThisPlatform)
{
    ScriptRun r = RunProgram("return external_define0('lib', 'f', ty_real);");
    ASSERT_TRUE(r.compiled) << r.error;
    EXPECT_EQ(r.real, -1);
    EXPECT_TRUE(Mentions(r.output, kDefineFailed)) << r.output;

    // With nothing defined, handle 0 is as much out of range as -1. The last source takes the
    // variadic route, the others the numbered built-ins.
    for (const char* source : {"return external_call0(-1);", "return external_free('lib');",
                               "return external_call2(0, 'a', 1);", "return external_call(-1, 1, 2);"}) {
        SCOPED_TRACE(source);
        ScriptRun call = RunProgram(source);
        ASSERT_TRUE(call.compiled) << call.error;
        EXPECT_FALSE(call.isString);
        EXPECT_EQ(call.real, 0);
        EXPECT_EQ(call.output, "") << "a call that cannot be made says nothing";
    }
    // A failed definition must not leave a half-filled record behind, so the count stays at zero.
    EXPECT_EQ(g_ScriptEngine.extensions.function_number, 0);
}

TEST_F(External, EveryDefineBuiltinReportsTheFailedDefinition)
{
    // Up to external_define4 there is one kind per argument plus one for the result, so
    // external_define2 takes three kinds after the two names. From external_define5 on a single
    // kind follows the names.
    const char* defines[] = {
        "external_define('lib', 'f', dll_cdecl, ty_real, 0)",
        "external_define('lib', 'f', dll_stdcall, ty_string, 2, ty_string, ty_real)",
        "external_define1('lib', 'f', ty_string, ty_real)",
        "external_define2('lib', 'f', ty_real, ty_string, ty_real)",
        "external_define3('lib', 'f', 0, 0, 1, 1)",
        "external_define4('lib', 'f', 0, 0, 0, 0, 0)",
        "external_define5('lib', 'f', ty_real)",
        "external_define6('lib', 'f', ty_real)",
        "external_define7('lib', 'f', ty_string)",
        "external_define8('lib', 'f', ty_real)",
    };
    for (const char* define : defines) {
        SCOPED_TRACE(define);
        ScriptRun r = RunProgram(std::string("return ") + define + ";");
        ASSERT_TRUE(r.compiled) << r.error;
        EXPECT_EQ(r.real, -1);
        EXPECT_TRUE(Mentions(r.output, kDefineFailed)) << r.output;
    }
}

// Calls a built-in the way the interpreter does, with any number of arguments
// (game-file code is not held to the compiler's limit of 16).
struct BuiltinCall {
    double real = 0;
    bool isString = false;
    std::string output;
};

BuiltinCall CallBuiltin(const char* name, std::vector<RValue> args)
{
    int index = -1;
    // A fatal assertion needs a function that returns void, so this one only records the failure,
    // and the test on index below keeps -1 from being used as a table index.
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    BuiltinCall call;
    if (index < 0) return call;
    RValue result;
    {
        ConsoleCapture capture;
        // The count passed is the size of the vector, not the registered count, which is how short
        // and overlong calls reach the routine.
        g_ScriptEngine.functions.the_functions[index].f_routine(result, HarnessInstance(), HarnessInstance(),
                                                                int(args.size()), args.data());
        // The text has to be fetched before the block ends, because the capture lives only inside
        // it.
        call.output = capture.Text();
    }
    // Both values are read before the result is freed. The arguments are freed here as well, so a
    // caller hands its values over and must not use them afterwards.
    call.real = result.real;
    call.isString = result.IsString();
    result.Free();
    for (RValue& a : args) a.Free();
    return call;
}

// library, function, convention 0, result kind 0, k, then the kinds.
std::vector<RValue> DefineArguments(double k, std::initializer_list<double> kinds)
{
    // The count k lands at index 4 and the kinds start at index 5. Nothing compares k with the
    // number of kinds, so a mismatch can be built on purpose: k = 2 with one kind gives six
    // arguments where seven are needed.
    std::vector<RValue> args = {RValue::String("lib"), RValue::String("f"), RValue(0.0), RValue(0.0), RValue(k)};
    for (double kind : kinds) args.push_back(RValue(kind));
    return args;
}

// external_define's checks, in their order; a refused call leaves the real 0.
TEST_F(External, DefineChecksItsArgumentsInOrder)
{
    const char* const kWrongNumber = "Wrong number of arguments to external_define()";
    const char* const kTooMany = "DLL functions can have at most 16 arguments";
    const char* const kNoStrings = "DLL functions with more than 4 arguments cannot have string arguments";
    const std::initializer_list<double> seventeenStrings = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::initializer_list<double> sixteenReals = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A row that expects kDefineFailed passed the argument checks and ends in -1, while a row
    // stopped by a check keeps 0. Both 1.5 and 2.5 become 2, so halves go to the even number. With
    // five arguments a kind of 2 is refused although it is not the string kind, but 0.4 comes out
    // as 0 and is accepted.
    struct Case {
        const char* what;
        std::vector<RValue> args;
        const char* message;
        double result;
    } cases[] = {
        {"four arguments", {RValue::String("lib"), RValue::String("f"), RValue(0.0), RValue(0.0)}, kWrongNumber, 0},
        {"count 2, one kind", DefineArguments(2, {0}), kWrongNumber, 0},
        {"count 0, one kind", DefineArguments(0, {0}), kWrongNumber, 0},
        {"count 1.5 rounds to 2", DefineArguments(1.5, {0, 0}), kDefineFailed, -1},
        {"count 2.5 rounds to 2", DefineArguments(2.5, {0, 0}), kDefineFailed, -1},
        // All seventeen kinds are strings: the count is refused before the kinds are looked at.
        {"count 17", DefineArguments(17, seventeenStrings), kTooMany, 0},
        {"count 5, a kind 2", DefineArguments(5, {0, 0, 0, 0, 2}), kNoStrings, 0},
        {"count 5, a kind 0.4", DefineArguments(5, {0, 0, 0, 0, 0.4}), kDefineFailed, -1},
        {"count 16", DefineArguments(16, sixteenReals), kDefineFailed, -1},
        // Up to four arguments any kind is accepted (2 counts as a real).
        {"count 4, kinds 2 1 0 2", DefineArguments(4, {2, 1, 0, 2}), kDefineFailed, -1},
    };
    // The loop variable is not const because the arguments are moved out of the row, so each row
    // can be used once.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetScriptState();
        BuiltinCall r = CallBuiltin("external_define", std::move(c.args));
        EXPECT_EQ(r.real, c.result);
        EXPECT_TRUE(Mentions(r.output, c.message)) << r.output;
        // The other three messages must be absent, which shows that the first failed check ended
        // the call. Seventeen string kinds break two rules but may print only the message about
        // the count.
        for (const char* other : {kWrongNumber, kTooMany, kNoStrings, kDefineFailed})
            if (std::strcmp(other, c.message) != 0) {
                EXPECT_FALSE(Mentions(r.output, other)) << r.output;
            }
    }
}

// Game-file code may call a numbered built-in with fewer arguments than it is
// registered with: nothing is read past them.
TEST_F(External, NumberedBuiltinsIgnoreShortCalls)
{
    for (const char* name :
         {"external_define3", "external_define8", "external_call4", "external_call0", "external_free"}) {
        SCOPED_TRACE(name);
        // The data pointer of an empty vector may be null, so a routine has to look at the count
        // before it touches its first argument. Even the define forms give 0 here, not -1, because
        // no definition is attempted.
        BuiltinCall r = CallBuiltin(name, {});
        EXPECT_EQ(r.real, 0);
        EXPECT_EQ(r.output, "");
    }
}

// ---- the call layer over functions of this program --------------------------

double g_received[16];
// Counts entries into the local functions below. The fixture does not reset it, so a test that
// reads it sets it to 0 first.
int g_calls = 0;

double Sum2(double a, double b)
{
    ++g_calls;
    return a + b;
}

// The returned pointer leads into a static string, so it outlives the call but changes with the
// next one. The cast drops the fraction, so 2.4 gives "x2".
const char* Greet(const char* name, double times)
{
    ++g_calls;
    static std::string text;
    text = std::string(name ? name : "(null)") + " x" + std::to_string(int(times));
    return text.c_str();
}

const char* Nothing()
{
    ++g_calls;
    return nullptr;
}

// The -1 tells a null pointer from an empty text, whose length would be 0.
double TakesText(const char* text)
{
    ++g_calls;
    return text ? double(std::strlen(text)) : -1.0;
}

// Keeps the arguments in their order for the tests and mixes the first and sixth into the result,
// so 1 to 6 give 1 * 100 + 6 = 106.
double Sixteen(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8,
               double a9, double a10, double a11, double a12, double a13, double a14, double a15)
{
    ++g_calls;
    const double all[16] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15};
    std::memcpy(g_received, all, sizeof all);
    return a0 * 100 + a5;
}

// Only the address matters: it gives a record a library handle that is not null, without which
// DLL_Call would make no call.
int g_libraryStandIn;

// Enters the function as a binder would after loading its library.
int Enter(void* proc, std::initializer_list<int> kinds, int resultKind, int convention = DLL_CDECL)
{
    // The record is handed to DLL_AddFunction, whose return value is the handle that scripts and
    // DLL_Call use.
    DLL_RFunction* f = new DLL_RFunction();
    f->m_pLibraryName = KVStrDup("test");
    f->m_pFunctionName = KVStrDup("entry");
    f->m_pHandle = &g_libraryStandIn;
    f->m_pProc = proc;
    f->m_convention = convention;
    f->m_argumentCount = int(kinds.size());
    int i = 0;
    // The kinds are written without a bound check, so a list must fit the record's array. The
    // longest one used here has sixteen entries.
    for (int k : kinds) f->m_argumentKinds[i++] = k;
    f->m_resultKind = resultKind;
    return DLL_AddFunction(f);
}

TEST_F(External, CallsPassRealsAndTextsInTheRecordsShape)
{
    g_calls = 0;
    const int sum = Enter(reinterpret_cast<void*>(&Sum2), {DLL_KIND_REAL, DLL_KIND_REAL}, DLL_KIND_REAL);
    // Entered with the other convention to show that arguments and result come through the same
    // way.
    const int greet =
        Enter(reinterpret_cast<void*>(&Greet), {DLL_KIND_STRING, DLL_KIND_REAL}, DLL_KIND_STRING, DLL_STDCALL);
    const int nothing = Enter(reinterpret_cast<void*>(&Nothing), {}, DLL_KIND_STRING);
    const int text = Enter(reinterpret_cast<void*>(&TakesText), {DLL_KIND_STRING}, DLL_KIND_REAL);
    struct Case {
        std::string source;
        bool isString;
        double real;
        const char* text;
    } cases[] = {
        {"return external_call2(" + std::to_string(sum) + ", 1.25, 2);", false, 3.25, ""},
        {"return external_call(" + std::to_string(sum) + ", 40, 2);", false, 42, ""},
        {"return external_call2(" + std::to_string(greet) + ", 'ann', 3);", true, 0, "ann x3"},
        {"return external_call(" + std::to_string(greet) + ", 'bob', 2.4);", true, 0, "bob x2"},
        // A null text comes back as a string without text.
        {"return external_call0(" + std::to_string(nothing) + ");", true, 0, ""},
        // A real where the record says string passes a null text; a string where it says real passes 0.
        {"return external_call1(" + std::to_string(text) + ", 'four');", false, 4, ""},
        {"return external_call1(" + std::to_string(text) + ", 12);", false, -1, ""},
        {"return external_call2(" + std::to_string(sum) + ", 'seven', 5);", false, 5, ""},
    };
    // Goes up by one per row, so a row that made no call or two calls fails at once. After the
    // eight rows it also serves as the reference for the refused call.
    int calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ScriptRun r = RunProgram(c.source);
        ASSERT_TRUE(r.compiled) << r.error;
        EXPECT_EQ(r.isString, c.isString);
        EXPECT_DOUBLE_EQ(r.real, c.real);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(g_calls, ++calls);
    }

    // A count that differs from the definition makes no call.
    ScriptRun wrong = RunProgram("return external_call1(" + std::to_string(sum) + ", 1);");
    EXPECT_EQ(wrong.real, 0);
    EXPECT_FALSE(wrong.isString);
    EXPECT_EQ(g_calls, calls);
}

TEST_F(External, FiveToSixteenRealsArriveAsSixteen)
{
    g_calls = 0;
    // Bytes of 0xFF form NaN, which equals no number, so a slot the call did not fill cannot pass
    // for the expected 0.
    std::memset(g_received, 0xFF, sizeof g_received);
    // The record names six reals but the function takes sixteen, so the call layer has to supply
    // zeros for the other ten.
    const int six = Enter(reinterpret_cast<void*>(&Sixteen), {0, 0, 0, 0, 0, 0}, DLL_KIND_REAL);
    ScriptRun r = RunProgram("return external_call6(" + std::to_string(six) + ", 1, 2, 3, 4, 5, 6);");
    ASSERT_TRUE(r.compiled) << r.error;
    EXPECT_EQ(r.real, 106);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g_received[i], i + 1);
    for (int i = 6; i < 16; ++i) EXPECT_EQ(g_received[i], 0) << "argument " << i;

    // Sixteen values and a handle make seventeen arguments, more than compiled script may pass, so
    // DLL_Call is used directly. The values run from 10 to 25, which gives 10 * 100 + 15 = 1015.
    RValue args[16];
    for (int i = 0; i < 16; ++i) args[i] = RValue(i + 10.0);
    const int all = Enter(reinterpret_cast<void*>(&Sixteen), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                          DLL_KIND_REAL, DLL_STDCALL);
    // Starting from a string shows that the call replaces the kind of the result as well as its
    // number.
    RValue result = RValue::String("old");
    DLL_Call(all, 16, args, &result);
    EXPECT_FALSE(result.IsString());
    EXPECT_EQ(result.real, 1015);
    EXPECT_EQ(g_received[15], 25);
    EXPECT_EQ(g_calls, 2);
}

TEST_F(External, NoCallWhileExtensionsAreDisabledOrTheRecordCannotServe)
{
    g_calls = 0;
    const int sum = Enter(reinterpret_cast<void*>(&Sum2), {0, 0}, DLL_KIND_REAL);
    const int greet = Enter(reinterpret_cast<void*>(&Greet), {1, 0}, DLL_KIND_STRING);
    const int unloaded = Enter(reinterpret_cast<void*>(&Sum2), {0, 0}, DLL_KIND_REAL);
    // The record keeps its slot and its function pointer. Losing the library handle alone must be
    // enough to prevent the call.
    g_ScriptEngine.extensions.function_loaded[unloaded]->m_pHandle = nullptr;
    RValue args[2] = {RValue(1.0), RValue(2.0)};

    // The function_number row tries the first index past the records. The row with n = 3 passes an
    // array of two values, so the count must be compared before the arguments are read.
    struct Case {
        int handle;
        int n;
        bool disabled;
    } cases[] = {
        {sum, 2, true},
        {greet, 2, true},
        {unloaded, 2, false},
        {-1, 2, false},
        {g_ScriptEngine.extensions.function_number, 2, false},
        {sum, 3, false},
        {sum, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "handle " << c.handle << " n " << c.n << " disabled " << c.disabled);
        g_ScriptEngine.extensions.ExtDisabled = c.disabled;
        // A refused call still has to turn the old string into the real 0.
        RValue result = RValue::String("old");
        DLL_Call(c.handle, c.n, args, &result);
        EXPECT_FALSE(result.IsString());
        EXPECT_EQ(result.real, 0);
    }
    EXPECT_EQ(g_calls, 0);
}

// external_call with more arguments than any definition takes matches none and
// writes nothing past its block of 17.
TEST_F(External, CallWithMoreThanSeventeenArgumentsMatchesNothing)
{
    g_calls = 0;
    Enter(reinterpret_cast<void*>(&Sum2), {0, 0}, DLL_KIND_REAL);
    // The handle value 0 comes first and twenty texts follow, so the built-in receives 21
    // arguments.
    std::vector<RValue> args = {RValue(0.0)};
    for (int i = 0; i < 20; ++i) args.push_back(RValue::String("x"));
    BuiltinCall r = CallBuiltin("external_call", std::move(args));
    EXPECT_EQ(r.real, 0);
    EXPECT_EQ(g_calls, 0);
}

}  // namespace
