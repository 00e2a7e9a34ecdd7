// The bitmap interface over a device-independent bitmap block, and the frame loaders.
#include "graphics/bitmap.h"

#include "foundation/memory_manager.h"
#include "foundation/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// These tests build BMP files byte by byte in memory, load them through a stream into TBitmap, and
// read the pixels back through LockBits, checking exact bytes and block sizes. Other tests set the
// format and size by hand, lock to get a block, or take frames from a loader. The row stride and
// the header size link the cases: the first pixel lies right after the header, and each later row
// starts one stride further on. A null Block() is how the tests recognise a bitmap that holds no
// pixels, so it also stands for a failed load.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
// The copy goes through memcpy because BMP fields sit at offsets such as 10 and 26, which are not
// aligned for a 32-bit access. Bytes land in host order, which must be little-endian for the file
// to be right, and the vector must already reach past the field.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }

// A BMP file of w x h at the given bits per pixel; rows as given (file order, bottom-up),
// each padded to a multiple of 4 bytes as files are; palette entries B, G, R, 0.
std::vector<uint8_t> BMPFile(int w, int h, int bits, const std::vector<std::vector<uint8_t>>& rows,
                             const std::vector<uint32_t>& palette = {})
{
    // 54 is the 14-byte file header plus the 40-byte info header. A palette of two entries moves
    // the pixels to 54 + 8 = 62. Fields not written below stay zero, including the compression
    // field, which means uncompressed.
    const size_t pixelOffset = 54 + palette.size() * 4;
    std::vector<uint8_t> file(pixelOffset);
    file[0] = 'B', file[1] = 'M';
    Put32(file, 10, static_cast<uint32_t>(pixelOffset));
    Put32(file, 14, 40);
    Put32(file, 18, static_cast<uint32_t>(w));
    Put32(file, 22, static_cast<uint32_t>(h));
    Put16(file, 26, 1);
    Put16(file, 28, static_cast<uint16_t>(bits));
    for (size_t i = 0; i < palette.size(); ++i) Put32(file, 54 + i * 4, palette[i]);
    for (const auto& row : rows) file.insert(file.end(), row.begin(), row.end());
    // The total size is only known once the rows have been appended, so this field is filled last.
    Put32(file, 2, static_cast<uint32_t>(file.size()));
    return file;
}

std::unique_ptr<TBitmap> Load(const std::vector<uint8_t>& file)
{
    CStream stream(static_cast<int>(file.size()));
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (!file.empty()) std::memcpy(stream.GetMemory(), file.data(), file.size());
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromStream(&stream);
    // The stream ends with this function, so the bitmap has to own its pixels by now. The load's
    // outcome is left for the caller to see through Block().
    return bitmap;
}

TEST(Bitmap, StridesFollowTheFormatWithoutPadding)
{
    // Widths are chosen so that padding would show: five 24-bit pixels take 15 bytes, not 16. Ten
    // 1-bit pixels give 10 / 8 = 1, rounded down, and the unknown format 99 counts as 4 bytes per
    // pixel.
    struct {
        int format, width, stride;
    } cases[] = {{pf1Bit, 10, 1},   {pf4Bit, 10, 5},  {pf8Bit, 10, 10}, {pf15Bit, 10, 20},
                 {pf16Bit, 10, 20}, {pf24Bit, 5, 15}, {pf32Bit, 8, 32}, {99, 3, 12}};
    for (const auto& c : cases) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(c.format);
        bitmap.SetWidth(c.width);
        EXPECT_EQ(bitmap.Stride(), c.stride) << c.format;
    }
}

