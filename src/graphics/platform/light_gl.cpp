// Light positions follow the view: GL transforms a light position by the model-view
// matrix in force when it is set, so each is set under the view matrix alone.
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/platform/gl.h"

float g_LightPos[8][4] = {};

void GR_3D_Light_Process()
{
    float view[16];
    Graphics::GetMatrix(eMatrix_View, view);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(view);
    for (int i = 0; i < 8; ++i) glLightfv(GL_LIGHT0 + i, GL_POSITION, g_LightPos[i]);
    glPopMatrix();
}
