// A packed game whose one-frame sprites end their animation every step: the animation-end
// event reaches each instance whose object (or an ancestor) has a handler, in room order,
// whatever instances without one stand between them, and an instance changed by its own
// handler has none from then on.
#include "support/code_forms.h"
#include "support/game_run.h"

#include <gtest/gtest.h>

namespace {

class AnimationEndGame : public BothCodeForms {};

TEST_P(AnimationEndGame, EveryInstanceWithAHandlerGetsTheEventEachStep)
{
    ASSERT_TRUE(PackGame("animation_end"));
    const gamerun::Run run = PlayPastErrors();
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // Two instances of obj_loud, one inheriting it, one that turns quiet at its first end.
    const std::vector<std::string> expected = {
        "step 1 loud 2 heir 1 turn 1 quiet 5",
        "step 2 loud 4 heir 2 turn 1 quiet 5",
        "step 3 loud 6 heir 3 turn 1 quiet 5",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
}

INSTANTIATE_BOTH_CODE_FORMS(AnimationEndGame);

}  // namespace
