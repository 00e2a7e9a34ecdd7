// The bundled game, Rock Rain: packed from its source folder as bytecode and as source, and
// played headless from a recording of a player (keys written step by step through the
// runner's own recording format): the title, the play room, a saved game and its load, the
// score, and the window of its last frame. Both packings print the same run.
#include "runtime/input.h"
#include "runtime/input_record.h"
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A key held from step `from` for `steps` steps.
struct Hold {
    int key, from, steps;
};

constexpr int kEnter = 13, kEscape = 27, kSpace = 32, kLeft = 37, kRight = 39, kS = 'S', kL = 'L';
constexpr int kSteps = 700, kLastFrame = 690;

// The player: Enter on the title, then fire while moving right and left, save, load, quit.
const Hold kPlayer[] = {
    {kEnter, 30, 1},   {kSpace, 50, 600}, {kRight, 50, 60}, {kLeft, 150, 100},    {kS, 200, 1},
    {kRight, 300, 60}, {kL, 450, 1},      {kLeft, 500, 40}, {kEscape, kSteps, 1},
};

// Writes the keys held step by step, through step `steps` + 1.
template <size_t N>
void WriteRecording(const std::string& path, const Hold (&holds)[N], int steps)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    for (int step = 1; step <= steps + 1; ++step) {
        InputState state{};
        state.mouseX = 320;
        state.mouseY = 240;
        for (const Hold& hold : holds) {
            const bool down = step >= hold.from && step < hold.from + hold.steps;
            state.keyDown[hold.key] |= down ? 1 : 0;
            if (step == hold.from) {
                state.keyPressed[hold.key] = 1;
                state.lastKey = hold.key;
            }
            if (step == hold.from + hold.steps) state.keyReleased[hold.key] = 1;
            if (down) state.currentKey = hold.key;
        }
        unsigned char record[kInputRecordSize];
        IO_EncodeRecord(state, record);
        ASSERT_EQ(std::fwrite(record, 1, sizeof record, file), sizeof record);
    }
    std::fclose(file);
}

// Whether the pixel is one of the crate's two browns.
bool CrateColoured(uint32_t pixel) { return pixel == 0xFF1E3C64u || pixel == 0xFF325A8Cu; }

// The crate-coloured pixels of the rows y0 to y1 of the window.
int CratePixels(const gamerun::Picture& window, int y0, int y1)
{
    int count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < window.width; ++x) count += CrateColoured(window.At(x, y));
    return count;
}

// The game's own lines ("Rock Rain: ..."), without the prefix.
std::vector<std::string> GameLines(const gamerun::Run& run)
{
    const std::string prefix = "Rock Rain: ";
    std::vector<std::string> lines;
    for (const std::string& line : run.Lines())
        if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}

// The number after `lead` at the start of one of the lines, or -1.
int NumberAfter(const std::string& line, const std::string& lead)
{
    return line.rfind(lead, 0) == 0 ? std::atoi(line.c_str() + lead.size()) : -1;
}

