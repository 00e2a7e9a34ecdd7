// A packed game that changes parents while it runs: the handler an instance inherits
// (step, user event, one performed through event_perform_object) and a collision handler
// found through the other object's parent follow each change from the next lookup on,
// and an instance left with no ancestor has no handler.
#include "support/code_forms.h"
#include "support/game_run.h"

#include <gtest/gtest.h>

namespace {

class HandlerChangesGame : public BothCodeForms {};

TEST_P(HandlerChangesGame, HandlersFollowParentChangesAtRunTime)
{
    ASSERT_TRUE(PackGame("handler_changes"));
    const gamerun::Run run = PlayPastErrors();
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // obj_kid's parent goes obj_a -> obj_b -> none; obj_target's none -> obj_a -> none,
    // which obj_hit's collision with obj_a sees.
    const std::vector<std::string> expected = {
        "step 1: a:obj_kid A0 A0 ",
        "step 2: b:obj_kid a:obj_target hit:obj_target B0 B0 ",
        "step 3: ",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
}

INSTANTIATE_BOTH_CODE_FORMS(HandlerChangesGame);

}  // namespace
