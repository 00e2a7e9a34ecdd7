// TBitmap over a device-independent bitmap block, and the frame loaders.
#include "graphics/bitmap.h"

#include "foundation/memory_manager.h"
#include "foundation/stream.h"

#include <cstring>
#include <utility>

namespace {
// Header fields of the block, little-endian (the BMP file header without its signature).
constexpr int kFileSizeField = 0;
// Offsets are 2 less than in a BMP file, because the signature is left out: the width, at 18 in
// the file, is at 16 here.
constexpr int kInfoSizeField = 12;
constexpr int kWidthField = 16;
constexpr int kHeightField = 20;
constexpr int kPlanesField = 24;
constexpr int kBitsField = 26;
constexpr int kCompressionField = 28;

// Copied bytewise, so the offset need not be aligned. The bytes are taken in the machine's order,
// which must therefore be little-endian.
int32_t Read32(const uint8_t* block, int offset)
{
    int32_t value;
    std::memcpy(&value, block + offset, 4);
    return value;
}

void Write32(uint8_t* block, int offset, int32_t value) { std::memcpy(block + offset, &value, 4); }
void Write16(uint8_t* block, int offset, int16_t value) { std::memcpy(block + offset, &value, 2); }

// A depth not listed counts as 32 bits; TakeHeader still checks that rows of that size fit the
// block.
int FormatFromBits(int bits)
{
    switch (bits) {
    case 1: return pf1Bit;
    case 4: return pf4Bit;
    case 8: return pf8Bit;
    case 15: return pf15Bit;
    case 16: return pf16Bit;
    case 24: return pf24Bit;
    default: return pf32Bit;
    }
}

// Blocks from here must go back through MemoryManager::Free.
uint8_t* NewBlock(size_t size, bool clear)
{
    return static_cast<uint8_t*>(MemoryManager::Alloc(size, __FILE__, __LINE__, clear));
}

int BitsOfFormat(int format)
{
    switch (format) {
    case pf1Bit: return 1;
    case pf4Bit: return 4;
    case pf8Bit: return 8;
    case pf15Bit: return 15;
    case pf16Bit: return 16;
    case pf24Bit: return 24;
    default: return 32;
    }
}

// The header of a block built in memory: its pixels follow at 52, so that a copy of the
// block finds them, and its size and format, like a file's.
void WriteHeader(uint8_t* block, int w, int h, int bits)
{
    // Cleared here because the block may come uncleared, and fields not written below must read as
    // 0.
    std::memset(block, 0, kDIBHeaderSize);
    Write32(block, kDIBPixelOffsetField, kDIBHeaderSize);
    // 40 is the size of the standard BMP info header.
    Write32(block, kInfoSizeField, 40);
    Write32(block, kWidthField, w);
    Write32(block, kHeightField, h);
    Write16(block, kPlanesField, 1);
    Write16(block, kBitsField, static_cast<int16_t>(bits));
    Write32(block, kCompressionField, 0);
}

uint8_t* New32BitBlock(int w, int h, bool clear)
{
    // Widened before multiplying, so the product is not formed in int. A 2 by 2 picture takes 16
    // bytes of pixels plus the header.
    uint8_t* block = NewBlock(static_cast<size_t>(w) * h * 4 + kDIBHeaderSize, clear);
    WriteHeader(block, w, h, 32);
    return block;
}

uint8_t* CopyBlock(const uint8_t* block, int length)
{
    uint8_t* copy = NewBlock(static_cast<size_t>(length), false);
    std::memcpy(copy, block, static_cast<size_t>(length));
    return copy;
}
}  // namespace

// Rows are packed, without the padding of BMP files: a 24-bit row of 3 pixels takes 9 bytes here
// and 12 in a file.
int BitmapStride(int format, int width)
{
    switch (format) {
    case pf1Bit: return width / 8;
    case pf4Bit: return width / 2;
    case pf8Bit: return width;
    case pf15Bit:
    case pf16Bit: return 2 * width;
    case pf24Bit: return 3 * width;
    default: return 4 * width;
    }
}

