// 3D mode, the 2D drawing depth and the projections and light positions the device uses.
#pragma once

extern bool GR_3DMode;
// The z of every 2D vertex.
extern float GR_Depth;

// Switches 3D mode (flushing first when it changes) together with the perspective and
// hidden-surface wishes; always true.
bool GR_3D_Set_Mode(bool on);
// z clamped to -16000..16000 in 3D mode; 0 in 2D mode.
void GR_3D_Set_Depth(float z);
// Clears the depth buffer of the current target.
void GR_3D_Clear_Z();
// A 2D view of the area (x, y, w, h) turned by angle degrees, y growing downward on the
// window (and upward inside a texture target, so that it comes out upright).
void GR_3D_Projection_Ortho(float x, float y, float w, float h, float angle);

// Positions (w = 1) or directions (w = 0) of the eight lights in world coordinates.
extern float g_LightPos[8][4];
// Sends the positions of all eight lights again under the current view.
void GR_3D_Light_Process();
