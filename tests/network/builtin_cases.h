// Calls of the online-service built-ins checked as a table: each case names the built-in,
// its arguments, the answer (a real or a text), the run-time error it must report (or
// none) and a line it must print on the console (or none).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/textmath_call.h"
#include "script/error.h"
#include "support/script_harness.h"

namespace servicetest {

using textmath::Arg;

struct Answer {
    bool text;
    double real = 0;
    std::string string;
    Answer(double v) : text(false), real(v) {}
    Answer(int v) : text(false), real(v) {}
    Answer(const char* s) : text(true), string(s) {}
};

struct Case {
    const char* name;
    std::vector<Arg> args;
    Answer answer;
    const char* error = "";    // the run-time error reported, "" for none
    const char* console = "";  // a line printed on the console, "" for none
};

// The message of the error shown since the last call, or "" when none.
inline std::string TakeError()
{
    std::string message;
    if (g_Errors.Display_Error_Occurred && g_Errors.Display_Error_Message != nullptr)
        message = g_Errors.Display_Error_Message;
    g_Errors.Display_Error_Occurred = false;
    g_Errors.aborterror = false;
    return message;
}

inline void ExpectCases(const std::vector<Case>& cases)
{
    g_Options.option_displayerrors = false;
    TakeError();
    for (const Case& c : cases) {
        const std::string where = std::string(c.name) + " with " + std::to_string(c.args.size()) + " arguments";
        textmath::Result r;
        std::string printed;
        {
            ConsoleCapture console;
            r = textmath::Call(c.name, c.args);
            printed = console.Text();
        }
        if (c.answer.text) {
            EXPECT_TRUE(r.IsString()) << where;
            EXPECT_EQ(r.text, c.answer.string) << where;
        } else {
            EXPECT_FALSE(r.IsString()) << where;
            EXPECT_EQ(r.real, c.answer.real) << where;
        }
        const std::string error = TakeError();
        if (*c.error == '\0') {
            EXPECT_EQ(error, "") << where;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << where << ": " << error;
        }
        if (*c.console != '\0') {
            EXPECT_NE(printed.find(c.console), std::string::npos) << where << ": " << printed;
        }
    }
}

}  // namespace servicetest
