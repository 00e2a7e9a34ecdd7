// PVRTC 1 decoder. Each 64-bit block holds a modulation word and two low-precision
// colours A and B; the colours of neighbouring blocks are bilinearly upscaled over the
// image and every texel blends its upscaled A and B by its modulation weight.
#include "graphics/pvrtc.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
struct Colour {
    int r, g, b, a;  // r, g, b 5 bits; a 4 bits
};

uint32_t Word(const unsigned char* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Colour A sits in bits 1-15 of the colour word, colour B in bits 16-31; the top bit
// of each says opaque (5-5-5 or 5-5-4) or translucent (3-4-4-4 or 3-4-4-3).
Colour ColourA(uint32_t w)
{
    if (w & 0x8000) return {int((w >> 10) & 0x1F), int((w >> 5) & 0x1F), int((w & 0x1E) | ((w & 0x1E) >> 4)), 0xF};
    int r = (w >> 8) & 0xF, g = (w >> 4) & 0xF, b = (w >> 1) & 0x7;
    return {(r << 1) | (r >> 3), (g << 1) | (g >> 3), (b << 2) | (b >> 1), int((w >> 12) & 0x7) << 1};
}

Colour ColourB(uint32_t w)
{
    if (w & 0x80000000u) return {int((w >> 26) & 0x1F), int((w >> 21) & 0x1F), int((w >> 16) & 0x1F), 0xF};
    int r = (w >> 24) & 0xF, g = (w >> 20) & 0xF, b = (w >> 16) & 0xF;
    return {(r << 1) | (r >> 3), (g << 1) | (g >> 3), (b << 1) | (b >> 3), int((w >> 28) & 0x7) << 1};
}

// Blocks are stored in Morton order, y bits below x bits, over the square part of the grid.
uint32_t Twiddle(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    uint32_t minDim = std::min(blocksX, blocksY);
    uint32_t result = 0, shift = 0;
    for (uint32_t bit = 1; bit < minDim; bit <<= 1, ++shift) {
        if (y & bit) result |= 1u << (2 * shift);
        if (x & bit) result |= 1u << (2 * shift + 1);
    }
    uint32_t rest = (blocksY < blocksX ? x : y) >> shift;
    return result | (rest << (2 * shift));
}

constexpr int kWeights[4] = {0, 3, 5, 8};
constexpr int kPunchWeights[4] = {0, 4, 4, 8};
}  // namespace

unsigned PVRTCDataSize(bool twoBit, int width, int height)
{
    unsigned blocksX = std::max(width / (twoBit ? 8 : 4), 2);
    unsigned blocksY = std::max(height / 4, 2);
    return blocksX * blocksY * 8;
}

