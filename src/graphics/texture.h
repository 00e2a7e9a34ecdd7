// Texture records: the device's handle on one GL texture, made from an image blob
// (PNG, "RAW " or PVR, decoded at first use), from CPU pixels or as a render target.
#pragma once

#include <cstdint>

struct Texture {
    int format = 0;                 // eTextureFormat
    uint32_t packedSize = 0;        // bits 0-12 width-1, 13-25 height-1, 26-31 mip levels-1
    int width = 0, height = 0;      // the exact size; the packed word cannot hold large render targets
    uint32_t flags = 0;             // 2: must not be scaled down
    uint32_t glTexture = 0;         // kNoGLName while not created
    uint32_t glFramebuffer = 0;     // kNoGLName when the texture has none
    void* cpuBlock = nullptr;       // managed block behind cpuPixels
    uint32_t* cpuPixels = nullptr;  // RGBA pixels, row stride = width
    unsigned char* blob = nullptr;  // the image file the texture is made from
    uint32_t blobSize = 0;
    bool ownsBlob = true;  // built-in images belong to the program
    Texture* next = nullptr;

    static Texture* ms_pFirst;  // newest first
};

constexpr uint32_t kNoGLName = 0xFFFFFFFFu;
constexpr uint32_t kTextureNoScale = 2;

// Packs a size as the texture's size word (fields that overflow are cut).
uint32_t PackTextureSize(int width, int height, int levels);
// Sets both the exact size and the packed word.
void SetTextureSize(Texture* texture, int width, int height, int levels);

struct ImageInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int format = 0;
};

// The binding cache; TextureBindState{} is a context with nothing bound.
struct TextureBindState {
    Texture* pLastTexture = nullptr;        // last requested for drawing
    Texture* pLastActualTexture = nullptr;  // actually bound in GL
    int g_numTextureSwaps = 0;
    int g_TextureScale = 1;
};
extern TextureBindState g_TextureBinding;

void _InvalidateTextureState();
void UpdateCurrentTextureSettings();

// Blob headers.
bool _SetTextureInfo(Texture* texture);
bool getTextureInfo(Texture* texture);
// RGBA pixels of the texture without GL, or null; decoded tells the caller to FreePNGFile().
uint32_t* _GetCPUSideTextureData(Texture* texture, bool& decoded);
// Decodes a PNG blob and uploads it with a full mip chain; the GL name or -1.
int loadTexture(Texture* texture);
void GLUploadPVRTTexture(int, int, const void* blob, uint32_t size);
