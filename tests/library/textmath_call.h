// Calls the maths, string, date and digest built-ins the way the interpreter
// does: found by name in the function registry, given RValue arguments, the
// result preset to the real 0 and the arguments released afterwards.
#pragma once

#include "gamedata/options.h"
#include "library/date_builtins.h"
#include "library/digest_builtins.h"

#include "library/maths_builtins.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/rvalue.h"
#include "support/script_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace textmath {

// One script argument: a real, a string, or a string value without text.
struct Arg {
    enum Kind { Real, Text, NoText } kind;
    double real = 0.0;
    std::string text;

    Arg(double v) : kind(Real), real(v) {}
    Arg(int v) : kind(Real), real(v) {}
    Arg(const char* s) : kind(Text), text(s) {}
    Arg(const std::string& s) : kind(Text), text(s) {}
    static Arg None()
    {
        Arg a(0.0);
        a.kind = NoText;
        return a;
    }
};

// What a call gave back, copied out of the result value.
struct Result {
    int kind = VALUE_REAL;
    double real = 0.0;
    bool hasText = false;
    std::string text;

    bool IsString() const { return kind == VALUE_STRING; }
};

// The registration pass registers the maths and date families; a family
// whose own registration routine is not built yet is added here.
inline void RegisterFamilies()
{
    static bool registered = [] {
        ScriptHarness_Init();
        int index = -1;
        if (!Code_Function_Find("date_current_datetime", &index)) InitDateFunctions();
        return true;
    }();
    (void)registered;
}

inline TRoutine Find(const char* name)
{
    RegisterFamilies();
    int index = -1;
    if (!Code_Function_Find(name, &index) || index < 0 || index >= CALLABLE_SCRIPT_BASE) return nullptr;
    const char* found = nullptr;
    TRoutine routine = nullptr;
    int argc = 0;
    Code_Function_GET_the_function(index, &found, &routine, &argc);
    return routine;
}

inline Result Call(const char* name, const std::vector<Arg>& args = {})
{
    TRoutine routine = Find(name);
    Result out;
    if (routine == nullptr) {
        ADD_FAILURE() << "no built-in " << name;
        return out;
    }
    std::vector<RValue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].kind == Arg::Real)
            values[i] = RValue(args[i].real);
        else
            values[i] = RValue::String(args[i].kind == Arg::Text ? args[i].text.c_str() : nullptr);
    }
    RValue result;
    routine(result, nullptr, nullptr, static_cast<int>(values.size()), values.data());
    out.kind = result.kind;
    if (result.IsString()) {
        const char* s = result.GetString();
        out.hasText = s != nullptr;
        if (s != nullptr) out.text.assign(s, static_cast<size_t>(result.StringLength()));
    } else {
        out.real = result.real;
    }
    result.Free();
    for (RValue& v : values) v.Free();
    return out;
}

inline double Real(const char* name, const std::vector<Arg>& args = {})
{
    Result r = Call(name, args);
    EXPECT_FALSE(r.IsString()) << name;
    return r.real;
}

inline std::string Text(const char* name, const std::vector<Arg>& args = {})
{
    Result r = Call(name, args);
    EXPECT_TRUE(r.IsString()) << name;
    return r.text;
}

// One call and the real it must give (NaN matches NaN).
struct RealCase {
    const char* name;
    std::vector<Arg> args;
    double expected;
};

inline void ExpectReals(const std::vector<RealCase>& cases)
{
    for (const RealCase& c : cases) {
        double got = Real(c.name, c.args);
        std::string where = std::string(c.name) + " case " + std::to_string(&c - cases.data());
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << where << " gave " << got;
        } else {
            EXPECT_EQ(got, c.expected) << where;
        }
    }
}

// Errors are reported without a window, and each test starts with none shown.
class BuiltinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_Options.option_displayerrors = false;
        g_Errors.aborterror = false;
        ClearError();
    }
    void TearDown() override { g_Errors.aborterror = false; }

    static void ClearError() { g_Errors.Display_Error_Occurred = false; }
    // The message of the error shown since the last check, or "" when none.
    static std::string TakeError()
    {
        std::string message;
        if (g_Errors.Display_Error_Occurred && g_Errors.Display_Error_Message != nullptr)
            message = g_Errors.Display_Error_Message;
        g_Errors.Display_Error_Occurred = false;
        g_Errors.aborterror = false;
        return message;
    }
};

}  // namespace textmath
