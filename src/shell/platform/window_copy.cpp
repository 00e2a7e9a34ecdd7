// The window copy: a blit, or a read of the target and a block copy into the window.
#include "shell/platform/window_copy.h"

#include "graphics/platform/gl.h"
#include "shell/platform/gl_render_target.h"

#include <SDL.h>

#include <cstring>

namespace {
bool WindowMultisampled()
{
    GLint previous = 0, sampleBuffers = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
    return sampleBuffers > 0;
}

bool SoftwareRenderer()
{
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer != nullptr &&
           (std::strncmp(renderer, "llvmpipe", 8) == 0 || std::strncmp(renderer, "softpipe", 8) == 0);
}
}  // namespace

WindowCopy::Method WindowCopy::Choose()
{
    if (WindowMultisampled()) return kQuad;
    return SoftwareRenderer() && SDL_GL_ExtensionSupported("GL_MESA_pack_invert") == SDL_TRUE ? kThroughMemory : kBlit;
}

bool WindowCopy::FramesIntoWindow()
{
    // Under X11 Mesa's software window system copies the back buffer out at a swap and keeps
    // it; other window systems may hand out a fresh buffer.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0 && SoftwareRenderer() && !WindowMultisampled();
}

WindowCopy::~WindowCopy() { release(); }

void WindowCopy::release()
{
    if (m_Framebuffer != 0) glDeleteFramebuffers(1, &m_Framebuffer);
    if (m_Texture != 0) glDeleteTextures(1, &m_Texture);
    m_Framebuffer = m_Texture = 0;
    m_Width = m_Height = 0;
    m_Complete = false;
}

// A staging texture of the target's size holding its rows top first, in the byte order
// of Mesa's windows (an unsized format takes the layout of the data it is given there),
// so that a blit that turns it over into the window is a block copy.
bool WindowCopy::prepare(int width, int height)
{
    if (m_Texture != 0 && m_Width == width && m_Height == height) return m_Complete;
    release();
    m_Width = width;
    m_Height = height;
    m_Rows.assign(static_cast<size_t>(width) * height * 4, 0);
    GLint texture = 0, framebuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGenTextures(1, &m_Texture);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_Framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture, 0);
    m_Complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    return m_Complete;
}

bool WindowCopy::copy(const GLRenderTarget& target, int x, int bottom, Method method)
{
    if (method == kQuad || !target.isOk()) return false;
    const int w = static_cast<int>(target.width()), h = static_cast<int>(target.height());
    if (method == kThroughMemory && !prepare(w, h)) return false;
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.renderBuffer());
    if (method == kBlit) {
        glBlitFramebuffer(0, 0, w, h, x, bottom, x + w, bottom + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        // The target read top row first (pack invert) and stored as read: the staging
        // texture holds the picture upside down for GL, and the blit below turns it over,
        // which leaves the rows in the order the window stores them.
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, m_Rows.data());
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, m_Rows.data());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glPopClientAttrib();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
        glBlitFramebuffer(0, 0, w, h, x, bottom + h, x + w, bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    GL_Switch(GL_SCISSOR_TEST, scissor == GL_TRUE);
    return true;
}
