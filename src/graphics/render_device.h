// The Direct3D-shaped front end of the device: opening, resetting and framing it,
// the remembered render settings (rebuilt into states after a reset), the view port
// and view area of a room view, and reading single pixels back.
#pragma once

bool GR_Device_Init(void* window, int width, int height, int flags);
bool GR_Device_Reset();
void GR_Device_End();
// Rebuilds every render state from the remembered settings.
void GR_Device_Settings_Init();
// The remembered settings back to their start values, then rebuilt into states.
void GR_Device_Settings_Reset();

bool GR_Device_Start_Frame();
bool GR_Device_Finish_Frame(bool present);
bool GR_Device_Refresh();

void GR_Device_Set_View_Port(int x, int y, int w, int h);
void GR_Device_Set_View_Area(float x, float y, float w, float h, float angle);
void GR_Device_Set_Region(int w, int h);
void GR_Device_Get_Region(int& w, int& h);

class IBitmap;
// A rectangle of the drawn screen as a new 32-bit bitmap the caller owns (bytes R, G, B, A);
// x and y below 0 become 0, the size is cut to the window; null when nothing is left.
IBitmap* GR_Device_Screenshot_Part(int x, int y, int w, int h);

// The screen pixel at (x, y) as a script colour 0x00BBGGRR; 0 when it cannot be read.
unsigned GR_Device_GetPixel(int x, int y);

// Setters store the setting and request the states; GL sees them at the next batch flush.
void GR_Device_Set_Blend(int mode);
void GR_Device_Set_Blend_Ext(int source, int destination);
void GR_Device_Set_Colour_Write_Enable(bool r, bool g, bool b, bool a);
void GR_Device_Set_Culling(bool on);
void SetZBuffer(bool on);
void GR_Device_Set_Z_Write_Enable(bool on);
void GR_Device_Set_Lighting(bool on);
void GR_Device_Set_Shading(bool smooth);
void GR_Device_Set_Fog(bool on, unsigned colour, float nearDistance, float farDistance);
void GR_Device_Set_Alpha_Test_Enable(bool on);
void GR_Device_Set_Alpha_Test_Ref(unsigned value);
void GR_Device_Set_Alpha_Test_Func(unsigned value);
void GR_Device_Set_Texture_Interpolation(bool linear);
void GR_Device_Set_Texture_Repeat(bool repeat);
void GR_Device_Set_Texture_Blending(bool modulate);
void GR_Device_Set_Perspective(bool on);

bool GR_Device_Get_Alpha_Test_Enable();
unsigned GR_Device_Get_Alpha_Test_Ref();
unsigned GR_Device_Get_Alpha_Test_Func();
bool GR_Device_Get_Texture_Repeat();
bool GR_Device_Get_Texture_Interpolation();

// The remembered settings (what the script asked for); RenderSettings{} holds their
// start values.
struct RenderSettings {
    int set_sblend = 5, set_dblend = 6;
    bool set_cull = false, set_lighting = false, set_smooth = true, set_zbuffer = true, set_zwriteenable = true,
         set_fog = false;
    unsigned set_fog_color = 0;
    float set_fog_near = 0.0f, set_fog_far = 1.0f;
    bool set_texblend = true, set_texrepeat = false, set_texlinear = true;
    unsigned set_colwriteenable = 15;
    bool set_alphatestenable = false;
    unsigned set_alphatestref = 0, set_alphatestfunc = 5;
    bool set_perspective = true;
};
extern RenderSettings g_RenderSettings;

// The view (surfaces save and restore these around drawing into a texture); set by
// GR_Device_Init, RenderView{} is the view before the device opens.
struct RenderView {
    int g_ViewPortX = -1, g_ViewPortY = -1, g_ViewPortW = -1, g_ViewPortH = -1;
    float g_ViewAreaX = -1, g_ViewAreaY = -1, g_ViewAreaW = -1, g_ViewAreaH = -1, g_ViewAreaA = -1;
    int region_width = 640, region_height = 480;
};
extern RenderView g_RenderView;
