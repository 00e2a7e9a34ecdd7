// The platform-neutral bitmap: an image of a pixel format, width and height whose rows
// are reached by locking them. TBitmap keeps it as a device-independent bitmap in one
// block (the BMP file header without its signature, the 40-byte information header,
// then the pixels, rows top-down). Bitmap loaders hand out images frame by frame.
#pragma once

#include <cstdint>

class CStream;

// 1 = 1 bit, 2 = 4 bits, 3 = 8 bits (palette), 4 = 15 bits, 5 = 16 bits, 6 = 24 bits, 7 = 32 bits.
enum TPixelFormat : int {
    pf1Bit = 1,
    pf4Bit = 2,
    pf8Bit = 3,
    pf15Bit = 4,
    pf16Bit = 5,
    pf24Bit = 6,
    pf32Bit = 7,
};

// Offsets of the block's header fields; the pixels of a block built in memory begin at 52.
constexpr int kDIBPixelOffsetField = 8;
constexpr int kDIBHeaderSize = 52;

class IBitmap {
public:
    // A new empty TBitmap: format 7, 0 x 0, no block.
    static IBitmap* Create();
    // A new 32-bit TBitmap holding w x h pixels given rows top-down.
    static IBitmap* Create32(const uint32_t* pixels, int w, int h);

    virtual ~IBitmap() = default;
    virtual void LoadFromStream(CStream* stream) = 0;
    virtual void SetWidth(int w) = 0;
    virtual int GetWidth() = 0;
    virtual void SetHeight(int h) = 0;
    virtual int GetHeight() = 0;
    virtual void SetPixelFormat(int format) = 0;
    virtual int GetPixelFormat() = 0;
    // Allocates the block at the first lock (set format, width and height before it).
    // bits and stride may be null; the result is the lock token.
    virtual void* LockBits(int row, void** bits, int* stride) = 0;
    virtual void UnlockBits(void* token) = 0;
    virtual void FromBitmap(IBitmap* other) = 0;
    virtual void Clear() = 0;
    virtual void* GetNative() = 0;
};

class TBitmap : public IBitmap {
public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // Reads a BMP file; an 8-bit image is expanded to 32 bits.
    void LoadFromStream(CStream* stream) override;
    void SetWidth(int w) override;
    int GetWidth() override { return m_width; }
    void SetHeight(int h) override;
    int GetHeight() override { return m_height; }
    void SetPixelFormat(int format) override;
    int GetPixelFormat() override { return m_format; }
    void* LockBits(int row, void** bits, int* stride) override;
    void UnlockBits(void*) override {}
    void FromBitmap(IBitmap* other) override;
    void Clear() override;
    void* GetNative() override { return nullptr; }
    // Adopts a 32-bit block (a managed block of length bytes).
    void SetDIB(uint8_t* block, int length);

    uint8_t* Block() const { return m_pDIB; }
    int BlockLength() const { return m_length; }
    int Stride() const { return m_stride; }

private:
    void UpdateStride();
    // Pixel pointer, width, height, format (from the bits per pixel unless given) and
    // stride from the block's header; false when the header does not describe pixels that
    // lie inside the block.
    bool TakeHeader(int pixelOffset, int format = 0);
    bool UnpadFileRows();
    void FlipRows();
    void SwapRedAndBlue();
    void ExpandPalette();

    uint8_t* m_pDIB = nullptr;
    void* m_native = nullptr;
    uint8_t* m_pBits = nullptr;
    int m_length = 0;
    int m_format = pf32Bit;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    int m_changes = -1;  // counts every change of size, format or block
};

// Bytes per row of a format (no padding to a multiple of 4).
int BitmapStride(int format, int width);

class IBitmapLoader {
public:
    // Loaders from files and from encoded data have no frames on this platform.
    static IBitmapLoader* Create(const char* name);
    static IBitmapLoader* Create(const void* data, int size);
    // Over a copy of w x h 32-bit pixels (rows top-down, bytes as given): one frame.
    static IBitmapLoader* Create(const uint32_t* pixels, int w, int h);

    virtual ~IBitmapLoader() = default;
    virtual bool Animated() = 0;
    virtual int GetFrameCount() = 0;
    // A new bitmap the caller owns, or null for a frame beyond the count.
    virtual IBitmap* Create(int frame) = 0;
};

class BitmapLoader : public IBitmapLoader {
public:
    BitmapLoader() = default;
    ~BitmapLoader() override;
    BitmapLoader(const BitmapLoader&) = delete;
    BitmapLoader& operator=(const BitmapLoader&) = delete;

    bool Animated() override { return false; }
    int GetFrameCount() override { return m_frames; }
    IBitmap* Create(int frame) override;

private:
    friend class IBitmapLoader;
    uint8_t* m_pDIB = nullptr;
    int m_length = 0;
    int m_frames = 0;
};
