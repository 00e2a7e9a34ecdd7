// A packed game of the game family's built-ins, packed as bytecode and as source: places
// and moves, finding, counting, creating and copying instances, deactivation of exactly
// an object against activation of its descendants, regions, rooms, sleeping, and a
// restart that leaves nothing of the first run behind.
#include "support/code_forms.h"

#include <gtest/gtest.h>

namespace {

class GameFamily : public BothCodeForms {};

TEST_P(GameFamily, PrintsWhatTheBuiltInsAnswerAndRestartsClean)
{
    ASSERT_TRUE(PackGame("game_family"));
    const gamerun::Run run = PlayPastErrors();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::vector<std::string> expected = {
        "run 1",
        "snapped 1 1",
        "off grid 0",
        "wrapped to 199.50",
        "random places fit 1",
        "distance to noone 1000000 self 1000000",
        "parents 2 children 1",
        "find second 1 third -4",
        "find by id 1 -4",
        "create string -1 reported",
        "create missing -1 reported",
        "copied object created at 5,6",
        "copied object created at 5,6",
        "copy id new 1 at 5,6 value 42",
        "copies 3",
        "after deactivating the parent: parents 1 exists 0 find -4",
        "child too: 0 0",
        "activating the parent: parents 2 child 1",
        "region kept: self 1 parent 0 child 1",
        "outside brought back: parent 0 child 1",
        "all but me: 1",
        "all back: 7",
        "room next 1 -1 previous -1 0 missing -1",
        "wrong kinds -1 -1 -1 -1 file 0 transition 00",
        "negative sleep quick 1",
        "sleep 30 waited 1",
        "step 1 instances 7",
        "narrow room keeps x 0 1",
        "run 2",
        "global kept 0",  // a global of the first run reads as unset
        "list 0 map 0",
        "buffer 0",
        "file 1",
        "instances 4 narrow 0",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
}

INSTANTIATE_BOTH_CODE_FORMS(GameFamily);

}  // namespace