IBitmap* IBitmap::Create() { return new TBitmap(); }

IBitmap* IBitmap::Create32(const uint32_t* pixels, int w, int h)
{
    IBitmap* bitmap = Create();
    // Format and size come before the lock, which allocates the block from them.
    bitmap->SetPixelFormat(pf32Bit);
    bitmap->SetWidth(w);
    bitmap->SetHeight(h);
    void* bits = nullptr;
    int stride = 0;
    void* token = bitmap->LockBits(0, &bits, &stride);
    for (int row = 0; row < h && bits != nullptr; ++row)
        std::memcpy(static_cast<uint8_t*>(bits) + ptrdiff_t(row) * stride, pixels + size_t(row) * size_t(w),
                    size_t(w) * 4);
    bitmap->UnlockBits(token);
    return bitmap;
}

TBitmap::~TBitmap() { Clear(); }

void TBitmap::UpdateStride()
{
    m_stride = BitmapStride(m_format, m_width);
    ++m_changes;
}

void TBitmap::SetWidth(int w)
{
    m_width = w;
    UpdateStride();
}

// The row size does not depend on the height; the call is made for the change counter.
void TBitmap::SetHeight(int h)
{
    m_height = h;
    UpdateStride();
}

void TBitmap::SetPixelFormat(int format)
{
    m_format = format;
    UpdateStride();
}

void* TBitmap::LockBits(int row, void** bits, int* stride)
{
    // The block is made at the first lock, cleared, from the size and format set by then. A block
    // that already exists is kept, so set them before locking.
    if (m_pDIB == nullptr) {
        // Negative sizes lock an empty picture.
        int64_t rows = m_height > 0 ? m_height : 0, rowBytes = m_stride > 0 ? m_stride : 0;
        m_length = static_cast<int>(rows * rowBytes + kDIBHeaderSize);
        m_pDIB = NewBlock(static_cast<size_t>(m_length), true);
        WriteHeader(m_pDIB, m_width, m_height, BitsOfFormat(m_format));
        m_pBits = m_pDIB + kDIBHeaderSize;
    }
    if (stride != nullptr) *stride = m_stride;
    if (bits != nullptr) *bits = m_pBits + static_cast<ptrdiff_t>(row) * m_stride;
    // The return value is the start of the pixels whatever row was asked for; the row's address
    // goes out through bits.
    return m_pBits;
}

// Size, format and row size stay, so a later lock makes a fresh, cleared block of the same shape.
void TBitmap::Clear()
{
    MemoryManager::Free(m_pDIB);
    m_pDIB = nullptr;
    m_pBits = nullptr;
    m_length = 0;
    ++m_changes;
}

// The pixel offset counts from the start of the block, and format 0 means the header's bit depth
// decides. Size, format and pixel pointer change only after all checks pass; on failure the caller
// is left to clear the block.
bool TBitmap::TakeHeader(int pixelOffset, int format)
{
    if (m_length < kDIBHeaderSize) return false;
    int width = Read32(m_pDIB, kWidthField), height = Read32(m_pDIB, kHeightField);
    if (format == 0) format = FormatFromBits(m_pDIB[kBitsField] | m_pDIB[kBitsField + 1] << 8);
    int64_t stride = BitmapStride(format, width);
    // The rows must lie inside the block: a damaged header leaves the bitmap empty.
    if (width <= 0 || height <= 0 || stride <= 0 || width > (1 << 20) || height > (1 << 20) ||
        pixelOffset < kDIBHeaderSize || pixelOffset > m_length ||
        stride * height > static_cast<int64_t>(m_length) - pixelOffset)
        return false;
    m_pBits = m_pDIB + pixelOffset;
    m_width = width;
    m_height = height;
    m_format = format;
    m_stride = static_cast<int>(stride);
    ++m_changes;
    return true;
}

