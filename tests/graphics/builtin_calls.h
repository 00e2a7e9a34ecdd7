// Calling built-ins from test text: the real value of an expression, and what a program
// printed (its error reports included) with the script state fresh before and after it.
#pragma once

#include "runtime/run_state.h"
#include "support/script_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace testgfx {

inline double Real(const std::string& expression)
{
    ScriptRun run = RunExpression(expression);
    EXPECT_TRUE(run.compiled) << expression << ": " << run.error;
    EXPECT_FALSE(run.isString) << expression;
    return run.real;
}

// Runs the source (the error window answering by itself) and gives what it printed.
inline std::string Reported(const std::string& source)
{
    ResetScriptState();
    ScriptRun run = RunProgram(source + " return 0;");
    EXPECT_TRUE(run.compiled) << run.error;
    ResetScriptState();
    g_Run.New_Room = ROOM_CHANGE_NONE;
    return run.output;
}

}  // namespace testgfx
