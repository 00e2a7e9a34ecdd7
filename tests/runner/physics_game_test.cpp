// A packed game with a physics world, played by the runner, packed as bytecode and as
// source: a falling ball where semi-implicit Euler puts it, collision events from the
// ball's landing once per step on each side, and the world's debug drawing.
#include "support/game_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

namespace {

class PhysicsGame : public testing::TestWithParam<bool> {
protected:
    gamerun::Run Play(const gamerun::RunOptions& options = {})
    {
        const std::string game = m_folder.Path() + "/game.ios";
        std::vector<std::string> extra;
        if (GetParam()) extra.push_back("--source");
        EXPECT_EQ(gamerun::Pack(gamerun::GameProject("physics"), game, extra), "");
        gamerun::Run run = gamerun::Play(game, options);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
        return run;
    }
    gamerun::TempFolder m_folder;
};

TEST_P(PhysicsGame, TheBallFallsAsEulerSaysAndItsLandingRaisesEventsOnBothSides)
{
    const gamerun::Run run = Play();
    const std::vector<std::string> log = run.GameLog();
    ASSERT_FALSE(log.empty()) << run.output;
    EXPECT_EQ(log[0], "joint 1");

    // Gravity 10 m/s^2, 0.1 m per pixel, one step of 1/30 s per room step.
    float v = 0, y = 2.0f;
    std::map<int, std::vector<std::string>> hits;  // by step
    int step = 0, bodyRows = 0;
    for (const std::string& line : log) {
        std::istringstream in(line);
        std::string first, second;
        in >> first;
        if (first == "y") {
            int n = 0;
            double printed = 0;
            in >> n >> printed;
            ASSERT_EQ(n, ++step);
            v += 10.0f / 30;
            y += v / 30;
            EXPECT_NEAR(printed, y / 0.1f, 2e-3) << line;
        } else if (first == "phy") {
            // The body's own rows: pixels and pixels per second.
            double py = 0, vy = 0;
            in >> py >> vy;
            EXPECT_NEAR(py, y / 0.1f, 2e-3) << line;
            EXPECT_NEAR(vy, v / 0.1f, 2e-3) << line;
            ++bodyRows;
        } else if (first == "ball" || first == "floor") {
            int n = 0;
            in >> second >> second >> n;
            hits[n].push_back(first);
        }
    }
    EXPECT_EQ(step, 20);
    EXPECT_EQ(bodyRows, 20);
    ASSERT_FALSE(hits.empty()) << run.output;
    // Free fall of 7.4 m to the floor takes about 1.2 s.
    EXPECT_GT(hits.begin()->first, 30);
    EXPECT_LT(hits.begin()->first, 40);
    for (const auto& [n, sides] : hits)
        EXPECT_TRUE(sides == std::vector<std::string>({"floor", "ball"}) ||
                    sides == std::vector<std::string>({"ball", "floor"}))
            << "step " << n << ": one event on each side, one after the other";
    // Still touching while the ball settles on the floor, steps on end.
    EXPECT_GE(hits.size(), 10u);
}

TEST_P(PhysicsGame, TheDebugDrawingShowsTheWorld)
{
    gamerun::RunOptions options;
    options.capturePath = m_folder.Path() + "/frame.png";
    options.captureFrame = 40;
    Play(options);
    const gamerun::Picture picture = gamerun::ReadPicture(options.capturePath);
    ASSERT_EQ(picture.width, 200);
    ASSERT_EQ(picture.height, 150);
    // Box2D's colours of static (0.5, 0.9, 0.5) and awake dynamic (0.9, 0.7, 0.7) shapes,
    // filled, times 256; the bob's own outline in the drawing colour.
    constexpr uint32_t kStatic = 0xFF80E680, kDynamic = 0xFFB3B3E6, kBlack = 0xFF000000, kYellow = 0xFF00FFFF;
    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    const Probe probes[] = {
        {"floor", 5, 105, kStatic},
        {"floor", 195, 115, kStatic},
        {"under the floor", 100, 125, kBlack},
        {"ball on the floor", 60, 95, kDynamic},
        {"pivot", 148, 22, kStatic},
        {"empty room", 20, 20, kBlack},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(picture.At(p.x, p.y), p.colour) << p.what << std::hex << " " << picture.At(p.x, p.y);
    int yellow = 0;
    for (uint32_t pixel : picture.pixels) yellow += pixel == kYellow;
    EXPECT_GT(yellow, 30) << "the bob's outline and its joint";
}

INSTANTIATE_TEST_SUITE_P(Packed, PhysicsGame, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Source" : "Bytecode"; });

}  // namespace