TEST(Bitmap, FirstLockAllocatesTheRowsAfterTheHeader)
{
    std::unique_ptr<IBitmap> created(IBitmap::Create());
    EXPECT_EQ(created->GetPixelFormat(), pf32Bit);
    EXPECT_EQ(created->GetWidth(), 0);

    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24Bit);
    bitmap.SetWidth(5);
    bitmap.SetHeight(2);
    void* bits = nullptr;
    int stride = 0;
    void* token = bitmap.LockBits(0, &bits, &stride);
    EXPECT_EQ(stride, 15);
    // Two rows of 15 bytes are 30, which leaves 52 for the header in front of them.
    EXPECT_EQ(bitmap.BlockLength(), 82);
    EXPECT_EQ(bits, token);
    EXPECT_EQ(static_cast<uint8_t*>(bits), bitmap.Block() + kDIBHeaderSize);
    bitmap.UnlockBits(token);

    TBitmap wide;
    wide.SetWidth(8);
    wide.SetHeight(4);
    // Both out-parameters may be null; the returned token alone then gives the row address.
    void* first = wide.LockBits(0, nullptr, nullptr);
    void* row3 = nullptr;
    wide.LockBits(3, &row3, nullptr);
    // Eight 32-bit pixels make a 32-byte row, so row 3 starts 3 * 32 = 96 bytes after row 0.
    EXPECT_EQ(static_cast<uint8_t*>(row3) - static_cast<uint8_t*>(first), 96);
    EXPECT_EQ(wide.GetNative(), nullptr);
}

TEST(Bitmap, ReadsBMPFilesTopDown)
{
    // Rows A, B, C in file order (bottom-up), 2 pixels of B, G, R each, padded to 8 bytes.
    std::vector<std::vector<uint8_t>> rows = {
        {1, 2, 3, 4, 5, 6, 0, 0}, {11, 12, 13, 14, 15, 16, 0, 0}, {21, 22, 23, 24, 25, 26, 0, 0}};
    auto bitmap = Load(BMPFile(2, 3, 24, rows));
    ASSERT_NE(bitmap->Block(), nullptr);
    EXPECT_EQ(bitmap->GetPixelFormat(), pf24Bit);
    EXPECT_EQ(bitmap->GetWidth(), 2);
    EXPECT_EQ(bitmap->GetHeight(), 3);
    uint8_t* top = nullptr;
    bitmap->LockBits(0, reinterpret_cast<void**>(&top), nullptr);
    // In memory the stride is 2 * 3 = 6, not the file's padded 8, so offsets are built from it.
    // Byte stride + 2 is the third byte of row B's first pixel, its blue 11.
    const int stride = bitmap->Stride();
    // Rows C, B, A; a pixel's bytes as the runner keeps them, R, G, B.
    EXPECT_EQ(top[0], 23);
    EXPECT_EQ(top[1], 22);
    EXPECT_EQ(top[2], 21);
    EXPECT_EQ(top[stride + 2], 11);
    EXPECT_EQ(top[2 * stride + 2], 1);
}

TEST(Bitmap, ExpandsPaletteImagesToOpaque32Bits)
{
    // Two rows of 4 indices; palette 0 blue, 1 red.
    auto bitmap = Load(BMPFile(4, 2, 8, {{0, 1, 0, 1}, {1, 1, 0, 7}}, {0x000000FF, 0x00FF0000}));
    ASSERT_NE(bitmap->Block(), nullptr);
    EXPECT_EQ(bitmap->GetPixelFormat(), pf32Bit);
    EXPECT_EQ(bitmap->BlockLength(), 4 * 2 * 4 + kDIBHeaderSize);
    uint32_t* p = nullptr;
    bitmap->LockBits(0, reinterpret_cast<void**>(&p), nullptr);
    const uint32_t red = 0xFF0000FF, blue = 0xFFFF0000, black = 0xFF000000;
    // The file's second row comes out first: indices 1, 1, 0, 7 give red, red, blue, and then
    // opaque black, because 7 lies beyond the two palette entries.
    const uint32_t expected[8] = {red, red, blue, black, blue, red, blue, red};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], expected[i]) << i;
}

