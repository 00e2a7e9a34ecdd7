// The debug window's bar: its layout, its drawing over each frame the game view shows, its
// clicks and what its buttons do to the run.
#include "shell/debug_window.h"

#include "foundation/console.h"
#include "runtime/run_state.h"
#include "shell/app_delegate.h"
#include "shell/main_window.h"
#include "shell/platform/dialog_events.h"
#include "shell/platform/game_view.h"
#include "shell/platform/input_capture.h"

#include <utility>

DebugWindowState g_DebugWindow;

namespace {

constexpr int kMargin = 4, kTitleHeight = 18, kButtonHeight = 20;
const char* const kLabels[kDebugButtons] = {"Run", "Pause", "Step", "Stop", "OK"};

int ViewWidth() { return GameView() ? int(GameView()->renderWidth()) : 0; }

int ButtonAt(int W, int x, int y)
{
    for (int i = 0; i < kDebugButtons; ++i)
        if (DebugWindow_Button(W, i).Contains(float(x), float(y))) return i;
    return -1;
}

void DrawBar(int W, int)
{
    DrawPanel(DebugWindow_Bar(W));
    DrawPanelText(Run_Paused ? "Debug: paused" : "Debug: running", kMargin + 2, kMargin + 2);
    for (int i = 0; i < kDebugButtons; ++i) {
        const DialogRect button = DebugWindow_Button(W, i);
        const bool inside = button.Contains(float(g_InputCapture.mouseX), float(g_InputCapture.mouseY));
        DrawPlainButton(button, kLabels[i], inside, g_DebugWindow.pressed == i);
    }
}

void DrawOverFrame(int W, int H) { DrawOverGameFrame(W, H, DrawBar); }

}  // namespace

DialogRect DebugWindow_Bar(int W) { return {0, 0, W, kMargin + kTitleHeight + kButtonHeight + kMargin}; }

DialogRect DebugWindow_Button(int W, int button)
{
    const int width = (W - (kDebugButtons + 1) * kMargin) / kDebugButtons;
    return {kMargin + button * (width + kMargin), kMargin + kTitleHeight, width, kButtonHeight};
}

void DebugWindow_Reset()
{
    DebugWindow_Close();
    g_DebugWindow = DebugWindowState{};
}

void DebugWindow_Open()
{
    if (!g_DebugWindow.open) dbg_csol->Output("Debug window open\n");
    g_DebugWindow.open = true;
    if (GameView()) GameView()->overlay = DrawOverFrame;
}

void DebugWindow_Close()
{
    g_DebugWindow.open = false;
    if (GameView() && GameView()->overlay == DrawOverFrame) GameView()->overlay = nullptr;
}

void DebugWindow_Choose(int button)
{
    if (button < 0 || button >= kDebugButtons) return;
    const bool ignored = (button == kDebugPause || button == kDebugStep) && WindowDialogUp();
    dbg_csol->Output("Debug window: %s%s\n", kLabels[button], ignored ? " ignored while a box is up" : "");
    if (ignored) return;
    switch (button) {
    case kDebugRun: Run_Paused = false; break;
    case kDebugPause: Run_Paused = true; break;
    case kDebugStep:
        // The application runs one step of the paused game at its next tick.
        Run_Paused = true;
        if (macRunnerDelegate) macRunnerDelegate->singleStep = true;
        break;
    // Ends the game as its window's close button does: no step runs after, its end events
    // run and what it keeps is written before the application ends. A box up goes too.
    case kDebugStop:
        if (macRunnerDelegate) macRunnerDelegate->windowWillClose();
        if (WindowDialogUp()) RepostQuit();
        break;
    case kDebugOK: DebugWindow_Close(); break;
    default: break;
    }
}

bool DebugWindow_MouseDown(int x, int y)
{
    if (!g_DebugWindow.open || !DebugWindow_Bar(ViewWidth()).Contains(float(x), float(y))) return false;
    g_DebugWindow.taking = true;
    g_DebugWindow.pressed = ButtonAt(ViewWidth(), x, y);
    return true;
}

bool DebugWindow_MouseUp(int x, int y)
{
    if (!std::exchange(g_DebugWindow.taking, false)) return false;
    const int pressed = std::exchange(g_DebugWindow.pressed, -1);
    if (pressed >= 0 && ButtonAt(ViewWidth(), x, y) == pressed) DebugWindow_Choose(pressed);
    return true;
}
