// Blob kinds and the checked layouts of "RAW " and PVR headers.
#include "graphics/image_blob.h"

#include "foundation/console.h"

#include <algorithm>
#include <cstring>

namespace {
// Tells image blobs apart by their leading bytes and turns a raw or PVR header into a BlobLayout.
// GetBlobKind picks the kind; ReadRawLayout or ReadPVRLayout then checks header length, sides and
// byte count in that order, so no later step works on an unchecked number. Both end in CheckFits,
// and out may already be filled in when that last check returns false.
constexpr uint32_t kPNGTag = 0x474E5089;
constexpr uint32_t kRawHeaderSize = 16;
constexpr uint32_t kPVRHeaderSize = 52;
constexpr uint32_t kPVRTagOffset = 44;
// The packed size word of a texture holds at most 8192 in each direction.
constexpr int kMaxBlobSide = 8192;

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The sum is made in 64 bits, because dataSize is 64-bit, so a large claim cannot wrap round and
// pass.
bool CheckFits(const char* kind, const BlobLayout& layout, uint32_t size)
{
    if (layout.dataOffset + layout.dataSize <= size) return true;
    dbg_csol->Output("%s texture %dx%d needs %llu bytes but its blob has %u\n", kind, layout.width, layout.height,
                     static_cast<unsigned long long>(layout.dataOffset + layout.dataSize), size);
    return false;
}
}  // namespace

// Assembles the word byte by byte, so p needs no alignment and the host's byte order does not
// matter; four readable bytes are required.
uint32_t ReadLE32(const unsigned char* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

BlobKind GetBlobKind(const unsigned char* blob, uint32_t size)
{
    if (blob == nullptr || size < 4) return BlobKind::None;
    if (ReadLE32(blob) == kPNGTag) return BlobKind::PNG;
    if (std::memcmp(blob, "RAW ", 4) == 0) return BlobKind::Raw;
    // The tag ends at byte 48, so a shorter blob is turned away before the compare.
    if (size >= kPVRTagOffset + 4 && std::memcmp(blob + kPVRTagOffset, "PVR!", 4) == 0) return BlobKind::PVR;
    return BlobKind::None;
}

bool ReadRawLayout(const unsigned char* blob, uint32_t size, BlobLayout& out)
{
    if (size < kRawHeaderSize) {
        dbg_csol->Output("RAW texture header is cut short (%u bytes)\n", size);
        return false;
    }
    uint32_t w = ReadLE32(blob + 4), h = ReadLE32(blob + 8);
    // Compared while still unsigned, so a huge value cannot turn negative in the casts below.
    if (w == 0 || h == 0 || w > kMaxBlobSide || h > kMaxBlobSide) {
        dbg_csol->Output("RAW texture has an invalid size %ux%u\n", w, h);
        return false;
    }
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.rawFormat = static_cast<int>(ReadLE32(blob + 12));
    out.dataOffset = kRawHeaderSize;
    // A 64x32 image in format 1 takes 64 * 32 * 2 = 4096 bytes and so needs a blob of at least
    // 4112.
    out.dataSize = uint64_t{w} * h * (out.rawFormat == 1 ? 2 : 4);
    return CheckFits("RAW", out, size);
}

bool ReadPVRLayout(const unsigned char* blob, uint32_t size, BlobLayout& out)
{
    if (size < kPVRHeaderSize) {
        dbg_csol->Output("PVR texture header is cut short (%u bytes)\n", size);
        return false;
    }
    uint32_t headerSize = ReadLE32(blob), h = ReadLE32(blob + 4), w = ReadLE32(blob + 8);
    if (headerSize < kPVRHeaderSize || headerSize > size) {
        dbg_csol->Output("PVR texture has an invalid header size %u\n", headerSize);
        return false;
    }
    // PVRTC textures are square powers of two or power-of-two rectangles.
    if (w > kMaxBlobSide || h > kMaxBlobSide || !IsPowerOfTwo(static_cast<int>(w)) ||
        !IsPowerOfTwo(static_cast<int>(h))) {
        dbg_csol->Output("PVR texture has an invalid size %ux%u\n", w, h);
        return false;
    }
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.pvrBitsPerPixel = ReadLE32(blob + 24) == 2 ? 2 : 4;
    // The texels follow the header's own stated length, which may be more than 52.
    out.dataOffset = headerSize;
    // Blocks are 4x4 (4 bits) or 8x4 (2 bits) texels of 8 bytes, at least 2x2 blocks.
    uint64_t blocksX = std::max<uint32_t>(w / (out.pvrBitsPerPixel == 2 ? 8 : 4), 2);
    uint64_t blocksY = std::max<uint32_t>(h / 4, 2);
    // At 4 bits, 16x16 gives 4 * 4 blocks, 128 bytes; 4x4 is raised to 2 * 2 blocks, 32 bytes.
    out.dataSize = blocksX * blocksY * 8;
    return CheckFits("PVR", out, size);
}
