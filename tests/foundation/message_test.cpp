// The error window: the message box the shell hands down, or a printed copy.
#include "foundation/message.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string g_Shown;

bool ShowingBox(const char* title, const char* text)
{
    g_Shown = std::string(title) + ": " + text;
    return true;
}

bool FailingBox(const char*, const char*)
{
    g_Shown = "tried";
    return false;
}

TEST(Message, TheBoxHandedDownShowsTheTextElseItIsPrinted)
{
    struct Case {
        const char* name;
        MessageBoxHook box;
        const char* unattended;
        const char* shown;
        bool printed;
    };
    const Case cases[] = {
        {"box", ShowingBox, "0", "Error: disk full", false},
        {"box that fails", FailingBox, "0", "tried", true},
        {"no box", nullptr, "0", "", true},
        {"unattended", ShowingBox, "1", "", true},
    };
    const char* saved = std::getenv("RUNNER_UNATTENDED");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string unattended = saved != nullptr ? saved : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("RUNNER_UNATTENDED", c.unattended, 1);
        const MessageBoxHook previous = Message_SetBox(c.box);
        // Cleared for each case, since an empty string is how a box that was never called is
        // recognised.
        g_Shown.clear();
        testing::internal::CaptureStdout();
        ShowMessage("disk full");
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(g_Shown, c.shown);
        EXPECT_EQ(printed, c.printed ? "disk full\n" : "");
        // Message_SetBox returns the box it replaces, so this restores the earlier one and checks
        // the installed one together.
        EXPECT_EQ(Message_SetBox(previous), c.box);
    }
    if (saved != nullptr)
        setenv("RUNNER_UNATTENDED", unattended.c_str(), 1);
    else
        unsetenv("RUNNER_UNATTENDED");
}

}  // namespace
