// Window positions to room positions through the running room's views, and the pointer
// in room coordinates.
#include "runtime/view_mapping.h"

#include "runtime/input.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "script/builtin_args.h"

#include <cmath>
#include <cstdint>

namespace {
// Cut to seven decimals. A more exact value could tip a turned view's result across a rounding
// boundary.
constexpr double kPi = 3.1415927;

void RawToRoom(int wx, int wy, int& rx, int& ry)
{
    // Truncation drops the fraction: at a scale of 2, window position 101 becomes room position
    // 50.
    rx = Trunc_Int32(static_cast<float>(wx) / g_Run.g_DisplayScaleX);
    ry = Trunc_Int32(static_cast<float>(wy) / g_Run.g_DisplayScaleY);
}

// The room's view v when a room runs and has one.
const CViewTS* RoomView(int v)
{
    if (g_Run.Run_Room == nullptr || v < 0 || v >= kRoomViews) return nullptr;
    return g_Run.Run_Room->views[v];
}

bool DeviceInRange(int d) { return d >= 0 && d < kPointerDevices; }
}  // namespace

void GR_Window_View_Convert(const CViewTS* view, int wx, int wy, int& rx, int& ry)
{
    // This is also the answer when there is no view or its port has no size; the test below keeps
    // the divisions from dividing by zero.
    RawToRoom(wx, wy, rx, ry);
    if (view == nullptr || view->wport == 0 || view->hport == 0) return;
    // The product is formed in 64 bits because offset times view size can pass 32. With a port 640
    // wide at 0 and a view 320 wide, rx = 200 gives cx = 100.
    const int cy = static_cast<int>(static_cast<int64_t>(ry - view->yport) * view->hview / view->hport);
    const int cx = static_cast<int>(static_cast<int64_t>(rx - view->xport) * view->wview / view->wport);
    // Only whole degrees count, so an angle of 0.9 is still treated as unturned.
    if (Trunc_Int32(view->angle) == 0) {
        rx = view->xview + cx;
        ry = view->yview + cy;
        return;
    }
    // Turned about the view's centre.
    const double theta = view->angle * -kPi / 180, c = std::cos(theta), s = std::sin(theta);
    // The same whole halves are subtracted and added back, so an odd size does not shift the
    // point.
    const int hw = view->wview / 2, hh = view->hview / 2;
    const double dx = cx - hw, dy = cy - hh;
    rx = Round_Int32(view->xview + hw + c * dx + s * dy);
    ry = Round_Int32(view->yview + hh - s * dx + c * dy);
}

void GR_Window_Views_Convert(int wx, int wy, int& rx, int& ry)
{
    if (g_Run.Run_Room != nullptr && g_Run.Run_Room->enable_views) {
        // Going down from the highest view lets it win where views overlap. The far edges are
        // excluded, so adjoining views share no position.
        for (int v = kRoomViews - 1; v >= 0; --v) {
            const CViewTS* view = RoomView(v);
            if (view == nullptr || !view->visible) continue;
            GR_Window_View_Convert(view, wx, wy, rx, ry);
            if (rx >= view->xview && rx < view->xview + view->wview && ry >= view->yview &&
                ry < view->yview + view->hview)
                return;
        }
    }
    // Each failed try has overwritten rx and ry, so the plain position must be worked out again.
    RawToRoom(wx, wy, rx, ry);
}

int GR_Window_Mouse_Get_X() { return g_IO.mouseX; }
int GR_Window_Mouse_Get_Y() { return g_IO.mouseY; }

int GR_Window_View_Mouse_Get_X(int v)
{
    const CViewTS* view = RoomView(v);
    if (view == nullptr) return g_IO.mouseX;
    int rx, ry;
    // Both coordinates go in even for one result, since a turned view mixes them.
    GR_Window_View_Convert(view, g_IO.mouseX, g_IO.mouseY, rx, ry);
    return rx;
}

int GR_Window_View_Mouse_Get_Y(int v)
{
    const CViewTS* view = RoomView(v);
    if (view == nullptr) return g_IO.mouseY;
    int rx, ry;
    GR_Window_View_Convert(view, g_IO.mouseX, g_IO.mouseY, rx, ry);
    return ry;
}

int GR_Window_Views_Mouse_Get_X(int d)
{
    // An unknown device answers 0; without a room the device's raw window position is returned.
    if (!DeviceInRange(d)) return 0;
    if (g_Run.Run_Room == nullptr) return g_IO.mousePosX[d];
    int rx, ry;
    GR_Window_Views_Convert(g_IO.mousePosX[d], g_IO.mousePosY[d], rx, ry);
    return rx;
}

int GR_Window_Views_Mouse_Get_Y(int d)
{
    if (!DeviceInRange(d)) return 0;
    if (g_Run.Run_Room == nullptr) return g_IO.mousePosY[d];
    int rx, ry;
    GR_Window_Views_Convert(g_IO.mousePosX[d], g_IO.mousePosY[d], rx, ry);
    return ry;
}
