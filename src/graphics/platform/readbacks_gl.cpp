// Reading pixels back from the screen, textures and surfaces, and copying between
// render targets. Every result holds bytes R, G, B, A per pixel, rows top first.
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/platform/device_gl.h"
#include "graphics/platform/gl.h"
#include "graphics/texture.h"
#include "graphics/window.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"

#include <cstring>

namespace {
// Allocates four bytes per pixel, widening w first so that the product is not computed in int. The
// block belongs to whoever receives it and goes back through MemoryManager::Free.
uint32_t* NewPixels(int w, int h)
{
    return static_cast<uint32_t*>(MemoryManager::Alloc(static_cast<size_t>(w) * h * 4, __FILE__, __LINE__, true));
}

// The format needs one conversion for the error code. The call consumes one pending error, so it
// must directly follow the step it reports on.
bool LogIfError(const char* format)
{
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return false;
    dbg_csol->Output(format, error);
    return true;
}

// Both 0 and kNoGLName mean that the texture has no framebuffer of its own.
bool HasFramebuffer(const Texture* texture)
{
    return texture->glFramebuffer != kNoGLName && texture->glFramebuffer != 0;
}

// Clears errors left by earlier steps so that each step reports only its own.
void DrainErrors()
{
    // GL can hold several error flags at once, and one call returns just one of them.
    while (glGetError() != GL_NO_ERROR) {}
}
}  // namespace

// Takes x and y from the top left of the window and reads whichever framebuffer is bound. The
// caller owns the result, which is null for an empty rectangle.
uint32_t* Graphics::GrabScreenRect(int, int, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0) return nullptr;
    Flush();
    uint32_t* rows = NewPixels(w, h);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // In a window 600 high, y = 10 with h = 20 starts reading at GL's row 570.
    glReadPixels(x, GR_Window_Get_Height() - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows);
    // GL gives the bottom row first.
    uint32_t* result = NewPixels(w, h);
    // Row 0 of the result comes from row h - 1 of what was read.
    for (int row = 0; row < h; ++row)
        std::memcpy(result + static_cast<size_t>(row) * w, rows + static_cast<size_t>(h - 1 - row) * w,
                    static_cast<size_t>(w) * 4);
    MemoryManager::Free(rows);
    return result;
}

// Prefers the CPU-side pixels for a texture without a framebuffer when the texture scale is not 1
// or no GL texture exists. Otherwise, or if there are no such pixels, it attaches the GL texture
// to a temporary framebuffer and reads from that. Returns null on failure.
uint32_t* Graphics::Texture_GrabRect(Texture* texture, int x, int y, int w, int h)
{
    if (texture == nullptr || w <= 0 || h <= 0) return nullptr;
    if (!HasFramebuffer(texture) && (g_TextureBinding.g_TextureScale != 1 || texture->glTexture == kNoGLName)) {
        bool found = false;
        uint32_t* result = CopyCPUSideRect(texture, x, y, w, h, found);
        if (found) return result;
    }
    if (texture->glTexture == kNoGLName || texture->glTexture == 0) return nullptr;
    // Drawing still queued may change this texture, so it has to reach GL before the read.
    Flush();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glFlush();
    DrainErrors();
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->glTexture, 0);
    uint32_t* result = nullptr;
    if (!LogIfError("OpenGL Error: glFramebufferTexture2DOES(2): 0x%04X\n")) {
        result = NewPixels(w, h);
        // No rows are swapped here, unlike in GrabScreenRect, because textures already hold their
        // top row first.
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, result);
        if (LogIfError("OpenGL Error: glReadPixels(2): 0x%04X\n")) {
            MemoryManager::Free(result);
            result = nullptr;
        }
    }
    glDeleteFramebuffers(1, &framebuffer);
    // Deleting the bound framebuffer makes GL fall back to framebuffer 0, so the current target
    // must be bound again.
    BindCurrentFramebuffer();
    GLErrorCheck("glBindFramebufferOES(1)");
    return result;
}

// Reads through the texture's own framebuffer and then rebinds the current one. An error in any of
// the three steps, the rebinding included, frees the pixels and gives null.
uint32_t* Graphics::Surface_GrabRect(Texture* texture, int x, int y, int w, int h)
{
    if (texture == nullptr || !HasFramebuffer(texture) || w <= 0 || h <= 0) return nullptr;
    Flush();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glFlush();
    DrainErrors();
    uint32_t* result = NewPixels(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, texture->glFramebuffer);
    bool failed = LogIfError("OpenGL Error: glBindFramebufferOES(1): 0x%04X\n");
    if (!failed) {
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, result);
        failed = LogIfError("OpenGL Error: glReadPixels: 0x%04X\n");
    }
    BindCurrentFramebuffer();
    // The check stands left of the || so that it runs even after an earlier failure; the other way
    // round, the error would stay pending.
    failed = LogIfError("OpenGL Error: glBindFramebufferOES(2): 0x%04X\n") || failed;
    if (failed) {
        MemoryManager::Free(result);
        return nullptr;
    }
    // The words stay as read, bytes R, G, B, A, the same order as every other read-back.
    return result;
}

// Copies by drawing the source rectangle as an unscaled quad into the destination's framebuffer.
// Matrices, view port and binding are put back afterwards.
void Graphics::SurfaceCopy(Texture* destination, int x, int y, Texture* source, int sx, int sy, int w, int h)
{
    if (destination == nullptr || source == nullptr || !HasFramebuffer(destination)) return;
    Flush();
    float view[16], projection[16], world[16];
    GetMatrix(eMatrix_View, view);
    GetMatrix(eMatrix_Projection, projection);
    GetMatrix(eMatrix_World, world);
    // Bound without touching the stack or g_CurrentFrameBuffer, which is what lets
    // BindCurrentFramebuffer restore the old target at the end.
    glBindFramebuffer(GL_FRAMEBUFFER, destination->glFramebuffer);
    // The destination is a texture target: its rows are drawn top first, as in every surface.
    int targetSign = g_Device.g_RenderTargetActive;
    g_Device.g_RenderTargetActive = -1;
    // The copy's own projection leaves the sprites' culling as the game's projection has it.
    const bool ignoreCull = g_3D.ignoreCull;
    GR_3D_Projection_Ortho(0, 0, static_cast<float>(destination->width), static_cast<float>(destination->height), 0);
    g_3D.ignoreCull = ignoreCull;
    g_Device.g_RenderTargetActive = targetSign;
    // Set directly because SetViewPort would overwrite the saved view port that is needed below.
    glViewport(0, 0, destination->width, destination->height);
    glScissor(0, 0, destination->width, destination->height);
    // Turns texels into 0 to 1 coordinates: in a source 256 wide, sx = 64 and w = 32 give 0.25 to
    // 0.375.
    float su = 1.0f / source->width, sv = 1.0f / source->height;
    DrawQuad(source, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + h),
             sx * su, sy * sv, (sx + w) * su, (sy + h) * sv, 0xFFFFFFFFu);
    // The quad has to be drawn while the destination is bound and its projection is in force.
    Flush();
    SetMatrix(eMatrix_View, view);
    SetMatrix(eMatrix_Projection, projection);
    SetMatrix(eMatrix_World, world);
    SetViewPort(g_Device.old_view_port_x, g_Device.old_view_port_y, g_Device.old_view_port_w, g_Device.old_view_port_h);
    BindCurrentFramebuffer();
}
