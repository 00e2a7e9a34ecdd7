// 3D mode and the 2D drawing depth, the projections, the world transform and its stack,
// and the eight fixed-function lights. Every matrix is a row-vector matrix (matrix.h)
// handed to the device's matrix slots.
#pragma once

#include "graphics/matrix.h"

#include <cstdint>

constexpr int kTransformStackSize = 51;
constexpr int kLightCount = 8;

// Everything the 3D unit holds; Graphics3DState{} is the start of a run.
struct Graphics3DState {
    bool GR_3DMode = false;
    float GR_Depth = 0;  // the z of every 2D vertex
    Matrix mstack[kTransformStackSize] = {};
    int mstacktop = -1;  // -1: empty
    // Diffuse colour r, g, b, a of each light (light 0 starts red, the others black).
    float g_LightColour[kLightCount][4] = {{1, 0, 0, 0}};
    // Position (w = 1) or direction (w = 0) of each light, in world coordinates.
    float g_LightPos[kLightCount][4] = {};
    float g_LightRange[kLightCount] = {};
    uint32_t g_LightFlags = 0;  // bit i: light i enabled
    float g_LightAmbient[4] = {0, 0, 0, 1};
    // Sprite draws skip their culling test against the room's visible area while this is set:
    // a 2D projection or a surface target may show anything.
    bool ignoreCull = false;
};
extern Graphics3DState g_3D;

// Back to the start state: 2D mode, depth 0, an identity world matrix, the stack empty, the
// lights undefined and off, the primitive builder empty.
void GR_3D_Reset();

// Switches 3D mode (flushing first when it changes) together with the perspective and
// hidden-surface wishes; always true.
bool GR_3D_Set_Mode(bool on);
// z clamped to -16000..16000 in 3D mode; 0 in 2D mode.
void GR_3D_Set_Depth(float z);
// Clears the depth (and stencil) buffer of the current target, colour untouched.
void GR_3D_Clear_Z();

// Projections: each sets the view matrix; all but the first the projection matrix too.
void GR_3D_Projection_LookAt(float xfrom, float yfrom, float zfrom, float xto, float yto, float zto, float xup,
                             float yup, float zup);
// angle: the vertical field of view in degrees.
void GR_3D_Projection_LookAt_Ext(float xfrom, float yfrom, float zfrom, float xto, float yto, float zto, float xup,
                                 float yup, float zup, float angle, float aspect, float znear, float zfar);
// A 2D view of the area (x, y, w, h) turned by angle degrees, y growing downward on the
// window (and upward inside a texture target, so that it comes out upright).
void GR_3D_Projection_Ortho(float x, float y, float w, float h, float angle);
// The area (x, y, w, h) at z = 0 seen in perspective from distance w, filling the view.
void GR_3D_Projection_Perspective(float x, float y, float w, float h, float angle);

// The world matrix. Set replaces it; Add appends the transform after it (a point goes
// through the old world matrix first). Angles in degrees.
void GR_3D_Transform_Set_Identity();
void GR_3D_Transform_Set_Translation(float x, float y, float z);
void GR_3D_Transform_Set_Scaling(float x, float y, float z);
void GR_3D_Transform_Set_Rotation_X(float angle);
void GR_3D_Transform_Set_Rotation_Y(float angle);
void GR_3D_Transform_Set_Rotation_Z(float angle);
void GR_3D_Transform_Set_Rotation_Axis(float xa, float ya, float za, float angle);
void GR_3D_Transform_Add_Translation(float x, float y, float z);
void GR_3D_Transform_Add_Scaling(float x, float y, float z);
void GR_3D_Transform_Add_Rotation_X(float angle);
void GR_3D_Transform_Add_Rotation_Y(float angle);
void GR_3D_Transform_Add_Rotation_Z(float angle);
void GR_3D_Transform_Add_Rotation_Axis(float xa, float ya, float za, float angle);

// The stack of saved world matrices (at most 51).
void GR_3D_Transform_Stack_Clear();
bool GR_3D_Transform_Stack_Empty();
bool GR_3D_Transform_Stack_Push();
bool GR_3D_Transform_Stack_Pop();
bool GR_3D_Transform_Stack_Top();
bool GR_3D_Transform_Stack_Discard();

// Lights; an index selects light index & 7. Colours are script colours 0x00BBGGRR.
void GR_3D_Set_Ambient(unsigned colour);
// A directional light shining along (dx, dy, dz).
void GR_3D_Light_Define_Direction(int index, float dx, float dy, float dz, unsigned colour);
void GR_3D_Light_Define_Point(int index, float x, float y, float z, float range, unsigned colour);
void GR_3D_Light_Enable(int index, bool on);
// Sends one light (attenuation, colour, position) to GL under the view matrix.
void GR_3D_Light_Update(int index);
// Sends the positions of all eight lights again under the current view.
void GR_3D_Light_Process();
// Enables and sends every light whose flag is set, then the ambient colour.
void GR_Device_Lights_Resume();
// Applies the ambient colour as the material's emission.
void GR_3D_Light_Set_Ambient();
// Gives every GL light GL's start values and switches it off (GR_3D_Reset).
void GR_3D_Light_Reset();
