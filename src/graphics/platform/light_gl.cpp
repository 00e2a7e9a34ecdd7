// The eight lights on GL. GL transforms a light position by the model-view matrix in
// force when it is set, so each is set under the view matrix alone: positions and
// directions stay world coordinates and follow every change of the view.
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/platform/gl.h"

namespace {
const GLenum g_Lights[kLightCount] = {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2, GL_LIGHT3,
                                      GL_LIGHT4, GL_LIGHT5, GL_LIGHT6, GL_LIGHT7};

// Runs the body with the view matrix (slot 0) as GL's model-view, then puts GL's back.
template <typename Body>
void UnderView(Body body)
{
    float view[16];
    Graphics::GetMatrix(eMatrix_View, view);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(view);
    body();
    glPopMatrix();
}
}  // namespace

void GR_3D_Light_Update(int index)
{
    if (!g_Device.g_GraphicsInitialised) return;
    index &= 7;
    UnderView([index] {
        GLenum light = g_Lights[index];
        glLightf(light, GL_LINEAR_ATTENUATION, 1.0f / g_3D.g_LightRange[index]);
        glLightfv(light, GL_DIFFUSE, g_3D.g_LightColour[index]);
        glLightfv(light, GL_POSITION, g_3D.g_LightPos[index]);
    });
}

void GR_3D_Light_Process()
{
    if (!g_Device.g_GraphicsInitialised) return;
    UnderView([] {
        for (int i = 0; i < kLightCount; ++i) glLightfv(g_Lights[i], GL_POSITION, g_3D.g_LightPos[i]);
    });
}

void GR_3D_Light_Enable(int index, bool on)
{
    index &= 7;
    if (on)
        g_3D.g_LightFlags |= 1u << index;
    else
        g_3D.g_LightFlags &= ~(1u << index);
    if (!g_Device.g_GraphicsInitialised) return;
    if (on)
        glEnable(g_Lights[index]);
    else
        glDisable(g_Lights[index]);
}

void GR_3D_Light_Set_Ambient()
{
    if (g_Device.g_GraphicsInitialised) glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, g_3D.g_LightAmbient);
}

void GR_Device_Lights_Resume()
{
    for (int i = 0; i < kLightCount; ++i) {
        if (!(g_3D.g_LightFlags & (1u << i))) continue;
        GR_3D_Light_Enable(i, true);
        GR_3D_Light_Update(i);
    }
    GR_3D_Light_Set_Ambient();
}

void GR_3D_Light_Reset()
{
    if (!g_Device.g_GraphicsInitialised) return;
    // GL's own start values, so that a light defined before looks undefined again.
    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, overhead[4] = {0, 0, 1, 0};
    for (int i = 0; i < kLightCount; ++i) {
        glDisable(g_Lights[i]);
        glLightfv(g_Lights[i], GL_DIFFUSE, i == 0 ? white : black);
        glLightfv(g_Lights[i], GL_POSITION, overhead);
        glLightf(g_Lights[i], GL_LINEAR_ATTENUATION, 0.0f);
    }
    GR_3D_Light_Set_Ambient();
}
