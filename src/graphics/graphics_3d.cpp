// 3D mode, drawing depth and the orthographic projection.
#include "graphics/graphics_3d.h"

#include "graphics/graphics.h"
#include "graphics/matrix.h"
#include "graphics/render_device.h"

#include <cmath>

bool GR_3DMode = false;
float GR_Depth = 0;

bool GR_3D_Set_Mode(bool on)
{
    if (on != GR_3DMode) {
        Graphics::Flush();
        GR_3DMode = on;
        GR_D3D_Set_Perspective(on);
        SetZBuffer(on);
    }
    return true;
}

void GR_3D_Set_Depth(float z) { GR_Depth = GR_3DMode ? std::fmin(16000.0f, std::fmax(-16000.0f, z)) : 0.0f; }

void GR_3D_Clear_Z() { Graphics::Clear(0, 1.0f, 0, eClear_ZBuffer); }

void GR_3D_Projection_Ortho(float x, float y, float w, float h, float angle)
{
    float a = angle * -3.1415927f / 180.0f;
    Vector3 eye{x + w / 2, y + h / 2, -16000.0f}, at{x + w / 2, y + h / 2, 0.0f};
    Vector3 up{static_cast<float>(std::sin(static_cast<double>(a))),
               static_cast<float>(std::cos(static_cast<double>(a))), 0.0f};
    Matrix view, projection;
    Matrix::LookAtLH(view, eye, at, up);
    Matrix::OrthoLH(projection, w, -h * static_cast<float>(g_RenderTargetActive), 1.0f, 32000.0f);
    Graphics::SetMatrix(eMatrix_View, view.m);
    Graphics::SetMatrix(eMatrix_Projection, projection.m);
}
