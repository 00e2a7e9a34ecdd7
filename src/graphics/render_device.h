// The Direct3D-shaped front end of the device: opening, resetting and framing it,
// the remembered render settings (rebuilt into states after a reset), the view port
// and view area of a room view, and reading single pixels back.
#pragma once

bool GR_D3D_Init(void* window, int width, int height, int flags);
bool GR_D3D_Reset();
void GR_D3D_End();
void GR_D3D_Settings_Init();

bool GR_D3D_Start_Frame();
bool GR_D3D_Finish_Frame(bool present);
bool GR_D3D_Refresh();

void GR_D3D_Set_View_Port(int x, int y, int w, int h);
void GR_D3D_Set_View_Area(float x, float y, float w, float h, float angle);
void GR_D3D_Set_Region(int w, int h);
void GR_D3D_Get_Region(int& w, int& h);

class IBitmap;
// A rectangle of the drawn screen as a new 32-bit bitmap the caller owns (bytes R, G, B, A);
// x and y below 0 become 0, the size is cut to the window; null when nothing is left.
IBitmap* GR_D3D_Screenshot_Part(int x, int y, int w, int h);

// The screen pixel at (x, y) as a script colour 0x00BBGGRR; 0 when it cannot be read.
unsigned GR_D3D_GetPixel(int x, int y);

// Setters store the setting and request the states; GL sees them at the next batch flush.
void GR_D3D_Set_Blend(int mode);
void GR_D3D_Set_Blend_Ext(int source, int destination);
void GR_D3D_Set_Colour_Write_Enable(bool r, bool g, bool b, bool a);
void GR_D3D_Set_Culling(bool on);
void SetZBuffer(bool on);
void GR_D3D_Set_Z_Write_Enable(bool on);
void GR_D3D_Set_Lighting(bool on);
void GR_D3D_Set_Shading(bool smooth);
void GR_D3D_Set_Fog(bool on, unsigned colour, float nearDistance, float farDistance);
void GR_D3D_Set_Alpha_Test_Enable(bool on);
void GR_D3D_Set_Alpha_Test_Ref(unsigned value);
void GR_D3D_Set_Alpha_Test_Func(unsigned value);
void GR_D3D_Set_Texture_Interpolation(bool linear);
void GR_D3D_Set_Texture_Repeat(bool repeat);
void GR_D3D_Set_Texture_Blending(bool modulate);
void GR_D3D_Set_Perspective(bool on);

bool GR_D3D_Get_Alpha_Test_Enable();
unsigned GR_D3D_Get_Alpha_Test_Ref();
unsigned GR_D3D_Get_Alpha_Test_Func();
bool GR_D3D_Get_Texture_Repeat();
bool GR_D3D_Get_Texture_Interpolation();

// The remembered settings.
extern int set_sblend, set_dblend;
extern bool set_cull, set_lighting, set_smooth, set_zbuffer, set_zwriteenable, set_fog;
extern unsigned set_fog_color;
extern float set_fog_near, set_fog_far;
extern bool set_texblend, set_texrepeat, set_texlinear;
extern unsigned set_colwriteenable;
extern bool set_alphatestenable;
extern unsigned set_alphatestref, set_alphatestfunc;
extern bool set_perspective;

// The view (surfaces save and restore these around drawing into a texture).
extern int g_ViewPortX, g_ViewPortY, g_ViewPortW, g_ViewPortH;
extern float g_ViewAreaX, g_ViewAreaY, g_ViewAreaW, g_ViewAreaH, g_ViewAreaA;
extern int region_width, region_height;
