// Packed games of the dialogs, as bytecode and as source. With nobody there, dialogs
// asked at once are answered one at a time in the order asked, each through the
// asynchronous event with its map, and a blocking message answers none of them. With a
// person (xdotool on an X server of the test's own), a click on a button of the message
// box drawn in the window returns that button, and a plain message's box bears the game's
// name.
#include "script/function_registry.h"
#include "support/code_forms.h"
#include "support/desktop_window.h"
#include "support/private_display.h"
#include "support/script_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A person clicking at (x, y) of the runner's window every 0.2 s until done; before a box
// is up the clicks only reach the game.
void ClickUntil(const PrivateDisplay& display, int x, int y, const std::atomic<bool>& done)
{
    const std::string xdotool = "DISPLAY=" + display.Name() + " xdotool ";
    const std::string found = ShellOutput(xdotool + "search --sync --onlyvisible --name . 2>/dev/null | head -1");
    const std::string window = found.substr(0, found.find('\n'));
    const std::string click =
        xdotool + "mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1";
    for (int i = 0; i < 250 && !done; ++i) {
        ShellOutput(click + " 2>/dev/null");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// The script side of the dialogs (get_string_async, show_message_ext, ...) belongs to the
// interaction family; until that family binds them, these games cannot ask.
bool DialogBuiltinsBound()
{
    ScriptHarness_Init();
    int index = -1;
    const char* name = nullptr;
    TRoutine routine = nullptr;
    int argc = 0;
    if (!Code_Function_Find("get_string_async", &index)) return false;
    Code_Function_GET_the_function(index, &name, &routine, &argc);
    return routine != nullptr;
}

class DialogGame : public BothCodeForms {
protected:
    void SetUp() override
    {
        if (!DialogBuiltinsBound()) GTEST_SKIP() << "the interaction family does not bind the dialog built-ins yet";
    }
    // Plays the packed game with a person on an X server of the test's own, clicking at
    // (x, y) of the window until the game ends.
    gamerun::Run PlayClicking(int x, int y)
    {
        PrivateDisplay display;
        EXPECT_FALSE(display.Name().empty());
        gamerun::RunOptions options;
        options.environment = {"RUNNER_UNATTENDED=0", "DISPLAY=" + display.Name()};
        options.timeoutSeconds = 60;
        std::atomic<bool> done{false};
        std::thread person([&] { ClickUntil(display, x, y, done); });
        gamerun::Run run = gamerun::Play(Game(), options);
        done = true;
        person.join();
        return run;
    }
};

TEST_P(DialogGame, AsynchronousDialogsAnswerInTheOrderAsked)
{
    ASSERT_TRUE(PackGame("dialogs"));
    const gamerun::Run run = gamerun::Play(Game());
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::vector<std::string> expected = {
        "asked 14",
        "0 input status 1 [12abc] 12",
        "1 number status 0 [] 0",
        "2 question status 1 [1] 1",
        "3 message status 1",
        // The user name is split from the password by its length, not at its "#".
        "4 login status 1 [ann#lee] [pw#secret]",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
    // The blocking message comes before the queued one it does not answer, and the login
    // shows its user name but never its password.
    const size_t blocking = run.output.find("blocking over the queue");
    EXPECT_LT(blocking, run.output.find("Fourth")) << run.output;
    EXPECT_NE(run.output.find("Dialog login: ann#lee"), std::string::npos) << run.output;
    size_t shown = 0;
    for (size_t at = run.output.find("pw#secret"); at != std::string::npos; at = run.output.find("pw#secret", at + 1))
        ++shown;
    EXPECT_EQ(shown, 1u) << "only the game's own line holds the password: " << run.output;
}

TEST_P(DialogGame, AClickOnAButtonOfTheMessageBoxReturnsThatButton)
{
    if (ShellOutput("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(PackGame("dialogs_window"));
    // The middle button: in the 320 x 240 room the box grows across to hold the labels
    // (304 wide from x = 8, centres 76 apart), as high as the middle half; three buttons,
    // 20 high, 20 above its bottom.
    const gamerun::Run run = PlayClicking(160, 150);
    ASSERT_FALSE(run.timedOut) << run.output;
    const std::vector<std::string> log = run.GameLog();
    ASSERT_FALSE(log.empty()) << run.output << run.errors;
    EXPECT_EQ(log[0], "button 2") << run.output;
}

TEST_P(DialogGame, AnEntryLeftWithCancelStillLetsTheNextOneCome)
{
    if (ShellOutput("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(PackGame("dialogs_cancel"));
    // The entry's Cancel button: the box grows to hold the field and the labels, 270 wide
    // from x = 25, with the two buttons' centres 90 apart.
    const gamerun::Run run = PlayClicking(205, 150);
    ASSERT_FALSE(run.timedOut) << run.output;
    const std::vector<std::string> expected = {"first status 0 []", "second status 0 []"};
    EXPECT_EQ(run.GameLog(), expected) << run.output << run.errors;
}

// The plain message box is titled with the game's name: the person finds it by that title
// and closes it with Return.
TEST_P(DialogGame, APlainMessageBoxIsTitledWithTheGamesName)
{
    if (ShellOutput("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(PackGame("dialogs_title"));
    PrivateDisplay display;
    ASSERT_FALSE(display.Name().empty());
    gamerun::RunOptions options;
    options.environment = {"RUNNER_UNATTENDED=0", "DISPLAY=" + display.Name()};
    options.timeoutSeconds = 60;
    std::atomic<bool> done{false};
    std::thread person([&] {
        for (int i = 0; i < 250 && !done; ++i) {
            if (const unsigned long box = gamerun::DialogTitled("Title Test")) {
                ShellOutput("DISPLAY=" + display.Name() + " xdotool windowfocus --sync " + std::to_string(box) +
                            " key Return 2>&1");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const gamerun::Run run = gamerun::Play(Game(), options);
    done = true;
    person.join();
    ASSERT_FALSE(run.timedOut) << "no box titled with the game's name\n" << run.output;
    EXPECT_EQ(run.GameLog(), std::vector<std::string>{"after the message"}) << run.output << run.errors;
}

INSTANTIATE_BOTH_CODE_FORMS(DialogGame);

}  // namespace
