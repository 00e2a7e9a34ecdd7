// The ready-made 3D solids, built through the primitive builder in the drawing colour:
// each fills the box between the corners (x1, y1, z1) and (x2, y2, z2), textured with a
// texture id, a page-entry handle or -1, repeated h times across and v times up.
#pragma once

#include <cstdint>

void GR_3D_Draw_Block(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v);
// steps (clamped to 3..128) around; closed adds the caps.
void GR_3D_Draw_Cylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                         bool closed, int steps);
// The apex at the centre of the top; closed adds the bottom cap.
void GR_3D_Draw_Cone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                     bool closed, int steps);
void GR_3D_Draw_Ellipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                          int steps);
// Upright between the floor points (x1, y1) and (x2, y2); nothing when they coincide.
void GR_3D_Draw_Wall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v);
// Flat at z1 along x = x1 and at z2 along x = x2 (a ramp when they differ).
void GR_3D_Draw_Floor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v);