// BMP rows run from the bottom up, the bitmap's from the top down. Rows are swapped in pairs from
// the outside in: of 5 rows, 0 and 4 then 1 and 3 change places and row 2 stays.
void TBitmap::FlipRows()
{
    const size_t stride = static_cast<size_t>(m_stride);
    uint8_t* scratch = NewBlock(stride, false);
    for (int j = 0; j < m_height - 1 - j; ++j) {
        uint8_t* a = m_pBits + j * stride;
        uint8_t* b = m_pBits + (m_height - 1 - j) * stride;
        std::memcpy(scratch, a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, scratch, stride);
    }
    MemoryManager::Free(scratch);
}

void TBitmap::ExpandPalette()
{
    // Standard palette entries of 4 bytes (blue, green, red, reserved) follow the header;
    // an index beyond the palette gives opaque black.
    const int paletteEntries = static_cast<int>((m_pBits - m_pDIB - kDIBHeaderSize) / 4);
    // The length is kept in an int, so a picture whose expanded block would exceed that is
    // dropped.
    if (static_cast<int64_t>(m_width) * m_height * 4 + kDIBHeaderSize > 0x7FFFFFFF) {
        Clear();
        return;
    }
    uint8_t* block = New32BitBlock(m_width, m_height, false);
    // Copying the old header keeps width and height; depth and pixel offset are then changed to
    // suit the new block.
    std::memcpy(block, m_pDIB, kDIBHeaderSize);
    Write16(block, kBitsField, 32);
    Write32(block, kDIBPixelOffsetField, kDIBHeaderSize);
    uint8_t* out = block + kDIBHeaderSize;
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* row = m_pBits + static_cast<size_t>(y) * m_stride;
        for (int x = 0; x < m_width; ++x, out += 4) {
            int index = row[x];
            const uint8_t* entry = m_pDIB + kDIBHeaderSize + index * 4;
            // With a palette of 16 entries, index 15 is looked up and 16 is not, so memory past
            // the palette is not read as colour.
            bool known = index < paletteEntries;
            // Pixels hold bytes R, G, B, A.
            out[0] = known ? entry[2] : 0;
            out[1] = known ? entry[1] : 0;
            out[2] = known ? entry[0] : 0;
            out[3] = 255;
        }
    }
    // The old block can go only now, as the loop reads both palette and indexes from it.
    MemoryManager::Free(m_pDIB);
    m_pDIB = block;
    m_length = m_width * m_height * 4 + kDIBHeaderSize;
    m_pBits = block + kDIBHeaderSize;
    m_format = pf32Bit;
    m_stride = 4 * m_width;
}

void TBitmap::LoadFromStream(CStream* stream)
{
    Clear();
    if (stream == nullptr || stream->GetPosition() >= stream->GetSize()) return;
    uint8_t signature[2] = {0, 0};
    if (stream->Read(signature, 2) != 2 || signature[0] != 'B' || signature[1] != 'M') return;
    const int64_t size = stream->GetSize();
    // The 2 bytes of signature do not count towards the header, and the upper limit keeps the
    // length within an int.
    if (size - 2 < kDIBHeaderSize || size > 0x7FFFFFFF) return;
    m_length = static_cast<int>(size - 2);
    // Cleared, so bytes that a short read does not deliver are 0.
    m_pDIB = NewBlock(static_cast<size_t>(size), true);
    stream->SetPosition(2);
    stream->Read(m_pDIB, m_length);
    // The stored offset counts from the start of the file, signature included.
    if (!TakeHeader(Read32(m_pDIB, kDIBPixelOffsetField) - 2) || !UnpadFileRows()) {
        Clear();
        return;
    }
    // Needs the packed rows that UnpadFileRows leaves, since it steps by the packed row size.
    FlipRows();
    // Must come before the palette step, which writes R, G, B itself and sets the format to 32
    // bits: in the other order its colours would be swapped back.
    if (m_format == pf24Bit || m_format == pf32Bit) SwapRedAndBlue();
    if (m_format == pf8Bit) ExpandPalette();
}

