// Packed games with particle systems played by the runner, packed as bytecode and as
// source: systems drawn between the instances by depth with additive blending per type,
// sprite frames over a particle's life,
// effects cleared when a room starts, and types that spawn without end running for
// 10,000 steps in bounded memory.
#include "support/game_run.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0xFFFF0000, kYellow = 0xFF00FFFF, kLime = 0xFF00FF00,
                   kMagenta = 0xFFFF00FF, kGrey = 0xFF404040, kRedOnGrey = 0xFF4040FF;

class ParticleGames : public testing::TestWithParam<bool> {
protected:
    // Packs the project, as source text when the parameter says so, and plays it.
    gamerun::Run Play(const std::string& project, gamerun::RunOptions options = {})
    {
        const std::string game = m_Folder.Path() + "/game.ios";
        std::vector<std::string> extra;
        if (GetParam()) extra.push_back("--source");
        EXPECT_EQ(gamerun::Pack(gamerun::GameProject(project), game, extra), "");
        return gamerun::Play(game, options);
    }

    gamerun::TempFolder m_Folder;
};

TEST_P(ParticleGames, SystemsDrawBetweenTheInstancesByDepth)
{
    gamerun::RunOptions options;
    options.capturePath = m_Folder.Path() + "/window.png";
    options.captureFrame = 5;
    gamerun::Run run = Play("particles", options);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const gamerun::Picture window = gamerun::ReadPicture(options.capturePath);
    ASSERT_EQ(window.width, 160) << run.output;
    ASSERT_EQ(window.height, 120);
    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    const Probe probes[] = {
        {"the particle over the deeper instance", 50, 50, kRed},
        {"the particle over the deeper instance's top", 45, 30, kRed},
        {"the nearer instance over the particle", 75, 60, kYellow},
        {"the deeper instance alone", 22, 55, kBlue},
        {"an additive particle over the deeper instance", 25, 25, kMagenta},
        {"a normal particle of the same system", 140, 20, kLime},
        {"an additive particle after it, over the room", 140, 100, kRedOnGrey},
        {"the middle frame of a stretched sprite type", 144, 64, kLime},
        {"beside the sprite particle", 149, 64, kGrey},
        {"the room", 10, 110, kGrey},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(window.At(p.x, p.y), p.colour) << p.what << std::hex << " " << window.At(p.x, p.y);
    EXPECT_EQ(run.GameLog(), (std::vector<std::string>{"effect particles 21", "after the room change 0 1 3"}));
}

TEST_P(ParticleGames, TypesThatSpawnWithoutEndRunInBoundedMemory)
{
    gamerun::Run run = Play("particle_flood");
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    std::vector<std::string> expected;
    for (int steps = 1000; steps <= 10000; steps += 1000)
        expected.push_back(std::to_string(steps) + " steps, 0 now, at most 50000");
    EXPECT_EQ(run.GameLog(), expected);
    // Each flood fills the system to its bound; the growing half outlives the pair.
    size_t reports = 0;
    for (const std::string& line : run.Lines())
        reports += line == "Particle system 0 holds 100000 particles: no more are created";
    EXPECT_EQ(reports, 1u);
    // The runner with its sanitizers and software GL holds about half a gigabyte; the
    // bound on a system's particles keeps them to a few megabytes of it.
    EXPECT_LT(run.peakMemoryKB, 1500 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Packed, ParticleGames, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Source" : "Bytecode"; });

}  // namespace