void PVRTCDecompress(const unsigned char* data, bool twoBit, int width, int height, unsigned char* rgba)
{
    const int bw = twoBit ? 8 : 4, bh = 4;
    const int blocksX = std::max(width / bw, 2), blocksY = std::max(height / bh, 2);
    const int W = blocksX * bw, H = blocksY * bh;

    std::vector<Colour> colourA(blocksX * blocksY), colourB(blocksX * blocksY);
    // Per texel: weight 0-8, or -1 while it is still to be interpolated (2-bit mode);
    // kind: 0 plain, 1 punch-through (alpha 0), 2-4 interpolated from both, horizontal, vertical neighbours.
    std::vector<int> weight(W * H), kind(W * H, 0);

    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            const unsigned char* block = data + 8 * Twiddle(blocksX, blocksY, bx, by);
            uint32_t modulation = Word(block), colours = Word(block + 4);
            colourA[by * blocksX + bx] = ColourA(colours);
            colourB[by * blocksX + bx] = ColourB(colours);
            bool modeBit = colours & 1;
            int* wRow = &weight[(by * bh) * W + bx * bw];
            int* kRow = &kind[(by * bh) * W + bx * bw];
            if (!twoBit) {
                for (int i = 0; i < 16; ++i) {
                    int value = (modulation >> (2 * i)) & 3, x = i & 3, y = i >> 2;
                    wRow[y * W + x] = modeBit ? kPunchWeights[value] : kWeights[value];
                    kRow[y * W + x] = (modeBit && value == 2) ? 1 : 0;
                }
            } else if (!modeBit) {
                // One bit per texel: A or B.
                for (int i = 0; i < 32; ++i) wRow[(i >> 3) * W + (i & 7)] = ((modulation >> i) & 1) ? 8 : 0;
            } else {
                // Two bits for each texel of a checkerboard; the others are interpolated. Bit 0
                // of the word picks the interpolation, and bit 20 too when bit 0 is set; their
                // stored values come from bits 1 and 21.
                int interp = 2;
                if (modulation & 1) {
                    interp = (modulation & (1u << 20)) ? 4 : 3;
                    modulation = (modulation & (1u << 21)) ? modulation | (1u << 20) : modulation & ~(1u << 20);
                }
                modulation = (modulation & 2) ? modulation | 1 : modulation & ~1u;
                for (int y = 0; y < 4; ++y) {
                    for (int x = 0; x < 8; ++x) {
                        if (((x ^ y) & 1) == 0) {
                            wRow[y * W + x] = kWeights[modulation & 3];
                            modulation >>= 2;
                        } else {
                            wRow[y * W + x] = -1;
                            kRow[y * W + x] = interp;
                        }
                    }
                }
            }
        }
    }

    auto stored = [&](int x, int y) { return weight[((y + H) % H) * W + (x + W) % W]; };
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            int k = kind[y * W + x];
            if (k < 2) continue;
            int up = stored(x, y - 1), down = stored(x, y + 1), left = stored(x - 1, y), right = stored(x + 1, y);
            // Neighbours of an interpolated texel are always stored ones; guard against none.
            up = std::max(up, 0), down = std::max(down, 0), left = std::max(left, 0), right = std::max(right, 0);
            int w = k == 2 ? (up + down + left + right + 2) / 4 : k == 3 ? (left + right + 1) / 2 : (up + down + 1) / 2;
            weight[y * W + x] = -2 - w;  // kept apart from stored values until all are done
        }
    }
    for (int& w : weight)
        if (w <= -2) w = -2 - w;

    const int total = bw * bh;
    for (int y = 0; y < height; ++y) {
        int fy = y - bh / 2, by0 = (fy >= 0 ? fy / bh : (fy - bh + 1) / bh);
        int wy = fy - by0 * bh;
        int by1 = (by0 + 1 + blocksY) % blocksY;
        by0 = (by0 + blocksY) % blocksY;
        for (int x = 0; x < width; ++x) {
            int fx = x - bw / 2, bx0 = (fx >= 0 ? fx / bw : (fx - bw + 1) / bw);
            int wx = fx - bx0 * bw;
            int bx1 = (bx0 + 1 + blocksX) % blocksX;
            bx0 = (bx0 + blocksX) % blocksX;
            const int w00 = (bw - wx) * (bh - wy), w10 = wx * (bh - wy), w01 = (bw - wx) * wy, w11 = wx * wy;
            auto blend = [&](const std::vector<Colour>& c, int Colour::*channel) {
                return w00 * (c[by0 * blocksX + bx0].*channel) + w10 * (c[by0 * blocksX + bx1].*channel) +
                       w01 * (c[by1 * blocksX + bx0].*channel) + w11 * (c[by1 * blocksX + bx1].*channel);
            };
            // 5-bit channels widen to 8 bits as by repeating their top bits, 4-bit alpha by x17.
            auto to8 = [&](int sum) { return sum * 33 / (4 * total); };
            int a[4] = {to8(blend(colourA, &Colour::r)), to8(blend(colourA, &Colour::g)),
                        to8(blend(colourA, &Colour::b)), blend(colourA, &Colour::a) * 17 / total};
            int b[4] = {to8(blend(colourB, &Colour::r)), to8(blend(colourB, &Colour::g)),
                        to8(blend(colourB, &Colour::b)), blend(colourB, &Colour::a) * 17 / total};
            int m = weight[y * W + x];
            unsigned char* out = rgba + (static_cast<size_t>(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c) out[c] = static_cast<unsigned char>((a[c] * (8 - m) + b[c] * m) / 8);
            if (kind[y * W + x] == 1) out[3] = 0;
        }
    }
}
