// The drawing device: one static interface over fixed-function OpenGL that every
// drawing module goes through (frame bracket, matrices, view port, clearing,
// read-backs, render targets, render states, textures and the one vertex batch).
#pragma once

#include <cstdint>

struct Texture;
struct ImageInfo;

// Primitive kinds, numbered as Direct3D numbers them.
enum ePrimType {
    ePrimType_PointList = 1,
    ePrimType_LineList = 2,
    ePrimType_LineStrip = 3,
    ePrimType_TriangleList = 4,
    ePrimType_TriangleStrip = 5,
    ePrimType_TriangleFan = 6,
};

enum eMatrix { eMatrix_View = 0, eMatrix_Projection = 1, eMatrix_World = 2 };

enum eClearFlags { eClear_Target = 1, eClear_ZBuffer = 2, eClear_Stencil = 4 };

// 6: 8 bits per channel; 11: 4 bits per channel (16-bit texels).
enum eTextureFormat { eTextureFormat_RGBA8 = 6, eTextureFormat_RGBA4 = 11 };

// Bit 0 asks for a render target with its own framebuffer.
enum eTextureFlags { eTextureFlags_None = 0, eTextureFlags_RenderTarget = 1 };

// Render states and sampler states are numbered as Direct3D numbers them (see render_states.h).
enum eRenderState : int;
enum eSamplerState : int;

// Vertex layouts. A colour is the word 0xAABBGGRR: its bytes in memory are R, G, B, A.
struct SVertexNoTex_Float {
    float x, y, z;
    uint32_t colour;
};
struct SVertex_Float {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
struct SVertexNormal_Float {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(SVertexNoTex_Float) == 16 && sizeof(SVertex_Float) == 24 && sizeof(SVertexNormal_Float) == 36,
              "vertex layouts are fixed");

class Graphics {
public:
    // The vertex batch. AllocVerts returns room for count vertices that the caller fills
    // at once, before any other call into the device.
    static void* AllocVerts(ePrimType kind, Texture* texture, int vertexSize, int count);
    static void FreeVerts(int count);
    static void Flush();
    static void DrawArrayEx(ePrimType kind, int count, void* vertices, int vertexSize);
    static void ResetVBuffers();
    // A new GL context holds none of the batch's buffer objects: they are made again.
    static void ForgetVertexStreams();
    static void DrawQuad(Texture* texture, float left, float top, float right, float bottom, float uLeft, float vTop,
                         float uRight, float vBottom, unsigned colour);

    // Opening, the frame bracket and the view port.
    static bool OpenWindow(void* window, int width, int height, int flags);
    static void Init();
    static bool GraphicsReset();
    static void SceneBegin();
    static void SceneEnd();
    static bool Flip();
    static void SetViewPort(int x, int y, int w, int h);
    // True when the current transform takes 2D drawing coordinates to the framebuffer's
    // pixels by a move of whole pixels, unscaled and unturned (y may be turned over).
    static bool DrawsOnWholePixels();
    // True when, under the states now applied, a fragment of a fully transparent texel
    // leaves the framebuffer as it was (the alpha test rejects it, or it is blended by its
    // alpha into an unchanged colour and writes no depth), and stage 0 samples its texture
    // nearest.
    static bool TransparentTexelsDrawNothing();

    static void SetMatrix(eMatrix slot, const float* m16);
    static void GetMatrix(eMatrix slot, float* out16);
    static void Clear(unsigned colour, float z, int stencil, int flags);

    // Read-backs: each answers a new managed block of w * h RGBA pixels (bytes R, G, B, A)
    // that the caller frees, or null.
    static uint32_t* GrabScreenRect(int, int, int x, int y, int w, int h);
    static uint32_t* Texture_GrabRect(Texture* texture, int x, int y, int w, int h);
    static uint32_t* Surface_GrabRect(Texture* texture, int x, int y, int w, int h);
    static void SurfaceCopy(Texture* destination, int x, int y, Texture* source, int sx, int sy, int w, int h);

    static bool SetRenderTarget(int stage, Texture* texture);
    static bool RestoreRenderTarget();
    static bool SaveRenderTarget();

    // Render states, applied to GL at once (the deferred path is g_States).
    static void SetRenderState(eRenderState state, unsigned value);
    static void SetRenderStateEx(int state, unsigned value);
    static void SetSamplerState(int stage, eSamplerState state, unsigned value);
    static void SetSamplerStateEx(int, int, unsigned) {}
    static void PushRenderStates() {}
    static void PopRenderStates() {}
    static void ResetBlends() {}

    // Textures.
    static Texture* CreateTexture(int width, int height, int levels, int flags, int format);
    static Texture* CreateTextureFromFile(unsigned char* blob, unsigned size, ImageInfo* info, int format,
                                          bool scalable);
    static Texture* CreateTextureFromData(unsigned char* pixels, int width, int height, ImageInfo* info, int format);
    static bool CopySurface(Texture* texture, int, int width, int height, void* pixels);
    static void FreeTexture(Texture* texture);
    static void FlushTexture(Texture* texture);
    static void UpdateTexture(Texture* texture);
    static void PreLoadTexture(Texture*) {}
    static void SetTexturePriority(Texture*, int) {}
    static void SetTexture(int stage, Texture* texture);
    static void SetTextureBlending(bool modulate);
    static void TextureFlush();

