// Views that follow an instance, and the display scale the room drawing works out from
// the visible views' ports.
#include "runtime/room_draw.h"

#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "shell/platform/window.h"
#include "support/test_room.h"

#include <gtest/gtest.h>

namespace {

// One horizontal follow step: expected is the view's xview after a single UpdateViews, and an
// hspeed of -1 lets the view cover any distance at once.
struct FollowCase {
    const char* what;
    int roomWidth;
    int wview, hborder, hspeed, xview;
    float x;
    int expected;
};

TEST(RoomViews, AFollowingViewKeepsItsInstanceWithinTheBorder)
{
    // Centring gives 1000 - 300 / 2 = 850. In the last row the view spans 100 to 420, so its right
    // border lies at 420 - 32 = 388; x 398 is 10 past it and moves the view to 110.
    const FollowCase cases[] = {
        {"a border of half the view or more centres the instance", 2000, 300, 200, -1, 0, 1000, 850},
        {"the move is limited by the view's speed", 800, 320, 32, 4, 0, 1000, 4},
        {"a room narrower than the view puts the view left of it", 200, 320, 32, -1, 0, 100, -120},
        {"inside the border the view stays", 2000, 320, 32, -1, 100, 200, 100},
        {"past the right border by 10", 2000, 320, 32, -1, 100, 398, 110},
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestRoom test;
        CRoom& room = test.room;
        room.m_width = c.roomWidth;
        room.m_height = 480;
        room.enable_views = true;
        CInstance* followed = test.Add(0, c.x, 100);
        CViewTS* view = room.views[0];
        view->visible = true;
        view->wview = c.wview;
        view->hview = 240;
        view->hborder = c.hborder;
        view->hspeed = c.hspeed;
        view->xview = c.xview;
        // The view finds its instance by id, so the instance has to be added first.
        view->object = followed->i_id;
        UpdateViews();
        EXPECT_EQ(view->xview, c.expected);
    }
}

TEST(RoomViews, TheDisplayScaleComesFromTheVisiblePorts)
{
    // The device size is global state, so it is kept here and put back at the end for later tests.
    const int width = g_Display.g_DeviceWidth, height = g_Display.g_DeviceHeight;
    g_Display.g_DeviceWidth = 1280;
    g_Display.g_DeviceHeight = 480;
    TestRoom test;
    CRoom& room = test.room;
    room.m_width = 640;
    room.m_height = 480;
    room.enable_views = true;
    for (int i : {0, 1}) {
        CViewTS* view = room.views[i];
        view->visible = true;
        view->xport = 320 * i;
        view->yport = 0;
        view->wport = 320;
        view->hport = 240;
    }
    UpdateViews();
    // The two ports together span 640 by 240, giving 1280 / 640 and 480 / 240.
    EXPECT_FLOAT_EQ(g_Run.g_DisplayScaleX, 2.0f);
    EXPECT_FLOAT_EQ(g_Run.g_DisplayScaleY, 2.0f);

    // Views on but none visible: the scales of a room without views, not a division by
    // the empty ports' start values.
    room.views[0]->visible = room.views[1]->visible = false;
    UpdateViews();
    EXPECT_FLOAT_EQ(g_Run.g_DisplayScaleX, 2.0f);
    // Only this axis tells the cases apart: the room's height of 480 replaces the ports' 240, so
    // 480 / 480 = 1.
    EXPECT_FLOAT_EQ(g_Run.g_DisplayScaleY, 1.0f);
    g_Display.g_DeviceWidth = width;
    g_Display.g_DeviceHeight = height;
}

}  // namespace
