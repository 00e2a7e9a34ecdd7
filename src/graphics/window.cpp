// The window state, the window's view table and the conversion of room positions to
// window positions through it.
#include "graphics/window.h"

#include "graphics/display.h"
#include "graphics/game_name.h"

#include <cmath>
#include <cstdint>

// Keeps the window's settings in g_Window and passes size, pointer and cursor changes on to
// g_Display and its desktop. A full-screen change is only recorded together with a reset request,
// so it has no effect here. View entries are written by GR_Window_View_Define and read by
// GR_Window_View_Convert_World, which falls back to the plain room position while an entry is
// undefined. The position and centring calls do nothing, and the window's position reads as 0, 0.
WindowState g_Window;

namespace {
constexpr double kPi = 3.1415927;

// Conversions to int that keep out-of-range values (a zero display scale) defined.
int TruncInt(float v) { return (v > -2147483648.0f && v < 2147483648.0f) ? static_cast<int>(v) : INT32_MIN; }
int RoundInt(double v)
{
    double r = std::nearbyint(v);
    return (r >= -2147483648.0 && r <= 2147483647.0) ? static_cast<int>(r) : INT32_MIN;
}
}  // namespace

void INITIALIZE_Graphics_Window() { GR_View_Undefine_All(); }

void GR_Window_Set_FullScreen(bool on)
{
    g_Window.wind_fullscreen = on;
    g_Window.g_DoReset = true;
}

bool GR_Window_Get_FullScreen() { return g_Window.wind_fullscreen; }

void GR_Window_Set_Caption(const char* text, bool force)
{
    if (g_Window.g_IDE_Version == 2 || g_Window.g_IDE_Version == 3 || force) PropagateGameName(text);
}

const char* GR_Window_Get_Caption() { return nullptr; }

void GR_Window_Set_Size(int w, int h)
{
    // An unchanged size must not reach desktop.resize again, and it leaves the region size as it
    // is too.
    if (w == g_Display.g_WindowWidth && h == g_Display.g_WindowHeight) return;
    g_Display.g_WindowWidth = w;
    g_Display.g_WindowHeight = h;
    g_Window.wind_regionwidth = w;
    g_Window.wind_regionheight = h;
    g_Display.desktop.resize(w, h);
}

void GR_Window_Mouse_Set(int x, int y) { g_Display.desktop.setMousePosition(x, y); }
int GR_Window_Get_X() { return 0; }
int GR_Window_Get_Y() { return 0; }
int GR_Window_Get_Width() { return g_Display.g_DeviceWidth; }
int GR_Window_Get_Height() { return g_Display.g_DeviceHeight; }
int GR_Window_Get_Region_Width() { return g_Window.wind_regionwidth; }
int GR_Window_Get_Region_Height() { return g_Window.wind_regionheight; }
// Any alpha in the colour is replaced by 255, and the getter strips it again, so scripts see only
// the 24 colour bits.
void GR_Window_Set_Color(uint32_t colour) { g_Window.g_OutsideViewColour = (colour & 0xFFFFFFu) | 0xFF000000u; }
uint32_t GR_Window_Get_Color() { return g_Window.g_OutsideViewColour & 0xFFFFFFu; }

void GR_Window_Set_Cursor(int kind)
{
    g_Window.gMainWindowCursor = kind;
    if (kind == -1 || kind == -5)
        g_Display.desktop.hideCursor();
    else
        g_Display.desktop.showCursor();
}

int GR_Window_Get_Cursor() { return g_Window.gMainWindowCursor; }
void GR_Window_Center() {}
void GR_Window_Set_Position(int, int) {}
void GR_Window_Set_Rectangle(int, int, int, int) {}

void GR_Window_View_Define(int i, int portX, int portY, int portW, int portH, int viewX, int viewY, int viewW,
                           int viewH, float angle, int surface)
{
    if (i < 0 || i >= kWindowViews) return;
    RWindowView& view = g_Window._views[i];
    // Counted only on the change from undefined to defined, so redefining an entry each frame
    // leaves _views_count right.
    if (!view.defined) ++g_Window._views_count;
    view = RWindowView{true,
                       static_cast<float>(viewX),
                       static_cast<float>(viewY),
                       static_cast<float>(viewW),
                       static_cast<float>(viewH),
                       static_cast<float>(portX),
                       static_cast<float>(portY),
                       static_cast<float>(portW),
                       static_cast<float>(portH),
                       angle,
                       surface};
}

void GR_Window_View_UnDefine(int i)
{
    if (i < 0 || i >= kWindowViews) return;
    if (g_Window._views[i].defined) --g_Window._views_count;
    g_Window._views[i].defined = false;
}

void GR_View_Undefine_All()
{
    for (RWindowView& view : g_Window._views) view.defined = false;
    g_Window._views_count = 0;
}

void GR_Window_View_Convert_World(int i, float x, float y, int& wx, int& wy)
{
    // These are the results for a bad index, an undefined entry or an empty view rectangle, which
    // would otherwise divide by zero below.
    wx = RoundInt(x);
    wy = RoundInt(y);
    if (i < 0 || i >= kWindowViews) return;
    const RWindowView& view = g_Window._views[i];
    if (!view.defined || view.viewW == 0 || view.viewH == 0) return;
    // Offset inside the port after scaling: with viewX 100, viewW 320 and portW 640, x = 150 gives
    // ax = 50 * 640 / 320 = 100.
    const float ax = (x - view.viewX) * view.portW / view.viewW, ay = (y - view.viewY) * view.portH / view.viewH;
    // The angle is cut to whole degrees for this test only, so 0.9 counts as unrotated while 1.5
    // rotates by the full 1.5.
    if (TruncInt(view.angle) == 0) {
        wx = RoundInt(view.portX + ax);
        wy = RoundInt(view.portY + ay);
        return;
    }
    // Rotates about the centre of the port. At 90 degrees c is about 0 and s about 1, so a point
    // 10 right of the centre lands 10 above it.
    const double theta = view.angle * kPi / 180, c = std::cos(theta), s = std::sin(theta);
    const double hx = view.portW * 0.5, u = ay - view.portH * 0.5;
    wx = RoundInt(view.portX + hx + c * (ax - hx) + s * u);
    wy = RoundInt(view.portY + 0.5 * view.portH - s * (ax - hx) + c * u);
}
