// A packed game that draws in 3D (a lit block and a textured cylinder in perspective, fog,
// the transform stack, an orthographic projection back to 2D, a model recoloured and
// textured, a block in 3D over 2D drawing), writes and reads model files, damaged ones
// among them, and with "-debug" shows the performance overlay; as bytecode and as source.
#include "support/code_forms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kRed = 0xFF0000FF, kLime = 0xFF00FF00, kBlue = 0xFFFF0000;

uint32_t Grey(uint32_t level) { return 0xFF000000 | level * 0x010101; }

bool Near(uint32_t actual, uint32_t expected, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The model lines as the game's model.txt must hold them, byte for byte.
const char* const kModelText =
    "100\n"
    "7\n"
    "2    10.0000    20.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000\n"
    "3     0.0000     0.0000     0.0000   255.0000     0.5000     0.0000     0.0000     0.0000     0.0000     0.0000\n"
    "11     0.0000     0.0000     0.0000    10.0000    10.0000    10.0000     1.0000     1.0000     1.0000    24.0000\n"
    "12     0.0000     0.0000     0.0000    10.0000    10.0000    10.0000     2.0000     1.0000     0.0000   500.0000\n"
    "0     5.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000\n"
    "9     1.5000    -2.2500     3.0000     0.0000     0.0000     1.0000     0.1250     1.0000 16711680.0000     "
    "1.0000\n"
    "1     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000\n";

std::string OneLine(const std::string& line) { return "100\n1\n" + line + "\n"; }

class D3DGame : public BothCodeForms {
protected:
    // Plays the game with model files in its save folder (among them damaged ones), capturing
    // the frames of its five scenes.
    gamerun::Run Play(const std::vector<std::string>& arguments)
    {
        const std::string save = m_data.Path() + "/d3d";
        std::system(("mkdir -p '" + save + "'").c_str());
        WriteFile(save + "/version.txt", "101\n1\n2 1 2 3 0 0 0 0 0 0 0\n");
        std::string junk;
        for (int i = 0; i < 300; ++i) junk += static_cast<char>((i * 151 + 7) % 256);
        WriteFile(save + "/junk.bin", junk);
        WriteFile(save + "/badline.txt", "100\n2\n2 1 2 3 0 0 0 0 0 0 0\nhello there\n");
        WriteFile(save + "/empty.txt", "");
        WriteFile(save + "/huge.txt", "100\n2000000000\n6 1 2 3 0 0 1\n");
        WriteFile(save + "/crlf.txt", "100\r\n1\r\n\r\n2 1 2 3 4 5 6 7 8 9 10");
        gamerun::RunOptions options;
        options.environment = {"XDG_DATA_HOME=" + m_data.Path()};
        options.arguments = arguments;
        options.capturePath = m_data.Path() + "/window.png";
        options.captureFrames = {5, 15, 25, 35, 45, 55};
        return gamerun::Play(Game(), options);
    }
    gamerun::Picture Frame(int frame)
    {
        return gamerun::ReadPicture(
            gamerun::CapturedFrame(m_data.Path() + "/window.png", frame, {5, 15, 25, 35, 45, 55}));
    }
    std::string Saved(const std::string& name) { return ReadFile(m_data.Path() + "/d3d/" + name); }
    void ExpectOverlay(const gamerun::Run& run);

    gamerun::TempFolder m_data;
};

struct Probe {
    const char* what;
    int frame, x, y;
    uint32_t colour;
    int tolerance;
};

TEST_P(D3DGame, DrawsInThreeDimensionsAndKeepsModelFiles)
{
    ASSERT_TRUE(PackGame("d3d"));
    const gamerun::Run run = Play({});
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::vector<std::string> expected = {
        "saved 1 -1 0",     // a number is no name; a name outside the save folder is not written
        "loaded 1 0 -1",    // found and read; found nowhere; a number as the name
        "refused 0 0 0 0",  // version 101, bytes that are no text, a line that is no command, empty
        "accepted 1 1",     // a count beyond the lines, and CR LF line ends
        "handles 2 0 1",    // the destroyed model's slot is the next one handed out
        "pushes 51 0",      // the stack holds 51 matrices
        "empty 1 0 0 0",    // pop, top and discard refuse an empty stack
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;

    EXPECT_EQ(Saved("model.txt"), kModelText);
    EXPECT_EQ(Saved("copy.txt"), kModelText) << "loaded back, the model writes the same file";
    EXPECT_EQ(Saved("kept.txt"), OneLine("10   -20.0000   -20.0000   -20.0000    20.0000    20.0000    20.0000     "
                                         "1.0000     1.0000     0.0000     0.0000"))
        << "a refused file leaves the model as it was";
    EXPECT_EQ(Saved("huge_back.txt"), OneLine("6     1.0000     2.0000     3.0000     0.0000     0.0000     1.0000     "
                                              "0.0000     0.0000     0.0000     0.0000"));
    EXPECT_EQ(Saved("crlf_back.txt"), OneLine("2     1.0000     2.0000     3.0000     4.0000     5.0000     6.0000     "
                                              "7.0000     8.0000     9.0000    10.0000"));

    // The camera looks along +y with z up, so the block at negative x shows on the right.
    const Probe probes[] = {
        {"the block's front, turned to the light", 5, 112, 65, Grey(251), 3},
        {"its top, at a slant to the light", 5, 112, 46, Grey(167), 3},
        {"its side, in the ambient colour alone", 5, 93, 60, Grey(40), 3},
        {"the cylinder's side: the texture's blue half", 5, 50, 65, kBlue, 2},
        {"the cylinder's top: the texture's first column, green", 5, 50, 46, kLime, 2},
        {"between them", 5, 80, 60, kBlack, 0},
        {"fog from 10 to 66000 hardly touches the block 290 away", 15, 99, 60, kWhite, 3},
        {"fog from 100 to 250 covers it", 15, 60, 60, kLime, 2},
        {"the block pushed right from the saved transform", 25, 120, 60, kRed, 2},
        {"the block at the transform popped back", 25, 20, 60, kLime, 2},
        {"the bar turned upright: its top", 25, 70, 50, kBlue, 2},
        {"the bar turned upright: its bottom", 25, 70, 70, kBlue, 2},
        {"beside the upright bar", 25, 82, 60, kBlack, 0},
        {"the perspective block", 35, 60, 45, kWhite, 2},
        {"2D over it in the orthographic projection", 35, 80, 60, kRed, 0},
        {"2D rectangle's first pixel", 35, 4, 4, kRed, 0},
        {"2D rectangle's last pixel", 35, 13, 13, kRed, 0},
        {"outside it", 35, 14, 14, kBlack, 0},
        {"the model drawn red", 45, 30, 60, kRed, 2},
        {"the same model recoloured green", 45, 80, 60, kLime, 2},
        {"the model with the texture: green half", 45, 125, 60, kLime, 2},
        {"the model with the texture: blue half", 45, 135, 60, kBlue, 2},
        {"no overlay without -debug", 45, 5, 5, kBlack, 0},
        {"a block drawn in 3D after a 2D rectangle shows over it", 55, 60, 45, kWhite, 2},
        {"the rectangle beside the block", 55, 25, 25, kRed, 0},
    };
    for (const Probe& p : probes) {
        const gamerun::Picture window = Frame(p.frame);
        ASSERT_EQ(window.width, 160) << "frame " << p.frame;
        EXPECT_TRUE(Near(window.At(p.x, p.y), p.colour, p.tolerance))
            << p.what << std::hex << ": 0x" << window.At(p.x, p.y);
    }
}

// The overlay's line and bar in the last frame, and the exit statistics (in the runner's
// log), of a run in debug mode.
void D3DGame::ExpectOverlay(const gamerun::Run& run)
{
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;

    // The frame-rate line in white from the top-left corner, and the timing bar's white
    // ticks below it: the last scene leaves that corner black otherwise.
    const gamerun::Picture window = Frame(45);
    ASSERT_EQ(window.width, 160);
    int white = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) white += window.At(x, y) == kWhite;
    EXPECT_GT(white, 40) << "the frame-rate line";
    int ticks = 0;
    for (int x = 0; x < 160; ++x) ticks += window.At(x, 18) == kWhite;
    EXPECT_GE(ticks, 4) << "the five ticks of the bar (the last one at x = 160 is off the window)";

    const std::string dashes(63, '-');
    std::string missing;
    EXPECT_TRUE(gamerun::InOrder(run.Lines(), {dashes, "minFPS, maxFPS, avgFPS"}, &missing)) << missing << run.output;
    const std::vector<std::string> lines = run.Lines();
    bool found = false;
    for (size_t i = 0; i + 2 < lines.size(); ++i) {
        if (lines[i] != "minFPS, maxFPS, avgFPS") continue;
        found = true;
        long least = 0, most = 0, mean = 0;
        char end = 0;
        ASSERT_EQ(std::sscanf(lines[i + 1].c_str(), "%ld, %ld, %ld%c", &least, &most, &mean, &end), 3) << lines[i + 1];
        EXPECT_EQ(lines[i + 2], dashes);
        // More than a hundred frames ran, so the figures are measured ones.
        EXPECT_LE(least, most);
        EXPECT_GT(least, 0);
    }
    EXPECT_TRUE(found) << run.output;
}

TEST_P(D3DGame, DebugShowsTheOverlayAndTheExitStatistics)
{
    ASSERT_TRUE(PackGame("d3d"));
    ExpectOverlay(Play({"-debug", "-log"}));
}

TEST_P(D3DGame, TheOptionsFileTurnsDebugModeOnLikeTheSwitch)
{
    ASSERT_TRUE(PackGame("d3d"));
    WriteFile(Game().substr(0, Game().rfind('/')) + "/options.ini", "[Mac]\nDebug=1\n");
    ExpectOverlay(Play({"-log"}));
}

INSTANTIATE_BOTH_CODE_FORMS(D3DGame);

}  // namespace