bool TBitmap::UnpadFileRows()
{
    // A file pads each row to a multiple of 4 bytes; the bitmap keeps them packed.
    const int bits = m_format == pf32Bit ? 32 : m_pDIB[kBitsField];
    // Rounds the row's bits up to whole groups of 32: 3 pixels of 24 bits give (72 + 31) / 32 = 3
    // groups, or 12 bytes.
    const int64_t fileStride = (static_cast<int64_t>(bits) * m_width + 31) / 32 * 4;
    // TakeHeader only checked the packed size; the padded rows must fit as well before they are
    // read.
    if (fileStride * m_height > m_length - (m_pBits - m_pDIB)) return false;
    if (fileStride == m_stride) return true;
    // Row 0 is already in place. Going upwards, each row moves towards the start and may overlap
    // itself, hence memmove: with 9 packed and 12 padded bytes, row 1 goes from 12..20 to 9..17.
    for (int y = 1; y < m_height; ++y)
        std::memmove(m_pBits + static_cast<size_t>(y) * m_stride, m_pBits + static_cast<size_t>(y * fileStride),
                     static_cast<size_t>(m_stride));
    return true;
}

void TBitmap::SwapRedAndBlue()
{
    // Files hold B, G, R(, A); the runner's pixels are R, G, B(, A).
    const int bytes = m_format == pf24Bit ? 3 : 4;
    for (int y = 0; y < m_height; ++y) {
        uint8_t* p = m_pBits + static_cast<size_t>(y) * m_stride;
        for (int x = 0; x < m_width; ++x, p += bytes) std::swap(p[0], p[2]);
    }
}

void TBitmap::FromBitmap(IBitmap* other)
{
    Clear();
    if (other == nullptr) return;
    m_width = other->GetWidth();
    m_height = other->GetHeight();
    auto* source = dynamic_cast<TBitmap*>(other);
    // A source without a block, or of another class, passes on its size only; the pixels are then
    // made by the first lock.
    if (source == nullptr || source->m_pDIB == nullptr) {
        UpdateStride();
        return;
    }
    m_length = source->m_length;
    m_pDIB = CopyBlock(source->m_pDIB, m_length);
    // The copy keeps the pixels where the source has them.
    if (!TakeHeader(static_cast<int>(source->m_pBits - source->m_pDIB))) Clear();
}

// Takes ownership of the block, which must come from MemoryManager: it is freed with the bitmap,
// or at once if its header is refused. The pixels are treated as 32-bit whatever the header says,
// and the offset is used as stored because it counts from the block's start.
void TBitmap::SetDIB(uint8_t* block, int length)
{
    Clear();
    if (block == nullptr) return;
    m_pDIB = block;
    m_length = length;
    if (!TakeHeader(Read32(block, kDIBPixelOffsetField), pf32Bit)) Clear();
}

// The name is ignored and nothing is read; the same holds for the data given to the next overload.
IBitmapLoader* IBitmapLoader::Create(const char*) { return new BitmapLoader(); }
IBitmapLoader* IBitmapLoader::Create(const void*, int) { return new BitmapLoader(); }

IBitmapLoader* IBitmapLoader::Create(const uint32_t* pixels, int w, int h)
{
    auto* loader = new BitmapLoader();
    // Unusable input still yields a loader, just without a picture, so the caller need not handle
    // null.
    if (pixels == nullptr || w <= 0 || h <= 0) return loader;
    loader->m_length = w * h * 4 + kDIBHeaderSize;
    loader->m_pDIB = New32BitBlock(w, h, false);
    // The pixels are copied, so the caller keeps its own array.
    std::memcpy(loader->m_pDIB + kDIBHeaderSize, pixels, static_cast<size_t>(w) * h * 4);
    loader->m_frames = 1;
    return loader;
}

BitmapLoader::~BitmapLoader() { MemoryManager::Free(m_pDIB); }

IBitmap* BitmapLoader::Create(int frame)
{
    if (frame < 0 || frame >= m_frames || m_pDIB == nullptr) return nullptr;
    auto* bitmap = new TBitmap();
    // Each bitmap gets its own copy because SetDIB takes the block over; the loader's block stays
    // for further calls until its destructor frees it.
    bitmap->SetDIB(CopyBlock(m_pDIB, m_length), m_length);
    return bitmap;
}