    // Operations of the interface that do nothing on this platform.
    static bool CheckDoFrameFirst() { return false; }
    static void EndInit() {}
    static void Quit() {}
    static int PickResolution() { return 0; }
    static void SetMultiSample(int) {}
    static int FogType() { return 1; }
    static int64_t GetTimerFreq() { return 0; }
    static int64_t GetTimer() { return 0; }
    static void GetTiming() {}
    static void DrawNumber() {}
    static void DrawChar() {}
    static int GetFVF() { return 0; }
    static int AddVertexBuffer() { return 0; }
    static void VBLinkLast() {}
    static void VBUnLast() {}
    static int FVFSize() { return 0; }
    static int FindVBSpace() { return 0; }
    static void SetVSync(bool sync);
};

void ExitFullScreen();

// Capabilities.
void GetOpenGLInfo();
bool CheckGLVersion(int major, int minor);
int GetMaxDynamicVertexCount();
// The largest texture side GL accepts.
int GetMaxTextureSize();

// Logs "OpenGL Error: <label>  -  0x...." when GL has an error pending.
void GLError(const char* label);
// Logs "OpenGL Error Check: <label>: 0x...." when GL has an error pending.
void GLErrorCheck(const char* label);

// The render-buffer stack of framebuffer names (at most 100).
void pushRenderBufferStack(int framebuffer);
void popRenderBufferStack();
int topRenderBufferStack();
// A framebuffer about to be deleted: every entry of the stack that names it, and the
// current binding, go to the primary render target instead.
void ForgetRenderBuffer(int framebuffer);
// The screen is drawn into another framebuffer from now on (the primary render target, or
// 0 for the window): it becomes g_defaultFramebuffer, and the stack's entries and the
// current binding that named the one before name it instead.
void SetScreenFramebuffer(int framebuffer);
constexpr int kRenderBufferStackSize = 100;

// Everything the device holds; DeviceState{} is the device before it opens.
struct DeviceState {
    bool g_GraphicsInitialised = false;
    bool begin_end = false;
    bool g_fFlip = false;
    int g_CurrentFrameBuffer = -1;
    int g_defaultFramebuffer = -1;
    int g_RenderTargetActive = 1;
    int old_view_port_x = 0, old_view_port_y = 0, old_view_port_w = 0, old_view_port_h = 0;
    int savedViewport[4] = {0, 0, 0, 0};
    int g_GLVersionMajor = 1, g_GLVersionMinor = 0;
    bool g_SupportVBOs = true;
    bool g_InterpolatePixels = false;
    bool g_Sync = false;
    // The world, view and projection matrices, and world times view.
    float m_CurrentMatrix[4][16] = {
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
    };
    int renderBufferStack[kRenderBufferStackSize] = {};
    int renderBufferStackTop = -1;
};
extern DeviceState g_Device;

inline bool& g_GraphicsInitialised = g_Device.g_GraphicsInitialised;
inline bool& begin_end = g_Device.begin_end;
inline bool& g_fFlip = g_Device.g_fFlip;
inline int& g_CurrentFrameBuffer = g_Device.g_CurrentFrameBuffer;
inline int& g_defaultFramebuffer = g_Device.g_defaultFramebuffer;
inline int& g_RenderTargetActive = g_Device.g_RenderTargetActive;
inline int& old_view_port_x = g_Device.old_view_port_x;
inline int& old_view_port_y = g_Device.old_view_port_y;
inline int& old_view_port_w = g_Device.old_view_port_w;
inline int& old_view_port_h = g_Device.old_view_port_h;
inline int (&savedViewport)[4] = g_Device.savedViewport;
inline int& g_GLVersionMajor = g_Device.g_GLVersionMajor;
inline int& g_GLVersionMinor = g_Device.g_GLVersionMinor;
inline bool& g_SupportVBOs = g_Device.g_SupportVBOs;
inline bool& g_InterpolatePixels = g_Device.g_InterpolatePixels;
inline bool& g_Sync = g_Device.g_Sync;

// The batch bookkeeping (the overlay reads and resets g_numVertexBatches every frame);
// BatchState{} is an empty batch.
struct BatchState {
    Texture* g_pLastTexture = nullptr;
    int g_LastPrimType = -1;
    int g_LastVertexSize = 24;
    int g_CurrentVertexCount = 0;
    int g_LastBatchStart = 0;
    int g_numVertexBatches = 0;
    int g_VerticesUnstarted = 0;  // drawn since the driver was last told to start rendering
};
extern BatchState g_Batch;

inline Texture*& g_pLastTexture = g_Batch.g_pLastTexture;
inline int& g_LastPrimType = g_Batch.g_LastPrimType;
inline int& g_LastVertexSize = g_Batch.g_LastVertexSize;
inline int& g_CurrentVertexCount = g_Batch.g_CurrentVertexCount;
inline int& g_LastBatchStart = g_Batch.g_LastBatchStart;
inline int& g_numVertexBatches = g_Batch.g_numVertexBatches;

// The batch's vertex store: scratch room whose bytes mean nothing outside a batch.
constexpr int kMaxBatchVertices = 16384;
extern unsigned char SrcVerts[];
