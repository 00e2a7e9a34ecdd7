// A packed game builds texts of string() pieces in loops and appends them to a local, an
// instance variable and a global, packed as bytecode and as source text.
#include "support/code_forms.h"

#include <gtest/gtest.h>

namespace {

class PackedTexts : public BothCodeForms {};

TEST_P(PackedTexts, NumbersBecomeTextsAndAppendsLeaveThemAlone)
{
    ASSERT_TRUE(PackGame("texts"));
    const gamerun::Run run = gamerun::Play(Game());
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::vector<std::string> expected = {
        "local -100010020030040050060070080090010001100",
        "shared 55 5",
        "instance -128102410241024 -128",
        "global 02147483647 0",
        "long 10000 0123456789",
        "fractions 0.30 -2147483649.00 2147483648.00",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
}

INSTANTIATE_BOTH_CODE_FORMS(PackedTexts);

}  // namespace