TEST(Demo, RockRainPlaysARecordedGameTheSameFromBytecodeAndSource)
{
    gamerun::TempFolder folder;
    const std::string recording = folder.Path() + "/player.rec";
    WriteRecording(recording, kPlayer, kSteps);
    std::vector<std::string> printed[2];
    for (int source = 0; source < 2; ++source) {
        SCOPED_TRACE(source ? "source" : "bytecode");
        const std::string game = folder.Path() + (source ? "/source.ios" : "/bytecode.ios");
        ASSERT_EQ(gamerun::Pack(std::string(RUNNER_SOURCE_DIR) + "/demo", game,
                                source ? std::vector<std::string>{"--source"} : std::vector<std::string>{}),
                  "");
        gamerun::TempFolder home;
        gamerun::RunOptions options;
        options.environment = {"XDG_DATA_HOME=" + home.Path()};
        options.arguments = {"-playback", recording};
        options.capturePath = folder.Path() + "/last" + std::to_string(source) + ".png";
        options.captureFrame = kLastFrame;
        gamerun::Run run = gamerun::Play(game, options);
        ASSERT_FALSE(run.timedOut) << run.output;
        EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
        printed[source] = GameLines(run);
        const std::vector<std::string>& lines = printed[source];

        // Title, play, then the score as it changes, the save and the load.
        std::string missing;
        EXPECT_TRUE(gamerun::InOrder(lines, {"title", "start", "play", "score 0 lives 3"}, &missing)) << missing;
        int saved = -1, loadedAt = -1, afterLoad = -1;
        for (const std::string& line : lines) {
            if (saved < 0) saved = NumberAfter(line, "saved at score ");
            if (loadedAt < 0)
                loadedAt = NumberAfter(line, "load at score ");
            else if (afterLoad < 0)
                afterLoad = NumberAfter(line, "score ");
        }
        ASSERT_GT(saved, 0) << "the game was saved after some rocks were shot\n" << run.output;
        ASSERT_GT(loadedAt, saved + 10) << "more rocks were shot before the load\n" << run.output;
        // The load took the score back to the saved one: the next rock shot gives saved + 10.
        EXPECT_EQ(afterLoad, saved + 10) << run.output;

        // The last frame: the score over the starry sky, the ship and the ground.
        const gamerun::Picture window = gamerun::ReadPicture(options.capturePath);
        ASSERT_EQ(window.width, 640) << run.output;
        ASSERT_EQ(window.height, 480);
        int white = 0, grass = 0;
        for (int y = 8; y < 22; ++y)
            for (int x = 10; x < 200; ++x) white += window.At(x, y) == 0xFFFFFFFFu;
        for (int x = 0; x < 640; ++x) grass += window.At(x, 465) == 0xFF50AA46u;
        EXPECT_GT(white, 100) << "the score is written at the top left";
        EXPECT_GT(grass, 300) << "the grass of the ground tiles";
    }
    EXPECT_EQ(printed[0], printed[1]) << "bytecode and source play the same game";
}

// The title room is a physics world: crates fall from the top and land on the ground
// (its top edge is at y = 464), where they stay: a pile that grows.
TEST(Demo, TheTitleCratesLandOnTheGroundAndRestThere)
{
    gamerun::TempFolder folder;
    const std::string recording = folder.Path() + "/idle.rec";
    constexpr int kIdleSteps = 700;
    const Hold kIdle[] = {{kEscape, kIdleSteps, 1}};
    WriteRecording(recording, kIdle, kIdleSteps);
    const std::string game = folder.Path() + "/demo.ios";
    ASSERT_EQ(gamerun::Pack(std::string(RUNNER_SOURCE_DIR) + "/demo", game), "");
    gamerun::TempFolder home;
    gamerun::RunOptions options;
    options.environment = {"XDG_DATA_HOME=" + home.Path()};
    options.arguments = {"-playback", recording};
    options.capturePath = folder.Path() + "/title.png";
    options.captureFrames = {600, 660};
    const gamerun::Run run = gamerun::Play(game, options);
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;

    const gamerun::Picture before = gamerun::ReadPicture(gamerun::CapturedFrame(options.capturePath, 600, options.captureFrames));
    const gamerun::Picture after = gamerun::ReadPicture(gamerun::CapturedFrame(options.capturePath, 660, options.captureFrames));
    ASSERT_EQ(before.width, 640) << run.output;
    ASSERT_EQ(after.width, 640);
    // Several whole crates (16 x 16 pixels) stand on the ground (a crate falling through it
    // would leave the window)...
    const int resting = CratePixels(before, 448, 463);
    EXPECT_GT(resting, 4 * 200) << "crates on the ground";
    // ... and a second later they are still there, with any that landed meanwhile.
    int kept = 0;
    for (int y = 448; y <= 463; ++y)
        for (int x = 0; x < 640; ++x) kept += CrateColoured(before.At(x, y)) && CrateColoured(after.At(x, y));
    EXPECT_GT(kept, resting * 9 / 10) << "the crates on the ground rest there";
}

}  // namespace
