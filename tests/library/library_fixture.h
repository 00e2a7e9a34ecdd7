// A fixture for the buffer, file, INI, find and JSON built-ins: the game's
// folders laid out in a temporary place, the families registered once, and
// errors reported without a window and taken back one by one.
#pragma once

#include "foundation/file_fixture.h"
#include "textmath_call.h"

#include "library/buffer_builtins.h"

using textmath::Arg;
using textmath::Call;
using textmath::Result;

class LibraryTest : public FileAreaTest {
protected:
    void SetUp() override
    {
        static bool registered = [] {
            InitBufferFunctions();
            return true;
        }();
        (void)registered;
        FileAreaTest::SetUp();
        option_displayerrors = false;
        aborterror = false;
        Display_Error_Occurred = false;
    }
    void TearDown() override
    {
        aborterror = false;
        FileAreaTest::TearDown();
    }

    // The message of the error shown since the last check, or "" when none.
    static std::string TakeError()
    {
        std::string message;
        if (Display_Error_Occurred && Display_Error_Message != nullptr) message = Display_Error_Message;
        Display_Error_Occurred = false;
        aborterror = false;
        return message;
    }
    // True when exactly this message was reported since the last check.
    static bool Reported(const std::string& message)
    {
        std::string shown = TakeError();
        return shown.find(":\n\n\n" + message + "\n") != std::string::npos;
    }
    static bool Quiet() { return TakeError().empty(); }

    static double Real(const char* name, const std::vector<Arg>& args = {})
    {
        Result r = Call(name, args);
        EXPECT_FALSE(r.IsString()) << name;
        return r.real;
    }
    static std::string Text(const char* name, const std::vector<Arg>& args = {})
    {
        Result r = Call(name, args);
        EXPECT_TRUE(r.IsString()) << name;
        return r.text;
    }
};
