// Power-of-two sizes, halving and scaling of CPU images.
#include "graphics/image_ops.h"

#include "foundation/console.h"

#include <algorithm>

namespace {
// Resamples images held in memory by walking the output pixels and finding each one's source
// position in 16.16 fixed point. The two halving functions share one template that averages four
// neighbours per channel, while ScaleTexture copies a single source pixel. Rows are tightly
// packed, with no padding between them, in source and output alike.
unsigned Hex(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// Averages the 2x2 group at (sx, sy) of bytes-per-pixel channels, clamped at the right and bottom edges.
template <int Channels>
void HalfPixels(int newWidth, int newHeight, unsigned char* dst, int width, int height, const unsigned char* src)
{
    // An empty image on either side writes nothing, which also keeps the divisions below from
    // dividing by zero.
    if (newWidth <= 0 || newHeight <= 0 || width <= 0 || height <= 0) return;
    // Going from 5 to 2 columns gives 163840, or 2.5 in 16.16, so the groups start at columns 0
    // and 2.
    const unsigned stepX = static_cast<unsigned>((static_cast<uint64_t>(width) << 16) / newWidth);
    const unsigned stepY = static_cast<unsigned>((static_cast<uint64_t>(height) << 16) / newHeight);
    for (int i = 0; i < newHeight; ++i) {
        // The product is 64-bit because row times step can pass 32 bits in a tall image.
        int sy = std::min(static_cast<int>((i * static_cast<uint64_t>(stepY)) >> 16), height - 1);
        int sy1 = std::min(sy + 1, height - 1);
        for (int j = 0; j < newWidth; ++j) {
            int sx = std::min(static_cast<int>((j * static_cast<uint64_t>(stepX)) >> 16), width - 1);
            // In the last column the neighbour is the column itself, so a source one pixel wide
            // still averages four values.
            int sx1 = std::min(sx + 1, width - 1);
            const unsigned char* p00 = src + (static_cast<size_t>(sy) * width + sx) * Channels;
            const unsigned char* p10 = src + (static_cast<size_t>(sy) * width + sx1) * Channels;
            const unsigned char* p01 = src + (static_cast<size_t>(sy1) * width + sx) * Channels;
            const unsigned char* p11 = src + (static_cast<size_t>(sy1) * width + sx1) * Channels;
            // The whole pixel is worked out before it is stored, since with dst equal to src the
            // store may overwrite its own source. When shrinking, an output pixel never lies
            // beyond its source position, so pixels still to be read stay intact.
            unsigned char out[Channels];
            for (int c = 0; c < Channels; ++c)
                out[c] = static_cast<unsigned char>((p00[c] + p10[c] + p01[c] + p11[c]) >> 2);
            unsigned char* d = dst + (static_cast<size_t>(i) * newWidth + j) * Channels;
            for (int c = 0; c < Channels; ++c) d[c] = out[c];
        }
    }
}
}  // namespace

int GetPOW2Size(int n)
{
    // Starts at the smallest size, so zero or negative n gives 64; 100 gives 128 and 3000 stops at
    // 2048.
    int size = 64;
    while (size < n && size < 2048) size <<= 1;
    return size;
}

void HalfTextureRGBA(int newWidth, int newHeight, uint32_t* dst, int width, int height, const uint32_t* src)
{
    HalfPixels<4>(newWidth, newHeight, reinterpret_cast<unsigned char*>(dst), width, height,
                  reinterpret_cast<const unsigned char*>(src));
}

void HalfTextureRGB(int newWidth, int newHeight, unsigned char* dst, int width, int height, const unsigned char* src)
{
    log_csol->Output("HalfTextureRGB( %d, %d, 0x%X, %d,%d, 0x%X\n", newWidth, newHeight, Hex(dst), width, height,
                     Hex(src));
    HalfPixels<3>(newWidth, newHeight, dst, width, height, src);
}

void ScaleTexture(int newWidth, int newHeight, uint32_t* dst, int width, int height, const uint32_t* src)
{
    log_csol->Output("ScaleTexture( %d, %d, 0x%X, %d,%d, 0x%X\n", newWidth, newHeight, Hex(dst), width, height,
                     Hex(src));
    if (newWidth <= 0 || newHeight <= 0 || width <= 0 || height <= 0) return;
    // Enlarging 2 columns to 4 gives a step of 32768, or 0.5, so the source columns read are 0, 0,
    // 1, 1.
    const unsigned stepX = static_cast<unsigned>((static_cast<uint64_t>(width) << 16) / newWidth);
    const unsigned stepY = static_cast<unsigned>((static_cast<uint64_t>(height) << 16) / newHeight);
    for (int i = 0; i < newHeight; ++i) {
        int sy = std::min(static_cast<int>((i * static_cast<uint64_t>(stepY)) >> 16), height - 1);
        for (int j = 0; j < newWidth; ++j) {
            int sx = std::min(static_cast<int>((j * static_cast<uint64_t>(stepX)) >> 16), width - 1);
            // Pixels are copied as whole 32-bit words, so the channel order does not matter and no
            // new colours appear.
            dst[static_cast<size_t>(i) * newWidth + j] = src[static_cast<size_t>(sy) * width + sx];
        }
    }
}
