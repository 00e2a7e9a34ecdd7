// The SDL main window and its GL context.
#include "shell/platform/window.h"

#include "graphics/game_name.h"
#include "graphics/graphics.h"
#include "graphics/window.h"
#include "shell/platform/input_capture.h"
#include "shell/platform/window_fit.h"

#include "foundation/console.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>

// Opens the SDL window with its GL context, keeps both behind one pointer, and gives the graphics
// layer function hooks through which it resizes, titles and switches the window.
// CreateDesktopWindow has to succeed first: until then the pointer is null and the other functions
// do nothing or return an empty answer. A graphics reset compares the wanted full-screen state
// with the real one and then sets the swap interval. Size changes go through the fitting functions
// and end by taking the context again.
DesktopWindowState g_DesktopWindow;

struct DesktopWindowHandles {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    // The context goes before the window it was made for. The last call balances the
    // SDL_InitSubSystem in CreateDesktopWindow, so an object of this type may exist only after
    // that call succeeded.
    ~DesktopWindowHandles()
    {
        if (context != nullptr) SDL_GL_DeleteContext(context);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {
// A reference into the shared state, not a copy: resetting g_DesktopWindow also makes this null.
DesktopWindowHandles*& g_pDesktop = g_DesktopWindow.g_pDesktop;
}  // namespace

bool CreateDesktopWindow(int w, int h)
{
    // A second call keeps the open window and ignores the new size.
    if (g_pDesktop != nullptr) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        dbg_csol->Output("Cannot start the video system: %s\n", SDL_GetError());
        return false;
    }
    // Owned locally until everything is up: each failure return below destroys what was made so
    // far and shuts the video subsystem down again.
    auto desktop = std::make_unique<DesktopWindowHandles>();
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // No depth or stencil buffer: frames that test depth are drawn into the render target,
    // which has its own depth buffer, and a software renderer takes its fast paths for
    // rectangles only in a framebuffer without one.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    desktop->window = SDL_CreateWindow(g_pWindowTitle != nullptr ? g_pWindowTitle : "runner", SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (desktop->window == nullptr) {
        dbg_csol->Output("Cannot open the window: %s\n", SDL_GetError());
        return false;
    }
    desktop->context = SDL_GL_CreateContext(desktop->window);
    if (desktop->context == nullptr) {
        dbg_csol->Output("Cannot create the OpenGL context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(desktop->window, desktop->context);
    g_pDesktop = desktop.release();
    g_Display.g_ClientWidth = w;
    g_Display.g_ClientHeight = h;
    g_Display.g_WindowWidth = w;
    g_Display.g_WindowHeight = h;
    g_Window.wind_regionwidth = w;
    g_Window.wind_regionheight = h;
    g_Display.g_Visible = true;
    // The hooks live inside g_Display, so the reset in DestroyDesktopWindow drops them together
    // with the sizes.
    DesktopHooks& hooks = g_Display.desktop;
    hooks.window = g_pDesktop->window;
    hooks.resize = ResizeDesktopWindow;
    hooks.setTitle = SetDesktopWindowTitle;
    hooks.setMousePosition = SetMousePosition;
    hooks.hideCursor = HideMouseCursor;
    hooks.showCursor = ShowMouseCursor;
    hooks.afterGraphicsReset = GraphicsResetM;
    hooks.setFullScreen = SetDesktopFullScreen;
    return true;
}

void DestroyDesktopWindow()
{
    // Deleted before the state is reset, which would lose the pointer. Deleting null is harmless,
    // so no open window is needed.
    delete g_pDesktop;
    g_DesktopWindow = DesktopWindowState{};
    g_Display = DisplayState{};
}

SDL_Window* DesktopWindow() { return g_pDesktop ? g_pDesktop->window : nullptr; }

void MakeDesktopContextCurrent()
{
    if (g_pDesktop) SDL_GL_MakeCurrent(g_pDesktop->window, g_pDesktop->context);
}

void RefreshDesktopDrawable()
{
    if (!g_pDesktop) return;
    // SDL skips the call when the same window and context are already current, so the context is
    // released first to make the second call reach the driver.
    SDL_GL_MakeCurrent(g_pDesktop->window, nullptr);
    SDL_GL_MakeCurrent(g_pDesktop->window, g_pDesktop->context);
}

void SwapDesktopWindow()
{
    if (g_pDesktop) SDL_GL_SwapWindow(g_pDesktop->window);
}

void GetDesktopDrawableSize(int* w, int* h)
{
    *w = *h = 0;
    if (g_pDesktop) SDL_GL_GetDrawableSize(g_pDesktop->window, w, h);
}

bool DesktopFullScreen()
{
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of more than one bit, one of them shared with plain
    // SDL_WINDOW_FULLSCREEN, so the whole mask is compared instead of testing for non-zero.
    return g_pDesktop != nullptr &&
           (SDL_GetWindowFlags(g_pDesktop->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void GraphicsResetM()
{
    if (!g_pDesktop) return;
    // Switches only on a difference, so a reset that leaves the mode alone does not touch the
    // window.
    if (g_Window.wind_fullscreen != DesktopFullScreen()) {
        SetDesktopFullScreen(g_Window.wind_fullscreen);
        // The game's size changed while the window filled the screen.
        if (!g_Window.wind_fullscreen && g_DesktopWindow.g_NeedsResizeAfterFullScreen) SetFittedContentSize(g_Display.g_WindowWidth, g_Display.g_WindowHeight);
    }
    // Applies to the current context: 1 waits for the vertical retrace at a swap, 0 swaps at once.
    SDL_GL_SetSwapInterval(g_Device.g_Sync ? 1 : 0);
}

void ResizeDesktopWindow(int w, int h)
{
    if (g_pDesktop == nullptr || w <= 0 || h <= 0) return;
    // The game view takes the new size at the next frame; the window's content now.
    if (DesktopFullScreen()) g_DesktopWindow.g_NeedsResizeAfterFullScreen = true;
    // g_Display's window size is not written here; the fit after full screen in GraphicsResetM
    // reads it from there, not from these arguments.
    SetFittedContentSize(w, h);
    RefreshDesktopDrawable();
}

void SetDesktopWindowTitle(const char* title)
{
    if (g_pDesktop != nullptr && title != nullptr) SDL_SetWindowTitle(g_pDesktop->window, title);
}

void SetMousePosition(int x, int y)
{
    if (g_pDesktop == nullptr || (SDL_GetWindowFlags(g_pDesktop->window) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
    // Where the game view shows that pixel of the game, letterboxed in the window.
    int wx = 0, wy = 0;
    GameViewToWindow(x, y, &wx, &wy);
    SDL_WarpMouseInWindow(g_pDesktop->window, wx, wy);
}

void HideMouseCursor()
{
    if (g_pDesktop != nullptr) SDL_ShowCursor(SDL_DISABLE);
}

void ShowMouseCursor()
{
    if (g_pDesktop != nullptr) SDL_ShowCursor(SDL_ENABLE);
}
