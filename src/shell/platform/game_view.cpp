// The game view's frame bracket over the primary render target, its letterboxed copy
// into the window and the splash picture.
#include "shell/platform/game_view.h"

#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "gamedata/game_paths.h"
#include "graphics/graphics.h"
#include "graphics/platform/gl.h"
#include "graphics/png_decode.h"
#include "graphics/render_device.h"
#include "graphics/render_states.h"
#include "shell/platform/window.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Runs the body with every colour channel writable, then puts the mask back.
template <class Body>
void WithFullColourMask(Body body)
{
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    body();
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

void ClearBlack()
{
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws the texture over (x0, y0)-(x1, y1) of a w x h area with (0, 0) at its top left,
// the texture's first row at the top; every GL setting changed here is put back.
void DrawTexturedQuad(unsigned texture, float w, float h, float x0, float y0, float x1, float y1, float u0, float v0,
                      float u1, float v1, GLint filter)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_SCISSOR_TEST);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // A strip: top left, top right, bottom left, bottom right.
    const float vertices[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    const float coords[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

// Copies the whole picture of one framebuffer into another of its size, putting back the
// bindings and the scissor test the copy changes.
void CopyFramebuffer(unsigned from, unsigned to, int w, int h)
{
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    WithFullColourMask([&] { glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST); });
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

// Uploads the bundle's PNG file as a texture; a record without a texture when the
// file is absent or does not decode.
KVTexture LoadTextureFile(const char* name)
{
    KVTexture texture;
    if (g_pGameName == nullptr || !LoadSave::BundleFileExists(name)) return texture;
    int size = 0;
    char* data = LoadSave::ReadBundleFile(name, &size);
    if (data == nullptr) return texture;
    kvPNGFile png;
    png.data = reinterpret_cast<unsigned char*>(data);
    png.size = size;
    if (ReadPNG(&png) && png.pixels != nullptr) {
        texture.width = png.width;
        texture.height = png.height;
        glGenTextures(1, &texture.tid);
        glBindTexture(GL_TEXTURE_2D, texture.tid);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, png.rowBytes / 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, png.width, png.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, png.pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    FreePNG(&png);
    MemoryManager::Free(data);
    return texture;
}

// The bound framebuffer's w x h pixels, written top row first as an RGBA PNG.
bool SaveFramebuffer(const std::string& path, int w, int h)
{
    if (w <= 0 || h <= 0) return false;
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    // GL reads the bottom row first: a negative stride writes the rows top first.
    bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), -w * 4, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// The view that takes a frame over when depth testing is wanted.
KVGLView* g_DepthView = nullptr;
void DepthWanted()
{
    if (g_DepthView != nullptr) g_DepthView->depthWanted();
}
}  // namespace

KVGLView::KVGLView()
{
    prepareGL();
    g_DepthView = this;
}

KVGLView::~KVGLView()
{
    if (g_DepthView == this) g_DepthView = nullptr;
    if (m_Splash.tid != 0) glDeleteTextures(1, &m_Splash.tid);
}

void KVGLView::depthWanted()
{
    m_DepthUsed = true;
    if (!m_IntoWindow || !m_pRenderTarget || !m_pRenderTarget->isOk()) return;
    // What the frame has drawn so far goes into the target, whose depth buffer starts
    // cleared (the window had none to clear), and the frame goes on there.
    carryPictureOver(false);
    m_IntoWindow = false;
    const auto target = static_cast<int>(m_pRenderTarget->renderBuffer());
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    // Drawing that went into the window goes on in the target; a surface stays bound.
    const bool windowBound = draw == 0;
    SetScreenFramebuffer(target);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(depthMask);
    GL_Switch(GL_SCISSOR_TEST, scissor == GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, windowBound ? static_cast<GLuint>(target) : static_cast<GLuint>(draw));
}

void KVGLView::prepareGL()
{
    MakeDesktopContextCurrent();
    m_Splash = LoadTextureFile("splash.png");
    windowCopyMethod = WindowCopy::Choose();
    framesIntoWindow = WindowCopy::FramesIntoWindow();
    g_Display.desktop.depthWanted = DepthWanted;
    m_RequiresClear = true;
}

void KVGLView::setRenderSize(int width, int height)
{
    if (m_pRenderTarget && static_cast<int>(m_RenderWidth) == width && static_cast<int>(m_RenderHeight) == height)
        return;
    m_RequiresClear = true;
    MakeDesktopContextCurrent();
    m_pRenderTarget.reset();
    m_RenderWidth = static_cast<float>(width);
    m_RenderHeight = static_cast<float>(height);
    m_pRenderTarget = std::make_unique<GLRenderTarget>(m_RenderWidth, m_RenderHeight);
    // The device draws into the default framebuffer whenever no surface is the target:
    // it must name the live target, not one released with an earlier size.
    if (!m_IntoWindow) SetScreenFramebuffer(static_cast<int>(m_pRenderTarget->renderBuffer()));
}

void KVGLView::bindFrameTarget()
{
    if (m_IntoWindow)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    else
        m_pRenderTarget->bindRenderTarget();
}

void KVGLView::carryPictureOver(bool intoWindow)
{
    const int w = static_cast<int>(m_RenderWidth), h = static_cast<int>(m_RenderHeight);
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    WithFullColourMask([&] {
        if (intoWindow) {
            // The window is the game's size: the target's picture lands on all of it.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_pRenderTarget->renderBuffer());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        } else {
            // The window changed size: what is left of the picture at its top left (the
            // window system may have dropped it with the old buffer).
            const int cw = std::min(w, m_ViewWidth), ch = std::min(h, m_ViewHeight);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_pRenderTarget->renderBuffer());
            if (cw > 0 && ch > 0)
                glBlitFramebuffer(0, m_ViewHeight - ch, cw, m_ViewHeight, 0, h - ch, cw, h, GL_COLOR_BUFFER_BIT,
                                  GL_NEAREST);
        }
    });
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    GL_Switch(GL_SCISSOR_TEST, scissor == GL_TRUE);
}

void KVGLView::setWaitForVBlank(bool wait) { SDL_GL_SetSwapInterval(wait ? 1 : 0); }

void KVGLView::beginRender(bool splash)
{
    MakeDesktopContextCurrent();
    if (!m_pRenderTarget) return;
    // The way frames go changes only between the game's frames (a box drawn over a frame
    // under way draws where the frame does).
    if (g_Device.renderBufferStackTop < 0) {
        readWindowSize();
        // A panel drawn over the frames (the debug window) needs the target, which gets its
        // own pixels back under the panel once the frame is shown.
        const bool intoWindow = framesIntoWindow && overlay == nullptr && !m_DepthUsed &&
                                m_ViewWidth == static_cast<int>(m_RenderWidth) &&
                                m_ViewHeight == static_cast<int>(m_RenderHeight);
        if (intoWindow != m_IntoWindow) {
            if (!m_RequiresClear) carryPictureOver(intoWindow);
            m_IntoWindow = intoWindow;
            SetScreenFramebuffer(intoWindow ? 0 : static_cast<int>(m_pRenderTarget->renderBuffer()));
        }
    }
    pushRenderBufferStack(0);
    bindFrameTarget();
    pushRenderBufferStack(g_Device.g_defaultFramebuffer);
    g_Display.g_DeviceWidth = static_cast<int>(m_RenderWidth);
    g_Display.g_DeviceHeight = static_cast<int>(m_RenderHeight);
    glViewport(0, 0, g_Display.g_DeviceWidth, g_Display.g_DeviceHeight);
    glScissor(0, 0, g_Display.g_DeviceWidth, g_Display.g_DeviceHeight);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    WithFullColourMask([&] {
        if (m_RequiresClear) {
            m_RequiresClear = false;
            ClearBlack();
        }
        if (splash) {
            ClearBlack();
            renderSplash();
        }
    });
    glEnable(GL_SCISSOR_TEST);
    // The last frame's copy into the window turned blending and depth testing off, and the
    // clear above needed depth writes: GL goes back to what the render states hold, so a
    // game's own choice (blending off, depth writes off) lasts beyond its frame. Depth
    // testing is on only while the render states ask for it (3D mode with hidden surfaces
    // on): 2D drawing neither tests nor writes depth.
    GL_Switch(GL_BLEND, g_States.Applied(eRS_AlphaBlendEnable) != 0);
    GL_Switch(GL_DEPTH_TEST, g_GLStates.g_ZEnable != 0);
    glDepthMask(g_States.Applied(eRS_ZWriteEnable) != 0 ? GL_TRUE : GL_FALSE);
}

void KVGLView::renderSplash()
{
    if (m_Splash.tid == 0 || m_Splash.width <= 0 || m_Splash.height <= 0) return;
    const float W = m_RenderWidth, H = m_RenderHeight;
    const float a = W / H, b = static_cast<float>(m_Splash.width) / static_cast<float>(m_Splash.height);
    float x0 = 0, y0 = 0, x1 = W, y1 = H;
    if (b > a) {
        y0 = static_cast<float>(static_cast<int>((H - static_cast<int>(a * H / b)) * 0.5f));
        y1 = H - y0;
    } else if (a > b) {
        x0 = static_cast<float>(static_cast<int>((W - static_cast<int>(b * W / a)) * 0.5f));
        x1 = W - x0;
    }
    // The target's rows grow upwards: its top is drawn at the bottom of the framebuffer.
    DrawTexturedQuad(m_Splash.tid, W, H, x0, H - y0, x1, H - y1, 0, 0, 1, 1, GL_LINEAR);
}

void KVGLView::readWindowSize() { GetDesktopDrawableSize(&m_ViewWidth, &m_ViewHeight); }

KVRectF KVGLView::FillRect(float W, float H, float r, bool trackWindowSize)
{
    if (trackWindowSize || H <= 0 || r <= 0) return {0, 0, W, H};
    if (W / H > r) return {(W - r * H) * 0.5f, 0, r * H, H};
    return {0, (H - W / r) * 0.5f, W, W / r};
}

KVRectF KVGLView::getTrackingFillRect() const
{
    const float ratio = m_RenderHeight > 0 ? m_RenderWidth / m_RenderHeight : 1.0f;
    return FillRect(static_cast<float>(m_ViewWidth), static_cast<float>(m_ViewHeight), ratio, bTrackWindowSize);
}

void KVGLView::windowResized()
{
    if (m_RenderWidth <= 0 || m_RenderHeight <= 0) return;
    readWindowSize();
    renderArea = getTrackingFillRect();
}

bool KVGLView::keepUnderOverlay()
{
    const int w = static_cast<int>(m_RenderWidth), h = static_cast<int>(m_RenderHeight);
    if (!m_pRenderTarget->isOk()) return false;
    if (!m_pUnderOverlay || m_pUnderOverlay->width() != m_RenderWidth || m_pUnderOverlay->height() != m_RenderHeight)
        m_pUnderOverlay = std::make_unique<GLRenderTarget>(m_RenderWidth, m_RenderHeight);
    if (!m_pUnderOverlay->isOk()) return false;
    CopyFramebuffer(m_pRenderTarget->renderBuffer(), m_pUnderOverlay->renderBuffer(), w, h);
    return true;
}

void KVGLView::restoreUnderOverlay()
{
    CopyFramebuffer(m_pUnderOverlay->renderBuffer(), m_pRenderTarget->renderBuffer(), static_cast<int>(m_RenderWidth),
                    static_cast<int>(m_RenderHeight));
}

void KVGLView::endRender(int width, int height, bool flip, void (*beforeSwap)())
{
    // The overlay goes over the finished frame in the target, which gets its own pixels
    // back once the frame is in the window.
    const bool overlaid = flip && overlay != nullptr && m_pRenderTarget && keepUnderOverlay();
    if (overlaid) {
        m_pRenderTarget->bindRenderTarget();
        overlay(static_cast<int>(m_RenderWidth), static_cast<int>(m_RenderHeight));
    }
    popRenderBufferStack();
    popRenderBufferStack();
    if (flip && m_pRenderTarget) {
        readWindowSize();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        WithFullColourMask([&] {
            glViewport(0, 0, m_ViewWidth, m_ViewHeight);
            glScissor(0, 0, m_ViewWidth, m_ViewHeight);
            glDisable(GL_SCISSOR_TEST);
            renderArea = getTrackingFillRect();
            // A frame drawn straight into the window is there already.
            if (m_IntoWindow) return;
            // Only the bars beside a letterboxed picture show the clear: a picture that
            // fills the window covers every pixel of it (its quad draws without blending).
            if (renderArea.x > 0 || renderArea.y > 0 || renderArea.w < m_ViewWidth || renderArea.h < m_ViewHeight)
                ClearBlack();
            renderRenderTarget(m_pRenderTarget.get(), renderArea, width, height);
        });
        if (!m_CapturePath.empty()) {
            if (!SaveFramebuffer(m_CapturePath, m_ViewWidth, m_ViewHeight))
                dbg_csol->Output("Cannot save the window to %s\n", m_CapturePath.c_str());
            m_CapturePath.clear();
        }
        if (overlaid) restoreUnderOverlay();
    }
    // The swap finishes the frame it shows; without one the frame is finished here.
    if (flip) {
        if (beforeSwap != nullptr) {
            glFlush();
            beforeSwap();
        }
        SwapDesktopWindow();
    } else {
        glFinish();
    }
}

void KVGLView::renderRenderTarget(GLRenderTarget* target, const KVRectF& to, int fromWidth, int fromHeight)
{
    if (target == nullptr || !target->isOk()) return;
    readWindowSize();
    const float w = target->width(), h = target->height();
    // At the target's own size on whole pixels the quad below draws each pixel of the
    // target once, unchanged: a copy makes the same picture.
    const float x = std::round(to.x), y = std::round(to.y);
    if (to.w == w && to.h == h && std::fabs(to.x - x) < 1e-3f && std::fabs(to.y - y) < 1e-3f) {
        bool copied = false;
        // GL counts the window's rows from the bottom.
        WithFullColourMask([&] {
            copied = m_WindowCopy.copy(*target, static_cast<int>(x), m_ViewHeight - static_cast<int>(y + h),
                                       windowCopyMethod);
        });
        if (copied) return;
    }
    const bool scaled = static_cast<float>(fromWidth) != w || static_cast<float>(fromHeight) != h;
    const GLint filter = scaled && g_RenderSettings.set_texlinear ? GL_LINEAR : GL_NEAREST;
    // Half a texel in from every edge, so the edge texels are not blended with the border.
    const float u0 = 0.5f / w, u1 = (w - 0.5f) / w, v0 = 0.5f / h, v1 = (h - 0.5f) / h;
    // The target's last row is the top of the picture: the top of the window gets v1.
    DrawTexturedQuad(target->textureName(), static_cast<float>(m_ViewWidth), static_cast<float>(m_ViewHeight), to.x,
                     to.y, to.x + to.w, to.y + to.h, u0, v1, u1, v0, filter);
}