TEST(Bitmap, RefusesWhatIsNotABitmapFile)
{
    EXPECT_EQ(Load({'P', 'N', 0, 0, 0, 0})->Block(), nullptr);
    EXPECT_EQ(Load({})->Block(), nullptr);
    // A header whose rows would run past the end of the file.
    std::vector<uint8_t> damaged = BMPFile(100, 100, 24, {{1, 2, 3}});
    EXPECT_EQ(Load(damaged)->Block(), nullptr);
    std::vector<uint8_t> huge = BMPFile(2, 1, 24, {{1, 2, 3, 4, 5, 6, 0, 0}});
    // With 8-byte file rows this height needs about 17 GB. In 32 bits the product wraps to -8,
    // which a plain signed size comparison would let through.
    Put32(huge, 22, 0x7FFFFFFF);
    EXPECT_EQ(Load(huge)->Block(), nullptr);
    // The height goes back to a valid value so that the pixel offset is the one thing wrong in the
    // next load.
    Put32(huge, 22, 1);
    Put32(huge, 10, 0xFFFFFFF0);  // pixels before the header
    EXPECT_EQ(Load(huge)->Block(), nullptr);
}

TEST(Bitmap, FromBitmapCopiesTheBlock)
{
    TBitmap source;
    source.SetWidth(2);
    source.SetHeight(2);
    uint32_t* p = nullptr;
    source.LockBits(0, reinterpret_cast<void**>(&p), nullptr);
    // Index 3 is the last pixel of the 2 x 2 image, so finding it in the copy shows that the copy
    // reaches the end of the block.
    p[3] = 0x11223344;
    TBitmap copy;
    copy.FromBitmap(&source);
    ASSERT_NE(copy.Block(), nullptr);
    EXPECT_NE(copy.Block(), source.Block());
    uint32_t* q = nullptr;
    copy.LockBits(0, reinterpret_cast<void**>(&q), nullptr);
    EXPECT_EQ(q[3], 0x11223344u);
    EXPECT_EQ(copy.GetWidth(), 2);

    TBitmap empty;
    empty.SetWidth(3);
    // The source was never locked and so has no block. Copying it must drop the block the target
    // held from before while still taking over the width.
    copy.FromBitmap(&empty);
    EXPECT_EQ(copy.Block(), nullptr);
    EXPECT_EQ(copy.GetWidth(), 3);
}

TEST(Bitmap, LoadersGiveFramesOfTheirPixels)
{
    std::vector<uint32_t> pixels(16);
    // Each pixel holds its own index, so a shifted, swapped or repeated row would show in the
    // comparison.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
    std::unique_ptr<IBitmapLoader> loader(IBitmapLoader::Create(pixels.data(), 4, 4));
    EXPECT_FALSE(loader->Animated());
    EXPECT_EQ(loader->GetFrameCount(), 1);
    std::unique_ptr<IBitmap> frame(loader->Create(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPixelFormat(), pf32Bit);
    EXPECT_EQ(frame->GetWidth(), 4);
    EXPECT_EQ(frame->GetHeight(), 4);
    uint32_t* p = nullptr;
    int stride = 0;
    frame->LockBits(0, reinterpret_cast<void**>(&p), &stride);
    EXPECT_EQ(stride, 16);
    EXPECT_EQ(std::vector<uint32_t>(p, p + 16), pixels);
    std::unique_ptr<IBitmap> second(loader->Create(0));
    // Each call gives the caller a new bitmap with its own block, so one frame can be changed or
    // deleted without touching the other.
    EXPECT_NE(static_cast<TBitmap*>(second.get())->Block(), static_cast<TBitmap*>(frame.get())->Block());
    EXPECT_EQ(loader->Create(1), nullptr);
    EXPECT_EQ(loader->Create(-1), nullptr);

    std::unique_ptr<IBitmapLoader> fromFile(IBitmapLoader::Create("picture.png"));
    // A loader object comes back here too; it reports zero frames and gives null for frame 0, so
    // callers have to check the frame and not just the loader.
    EXPECT_EQ(fromFile->GetFrameCount(), 0);
    EXPECT_EQ(fromFile->Create(0), nullptr);
    const char data[4] = {1, 2, 3, 4};
    std::unique_ptr<IBitmapLoader> fromData(IBitmapLoader::Create(data, 4));
    EXPECT_EQ(fromData->GetFrameCount(), 0);
}

}  // namespace
