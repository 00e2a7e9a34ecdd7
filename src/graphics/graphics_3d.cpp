// 3D mode, drawing depth, projections, the world transform and its stack, and the
// definitions of the lights (their GL side is platform/light_gl.cpp).
#include "graphics/graphics_3d.h"

#include "graphics/graphics.h"
#include "graphics/prim_builder.h"
#include "graphics/render_device.h"

#include <algorithm>
#include <cmath>

// Turns the 3D calls into matrices for the device's three slots and into light settings for GL.
// The current world matrix lives in the device, so the Add functions read it back, multiply and
// store it, while g_3D holds the copies saved on the stack. The projection functions fill the view
// slot, and those that also set the projection decide whether sprite culling is skipped. Light
// definitions are stored in g_3D first and then sent on by the light calls.
Graphics3DState g_3D;

namespace {
Matrix World()
{
    Matrix world;
    Graphics::GetMatrix(eMatrix_World, world.m);
    return world;
}

void SetWorld(const Matrix& world) { Graphics::SetMatrix(eMatrix_World, world.m); }

// The new transform goes on the right, so it acts after the old one: with a translation by 10 in
// x, adding a scaling by 2 takes the origin to x = 20, not 10. Multiply writes into its own left
// operand here, so it must allow that.
void AddToWorld(const Matrix& transform)
{
    Matrix world = World();
    Matrix::Multiply(world, world, transform);
    SetWorld(world);
}

Matrix Translation(float x, float y, float z)
{
    Matrix m;
    Matrix::Identity(m);
    // With row vectors the offsets belong in the last row, elements 12 to 14.
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

Matrix Scaling(float x, float y, float z)
{
    Matrix m;
    Matrix::Identity(m);
    m.m[0] = x, m.m[5] = y, m.m[10] = z;
    return m;
}

Matrix Rotation(void (*rotate)(Matrix&, float), float angle)
{
    Matrix m;
    rotate(m, angle);
    return m;
}

// The axis rotation turns the same way as the three axis rotations.
Matrix AxisRotation(float xa, float ya, float za, float angle)
{
    Matrix m;
    Vector3 axis{xa, ya, za};
    Matrix::CreateRotationAxis(m, axis, -angle);
    return m;
}

void SetViewAndProjection(const Matrix& view, const Matrix& projection)
{
    Graphics::SetMatrix(eMatrix_View, view.m);
    Graphics::SetMatrix(eMatrix_Projection, projection.m);
}
}  // namespace

void GR_3D_Reset()
{
    // Vertices still in the batch belong to the old state, so they are drawn before it is
    // replaced.
    Graphics::Flush();
    g_3D = Graphics3DState{};
    g_PrimBuilder = PrimBuilderState{};
    SetZBuffer(g_RenderSettings.set_zbuffer);  // no depth test in 2D mode
    // Replacing g_3D empties the stack but does not reach the world matrix, which the device
    // holds.
    GR_3D_Transform_Set_Identity();
    GR_3D_Light_Reset();
}

bool GR_3D_Set_Mode(bool on)
{
    // Repeating the current mode changes nothing, so perspective and hidden-surface settings made
    // since the last switch survive.
    if (on != g_3D.GR_3DMode) {
        Graphics::Flush();
        g_3D.GR_3DMode = on;
        GR_Device_Set_Perspective(on);
        SetZBuffer(on);
    }
    return true;
}

// In 3D mode 20000 becomes 16000, and a NaN becomes -16000 because fmax returns its other operand.
void GR_3D_Set_Depth(float z) { g_3D.GR_Depth = g_3D.GR_3DMode ? std::fmin(16000.0f, std::fmax(-16000.0f, z)) : 0.0f; }

// Without eClear_Target the colour 0 is not used; depth 1.0 is the far end of the range.
void GR_3D_Clear_Z() { Graphics::Clear(0, 1.0f, 0, eClear_ZBuffer | eClear_Stencil); }

void GR_3D_Projection_LookAt(float xfrom, float yfrom, float zfrom, float xto, float yto, float zto, float xup,
                             float yup, float zup)
{
    Matrix view;
    Matrix::LookAtLH(view, {xfrom, yfrom, zfrom}, {xto, yto, zto}, {xup, yup, zup});
    // The projection matrix and ignoreCull keep whatever an earlier projection call gave them.
    Graphics::SetMatrix(eMatrix_View, view.m);
}

void GR_3D_Projection_LookAt_Ext(float xfrom, float yfrom, float zfrom, float xto, float yto, float zto, float xup,
                                 float yup, float zup, float angle, float aspect, float znear, float zfar)
{
    Matrix view, projection;
    Matrix::LookAtLH(view, {xfrom, yfrom, zfrom}, {xto, yto, zto}, {xup, yup, zup});
    Matrix::PerspectiveFovLH(projection, angle * kDegreesToRadians, aspect, znear, zfar);
    SetViewAndProjection(view, projection);
    g_3D.ignoreCull = false;
}

void GR_3D_Projection_Ortho(float x, float y, float w, float h, float angle)
{
    float a = angle * -3.1415927f / 180.0f;
    // The angle turns the up vector: 0 degrees gives (0, 1, 0) and 90 gives about (-1, 0, 0).
    Vector3 up{static_cast<float>(std::sin(static_cast<double>(a))),
               static_cast<float>(std::cos(static_cast<double>(a))), 0.0f};
    Matrix view, projection;
    // The eye sits over the centre of the area: (0, 0, 640, 480) puts it at (320, 240, -16000), so
    // z = 0 lies 16000 away, halfway to the far plane.
    Matrix::LookAtLH(view, {x + w / 2, y + h / 2, -16000.0f}, {x + w / 2, y + h / 2, 0.0f}, up);
    // With g_RenderTargetActive at 1 the height is negative, which turns y over; a value of -1
    // makes it positive again.
    Matrix::OrthoLH(projection, w, -h * static_cast<float>(g_Device.g_RenderTargetActive), 1.0f, 32000.0f);
    SetViewAndProjection(view, projection);
    // A 2D view may show anything: sprites outside the room's visible area are drawn too.
    g_3D.ignoreCull = true;
}

void GR_3D_Projection_Perspective(float x, float y, float w, float h, float angle)
{
    float a = -angle * kDegreesToRadians;
    Matrix view, projection;
    Matrix::LookAtLH(view, {x + w / 2, y + h / 2, -w}, {x + w / 2, y + h / 2, 0.0f}, {std::sin(a), std::cos(a), 0});
    // The near plane at distance 1 is 1 wide and h / w tall, so at distance w the view is exactly
    // w by h: 640 x 480 gives 1 x 0.75. w must not be 0.
    Matrix::PerspectiveLH(projection, w / w, h / w, 1.0f, 32000.0f);
    SetViewAndProjection(view, projection);
    g_3D.ignoreCull = false;
}

void GR_3D_Transform_Set_Identity() { SetWorld(Translation(0, 0, 0)); }
void GR_3D_Transform_Set_Translation(float x, float y, float z) { SetWorld(Translation(x, y, z)); }
void GR_3D_Transform_Set_Scaling(float x, float y, float z) { SetWorld(Scaling(x, y, z)); }
void GR_3D_Transform_Set_Rotation_X(float angle) { SetWorld(Rotation(Matrix::SetXRotation, angle)); }
void GR_3D_Transform_Set_Rotation_Y(float angle) { SetWorld(Rotation(Matrix::SetYRotation, angle)); }
void GR_3D_Transform_Set_Rotation_Z(float angle) { SetWorld(Rotation(Matrix::SetZRotation, angle)); }
void GR_3D_Transform_Set_Rotation_Axis(float xa, float ya, float za, float angle)
{
    SetWorld(AxisRotation(xa, ya, za, angle));
}

void GR_3D_Transform_Add_Translation(float x, float y, float z) { AddToWorld(Translation(x, y, z)); }
void GR_3D_Transform_Add_Scaling(float x, float y, float z) { AddToWorld(Scaling(x, y, z)); }
void GR_3D_Transform_Add_Rotation_X(float angle) { AddToWorld(Rotation(Matrix::SetXRotation, angle)); }
void GR_3D_Transform_Add_Rotation_Y(float angle) { AddToWorld(Rotation(Matrix::SetYRotation, angle)); }
void GR_3D_Transform_Add_Rotation_Z(float angle) { AddToWorld(Rotation(Matrix::SetZRotation, angle)); }
void GR_3D_Transform_Add_Rotation_Axis(float xa, float ya, float za, float angle)
{
    AddToWorld(AxisRotation(xa, ya, za, angle));
}

void GR_3D_Transform_Stack_Clear() { g_3D.mstacktop = -1; }

bool GR_3D_Transform_Stack_Empty() { return g_3D.mstacktop < 0; }

bool GR_3D_Transform_Stack_Push()
{
    // The top index runs from -1 to 50, so the 52nd push in a row is refused and the world matrix
    // stays as it was.
    if (g_3D.mstacktop >= kTransformStackSize - 1) return false;
    g_3D.mstack[++g_3D.mstacktop] = World();
    return true;
}

bool GR_3D_Transform_Stack_Pop()
{
    if (GR_3D_Transform_Stack_Empty()) return false;
    SetWorld(g_3D.mstack[g_3D.mstacktop--]);
    return true;
}

// Restores the saved matrix like Pop but leaves it on the stack, so it can be restored again;
// Discard does the reverse.
bool GR_3D_Transform_Stack_Top()
{
    if (GR_3D_Transform_Stack_Empty()) return false;
    SetWorld(g_3D.mstack[g_3D.mstacktop]);
    return true;
}

bool GR_3D_Transform_Stack_Discard()
{
    if (GR_3D_Transform_Stack_Empty()) return false;
    --g_3D.mstacktop;
    return true;
}

namespace {
// Red is the lowest byte: 0x0000FF80 gives about (0.502, 1, 0). The top byte is ignored and alpha
// is always 1.
void SetColour(float* out, unsigned colour)
{
    out[0] = static_cast<float>(colour & 0xFF) / 255.0f;
    out[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    out[3] = 1.0f;
}

void DefineLight(int index, float x, float y, float z, float w, float range, unsigned colour)
{
    // Keeps the index inside the eight lights: 8 selects light 0 and -1 selects light 7.
    index &= 7;
    SetColour(g_3D.g_LightColour[index], colour);
    float* position = g_3D.g_LightPos[index];
    position[0] = x, position[1] = y, position[2] = z, position[3] = w;
    g_3D.g_LightRange[index] = range;
    // Comes last because it sends the colour, position and range stored above.
    GR_3D_Light_Update(index);
}
}  // namespace

void GR_3D_Set_Ambient(unsigned colour)
{
    SetColour(g_3D.g_LightAmbient, colour);
    GR_3D_Light_Set_Ambient();
}

void GR_3D_Light_Define_Direction(int index, float dx, float dy, float dz, unsigned colour)
{
    // GL takes the direction towards the light.
    DefineLight(index, -dx, -dy, -dz, 0.0f, 1000000.0f, colour);
}

void GR_3D_Light_Define_Point(int index, float x, float y, float z, float range, unsigned colour)
{
    DefineLight(index, x, y, z, 1.0f, range, colour);
}
