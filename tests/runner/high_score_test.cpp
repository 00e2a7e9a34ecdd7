// A packed game fills the high-score table; the runner writes hiscore.dat in its format
// when the game ends, and a second run reads it back. A damaged file is read only as far
// as it is sound.
#include "support/code_forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Record(const std::string& name, int32_t score)
{
    std::vector<uint8_t> out;
    auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    word(uint32_t(name.size()));
    for (const char c : name) out.push_back(uint8_t(c));
    word(uint32_t(score));
    return out;
}

std::vector<uint8_t> FileOf(const std::vector<std::vector<uint8_t>>& records)
{
    std::vector<uint8_t> out = {'H', 'I', 'S', 'C', 0, 0, 0, 0};
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    out[4] = uint8_t(out.size());
    out[5] = uint8_t(out.size() >> 8);
    return out;
}

std::vector<uint8_t> Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

class PackedHighScores : public BothCodeForms {};

TEST_P(PackedHighScores, SurviveASecondRunInTheirFile)
{
    ASSERT_TRUE(PackGame("hiscores"));
    const std::string game = Game();
    gamerun::TempFolder data;
    gamerun::RunOptions options;
    options.environment = {"XDG_DATA_HOME=" + data.Path()};
    const std::string file = data.Path() + "/hiscores/hiscore.dat";

    const gamerun::Run first = gamerun::Play(game, options);
    ASSERT_FALSE(first.timedOut);
    EXPECT_EQ(first.exitStatus, 0) << first.output << first.errors;
    const std::vector<std::string> filled = {
        "filling",
        // equal scores go below those already there; the current score as DEFAULT
        "Bob=250 Ann=100 Cy=100 DEFAULT=40 <nobody>=0 ",
        "outside [] 0",
    };
    EXPECT_EQ(first.GameLog(), filled) << first.output;
    std::vector<std::vector<uint8_t>> records = {Record("Bob", 250), Record("Ann", 100), Record("Cy", 100),
                                                 Record("DEFAULT", 40)};
    for (int i = 0; i < 6; ++i) records.push_back(Record("<nobody>", 0));
    const std::vector<uint8_t> expected = FileOf(records);
    EXPECT_EQ(Read(file), expected);

    const gamerun::Run second = gamerun::Play(game, options);
    EXPECT_EQ(second.exitStatus, 0) << second.output << second.errors;
    EXPECT_EQ(second.GameLog(), std::vector<std::string>(filled.begin() + 1, filled.end())) << second.output;
    EXPECT_EQ(Read(file), expected) << "written back unchanged";

    // The third record claims a 300-byte name: the first two are read, the rest of the
    // table keeps its placeholders (and the game, finding a table, adds nothing).
    std::vector<uint8_t> damaged = FileOf({Record("Zed", 900), Record("Yan", 800)});
    const std::vector<uint8_t> claim = {44, 1, 0, 0};
    damaged.insert(damaged.end(), claim.begin(), claim.end());
    damaged.insert(damaged.end(), 40, 'x');
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
    }
    const gamerun::Run third = gamerun::Play(game, options);
    EXPECT_EQ(third.exitStatus, 0) << third.output << third.errors;
    EXPECT_EQ(third.GameLog(),
              std::vector<std::string>({"Zed=900 Yan=800 <nobody>=0 <nobody>=0 <nobody>=0 ", "outside [] 0"}))
        << third.output;
}

INSTANTIATE_BOTH_CODE_FORMS(PackedHighScores);

}  // namespace
