// The OpenGL headers as the device uses them: the compatibility profile with the
// framebuffer-object entry points, which Mesa's libGL exports directly.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
