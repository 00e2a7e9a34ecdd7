// The device core on OpenGL: opening, capabilities, the frame bracket, view port,
// matrices, clearing and render-target switching.
#include "graphics/platform/device_gl.h"
#include "graphics/display.h"
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/graphics_perf.h"
#include "graphics/platform/gl.h"
#include "graphics/render_states.h"
#include "graphics/texture.h"
#include "graphics/window.h"

#include "foundation/console.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Opens and drives a fixed-function OpenGL device around one shared state object. OpenWindow
// raises the initialised flag that the frame bracket, SetMatrix and Clear test before they touch
// GL, so it has to run first. SetRenderTarget pushes a framebuffer and RestoreRenderTarget goes
// back to the one beneath it, with the current name kept beside the stack so that it can be bound
// again. Matrix changes, clears and target switches flush the vertex batch before they act, so
// queued geometry is drawn under the state it was queued for.
DeviceState g_Device;

namespace {
// These references alias members of g_Device, so a write through either name is seen by both.
float (&m_CurrentMatrix)[4][16] = g_Device.m_CurrentMatrix;
int (&renderBufferStack)[kRenderBufferStackSize] = g_Device.renderBufferStack;
int& renderBufferStackTop = g_Device.renderBufferStackTop;

// Builds the product in a local array, so out may be the same matrix as a or b. With row vectors,
// a is the transform applied first.
void Multiply(float* out, const float* a, const float* b)
{
    float result[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[row * 4 + k] * b[k * 4 + column];
            result[row * 4 + column] = sum;
        }
    std::memcpy(out, result, sizeof result);
}

// The cast would turn -1 into a huge GL name, so callers settle that marker before they get here.
void BindFramebuffer(int framebuffer) { glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer)); }
}  // namespace

// Reading the error also clears it, so a later check no longer sees it.
unsigned PendingGLError() { return glGetError(); }

void GLError(const char* label)
{
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) dbg_csol->Output("OpenGL Error: %s  -  0x%04X\n", label, error);
}

// Consumes one pending error. Placed straight after a GL call, it ties the error to that call
// through the label.
void GLErrorCheck(const char* label)
{
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) dbg_csol->Output("OpenGL Error Check: %s: 0x%04X\n", label, error);
}

void BindCurrentFramebuffer()
{
    BindFramebuffer(g_Device.g_CurrentFrameBuffer == -1 ? g_Device.g_defaultFramebuffer
                                                        : g_Device.g_CurrentFrameBuffer);
}

// Derives the version numbers and the buffer-object flag from the version string. The two ES
// strings start with text, which the number scan cannot read, so they are matched by content
// first. A desktop string such as "4.6.0" scans to 4 and 6. An unmatched string leaves the fields
// as they were.
void GetOpenGLInfo()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString gives null when it fails, and strstr and sscanf need a real string.
    if (version == nullptr) version = "";
    log_csol->Output("OpenGL: version string %s\n", version);
    int major = 0, minor = 0;
    if (std::strstr(version, "OpenGL ES-CM 1.1") != nullptr) {
        g_Device.g_GLVersionMajor = 1, g_Device.g_GLVersionMinor = 1;
    } else if (std::strstr(version, "OpenGL ES 2.0") != nullptr) {
        g_Device.g_GLVersionMajor = 2, g_Device.g_GLVersionMinor = 0;
    } else if (std::sscanf(version, "%d.%d", &major, &minor) == 2) {
        // Desktop GL names its version first.
        g_Device.g_GLVersionMajor = major, g_Device.g_GLVersionMinor = minor;
    } else {
        return;
    }
    if (g_Device.g_GLVersionMajor > 1 || g_Device.g_GLVersionMinor > 0) {
        g_Device.g_SupportVBOs = true;
        log_csol->Output("OpenGL: VBOs supported\n");
    }
}

bool CheckGLVersion(int major, int minor)
{
    return g_Device.g_GLVersionMajor > major ||
           (g_Device.g_GLVersionMajor == major && g_Device.g_GLVersionMinor >= minor);
}

void ExitFullScreen() {}

