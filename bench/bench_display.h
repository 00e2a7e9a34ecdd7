// The window and GL view that a drawing benchmark renders into, with the clock started
// and the graphics device set up for the window's size. Needs a display (Xvfb).
#pragma once

#include "foundation/timing.h"
#include "graphics/render_device.h"
#include "shell/platform/game_view.h"
#include "shell/platform/window.h"

inline bool OpenBenchDisplay(KVGLView& view, int width, int height)
{
    if (!CreateDesktopWindow(width, height)) return false;
    Timing_Init();
    view.setRenderSize(width, height);
    view.beginRender(true);
    GR_Device_Init(nullptr, width, height, 0);
    view.endRender(width, height, false);
    return true;
}
