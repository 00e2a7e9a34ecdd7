// The game window as the runner sees it: size and drawing region, full-screen wish,
// caption, pointer and the colour outside the views; and the mapping of room positions to
// window positions through the window's view table (runtime/view_mapping.h maps back
// through the running room's views).
#pragma once

#include <cstdint>

// The window's copy of a room view, filled by the room drawing.
struct RWindowView {
    bool defined;
    float viewX, viewY, viewW, viewH;  // room rectangle
    float portX, portY, portW, portH;  // window rectangle
    float angle;                       // degrees
    int surface;                       // target surface id, -1 for the screen
};
constexpr int kWindowViews = 32;

// What the window holds; WindowState{} holds its start values.
struct WindowState {
    bool wind_fullscreen = false;
    int wind_regionwidth = 640, wind_regionheight = 480;
    uint32_t g_OutsideViewColour = 0xFF000000u;  // always opaque
    RWindowView _views[kWindowViews] = {};
    int _views_count = 0;
    int Current_View = 0;       // the view being drawn; 0 outside the room drawing
    int gMainWindowCursor = 0;  // the cursor kind, -1 for none (set through GR_Window_Set_Cursor)
    // Set by the full-screen wish and the display built-ins: the next frame resets the device first.
    bool g_DoReset = false;
    // The development environment's version recorded in the game file (0 until the header
    // gives it); window_set_caption titles the window only for 2 and 3.
    int g_IDE_Version = 0;
};
extern WindowState g_Window;

void INITIALIZE_Graphics_Window();

// The wish takes effect at the graphics reset the next frame performs.
void GR_Window_Set_FullScreen(bool on);
bool GR_Window_Get_FullScreen();
// Titles the window when the game file's IDE version is 2 or 3, or when forced.
void GR_Window_Set_Caption(const char* text, bool force);
const char* GR_Window_Get_Caption();
// Unless the size is the one asked for last: records it and the drawing region's, and
// fits the window to it.
void GR_Window_Set_Size(int w, int h);
void GR_Window_Mouse_Set(int x, int y);
int GR_Window_Get_X();
int GR_Window_Get_Y();
// The size of the game view's render target.
int GR_Window_Get_Width();
int GR_Window_Get_Height();
int GR_Window_Get_Region_Width();
int GR_Window_Get_Region_Height();
void GR_Window_Set_Color(uint32_t colour);
uint32_t GR_Window_Get_Color();
// Kinds -1 (no cursor) and -5 hide the mouse pointer; every other kind shows it.
void GR_Window_Set_Cursor(int kind);
int GR_Window_Get_Cursor();
void GR_Window_Center();
void GR_Window_Set_Position(int x, int y);
void GR_Window_Set_Rectangle(int x, int y, int w, int h);

// The view table; indices outside 0..31 are ignored.
void GR_Window_View_Define(int i, int portX, int portY, int portW, int portH, int viewX, int viewY, int viewW,
                           int viewH, float angle, int surface);
void GR_Window_View_UnDefine(int i);
void GR_View_Undefine_All();

// Room position to window position through entry i of the view table.
void GR_Window_View_Convert_World(int i, float x, float y, int& wx, int& wy);