// The top index points at the last entry and is negative when the stack is empty. A push onto a
// full stack is logged and dropped, leaving the entries untouched.
void pushRenderBufferStack(int framebuffer)
{
    if (renderBufferStackTop + 1 >= kRenderBufferStackSize) {
        dbg_csol->Output("Attempt to push too many render buffers\n");
        return;
    }
    renderBufferStack[++renderBufferStackTop] = framebuffer;
}

void popRenderBufferStack()
{
    if (renderBufferStackTop >= 0) --renderBufferStackTop;
}

// An empty stack answers 0, GL's name for the window's own framebuffer.
int topRenderBufferStack() { return renderBufferStackTop < 0 ? 0 : renderBufferStack[renderBufferStackTop]; }

// Replaces the name in the stack instead of removing the entry, so pushes and pops stay paired.
// With a screen framebuffer of 0, forgetting 5 turns the stack 5, 7 into 0, 7. GL can reuse a
// deleted name, so a leftover entry could later bind an unrelated framebuffer.
void ForgetRenderBuffer(int framebuffer)
{
    for (int i = 0; i <= renderBufferStackTop; ++i)
        if (renderBufferStack[i] == framebuffer) renderBufferStack[i] = g_Device.g_defaultFramebuffer;
    if (g_Device.g_CurrentFrameBuffer != framebuffer) return;
    g_Device.g_CurrentFrameBuffer = g_Device.g_defaultFramebuffer;
    g_Device.g_RenderTargetActive = 1;
    BindCurrentFramebuffer();
}

// Moves stack entries and the current name from the old screen framebuffer to the new one. It
// binds nothing itself; BindCurrentFramebuffer makes the change take effect in GL.
void SetScreenFramebuffer(int framebuffer)
{
    const int previous = g_Device.g_defaultFramebuffer;
    if (framebuffer == previous) return;
    for (int i = 0; i <= renderBufferStackTop; ++i)
        if (renderBufferStack[i] == previous) renderBufferStack[i] = framebuffer;
    if (g_Device.g_CurrentFrameBuffer == previous) g_Device.g_CurrentFrameBuffer = framebuffer;
    g_Device.g_defaultFramebuffer = framebuffer;
}

