// A packed game runs with loops over all instances, over an object with a descendant and
// over one object, while the instance lists change between the loops of one step and
// between steps: an instance destroyed, created, moved to another depth, deactivated and
// activated again, changed into another object, copied, and everything restored from a
// saved game. Each loop counts its visits in the instances' own variable, so a loop that
// walked a stale copy of a list or reached another instance's variables shows in the
// order or the counts. Instances with 65 variables each (more than a list has buckets,
// given in opposite orders) sum them all, before and after the copy and the load. - the
// same, packed as bytecode and as source text.
#include "support/code_forms.h"

#include <gtest/gtest.h>

namespace {

class PackedWithLoops : public BothCodeForms {};

TEST_P(PackedWithLoops, FollowTheInstanceListsAndTheirVariables)
{
    ASSERT_TRUE(PackGame("withloops"));
    const gamerun::Run run = PlayPastErrors();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // Instances are listed as id - 100000: 1 the controller (depth -10), 2 to 4 of obj_a
    // (depth 0), 5 of obj_b (obj_a's child, depth 5). A loop visits its instances from the
    // last in list order to the first (the room's by depth, an object's in joining order).
    const std::vector<std::string> expected = {
        "all 5:1 4:1 3:1 2:1 1:1",
        "a 5:2 4:2 3:2 2:2",
        "b 5:3",
        // destroyed: skipped at once, still listed until the step ends
        "a, 3 destroyed 5:4 4:3 2:3",
        "a, 6 created 6:1 5:5 4:4 2:4",
        "all, 6 created 5:6 6:2 4:5 2:5 1:2",
        "all 5:7 6:3 4:6 2:6 1:3",
        // a depth change refiles the instance after the step
        "all, 2 deeper 5:8 6:4 4:7 2:7 1:4",
        "all 5:9 6:5 4:8 1:5 2:8",
        "all, b deactivated 6:6 4:9 1:6 2:9",
        "all 6:7 4:10 1:7 2:10",
        // activated: back in the room's list after the step
        "all, b activated 6:8 4:11 1:8 2:11",
        "sums 5:197080 6:262080 4:132080 2:67080",
        // changed into obj_b: its loops take it at once, its lists after the step
        "b, 6 changed 5:10 6:9",
        "b 5:11 6:10",
        "all, 4 copied 6:11 5:12 7:12 4:12 1:9 2:12",
        "sums 7:457080 6:262080 5:197080 4:132080 2:67080",
        // saved before this step: 4 is destroyed after the loop, and the load brings it back
        "all 6:12 5:13 7:13 4:13 1:10 2:13",
        "loaded 6:12 5:13 7:13 4:13 1:10 2:13",
        "sums 6:262080 5:197080 7:457080 4:132080 2:67080",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
}

INSTANTIATE_BOTH_CODE_FORMS(PackedWithLoops);

}  // namespace
