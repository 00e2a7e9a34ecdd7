// Keys and the mouse reaching a packed game through the runner's window, sent as a person
// would with xdotool (keys and clicks to the window itself), and the recording of that
// input played back.
#include "support/game_run.h"
#include "support/private_display.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using gamerun::Play;
using gamerun::RunOptions;
using gamerun::WindowInput;

namespace {

// The steps of tests/games/input last 200 ms; input sent 60 ms after a step printed its
// line arrives between two steps, so each action below lands in a step of its own.
constexpr int kMidStep = 60;

WindowInput After(const std::string& line, std::vector<std::string> words)
{
    return WindowInput{line, kMidStep, std::move(words)};
}

// The game's step lines of one kind ("keys", "text" or "mouse") without their step numbers,
// each run of equal lines once, from the first that reads `from` (the pointer is wherever
// it was until the test moves it to a place of its own).
std::vector<std::string> Changes(const gamerun::Run& run, const std::string& kind, const std::string& from)
{
    std::vector<std::string> changes;
    for (const std::string& line : run.GameLog()) {
        if (line.rfind("step ", 0) != 0) continue;
        const std::string state = line.substr(line.find(' ', 5) + 1);
        if (state.rfind(kind + " ", 0) != 0) continue;
        if (changes.empty() && state != from) continue;
        if (changes.empty() || changes.back() != state) changes.push_back(state);
    }
    return changes;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// tests/games/input packed into a folder of the test's own, played on an X server of the
// test's own.
class PackedInput {
protected:
    void PackInput(bool source)
    {
        ASSERT_FALSE(m_Display.Name().empty()) << "no X server of the test's own";
        m_Game = m_Folder.Path() + "/game.ios";
        ASSERT_EQ(gamerun::Pack(gamerun::GameProject("input"), m_Game,
                                source ? std::vector<std::string>{"--source"} : std::vector<std::string>{}),
                  "");
    }
    PrivateDisplay m_Display;
    gamerun::TempFolder m_Folder;
    std::string m_Game;
};

// Packed as bytecode, or as source text with --source.
class InputGame : public testing::TestWithParam<bool>, protected PackedInput {
protected:
    void SetUp() override { PackInput(GetParam()); }
};

// The keys: held across steps, pressed and released within one step, the two shifts,
// typing and deleting; the buttons: a click within one step, the middle one held.
std::vector<WindowInput> KeyInput()
{
    return {
        After("| step 1 ", {"mousemove", "--window", "%WINDOW%", "1", "2"}),
        After("| step 2 ", {"mousemove", "--window", "%WINDOW%", "80", "60"}),
        After("| step 4 ", {"keydown", "--window", "%WINDOW%", "a"}),
        After("| step 7 ", {"keyup", "--window", "%WINDOW%", "a"}),
        After("| step 9 ", {"key", "--window", "%WINDOW%", "b"}),
        After("| step 11 ", {"keydown", "--window", "%WINDOW%", "Shift_L", "Shift_R"}),
        After("| step 13 ", {"keyup", "--window", "%WINDOW%", "Shift_L"}),
        After("| step 15 ", {"keyup", "--window", "%WINDOW%", "Shift_R"}),
        After("| step 17 ", {"click", "--window", "%WINDOW%", "1"}),
        After("| step 19 ", {"mousedown", "--window", "%WINDOW%", "2"}),  // the middle button
        After("| step 21 ", {"mouseup", "--window", "%WINDOW%", "2"}),
        After("| step 23 ", {"type", "--window", "%WINDOW%", "x.y"}),
        After("| step 25 ", {"key", "--window", "%WINDOW%", "BackSpace"}),
        After("| step 27 ", {"key", "--window", "%WINDOW%", "Escape"}),
    };
}

const std::vector<std::string> kKeyChanges = {
    "keys held: down: up:",
    "keys held: 65 down: 65 up:",
    "keys held: 65 down: up:",
    "keys held: down: up: 65",
    "keys held: down: up:",
    "keys held: down: 66 up: 66",  // pressed and released within one step
    "keys held: down: up:",
    "keys held: 16 160 161 down: 16 160 161 up:",
    "keys held: 16 160 161 down: up:",
    "keys held: 16 161 down: up: 160",  // one shift let go: the other still holds shift
    "keys held: 16 161 down: up:",
    "keys held: down: up: 16 161",
    "keys held: down: up:",
    "keys held: down: 88 89 190 up: 88 89 190",
    "keys held: down: up:",
    "keys held: down: 8 up: 8",
    "keys held: down: up:",
    "keys held: down: 27 up: 27",
};

const std::vector<std::string> kTextChanges = {
    "text [] last key 0 last char 0",         "text [a] last key 65 last char 97",
    "text [ab] last key 66 last char 98",     "text [ab] last key 161 last char 98",
    "text [abx.y] last key 89 last char 121",  // a dot is typed, never a deletion
    "text [abx.] last key 8 last char 8",      // backspace deletes
    "text [abx.] last key 27 last char 27",
};

const std::vector<std::string> kMouseChanges = {
    "mouse 1 2 device 1 2 buttons current 0 last 0",
    "mouse 80 60 device 80 60 buttons current 0 last 0",
    "mouse 80 60 device 80 60 buttons p1 r1 current 0 last 1",  // a click within one step
    "mouse 80 60 device 80 60 buttons current 0 last 1",
    "mouse 80 60 device 80 60 buttons h3 p3 current 3 last 3",
    "mouse 80 60 device 80 60 buttons h3 current 3 last 3",
    "mouse 80 60 device 80 60 buttons r3 current 0 last 3",
    "mouse 80 60 device 80 60 buttons current 0 last 3",
};

TEST_P(InputGame, KeysTextAndButtonsReachTheGame)
{
    RunOptions options;
    options.input = KeyInput();
    gamerun::Run run = Play(m_Game, options);
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(Joined(Changes(run, "keys", kKeyChanges[0])), Joined(kKeyChanges)) << run.output;
    EXPECT_EQ(Joined(Changes(run, "text", kTextChanges[0])), Joined(kTextChanges));
    EXPECT_EQ(Joined(Changes(run, "mouse", kMouseChanges[0])), Joined(kMouseChanges));
}

TEST_P(InputGame, TheMouseIsMappedThroughTheLetterboxOfAResizedWindow)
{
    // 160 x 120 shown in 400 x 200: 266.67 x 200 from x 66.67, 5/3 window pixels a game pixel.
    // The window is resized past the frames in which it fits the game, and the pointer moved
    // at once: the runner sees both before it draws a frame in the new size.
    RunOptions options;
    options.input = {
        After("| step 2 ", {"windowsize", "%WINDOW%", "400", "200", "mousemove", "--window", "%WINDOW%", "68", "2"}),
        After("| step 3 ", {"mousemove", "--window", "%WINDOW%", "201", "101"}),
        After("| step 5 ", {"mousemove", "--window", "%WINDOW%", "71", "196"}),
        After("| step 7 ", {"mousemove", "--window", "%WINDOW%", "11", "6"}),
        After("| step 9 ", {"key", "--window", "%WINDOW%", "w"}),
        After("| step 12 ", {"key", "--window", "%WINDOW%", "Escape"}),
    };
    gamerun::Run run = Play(m_Game, options);
    ASSERT_FALSE(run.timedOut) << run.output;
    // Through the bars the position goes on beyond the game's edges; the warp puts the
    // pointer on the game pixel the game asked for.
    const std::vector<std::string> expected = {
        "mouse 0 1 device 0 1 buttons current 0 last 0",     "mouse 80 60 device 80 60 buttons current 0 last 0",
        "mouse 2 117 device 2 117 buttons current 0 last 0", "mouse -33 3 device -33 3 buttons current 0 last 0",
        "mouse 40 30 device 40 30 buttons current 0 last 0",
    };
    EXPECT_EQ(Joined(Changes(run, "mouse", expected[0])), Joined(expected)) << run.output;
}

TEST_P(InputGame, ARoomWithViewsButNoneVisibleMapsTheMouseAsWithoutViews)
{
    // The 320 x 240 room in the 160 x 120 window: two room pixels to a window pixel.
    RunOptions options;
    options.environment = {"INPUT_ROOM=views"};
    options.input = {
        After("| step 2 ", {"mousemove", "--window", "%WINDOW%", "80", "60"}),
        After("| step 4 ", {"key", "--window", "%WINDOW%", "Escape"}),
    };
    gamerun::Run run = Play(m_Game, options);
    ASSERT_FALSE(run.timedOut) << run.output;
    const std::string moved = "mouse 160 120 device 160 120 buttons current 0 last 0";
    EXPECT_EQ(Changes(run, "mouse", moved), std::vector<std::string>{moved}) << run.output;
}

TEST_P(InputGame, AVirtualKeyIsDrawnAndPressedByTheMouse)
{
    RunOptions options;
    options.environment = {"INPUT_VKEY=1"};
    options.capturePath = m_Folder.Path() + "/window.png";
    options.captureFrame = 3;
    options.input = {
        After("| step 2 ", {"mousemove", "--window", "%WINDOW%", "110", "90"}),
        After("| step 4 ", {"mousedown", "--window", "%WINDOW%", "1"}),
        After("| step 7 ", {"mouseup", "--window", "%WINDOW%", "1"}),
        After("| step 9 ", {"mousemove", "--window", "%WINDOW%", "20", "20", "click", "--window", "%WINDOW%", "1"}),
        After("| step 11 ", {"key", "--window", "%WINDOW%", "Escape"}),
    };
    gamerun::Run run = Play(m_Game, options);
    ASSERT_FALSE(run.timedOut) << run.output;
    // Pressed in the step the button goes down over it, held while it stays down, released
    // in the step it comes up; a click beside it presses nothing.
    const std::vector<std::string> expected = {
        "keys held: down: up:",    "keys held: down: 75 up:", "keys held: 75 down: up:",
        "keys held: down: up: 75", "keys held: down: up:",    "keys held: down: 27 up: 27",
    };
    EXPECT_EQ(Joined(Changes(run, "keys", expected[0])), Joined(expected)) << run.output;
    // Drawn as an opaque white rectangle over the frame, its right and bottom edges excluded.
    const gamerun::Picture picture = gamerun::ReadPicture(options.capturePath);
    ASSERT_EQ(picture.width, 160) << run.output;
    EXPECT_EQ(picture.At(100, 80), 0xFFFFFFFFu);
    EXPECT_EQ(picture.At(139, 109), 0xFFFFFFFFu);
    EXPECT_NE(picture.At(140, 95), 0xFFFFFFFFu);
    EXPECT_NE(picture.At(120, 110), 0xFFFFFFFFu);
    EXPECT_NE(picture.At(50, 50), 0xFFFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(CodeForms, InputGame, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Source" : "Bytecode"; });

// ---- recording and playback

class InputRecording : public testing::Test, protected PackedInput {
protected:
    void SetUp() override { PackInput(false); }
    std::string File(const std::string& name) const { return m_Folder.Path() + "/" + name; }
    static long Size(const std::string& path)
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        return error ? -1 : static_cast<long>(size);
    }
    // The game's step lines (three a step).
    static size_t Steps(const gamerun::Run& run)
    {
        size_t steps = 0;
        for (const std::string& line : run.GameLog()) steps += line.rfind("step ", 0) == 0;
        return steps;
    }
};

TEST_F(InputRecording, APlaybackPrintsWhatTheRecordedRunPrinted)
{
    const std::string file = File("keys.rec");
    RunOptions record;
    record.arguments = {"-record", file};
    record.input = KeyInput();
    gamerun::Run recorded = Play(m_Game, record);
    ASSERT_FALSE(recorded.timedOut) << recorded.output;
    ASSERT_EQ(recorded.exitStatus, 0) << recorded.errors;
    EXPECT_EQ(Size(file), static_cast<long>(Steps(recorded) / 3 * 2939)) << "one 2,939-byte record a step";

    // Played back, with nobody at the window: the same lines, the pointer included.
    RunOptions playback;
    playback.arguments = {"-playback", file};
    gamerun::Run played = Play(m_Game, playback);
    ASSERT_FALSE(played.timedOut) << played.output;
    EXPECT_EQ(played.exitStatus, 0);
    EXPECT_EQ(Joined(played.GameLog()), Joined(recorded.GameLog()));
    EXPECT_EQ(Size(file), static_cast<long>(Steps(recorded) / 3 * 2939)) << "playing does not write";

    // Both switches: the recording plays and nothing is recorded over it.
    RunOptions both;
    both.arguments = {"-record", file, "-playback", file};
    gamerun::Run bothRun = Play(m_Game, both);
    EXPECT_EQ(Joined(bothRun.GameLog()), Joined(recorded.GameLog()));
    EXPECT_EQ(Size(file), static_cast<long>(Steps(recorded) / 3 * 2939));
}

TEST_F(InputRecording, ADamagedOrShortRecordingIsRefusedWithAMessage)
{
    const std::string file = File("short.rec");
    std::ofstream(file, std::ios::binary) << std::string(2939 + 1000, '\0');
    RunOptions playback;
    playback.arguments = {"-playback", file};
    playback.environment = {"INPUT_STEPS=8"};
    playback.input = {
        After("| step 2 ", {"key", "--window", "%WINDOW%", "Escape"})};  // not asked: the game plays on without input
    gamerun::Run run = Play(m_Game, playback);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.output.find("The recording file " + file +
                              " is damaged or short: 3939 bytes is not a whole "
                              "number of 2939-byte steps; it is not played"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(Steps(run), 8u * 3) << "no input reached the game";
}

}  // namespace
