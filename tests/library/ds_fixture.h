// Shared fixture of the data-structure tests: empty tables before and after
// every test, calls through the registered built-ins, and captured reports.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/memory_manager.h"
#include "gamedata/options.h"
#include "library/ds_builtins.h"
#include "library/ds_ids.h"
#include "library/ds_text.h"
#include "library/ds_value.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/rvalue.h"

// A value that releases its text when it goes.
struct Value {
    RValue v;
    Value() = default;
    Value(double real) : v(real) {}
    Value(const char* text) : v(RValue::String(text)) {}
    Value(const Value& other) { v.CopyFrom(other.v); }
    Value& operator=(const Value& other)
    {
        v.CopyFrom(other.v);
        return *this;
    }
    ~Value() { v.Free(); }
    static Value Absent()
    {
        Value value;
        value.v.kind = VALUE_STRING;
        value.v.str = nullptr;
        return value;
    }
    // A value whose kind word carries marker bits (as JSON decoding makes them).
    static Value Kind(int kind, double real)
    {
        Value value(real);
        value.v.kind = kind;
        return value;
    }
    bool IsString() const { return v.kind == VALUE_STRING; }
    double Real() const { return v.GetReal(); }
    std::string Text() const { return v.GetString() ? v.GetString() : ""; }
};

// The text form a structure writes, as a string.
template <typename T>
std::string TextOf(const T& structure)
{
    return DS_TextOf(structure);
}

class DsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            InitDataStructuresFunctions();
            registered = true;
        }
        DS_DestroyAll();
        DS_SetPrecision(1e-08);
        option_displayerrors = false;
        option_aborterrors = false;
        aborterror = false;
        Display_Error_Occurred = false;
    }
    void TearDown() override { DS_DestroyAll(); }

    // Calls a registered built-in by name with the given arguments.
    static Value Call(const char* name, std::initializer_list<Value> arguments = {})
    {
        TRoutine routine = nullptr;
        for (int i = 0; i < g_ScriptEngine.functions.the_numb; ++i)
            if (std::strcmp(g_ScriptEngine.functions.the_functions[i].f_name, name) == 0) {
                routine = g_ScriptEngine.functions.the_functions[i].f_routine;
                break;
            }
        EXPECT_NE(routine, nullptr) << name;
        std::vector<RValue> args;
        for (const Value& a : arguments) {
            RValue copy;
            copy.CopyFrom(a.v);
            args.push_back(copy);
        }
        Value result;
        if (routine) routine(result.v, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        for (RValue& a : args) a.Free();
        return result;
    }

    // Whether a call since the last question reported the shared error (and forgets it).
    static bool Reported()
    {
        bool reported = Display_Error_Occurred && Display_Error_Message &&
                        std::strstr(Display_Error_Message, "Data structure with index does not exist.") != nullptr;
        Display_Error_Occurred = false;
        return reported;
    }
};

// What the console prints while the statement runs.
#define CAPTURE_STDOUT(statement)                                                                                      \
    ([&]() {                                                                                                           \
        std::fflush(stdout);                                                                                           \
        ::testing::internal::CaptureStdout();                                                                          \
        statement;                                                                                                     \
        std::fflush(stdout);                                                                                           \
        return ::testing::internal::GetCapturedStdout();                                                               \
    }())