int GetMaxTextureSize()
{
    // Stays 0 if the query fails, since GL then leaves the variable alone.
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

// Creates no window: it puts GL into a known start state and therefore needs a current context.
// The numbered labels show in the log which step failed.
bool Graphics::OpenWindow(void*, int, int, int flags)
{
    g_Device.g_GraphicsInitialised = true;
    ForgetVertexStreams();
    glDepthRange(0.0, 1.0);
    GLErrorCheck("GLError  #1");
    // Stays on because SetViewPort keeps the scissor box equal to the view port, which also
    // confines glClear to it.
    glEnable(GL_SCISSOR_TEST);
    GLErrorCheck("GLError  #2");
    glDisable(GL_BLEND);
    GLErrorCheck("GLError  #3");
    glDisable(GL_ALPHA_TEST);
    GLErrorCheck("GLError  #4");
    glDisable(GL_CULL_FACE);
    GLErrorCheck("GLError  #5");
    glDisable(GL_FOG);
    GLErrorCheck("GLError  #6");
    glDisable(GL_LIGHTING);
    GLErrorCheck("GLError  #7");
    glDisable(GL_STENCIL_TEST);
    GLErrorCheck("GLError  #8");
    // GL_TEXTURE is no capability on desktop GL; only 2D texturing is switched off.
    GLErrorCheck("GLError  #9");
    glDisable(GL_TEXTURE_2D);
    GLErrorCheck("GLError  #10");
    glDisable(GL_DITHER);
    GLErrorCheck("GLError  #11");
    // Lets a later fragment of equal depth pass, where GL's own default would reject it.
    glDepthFunc(GL_LEQUAL);
    GLErrorCheck("GLError  #12");
    GLErrorCheck("GLError  #13");
    GetOpenGLInfo();
    GLErrorCheck("GLError  #14");
    g_Device.g_InterpolatePixels = (flags & 8) != 0;
    return true;
}

void Graphics::Init() { GraphicsPerf::Init(); }

bool Graphics::GraphicsReset()
{
    g_Display.desktop.afterGraphicsReset();
    return true;
}

void Graphics::SetVSync(bool sync) { g_Device.g_Sync = sync; }

// A second call before SceneEnd does nothing, because begin_end is already set.
void Graphics::SceneBegin()
{
    if (g_Device.begin_end || !g_Device.g_GraphicsInitialised) return;
    g_Device.begin_end = true;
    GraphicsPerf::BeginFrame();
    g_Device.g_fFlip = false;
    g_Batch.g_VerticesUnstarted = 0;
    // Makes vertex colours feed the material, so they still count when lighting is on.
    glEnable(GL_COLOR_MATERIAL);
    // GL starts with a grey global ambient. Zero removes it, leaving ambient light to the emission
    // set by GR_3D_Light_Set_Ambient.
    const float ambient[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    _InvalidateTextureState();
}

void Graphics::SceneEnd()
{
    if (!g_Device.begin_end) return;
    GraphicsPerf::EndFrame();
    if (g_Device.g_GraphicsInitialised) {
        // Queued vertices have to be drawn before the buffers holding them are reset.
        Flush();
        ResetVBuffers();
        g_Device.begin_end = false;
    }
}

// Raises a flag that SceneBegin lowers again; no buffers are swapped here.
bool Graphics::Flip()
{
    g_Device.g_fFlip = true;
    return true;
}

void Graphics::SetViewPort(int x, int y, int w, int h)
{
    // Kept in the caller's top-down coordinates: SurfaceCopy passes them back in, and
    // DrawsOnWholePixels computes with them.
    g_Device.old_view_port_x = x, g_Device.old_view_port_y = y, g_Device.old_view_port_w = w,
    g_Device.old_view_port_h = h;
    glEnable(GL_SCISSOR_TEST);
    // In a window 600 high, y = 100 with h = 200 becomes GL's y = 300; on a texture target it
    // stays 100.
    bool textureTarget =
        g_Device.g_CurrentFrameBuffer != -1 && g_Device.g_CurrentFrameBuffer != g_Device.g_defaultFramebuffer;
    // GL counts y from the bottom of the window; texture targets are drawn upside down already.
    int glY = textureTarget ? y : GR_Window_Get_Height() - (y + h);
    glViewport(x, glY, w, h);
    glScissor(x, glY, w, h);
}

bool Graphics::DrawsOnWholePixels()
{
    // Slot 3 is the world-view product that SetMatrix maintains, slot 1 the projection. mv[11]
    // goes untested below because it is multiplied by z, which is 0 in this plane.
    const float* mv = m_CurrentMatrix[3];
    const float* p = m_CurrentMatrix[1];
    // Affine all the way (row vectors: the last column carries w).
    if (g_3D.GR_3DMode || mv[3] != 0 || mv[7] != 0 || mv[15] != 1 || p[3] != 0 || p[7] != 0 || p[11] != 0 || p[15] != 1)
        return false;
    // Framebuffer pixels (GL's y, up to a whole offset) of a point (x, y) of the plane
    // z = 0: origin + x * (ax, ay) + y * (bx, by), the terms taken apart so that large
    // coordinates lose nothing to rounding.
    const float hw = float(g_Device.old_view_port_w) * 0.5f, hh = float(g_Device.old_view_port_h) * 0.5f;
    // Leaves out the w term: it is 0 for the two axis rows and 1 for the origin row, which is why
    // p[12] and p[13] are added for the origin.
    auto column = [&](int c, const float* row) { return row[0] * p[c] + row[1] * p[4 + c] + row[2] * p[8 + c]; };
    // Clip space is 2 wide, so half the view port turns it into pixels. An orthographic projection
    // 800 units wide has p[0] = 0.0025, and with hw = 400 one unit covers exactly one pixel.
    const float ax = column(0, mv) * hw, ay = column(1, mv) * hh;
    const float bx = column(0, mv + 4) * hw, by = column(1, mv + 4) * hh;
    const float ox = float(g_Device.old_view_port_x) + (column(0, mv + 12) + p[12] + 1.0f) * hw;
    const float oy = (column(1, mv + 12) + p[13] + 1.0f) * hh;
    auto near = [](float a, float b, float tolerance) { return std::fabs(a - b) < tolerance; };
    // The scale tolerance is tighter because its error grows with the coordinate: 1e-5 per unit is
    // 0.01 pixel after 1000 units. by may be -1, as y can run either way.
    return near(ax, 1, 1e-5f) && near(ay, 0, 1e-5f) && near(bx, 0, 1e-5f) && near(std::fabs(by), 1, 1e-5f) &&
           near(ox, std::round(ox), 1e-3f) && near(oy, std::round(oy), 1e-3f);
}

// Accepts slots 0 to 2; slot 3 is derived here and cannot be set directly.
void Graphics::SetMatrix(eMatrix slot, const float* m16)
{
    if (!g_Device.g_GraphicsInitialised || slot < 0 || slot > 2) return;
    Flush();
    std::memcpy(m_CurrentMatrix[slot], m16, sizeof(float) * 16);
    // The projection does not enter the world-view product, so nothing else needs recomputing. GL
    // is left in model-view mode, as on the other path.
    if (slot == eMatrix_Projection) {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(m_CurrentMatrix[1]);
        glMatrixMode(GL_MODELVIEW);
        return;
    }
    // Row vectors: a point goes through the world matrix first, then the view.
    Multiply(m_CurrentMatrix[3], m_CurrentMatrix[eMatrix_World], m_CurrentMatrix[eMatrix_View]);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m_CurrentMatrix[3]);
    // GL fixes light positions when they are set, so a new view needs them sent again.
    GR_3D_Light_Process();
}

void Graphics::GetMatrix(eMatrix slot, float* out16)
{
    if (slot < 0 || slot > 2) return;
    std::memcpy(out16, m_CurrentMatrix[slot], sizeof(float) * 16);
}

// The depth and stencil arguments are ignored: depth is cleared to 1.0. Colour has red in the low
// byte, so 0xFF0000FF is opaque red.
void Graphics::Clear(unsigned colour, float, int, int flags)
{
    if (!g_Device.g_GraphicsInitialised || flags == 0) return;
    // What was drawn before the clear must land before it.
    Flush();
    GraphicsPerf::Push(0xFF808080, "Clear");
    // glClear obeys the colour mask, so it is opened fully here and put back from the mirror
    // afterwards.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLbitfield buffers = 0;
    if (flags & eClear_Target) {
        glClearColor((colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f,
                     ((colour >> 24) & 0xFF) / 255.0f);
        buffers |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & eClear_ZBuffer) {
        glClearDepth(1.0);
        buffers |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (buffers != 0) glClear(buffers);
    SetRenderState(eRS_ColourWriteEnable, g_GLStates.g_ColourWriteEnable);
    GraphicsPerf::Pop();
}

// A null texture, or one without a framebuffer, leaves the target as it is, and the result is
// still true. The view port is not adjusted.
bool Graphics::SetRenderTarget(int, Texture* texture)
{
    Flush();
    if (texture != nullptr && texture->glFramebuffer != 0 && texture->glFramebuffer != kNoGLName) {
        int framebuffer = static_cast<int>(texture->glFramebuffer);
        pushRenderBufferStack(framebuffer);
        BindFramebuffer(framebuffer);
        g_Device.g_CurrentFrameBuffer = framebuffer;
        g_Device.g_RenderTargetActive = -1;
    }
    return true;
}

// With 5 and then 7 pushed, the first call binds 5 and keeps the sign at -1; the next empties the
// stack, binds 0 and sets it to 1.
bool Graphics::RestoreRenderTarget()
{
    Flush();
    popRenderBufferStack();
    int framebuffer = topRenderBufferStack();
    BindFramebuffer(framebuffer);
    g_Device.g_CurrentFrameBuffer = framebuffer;
    // A surface set from a view that draws into another surface gives that one back.
    g_Device.g_RenderTargetActive = framebuffer == 0 || framebuffer == g_Device.g_defaultFramebuffer ? 1 : -1;
    return true;
}

// Records GL's view port, whose y counts from the bottom, and not the framebuffer binding.
bool Graphics::SaveRenderTarget()
{
    glGetIntegerv(GL_VIEWPORT, g_Device.savedViewport);
    return true;
}
