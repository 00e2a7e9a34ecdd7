// Render targets as desktop framebuffer objects.
#include "shell/platform/gl_render_target.h"

#include "graphics/platform/gl.h"

#include <png.h>

#include <cstdio>
#include <vector>

// Builds a framebuffer object with a colour texture and a depth buffer, binds it for drawing or
// sampling, and saves its pixels as a PNG. The constructor calls create at once, so a GL context
// must already be current. create records the outcome in m_bOk, and the bind, unbind and save
// methods do nothing on a target that failed.
GLRenderTarget::GLRenderTarget(float width, float height) : m_Width(width), m_Height(height) { create(); }

// Goes by the names, not m_bOk, so an incomplete target is freed too. The GL context must still be
// current.
GLRenderTarget::~GLRenderTarget()
{
    if (m_RenderBuffer != 0) glDeleteFramebuffers(1, &m_RenderBuffer);
    if (m_DepthTextureName != 0) glDeleteRenderbuffers(1, &m_DepthTextureName);
    if (m_TextureName != 0) glDeleteTextures(1, &m_TextureName);
    m_bOk = false;
}

bool GLRenderTarget::create()
{
    // Fractions are cut off: a width of 640.9 gives 640 pixels.
    GLsizei w = static_cast<GLsizei>(m_Width), h = static_cast<GLsizei>(m_Height);
    glGenTextures(1, &m_TextureName);
    glBindTexture(GL_TEXTURE_2D, m_TextureName);
    // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer reserves storage only; the pixels are undefined until something is drawn or
    // cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenRenderbuffers(1, &m_DepthTextureName);
    glBindRenderbuffer(GL_RENDERBUFFER, m_DepthTextureName);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glGenFramebuffers(1, &m_RenderBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_RenderBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_TextureName, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // This check only reports a problem with the colour attachment; the one after the depth
    // attachment decides m_bOk.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        std::printf("Frame buffer error prior to depth generation 0x%04x (%d)\n", status, status);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DepthTextureName);
    status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    m_bOk = status == GL_FRAMEBUFFER_COMPLETE;
    if (!m_bOk) std::printf("Ooops frame buffer Kaput 0x%04x (%d)\n", status, status);
    std::fflush(stdout);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return m_bOk;
}

void GLRenderTarget::bindRenderTarget()
{
    if (m_bOk) glBindFramebuffer(GL_FRAMEBUFFER, m_RenderBuffer);
}

// Returns to framebuffer 0, not to the one bound before, so nested targets must be rebound by the
// caller.
void GLRenderTarget::unbindRenderTarget()
{
    if (m_bOk) glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GLRenderTarget::bindTexture()
{
    if (m_bOk) glBindTexture(GL_TEXTURE_2D, m_TextureName);
}

void GLRenderTarget::unbindTexture()
{
    if (m_bOk) glBindTexture(GL_TEXTURE_2D, 0);
}

bool GLRenderTarget::saveToPNGNamed(const char* path)
{
    if (!m_bOk) return false;
    int w = static_cast<int>(m_Width), h = static_cast<int>(m_Height);
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    GLint previous = 0;
    // The current framebuffer is remembered and put back, so saving can happen while another
    // target is being drawn.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, m_RenderBuffer);
    // Rows are packed without padding, matching the buffer's w * 4 bytes per row; afterwards the
    // alignment goes back to GL's default of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));

    // libpng's simplified interface needs the structure zeroed and its version set before use.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    // GL reads the bottom row first: a negative stride writes the rows top first.
    bool ok = png_image_write_to_file(&image, path, 0, pixels.data(), -w * 4, nullptr) != 0;
    png_image_free(&image);
    return ok;
}
