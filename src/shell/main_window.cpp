// The main window at start-up: opened with the game's size, fitted to the screen, shown
// with the splash frames and set up from the game's window flags.
#include "shell/main_window.h"

#include "gamedata/loader.h"
#include "graphics/graphics.h"
#include "graphics/render_device.h"
#include "graphics/window.h"
#include "shell/debug_window.h"
#include "shell/platform/game_view.h"
#include "shell/platform/window.h"
#include "shell/platform/window_fit.h"

#include <memory>

namespace {

std::unique_ptr<KVGLView> g_pGameView;

// Bits of the game's window flags used here.
enum : uint32_t {
    kFlagFullScreen = 0x01,
    kFlagVSync = 0x02,
    kFlagInterpolate = 0x08,
    kFlagShowCursor = 0x20,
    kFlagResizable = 0x40,
};

void SplashFrame()
{
    g_pGameView->beginRender(true);
    GR_Device_Finish_Frame(true);
    g_pGameView->endRender(g_Display.g_WindowWidth, g_Display.g_WindowHeight, true);
}

}  // namespace

KVGLView* GameView() { return g_pGameView.get(); }

bool CreateMainWindow(int width, int height)
{
    // The window, the game's size and the drawing region's size.
    if (!CreateDesktopWindow(width, height)) return false;
    g_pGameView = std::make_unique<KVGLView>();
    DisplayMainWindow();
    return true;
}

void DisplayMainWindow()
{
    UpdateRoomSize();
    MakeVisibleAndDisplaySplash();
}

void UpdateRoomSize()
{
    if (!g_pGameView) return;
    g_pGameView->setRenderSize(g_Display.g_WindowWidth, g_Display.g_WindowHeight);
    SetFittedContentSize(g_Display.g_WindowWidth, g_Display.g_WindowHeight);
}

void MakeVisibleAndDisplaySplash()
{
    if (!g_pGameView) return;
    const uint32_t flags = g_Loader.g_InitialScreenFlags;
    SplashFrame();
    SplashFrame();
    g_Window.wind_fullscreen = false;
    if (flags & kFlagFullScreen) {
        g_Window.wind_fullscreen = true;
        SetDesktopFullScreen(true);
    }
    g_RenderSettings.set_texlinear = g_Device.g_InterpolatePixels = (flags & kFlagInterpolate) != 0;
    if (!(flags & kFlagShowCursor)) HideMouseCursor();
    g_Device.g_Sync = (flags & kFlagVSync) != 0;
    g_pGameView->setWaitForVBlank(g_Device.g_Sync);
    SetDesktopResizable((flags & kFlagResizable) != 0);
    RaiseDesktopWindow();
}

void DestroyMainWindow()
{
    if (!g_pGameView) return;
    DebugWindow_Reset();
    MakeDesktopContextCurrent();
    g_pGameView.reset();
    DestroyDesktopWindow();
}
