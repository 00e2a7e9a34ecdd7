// The D3D-shaped front end over the device and the render-state manager.
#include "graphics/render_device.h"

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/draw_colour.h"
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/graphics_perf.h"
#include "graphics/matrix.h"
#include "graphics/render_states.h"
#include "graphics/surface.h"
#include "graphics/texture_table.h"
#include "graphics/window.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "foundation/message.h"
#include "foundation/timing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Remembers what callers asked for in two globals, the render settings and the view, and passes it
// on to the device. A typical setter writes its field first and then hands the value to g_States,
// which holds it until a flush. Because the request is kept apart from the device's own state,
// GR_Device_Settings_Init can replay it once the device has been opened or reset. Opening checks
// the colour depth, opens the window, replays the settings and then sets a first view; after that,
// frames run between GR_Device_Start_Frame and GR_Device_Finish_Frame.
RenderSettings g_RenderSettings;
RenderView g_RenderView;

namespace {
// Render states travel as unsigned values, so a float goes in as its raw bits, not as a rounded
// number: 1.0f becomes 0x3F800000. memcpy does this without breaking the aliasing rules.
unsigned FloatBits(float f)
{
    unsigned bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Gives two sampler states of stage 0 the same value, so magnify and minify filters, or U and V
// addressing, stay in step.
void RequestSampler(eSamplerState a, eSamplerState b, unsigned value)
{
    g_States.SetSamplerState(0, a, value);
    g_States.SetSamplerState(0, b, value);
}
}  // namespace

// Maps a small mode number to a pair of Direct3D blend factors; an unknown mode falls back to
// normal blending. In normal mode source alpha (5) and its inverse (6) weigh the two colours, so a
// texel with alpha 0.25 gives a quarter of itself plus three quarters of what is already drawn.
void GR_Device_Set_Blend(int mode)
{
    switch (mode) {
    case 1: GR_Device_Set_Blend_Ext(5, 2); break;  // additive
    case 2: GR_Device_Set_Blend_Ext(5, 4); break;
    case 3: GR_Device_Set_Blend_Ext(1, 4); break;   // subtractive
    default: GR_Device_Set_Blend_Ext(5, 6); break;  // normal
    }
}

void GR_Device_Set_Blend_Ext(int source, int destination)
{
    g_RenderSettings.set_sblend = source;
    g_RenderSettings.set_dblend = destination;
    g_States.SetRenderState(eRS_SrcBlend, static_cast<unsigned>(source));
    g_States.SetRenderState(eRS_DestBlend, static_cast<unsigned>(destination));
}

void GR_Device_Set_Colour_Write_Enable(bool r, bool g, bool b, bool a)
{
    // Packs the flags as red 1, green 2, blue 4, alpha 8; writing colour but not alpha gives 7.
    // GR_Device_Settings_Init takes the mask apart with the same bits, so both must change
    // together.
    g_RenderSettings.set_colwriteenable = (r ? 1u : 0u) | (g ? 2u : 0u) | (b ? 4u : 0u) | (a ? 8u : 0u);
    g_States.SetRenderState(eRS_ColourWriteEnable, g_RenderSettings.set_colwriteenable);
}

void GR_Device_Set_Culling(bool on)
{
    g_RenderSettings.set_cull = on;
    g_States.SetRenderState(eRS_CullMode, on ? 2 : 0);
}

// Stores the wish even outside 3D mode, where the state sent is 0. After GR_3DMode changes, this
// has to run again with the stored value before depth testing follows the new mode.
void SetZBuffer(bool on)
{
    g_RenderSettings.set_zbuffer = on;
    // Depth testing only ever happens in 3D mode.
    g_States.SetRenderState(eRS_ZEnable, (g_3D.GR_3DMode && on) ? 1 : 0);
}

void GR_Device_Set_Z_Write_Enable(bool on)
{
    g_RenderSettings.set_zwriteenable = on;
    g_States.SetRenderState(eRS_ZWriteEnable, on ? 1 : 0);
}

void GR_Device_Set_Lighting(bool on)
{
    g_RenderSettings.set_lighting = on;
    g_States.SetRenderState(eRS_Lighting, on ? 1 : 0);
}

void GR_Device_Set_Shading(bool smooth)
{
    g_RenderSettings.set_smooth = smooth;
    g_States.SetRenderState(eRS_ShadeMode, smooth ? 2 : 1);
}

void GR_Device_Set_Fog(bool on, unsigned colour, float nearDistance, float farDistance)
{
    g_RenderSettings.set_fog = on;
    g_RenderSettings.set_fog_color = GR_Color_To_D3DColor(colour, 255);
    g_RenderSettings.set_fog_near = nearDistance;
    g_RenderSettings.set_fog_far = farDistance;
    // Colour and distances go out only when fog is switched on. While it is off they are just
    // remembered, which loses nothing because each call brings the full set again.
    if (on) {
        g_States.SetRenderState(eRS_FogEnable, 1);
        g_States.SetRenderState(eRS_FogTableMode, 3);  // linear
        g_States.SetRenderState(eRS_FogColour, g_RenderSettings.set_fog_color);
        g_States.SetRenderState(eRS_FogStart, FloatBits(g_RenderSettings.set_fog_near));
        g_States.SetRenderState(eRS_FogEnd, FloatBits(g_RenderSettings.set_fog_far));
    } else {
        g_States.SetRenderState(eRS_FogEnable, 0);
    }
}

void GR_Device_Set_Alpha_Test_Enable(bool on)
{
    // Before the device is open the call is dropped whole: the remembered setting keeps its old
    // value too, unlike in the setters for the reference and the function.
    if (!g_Device.g_GraphicsInitialised) return;
    g_RenderSettings.set_alphatestenable = on;
    g_States.SetRenderState(eRS_AlphaTestEnable, on ? 1 : 0);
}

void GR_Device_Set_Alpha_Test_Ref(unsigned value)
{
    g_RenderSettings.set_alphatestref = value;
    g_States.SetRenderState(eRS_AlphaRef, value);
}

void GR_Device_Set_Alpha_Test_Func(unsigned value)
{
    g_RenderSettings.set_alphatestfunc = value;
    g_States.SetRenderState(eRS_AlphaFunc, value);
}

void GR_Device_Set_Texture_Interpolation(bool linear)
{
    g_RenderSettings.set_texlinear = linear;
    RequestSampler(eSS_MagFilter, eSS_MinFilter, linear ? 0 : 1);
}

void GR_Device_Set_Texture_Repeat(bool repeat)
{
    g_RenderSettings.set_texrepeat = repeat;
    RequestSampler(eSS_AddressU, eSS_AddressV, repeat ? 0 : 1);
}

void GR_Device_Set_Texture_Blending(bool modulate)
{
    g_RenderSettings.set_texblend = modulate;
    // Goes straight to Graphics and not through g_States, so it takes no part in the pending and
    // applied bookkeeping.
    Graphics::SetTextureBlending(modulate);
}

// Only stores the flag. It shows at the next GR_Device_Set_View_Area, which reads it when choosing
// the projection, and then only in 3D mode.
void GR_Device_Set_Perspective(bool on) { g_RenderSettings.set_perspective = on; }

bool GR_Device_Get_Alpha_Test_Enable() { return g_RenderSettings.set_alphatestenable; }
unsigned GR_Device_Get_Alpha_Test_Ref() { return g_RenderSettings.set_alphatestref; }
unsigned GR_Device_Get_Alpha_Test_Func() { return g_RenderSettings.set_alphatestfunc; }
bool GR_Device_Get_Texture_Repeat() { return g_RenderSettings.set_texrepeat; }
bool GR_Device_Get_Texture_Interpolation() { return g_RenderSettings.set_texlinear; }

void GR_Device_Get_Region(int& w, int& h)
{
    w = g_RenderView.region_width;
    h = g_RenderView.region_height;
}

// Replays the remembered settings through their own setters, so derived values such as the 3D-only
// depth test are worked out afresh. The interpolation call also overwrites set_texlinear, so its
// getter reports the window's wish from then on.
void GR_Device_Settings_Init()
{
    if (!g_Device.g_GraphicsInitialised) return;
    // Blending has no remembered on/off setting, so it is switched on directly.
    g_States.SetRenderState(eRS_AlphaBlendEnable, 1);
    GR_Device_Set_Culling(g_RenderSettings.set_cull);
    GR_Device_Set_Blend_Ext(g_RenderSettings.set_sblend, g_RenderSettings.set_dblend);
    GR_Device_Set_Lighting(g_RenderSettings.set_lighting);
    GR_Device_Set_Shading(g_RenderSettings.set_smooth);
    SetZBuffer(g_RenderSettings.set_zbuffer);
    GR_Device_Set_Fog(g_RenderSettings.set_fog, g_RenderSettings.set_fog_color, g_RenderSettings.set_fog_near,
                      g_RenderSettings.set_fog_far);
    Graphics::SetTexture(0, nullptr);
    // Interpolation follows the wish of the window flags, not the last script setting.
    GR_Device_Set_Texture_Interpolation(g_Device.g_InterpolatePixels);
    GR_Device_Set_Texture_Blending(g_RenderSettings.set_texblend);
    GR_Device_Set_Texture_Repeat(g_RenderSettings.set_texrepeat);
    unsigned mask = g_RenderSettings.set_colwriteenable;
    GR_Device_Set_Colour_Write_Enable(mask & 1, mask & 2, mask & 4, mask & 8);
    GR_Device_Set_Alpha_Test_Enable(g_RenderSettings.set_alphatestenable);
    GR_Device_Set_Alpha_Test_Ref(g_RenderSettings.set_alphatestref);
    GR_Device_Set_Alpha_Test_Func(g_RenderSettings.set_alphatestfunc);
    // Needed because the manager drops a request equal to its pending value. After a device reset
    // the setters above may therefore have queued nothing, and only Force sends the states again
    // regardless.
    g_States.Force();
}

void GR_Device_Settings_Reset()
{
    // The start values are stored even when the device is closed; the replay then returns early.
    g_RenderSettings = RenderSettings{};
    GR_Device_Settings_Init();
}

bool GR_Device_Init(void* window, int width, int height, int flags)
{
    // The region is cut to the display before the window opens, because its size is passed to
    // OpenWindow.
    g_RenderView.region_width = std::min(width, Graphics_DisplayWidth());
    g_RenderView.region_height = std::min(height, Graphics_DisplayHeight());
    int depth = DisplayColorDepth();
    if (depth != 16 && depth != 32) {
        ShowMessage("This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in "
                    "your display properties and run again.");
        return false;
    }
    bool opened = Graphics::OpenWindow(window, g_RenderView.region_width, g_RenderView.region_height, flags);
    GR_Texture_Init();
    GR_Device_Settings_Init();
    Graphics::Clear(0, 1.0f, 0, eClear_Target | eClear_ZBuffer | eClear_Stencil);
    // The view port call does nothing until the device is initialised, so it has to come after the
    // opening. The first view spans the device size, not the region.
    GR_Device_Set_View_Port(0, 0, g_Display.g_DeviceWidth, g_Display.g_DeviceHeight);
    GR_Device_Set_View_Area(0, 0, static_cast<float>(g_Display.g_DeviceWidth),
                            static_cast<float>(g_Display.g_DeviceHeight), 0);
    Graphics::Init();
    return opened;
}

// Surfaces are freed before the reset. If the reset fails, the function stops before clearing or
// replaying; the remembered settings are untouched, so a later successful call can still restore
// them.
bool GR_Device_Reset()
{
    log_csol->Output("Free all surfaces\n");
    GR_Surface_FreeAll();
    log_csol->Output("Graphics::Reset()\n");
    if (!Graphics::GraphicsReset()) return false;
    log_csol->Output("Graphics::Clear()\n");
    Graphics::Clear(0, 1.0f, 0, eClear_Target | eClear_ZBuffer | eClear_Stencil);
    log_csol->Output("D3D Settings Init\n");
    GR_Device_Settings_Init();
    return true;
}

void GR_Device_End()
{
    GraphicsPerf::Quit();
    Graphics::Quit();
}

bool GR_Device_Start_Frame()
{
    if (!g_Device.g_GraphicsInitialised) return false;
    Graphics::SceneBegin();
    return true;
}

bool GR_Device_Finish_Frame(bool present)
{
    if (!g_Device.g_GraphicsInitialised) return false;
    // Timed from before SceneEnd, so the stored figure covers ending the scene plus the flip, if
    // there is one.
    uint64_t start = Timing_Time();
    Graphics::SceneEnd();
    if (present) Graphics::Flip();
    GraphicsPerf::ms_TimingOverflow = Timing_Time() - start;
    return true;
}

bool GR_Device_Refresh()
{
    GR_Device_Start_Frame();
    GR_Device_Finish_Frame(true);
    return true;
}

void GR_Device_Set_View_Port(int x, int y, int w, int h)
{
    if (!g_Device.g_GraphicsInitialised) return;
    g_RenderView.g_ViewPortX = x, g_RenderView.g_ViewPortY = y, g_RenderView.g_ViewPortW = w,
    g_RenderView.g_ViewPortH = h;
    Graphics::SetViewPort(x, y, w, h);
}

void GR_Device_Set_View_Area(float x, float y, float w, float h, float angle)
{
    g_RenderView.g_ViewAreaX = x, g_RenderView.g_ViewAreaY = y, g_RenderView.g_ViewAreaW = w,
    g_RenderView.g_ViewAreaH = h, g_RenderView.g_ViewAreaA = angle;
    // The camera's up vector turns instead of the scene: angle 0 gives up (0, 1), angle 90 gives
    // roughly (-1, 0).
    float theta = -angle * kDegreesToRadians;
    float cx = x + w / 2, cy = y + h / 2;
    Vector3 up{std::sin(theta), std::cos(theta), 0};
    Matrix view, projection;
    if (g_3D.GR_3DMode && g_RenderSettings.set_perspective) {
        // The eye stands w away from the z = 0 plane and the near plane is 1 wide at distance 1,
        // so at z = 0 the view is exactly w by h. For 640 x 480 the near plane is 1 x 0.75, which
        // grows to 640 x 480 at distance 640.
        Matrix::LookAtLH(view, {cx, cy, -w}, {cx, cy, 0}, up);
        Matrix::PerspectiveLH(projection, 1.0f, h / w, 1.0f, 32000.0f);
    } else {
        // The negative height makes y grow downward on the window; inside a texture target
        // the sign flips so that the texture comes out upright.
        Matrix::LookAtLH(view, {cx, cy, -16000.0f}, {cx, cy, 0}, up);
        // g_RenderTargetActive serves as a sign here: 1 gives -h and -1 gives +h. With the eye at
        // z = -16000, depths from -15999 to 16000 are visible.
        Matrix::OrthoLH(projection, w, static_cast<float>(g_Device.g_RenderTargetActive) * -h, 1.0f, 32000.0f);
    }
    Graphics::SetMatrix(eMatrix_View, view.m);
    Graphics::SetMatrix(eMatrix_Projection, projection.m);
}

void GR_Device_Set_Region(int w, int h)
{
    w = std::min(w, Graphics_DisplayWidth());
    h = std::min(h, Graphics_DisplayHeight());
    // Compared after clamping, so an oversized request that ends up at the current size leaves the
    // view alone.
    if (w == g_RenderView.region_width && h == g_RenderView.region_height) return;
    g_RenderView.region_width = w;
    g_RenderView.region_height = h;
    GR_Device_Set_View_Port(0, 0, w, h);
    GR_Device_Set_View_Area(0, 0, static_cast<float>(w), static_cast<float>(h), 0);
}

IBitmap* GR_Device_Screenshot_Part(int x, int y, int w, int h)
{
    // Moving the corner to 0 does not shorten the size: x = -10 with w = 50 reads columns 0 to 49.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    w = std::min(w, GR_Window_Get_Width() - x);
    h = std::min(h, GR_Window_Get_Height() - y);
    if (w <= 0 || h <= 0) return nullptr;
    uint32_t* pixels = Graphics::GrabScreenRect(0, 0, x, y, w, h);
    if (pixels == nullptr) return nullptr;
    IBitmap* bitmap = IBitmap::Create32(pixels, w, h);
    MemoryManager::Free(pixels);
    return bitmap;
}

// A failed read gives 0, which a caller cannot tell from a black pixel. The mask drops the top
// byte, leaving the three colour bytes.
unsigned GR_Device_GetPixel(int x, int y)
{
    uint32_t* pixel = Graphics::GrabScreenRect(0, 0, x, y, 1, 1);
    if (pixel == nullptr) return 0;
    unsigned colour = pixel[0] & 0xFFFFFF;
    MemoryManager::Free(pixel);
    return colour;
}
