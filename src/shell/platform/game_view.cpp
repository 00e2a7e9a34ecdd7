// The game view's frame bracket over the primary render target.
#include "shell/platform/game_view.h"

#include "graphics/graphics.h"
#include "graphics/platform/gl.h"
#include "shell/platform/window.h"

#include <algorithm>

namespace {
// Clears colour to black and depth to 1.0 with every channel writable, then puts the
// colour mask back as it was.
void ClearBlack()
{
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}
} // namespace

void KVGLView::setRenderSize(int width, int height)
{
    if (m_pRenderTarget && static_cast<int>(m_pRenderTarget->width()) == width &&
        static_cast<int>(m_pRenderTarget->height()) == height)
        return;
    m_ClearRequested = true;
    MakeDesktopContextCurrent();
    m_pRenderTarget.reset();
    m_pRenderTarget = std::make_unique<GLRenderTarget>(static_cast<float>(width), static_cast<float>(height));
    // Every new target becomes the default framebuffer: the old one's name is gone.
    g_defaultFramebuffer = static_cast<int>(m_pRenderTarget->renderBuffer());
}

void KVGLView::beginRender(bool splash)
{
    MakeDesktopContextCurrent();
    if (!m_pRenderTarget) return;
    pushRenderBufferStack(0);
    m_pRenderTarget->bindRenderTarget();
    pushRenderBufferStack(static_cast<int>(m_pRenderTarget->renderBuffer()));
    g_DeviceWidth = static_cast<int>(m_pRenderTarget->width());
    g_DeviceHeight = static_cast<int>(m_pRenderTarget->height());
    glViewport(0, 0, g_DeviceWidth, g_DeviceHeight);
    glScissor(0, 0, g_DeviceWidth, g_DeviceHeight);
    glDepthMask(GL_TRUE);
    if (m_ClearRequested || splash) {
        ClearBlack();
        m_ClearRequested = false;
    }
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void KVGLView::endRender(const ViewRect& bounds, bool flip)
{
    popRenderBufferStack();
    popRenderBufferStack();
    if (flip && m_pRenderTarget) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(bounds.x, bounds.y, bounds.w, bounds.h);
        glScissor(bounds.x, bounds.y, bounds.w, bounds.h);
        glDisable(GL_SCISSOR_TEST);
        ClearBlack();
        renderRenderTarget(m_pRenderTarget.get(), bounds);
    }
    glFinish();
    if (flip) SwapDesktopWindow();
}

void KVGLView::renderRenderTarget(GLRenderTarget* target, const ViewRect& bounds)
{
    if (target == nullptr || !target->isOk() || bounds.w <= 0 || bounds.h <= 0) return;
    float scale = std::min(bounds.w / target->width(), bounds.h / target->height());
    float w = target->width() * scale, h = target->height() * scale;
    float x0 = bounds.x + (bounds.w - w) / 2, y0 = bounds.y + (bounds.h - h) / 2;

    // The device keeps its own view of the GL state: everything changed here is put back.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(bounds.x, bounds.x + bounds.w, bounds.y, bounds.y + bounds.h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    target->bindTexture();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // GL's y grows upward in the window as in the target's texture.
    const float vertices[8] = {x0, y0, x0 + w, y0, x0 + w, y0 + h, x0, y0 + h};
    const float coords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    target->unbindTexture();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}
