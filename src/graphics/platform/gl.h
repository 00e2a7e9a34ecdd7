// The OpenGL headers as the device uses them: the compatibility profile with the
// framebuffer-object entry points, which Mesa's libGL exports directly.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

// Turns a GL capability on or off.
inline void GL_Switch(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}
