// A fixture for the buffer, file, INI, find and JSON built-ins: the game's
// folders laid out in a temporary place, the built-ins registered once, and
// errors reported without a window and taken back one by one.
#pragma once

#include <optional>

#include "foundation/file_fixture.h"
#include "textmath_call.h"

#include "library/buffer_builtins.h"
#include "library/file_builtins.h"
#include "library/ini_builtins.h"
#include "library/registry_builtins.h"

using textmath::Arg;
using textmath::Call;
using textmath::Result;

class LibraryTest : public FileAreaTest {
protected:
    void SetUp() override
    {
        textmath::RegisterFamilies();  // every family, through the registration pass
        FileAreaTest::SetUp();
        option_displayerrors = false;
        Error_Reset();
    }
    void TearDown() override
    {
        // Nothing a test left open reaches the next one.
        File_Reset();
        Call("file_find_close");
        MemoryManager::Free(KVTSL_ini_close());
        g_registry.Clear();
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

    // One misuse of a built-in: the message it must report and, when given,
    // the real it must return.
    struct MessageCase {
        const char* name;
        std::vector<Arg> args;
        const char* message;
        std::optional<double> preset = std::nullopt;
    };
    static void ExpectMessages(const std::vector<MessageCase>& cases)
    {
        for (const MessageCase& c : cases) {
            Result r = Call(c.name, c.args);
            if (c.preset) {
                EXPECT_FALSE(r.IsString()) << c.name;
                EXPECT_EQ(r.real, *c.preset) << c.name << " " << c.message;
            }
            EXPECT_TRUE(Reported(c.message)) << c.name << " " << c.message;
        }
    }

    // What the calls printed to the debug console.
    static void StartConsole() { testing::internal::CaptureStdout(); }
    static std::string ConsoleText() { return testing::internal::GetCapturedStdout(); }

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
