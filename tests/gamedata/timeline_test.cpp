// Timelines from a game file: moment lookups, removing moments, compiling and the table.
#include "gamedata/event.h"
#include "gamedata/event_context.h"
#include "gamedata/timeline.h"
#include "runtime/instance.h"
#include "support/game_loading.h"
#include "support/script_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives each step a code entry named after the timeline, such as "tl_a.10", whose source prints
// the step. The console text then shows which moments ran and in what order.
gamepack::TimeLine Moments(const char* name, std::initializer_list<int> steps)
{
    gamepack::TimeLine t;
    t.name = name;
    for (int step : steps) {
        gamepack::Moment m;
        m.step = step;
        m.code.name = std::string(name) + "." + std::to_string(step);
        m.code.source = "show_debug_message(\"moment " + std::to_string(step) + "\");";
        t.moments.push_back(m);
    }
    return t;
}

class TimeLines : public testing::Test {
protected:
    void SetUp() override
    {
        gamepack::Project p;
        p.name = "timelines";
        // Stored out of order: the writer gives them ascending, as the runner expects.
        p.timelines = {Moments("tl_a", {20, 0, 10}), Moments("tl_empty", {}), Moments("tl_c", {5})};
        GameLoad load = LoadGameBytes(PackGame(p));
        ASSERT_TRUE(load.prepared) << load.console;
    }
    // The timeline table is global and one test deletes from it, so it is emptied after each test.
    void TearDown() override { TimeLine_Reset(); }
};

TEST_F(TimeLines, MomentLookups)
{
    const CTimeLine* t = TimeLine_Data(0);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->GetCount(), 3);
    struct LookupCase {
        double position;
        int larger, smaller;
    };
    // With steps 0, 10 and 20, FindLarger gives the first index whose step is at or after the
    // position, or the count 3 when there is none. FindSmaller gives the last index at or before
    // it, or -1. So 5 gives 1 and 0, and 25 gives 3 and 2.
    const LookupCase cases[] = {
        {-1, 0, -1}, {0, 0, 0}, {5, 1, 0}, {10, 1, 1}, {15, 2, 1}, {19.5, 2, 1}, {20, 2, 2}, {25, 3, 2}, {99, 3, 2},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(t->FindLarger(c.position), c.larger);
        EXPECT_EQ(t->FindSmaller(c.position), c.smaller);
    }
    // Moving forward from p0 to p1 runs the moments FindLarger(p0) .. FindLarger(p1) - 1.
    EXPECT_EQ(t->FindLarger(10) - t->FindLarger(0), 1);
    // Moving from 0 to 10 runs index 0 alone; the moment at 10 belongs to the next stretch, from
    // 10 to 11.
    EXPECT_EQ(t->FindLarger(0), 0);
    EXPECT_EQ(t->FindLarger(11) - t->FindLarger(10), 1);
    EXPECT_EQ(t->GetStep(1), 10);
    // Outside the list the step is 0, which is also a real step here, so the count has to tell the
    // two apart.
    EXPECT_EQ(t->GetStep(3), 0);
    EXPECT_EQ(t->GetStep(-1), 0);
    EXPECT_EQ(t->GetEvent(3), nullptr);

    const CTimeLine* empty = TimeLine_Data(1);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetCount(), 0);
    EXPECT_EQ(empty->FindLarger(3), 0);
    EXPECT_EQ(empty->FindSmaller(3), -1);
    EXPECT_EQ(empty->GetStep(0), 0);
    EXPECT_EQ(empty->GetEvent(0), nullptr);
}

TEST_F(TimeLines, MomentsRunTheirCode)
{
    ConsoleCapture console;
    CInstance self(0, 0, 100001, 0, false);
    const CTimeLine* t = TimeLine_Data(0);
    for (int i = 0; i < t->GetCount(); ++i) ASSERT_EQ(t->GetEvent(i)->Execute(&self, &self), ExecStatus::Ran);
    EXPECT_EQ(console.Text(), "moment 0\nmoment 10\nmoment 20\n");
    // Preparation left the error context at the last moment compiled.
    EXPECT_EQ(g_EventContext.Current_Event_Type, EVENT_TIMELINE);
}

TEST_F(TimeLines, DeletingMomentsAndTimelines)
{
    CTimeLine* t = TimeLine_Data(0);
    // Removal needs an exact step: 15 lies between two moments and 99 after the last, and neither
    // removes anything.
    t->DeleteMoment(15);
    EXPECT_EQ(t->GetCount(), 3);
    t->DeleteMoment(99);
    EXPECT_EQ(t->GetCount(), 3);
    t->DeleteMoment(20);
    ASSERT_EQ(t->GetCount(), 2);
    EXPECT_EQ(t->GetStep(1), 10);
    // The later moment moves down, so step 10 is now at index 0.
    t->DeleteMoment(0);
    EXPECT_EQ(t->GetStep(0), 10);

    // Adding is refused with -1 and leaves the count at 3.
    EXPECT_EQ(TimeLine_Add(), -1);
    EXPECT_EQ(TimeLine_Number(), 3);
    EXPECT_EQ(TimeLine_Find("tl_c"), 2);
    EXPECT_TRUE(TimeLine_Delete(1));
    EXPECT_EQ(TimeLine_Number(), 2);
    EXPECT_EQ(TimeLine_Find("tl_c"), 1) << "later timelines move down one index";
    EXPECT_STREQ(TimeLine_Name(1), "tl_c");
    EXPECT_STREQ(TimeLine_Name(2), "<undefined>");
    // Index 2 was valid until the removal above shortened the table to two entries.
    EXPECT_FALSE(TimeLine_Delete(2));
    EXPECT_FALSE(TimeLine_Exists(-1));
    EXPECT_EQ(TimeLine_Data(5), nullptr);
}

}  // namespace
