// Built-ins of the display and the window, and draw_enable_drawevent. Their table stands
// first in the drawing family (shell/tsl_functions.cpp).
#include "runtime/window_builtins.h"

#include "gamedata/options.h"
#include "graphics/display.h"
#include "graphics/graphics.h"
#include "graphics/render_device.h"
#include "graphics/window.h"
#include "runtime/run_state.h"
#include "runtime/view_mapping.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

namespace {

// Bindings of settings this platform cannot change: the result stays the real 0.
BUILTIN(F_NoEffect) {}
// Answers the getters of window settings that cannot be changed here, such as border and icons.
BUILTIN(F_Zero) { Result_Real(result, 0); }
// Used for display_test_all: every combination is accepted without looking at the arguments.
BUILTIN(F_True) { Result_Bool(result, true); }

// True, then the graphics device is reset at once (every surface is freed).
BUILTIN(F_DisplaySetAndReset)
{
    // No argument is read, so one binding can serve rows that take one, two or four of them.
    Result_Bool(result, true);
    GR_Device_Reset();
}

// These ask about the display as a whole; the window has its own getters further down.
BUILTIN(F_DisplayGetWidth) { Result_Real(result, Graphics_DisplayWidth()); }
BUILTIN(F_DisplayGetHeight) { Result_Real(result, Graphics_DisplayHeight()); }
BUILTIN(F_DisplayGetColorDepth) { Result_Real(result, DisplayColorDepth()); }
BUILTIN(F_DisplayGetFrequency) { Result_Real(result, DisplayFrequency()); }
BUILTIN(F_DisplayGetOrientation) { Result_Real(result, GetOrientation()); }
BUILTIN(F_DisplayMouseGetX) { Result_Real(result, DisplayGetMouseX()); }
BUILTIN(F_DisplayMouseGetY) { Result_Real(result, DisplayGetMouseY()); }

BUILTIN(F_DisplayReset)
{
    // The fraction is dropped and only the low 8 bits are kept: 4.9 asks for 4 samples, and 256
    // would become 0.
    Graphics::SetMultiSample(static_cast<uint8_t>(Arg_Trunc(argc, args, 0)));
    // The one argument carries no vertical-sync wish: the current setting stays.
    Graphics::SetVSync(g_Device.g_Sync);
    // Only a request: unlike F_DisplaySetAndReset, the device is not reset inside the call. Both
    // settings above are already in place when the flag goes up.
    g_Window.g_DoReset = true;
}

BUILTIN(F_DrawEnableDrawevent)
{
    // The count is checked before any argument is read, since the checks that follow look at
    // argument 0.
    if (argc != 1) {
        Error_Show_Action("Illegal argument count", false);
        return;
    }
    // Text is refused rather than converted to a flag. After either error Draw_Automatic keeps its
    // old value.
    if (Arg_IsText(argc, args, 0)) {
        Error_Show_Action("Illegal argument type", false);
        return;
    }
    g_Run.Draw_Automatic = Arg_Flag(argc, args, 0);
}

BUILTIN(F_WindowGetVisible) { Result_Bool(result, g_Display.g_Visible); }

// Any change goes through the window layer, and window_get_fullscreen asks that layer again
// instead of keeping a copy here.
BUILTIN(F_WindowSetFullscreen) { GR_Window_Set_FullScreen(Arg_Flag(argc, args, 0)); }

BUILTIN(F_WindowGetFullscreen) { Result_Bool(result, GR_Window_Get_FullScreen()); }

BUILTIN(F_WindowSetCaption) { GR_Window_Set_Caption(Arg_Text(argc, args, 0), false); }

// The caption is not read back: the answer is the empty string even after window_set_caption.
BUILTIN(F_WindowGetCaption) { Result_Text(result, ""); }

BUILTIN(F_WindowSetCursor)
{
    // Read once because two places need it: the window gets the cursor itself, and the options
    // record whether one shows. A kind of -1 means no cursor, and any other kind turns the option
    // on.
    int kind = Arg_RoundFloat(argc, args, 0);
    GR_Window_Set_Cursor(kind);
    g_Options.option_showcursor = kind != -1;
}

BUILTIN(F_WindowGetCursor) { Result_Real(result, GR_Window_Get_Cursor()); }

// Arg_Colour does the conversion, so the window layer receives a colour rather than a raw script
// number.
BUILTIN(F_WindowSetColor) { GR_Window_Set_Color(Arg_Colour(argc, args, 0)); }

BUILTIN(F_WindowGetColor) { Result_Real(result, GR_Window_Get_Color()); }

// Both sizes are rounded to whole pixels, so 640.6 asks for 641.
BUILTIN(F_WindowSetSize) { GR_Window_Set_Size(Arg_RoundFloat(argc, args, 0), Arg_RoundFloat(argc, args, 1)); }

BUILTIN(F_WindowGetX) { Result_Real(result, GR_Window_Get_X()); }
BUILTIN(F_WindowGetY) { Result_Real(result, GR_Window_Get_Y()); }
BUILTIN(F_WindowGetWidth) { Result_Real(result, GR_Window_Get_Width()); }
BUILTIN(F_WindowGetHeight) { Result_Real(result, GR_Window_Get_Height()); }
// Window pixels as the input holds them, with no display scale or view applied.
BUILTIN(F_WindowMouseGetX) { Result_Real(result, GR_Window_Mouse_Get_X()); }
BUILTIN(F_WindowMouseGetY) { Result_Real(result, GR_Window_Mouse_Get_Y()); }

// Takes window pixels too, so a position from window_mouse_get_x and window_mouse_get_y can be
// handed back unchanged.
BUILTIN(F_WindowMouseSet) { GR_Window_Mouse_Set(Arg_RoundFloat(argc, args, 0), Arg_RoundFloat(argc, args, 1)); }

// The argument picks a view of the running room, shown or not. With no room or an index out of
// range, the answer is the raw window position. The x and y built-ins each convert the whole
// position on their own.
BUILTIN(F_WindowViewMouseGetX) { Result_Real(result, GR_Window_View_Mouse_Get_X(Arg_RoundFloat(argc, args, 0))); }
BUILTIN(F_WindowViewMouseGetY) { Result_Real(result, GR_Window_View_Mouse_Get_Y(Arg_RoundFloat(argc, args, 0))); }

// Takes no argument, so it is tied to pointer device 0. The view is chosen by the mapping: the
// highest visible one that holds the position.
BUILTIN(F_WindowViewsMouseGetX) { Result_Real(result, GR_Window_Views_Mouse_Get_X(0)); }

BUILTIN(F_WindowViewsMouseGetY) { Result_Real(result, GR_Window_Views_Mouse_Get_Y(0)); }

// Each row gives the script name, its binding and the number of arguments. Registration order
// fixes the indexes, so a row may not be moved or dropped, even one bound to F_NoEffect. Such rows
// also keep the names known to scripts that call them. To make one work, exchange the binding and
// leave the row where it is.
const FunctionEntry kWindowFunctions[] = {
    {"display_get_width", F_DisplayGetWidth, 0},
    {"display_get_height", F_DisplayGetHeight, 0},
    {"display_get_colordepth", F_DisplayGetColorDepth, 0},
    {"display_get_frequency", F_DisplayGetFrequency, 0},
    {"display_get_orientation", F_DisplayGetOrientation, 0},
    {"display_set_size", F_DisplaySetAndReset, 2},
    {"display_set_colordepth", F_DisplaySetAndReset, 1},
    {"display_set_frequency", F_DisplaySetAndReset, 1},
    {"display_set_all", F_DisplaySetAndReset, 4},
    {"display_test_all", F_True, 4},
    {"display_reset", F_DisplayReset, 1},
    {"display_mouse_get_x", F_DisplayMouseGetX, 0},
    {"display_mouse_get_y", F_DisplayMouseGetY, 0},
    {"display_mouse_set", F_NoEffect, 2},
    {"draw_enable_drawevent", F_DrawEnableDrawevent, 1},
    {"window_set_visible", F_NoEffect, 1},
    {"window_get_visible", F_WindowGetVisible, 0},
    {"window_set_fullscreen", F_WindowSetFullscreen, 1},
    {"window_get_fullscreen", F_WindowGetFullscreen, 0},
    {"window_set_showborder", F_NoEffect, 1},
    {"window_get_showborder", F_Zero, 0},
    {"window_set_showicons", F_NoEffect, 1},
    {"window_get_showicons", F_Zero, 0},
    {"window_set_stayontop", F_NoEffect, 1},
    {"window_get_stayontop", F_Zero, 0},
    {"window_set_sizeable", F_NoEffect, 1},
    {"window_get_sizeable", F_Zero, 0},
    {"window_set_caption", F_WindowSetCaption, 1},
    {"window_get_caption", F_WindowGetCaption, 0},
    {"window_set_cursor", F_WindowSetCursor, 1},
    {"window_get_cursor", F_WindowGetCursor, 0},
    {"window_set_color", F_WindowSetColor, 1},
    {"window_get_color", F_WindowGetColor, 0},
    {"window_set_position", F_NoEffect, 2},
    {"window_set_size", F_WindowSetSize, 2},
    {"window_set_rectangle", F_NoEffect, 4},
    {"window_center", F_NoEffect, 0},
    {"window_default", F_NoEffect, 0},
    {"window_get_x", F_WindowGetX, 0},
    {"window_get_y", F_WindowGetY, 0},
    {"window_get_width", F_WindowGetWidth, 0},
    {"window_get_height", F_WindowGetHeight, 0},
    {"window_mouse_get_x", F_WindowMouseGetX, 0},
    {"window_mouse_get_y", F_WindowMouseGetY, 0},
    {"window_mouse_set", F_WindowMouseSet, 2},
    {"window_view_mouse_get_x", F_WindowViewMouseGetX, 1},
    {"window_view_mouse_get_y", F_WindowViewMouseGetY, 1},
    {"window_view_mouse_set", F_NoEffect, 3},
    {"window_views_mouse_get_x", F_WindowViewsMouseGetX, 0},
    {"window_views_mouse_get_y", F_WindowViewsMouseGetY, 0},
    {"window_views_mouse_set", F_NoEffect, 2},
};
}  // namespace

// Like the tile table, this one is local to its unit and reaches the registry only here. Since it
// stands first in the drawing family, a row added to it would move the index of each built-in
// registered after it.
void InitWindowFunctions() { Function_Add_Table(kWindowFunctions); }
