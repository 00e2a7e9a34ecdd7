// Image blobs as the game file and the built-in images carry them: PNG files,
// "RAW " pixel blocks and legacy PVR (PVRTC) textures. Every size a header claims
// is checked against the blob before anything reads the pixels.
#pragma once

#include <cstdint>

enum class BlobKind { None, PNG, Raw, PVR };

// The kind, from the first word and then the "PVR!" tag at byte 44.
BlobKind GetBlobKind(const unsigned char* blob, uint32_t size);

struct BlobLayout {
    int width = 0;
    int height = 0;
    int rawFormat = 0;        // "RAW ": 1 = 16-bit 4-4-4-4 texels, otherwise 8-bit RGBA
    int pvrBitsPerPixel = 4;  // PVR: 2 or 4
    uint32_t dataOffset = 0;  // where the texels start
    uint64_t dataSize = 0;    // bytes of texels the header implies
};

// Reads a "RAW " or PVR header and checks it against the blob; false (after logging why)
// when the header is damaged or claims more texels than the blob holds.
bool ReadRawLayout(const unsigned char* blob, uint32_t size, BlobLayout& out);
bool ReadPVRLayout(const unsigned char* blob, uint32_t size, BlobLayout& out);

uint32_t ReadLE32(const unsigned char* p);
