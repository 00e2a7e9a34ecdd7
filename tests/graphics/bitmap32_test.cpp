// The CPU-side 32-bit image: construction, stream records, background removal,
// smoothing, stretching, bounding boxes and exports. Pixels are bytes R, G, B, A.
#include "graphics/bitmap.h"
#include "graphics/bitmap32.h"

#include "foundation/memory_manager.h"
#include "foundation/rect.h"
#include "foundation/stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
// Builds small images from colours, bitmaps, streams and other images, then compares their pixels
// as packed 32-bit words. A word has red in its lowest byte, which on a little-endian machine
// gives the byte order R, G, B, A in memory. Sources with chosen pixels are made as an IBitmap and
// converted; results are copied into a vector, so they can be compared whole and outlive the
// image. Input that cannot make a picture yields an image whose Exists() is false, and no error is
// raised.
constexpr uint32_t Pixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return r | g << 8 | b << 16 | a << 24;
}

// An image without pixels gives an empty vector. Because the pixels are copied, a temporary
// CBitmap32 can be passed in directly.
std::vector<uint32_t> PixelsOf(const CBitmap32& image)
{
    const uint32_t* p = image.Pixels();
    return p ? std::vector<uint32_t>(p, p + static_cast<size_t>(image.GetWidth()) * image.GetHeight())
             : std::vector<uint32_t>();
}

// A 32-bit bitmap of the given pixels, for the converting constructors.
std::unique_ptr<IBitmap> Bitmap32(int w, int h, const std::vector<uint32_t>& pixels)
{
    std::unique_ptr<IBitmap> bitmap(IBitmap::Create());
    // Format and size are set before LockBits, since they decide how large the pixel buffer is.
    // The copy takes rows as lying back to back, and pixels must hold exactly w * h entries.
    bitmap->SetPixelFormat(pf32Bit);
    bitmap->SetWidth(w);
    bitmap->SetHeight(h);
    uint32_t* p = nullptr;
    bitmap->LockBits(0, reinterpret_cast<void**>(&p), nullptr);
    std::copy(pixels.begin(), pixels.end(), p);
    return bitmap;
}

TEST(Bitmap32, ColourFillsInTheDeviceByteOrder)
{
    // Colours are written 0xBBGGRR, so 0x0000FF is red. The length is in bytes: 3 * 2 * 4 = 24.
    CBitmap32 red(3, 2, 0x0000FF);
    ASSERT_TRUE(red.Exists());
    EXPECT_EQ(red.GetData()->length, 24);
    const auto* bytes = reinterpret_cast<const uint8_t*>(red.Pixels());
    EXPECT_EQ(bytes[0], 0xFF) << "red first";
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0x00);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(PixelsOf(red), std::vector<uint32_t>(6, Pixel(255, 0, 0)));

    // A width or height below 1 is raised to 1, so a colour fill still gives a picture.
    CBitmap32 tiny(0, -5, 0x00FF00);
    EXPECT_EQ(tiny.GetWidth(), 1);
    EXPECT_EQ(tiny.GetHeight(), 1);
    EXPECT_EQ(PixelsOf(tiny)[0], Pixel(0, 255, 0));
}

TEST(Bitmap32, GradientsOfEveryKind)
{
    // Kind 0 along x: columns at fractions 0, 0.25, 0.5 and 0.75 of black to white.
    CBitmap32 along(4, 1, 0x000000, 0xFFFFFF, 0);
    // The fraction is x / width, so the last column stops short of white: 255 * 0.75 = 191.25
    // gives 191. 63.75 and 127.5 round up to 64 and 128.
    const uint32_t g0 = Pixel(0, 0, 0), g25 = Pixel(64, 64, 64), g50 = Pixel(128, 128, 128), g75 = Pixel(191, 191, 191);
    EXPECT_EQ(PixelsOf(along), (std::vector<uint32_t>{g0, g25, g50, g75}));
    CBitmap32 down(1, 4, 0x000000, 0xFFFFFF, 1);
    EXPECT_EQ(PixelsOf(down), (std::vector<uint32_t>{g0, g25, g50, g75}));
    // Kind 4 by distance to the nearer vertical edge, 5 to the nearer horizontal one.
    CBitmap32 vertical(4, 1, 0x000000, 0xFFFFFF, 4);
    // Columns 0 to 3 lie 0, 1, 1 and 0 from the nearer edge, and half the width is 2, hence the
    // fractions 0, 0.5, 0.5 and 0.
    EXPECT_EQ(PixelsOf(vertical), (std::vector<uint32_t>{g0, g50, g50, g0}));
    CBitmap32 horizontal(1, 4, 0x000000, 0xFFFFFF, 5);
    EXPECT_EQ(PixelsOf(horizontal), (std::vector<uint32_t>{g0, g50, g50, g0}));
    // Kind 2 by distance to the nearest edge: the 4 x 4 ring is black, the middle at 1 / 2.
    CBitmap32 edges(4, 4, 0x000000, 0xFFFFFF, 2);
    std::vector<uint32_t> e = PixelsOf(edges);
    EXPECT_EQ(e[0], g0);
    EXPECT_EQ(e[5], g50);
    EXPECT_EQ(e[15], g0);
    // Kind 3: concentric ellipses; the corners keep colour1, the centre ends nearest colour2.
    CBitmap32 rings(8, 8, 0x0000FF, 0xFF0000, 3);
    std::vector<uint32_t> r = PixelsOf(rings);
    EXPECT_EQ(r[0], Pixel(255, 0, 0));
    // Three quarters of the way from red to blue: red falls to 255 * 0.25 = 63.75, rounded to 64,
    // and blue rises to 191.
    EXPECT_EQ(r[4 * 8 + 4], Pixel(64, 0, 191)) << "ring 3 of 4";
    EXPECT_EQ(r[4 * 8 + 0], Pixel(255, 0, 0)) << "the outermost ring is colour1";
    // Another kind leaves the picture as created: black.
    CBitmap32 other(2, 2, 0xFFFFFF, 0xFFFFFF, 9);
    EXPECT_EQ(PixelsOf(other), std::vector<uint32_t>(4, Pixel(0, 0, 0)));
    EXPECT_EQ(Graphics_Bitmap32::Color_Merge(0, 0xFF, 0.5), 128u);
    EXPECT_EQ(Graphics_Bitmap32::Color_Merge(0xFF, 0, 0.25), 191u);
}

TEST(Bitmap32, PartsAndCopies)
{
    std::vector<uint32_t> source(12);
    // Red holds the pixel's own index, y * 4 + x, so the 2 x 2 part at (1, 1) must read 5, 6, 9
    // and 10.
    for (size_t i = 0; i < source.size(); ++i) source[i] = Pixel(static_cast<uint32_t>(i), 0, 0);
    auto bitmap = Bitmap32(4, 3, source);
    CBitmap32 whole(bitmap.get(), false, false, true);
    CBitmap32 part(&whole, 1, 1, 2, 2);
    EXPECT_EQ(PixelsOf(part), (std::vector<uint32_t>{source[5], source[6], source[9], source[10]}));
    // A part that sticks out is refused whole, not clipped: 3 + 2 passes the width of 4, and below
    // 2 + 2 passes the height of 3.
    EXPECT_FALSE(CBitmap32(&whole, 3, 0, 2, 1).Exists()) << "beyond the right edge";
    EXPECT_FALSE(CBitmap32(&whole, 0, 2, 1, 2).Exists()) << "beyond the bottom edge";
    CBitmap32 copy(whole);
    EXPECT_EQ(PixelsOf(copy), source);
    // The copy has its own buffer, so changing or destroying one image leaves the other alone.
    EXPECT_NE(copy.Pixels(), whole.Pixels());
    CBitmap32 empty(bitmap.get(), false, false, 0);  // 32-bit: kept
    EXPECT_TRUE(empty.Exists());
}

TEST(Bitmap32, ConvertsBitmapsOpaqueOrKeepingAlpha)
{
    auto bitmap = Bitmap32(2, 1, {Pixel(1, 2, 3, 0), Pixel(4, 5, 6, 7)});
    // Without the fourth argument every alpha becomes 255, even the 0 of the first pixel; with
    // true the source's alpha is kept.
    EXPECT_EQ(PixelsOf(CBitmap32(bitmap.get(), false, false)), (std::vector<uint32_t>{Pixel(1, 2, 3), Pixel(4, 5, 6)}));
    EXPECT_EQ(PixelsOf(CBitmap32(bitmap.get(), false, false, true)),
              (std::vector<uint32_t>{Pixel(1, 2, 3, 0), Pixel(4, 5, 6, 7)}));

    std::unique_ptr<IBitmap> rgb(IBitmap::Create());
    rgb->SetPixelFormat(pf24Bit);
    rgb->SetWidth(2);
    rgb->SetHeight(1);
    uint8_t* p = nullptr;
    rgb->LockBits(0, reinterpret_cast<void**>(&p), nullptr);
    // Bytes 10 to 15 make two pixels of three bytes, red first. With a single row, padding between
    // rows does not matter.
    for (int i = 0; i < 6; ++i) p[i] = static_cast<uint8_t>(10 + i);
    EXPECT_EQ(PixelsOf(CBitmap32(rgb.get(), false, false)),
              (std::vector<uint32_t>{Pixel(10, 11, 12), Pixel(13, 14, 15)}));
    // The same bitmap converts above without the fourth argument; with 0 there, a source without
    // alpha gives no image.
    EXPECT_FALSE(CBitmap32(rgb.get(), false, false, 0).Exists()) << "alpha only comes from 32-bit bitmaps";

    std::unique_ptr<IBitmap> palette(IBitmap::Create());
    palette->SetPixelFormat(pf8Bit);
    palette->SetWidth(2);
    palette->SetHeight(2);
    EXPECT_FALSE(CBitmap32(palette.get(), false, false).Exists());
    // The cast gives the null pointer a type, which picks the constructor that takes an IBitmap.
    EXPECT_FALSE(CBitmap32(static_cast<IBitmap*>(nullptr), true, true).Exists());
}

TEST(Bitmap32, ExportsBitmapsWithTheSameBytes)
{
    CBitmap32 image(2, 2, 0x332211);
    std::unique_ptr<IBitmap> b24(image.CreateBitmap24());
    std::unique_ptr<IBitmap> b32(image.CreateBitmap32());
    ASSERT_NE(b24, nullptr);
    EXPECT_EQ(b24->GetPixelFormat(), pf24Bit);
    uint8_t* p = nullptr;
    b24->LockBits(0, reinterpret_cast<void**>(&p), nullptr);
    EXPECT_EQ(p[0], 0x11);
    EXPECT_EQ(p[2], 0x33);
    // Each export is read back the way that suits it: the 32-bit one with its alpha kept, the
    // 24-bit one made opaque, which equals the image because a colour fill is opaque.
    EXPECT_EQ(PixelsOf(CBitmap32(b32.get(), false, false, true)), PixelsOf(image));
    EXPECT_EQ(PixelsOf(CBitmap32(b24.get(), false, false)), PixelsOf(image));
    CBitmap32 empty(static_cast<IBitmap*>(nullptr), false, false);
    EXPECT_EQ(empty.CreateBitmap24(), nullptr);
    EXPECT_EQ(empty.CreateBitmap32(), nullptr);
}

TEST(Bitmap32, StreamRecords)
{
    CBitmap32 image(3, 2, 0x00FF80);
    CStream out;
    image.SaveToStream(&out);
    // Writing leaves the position at the end, so the stream is rewound before the constructor
    // reads from it.
    out.SetPosition(0);
    CBitmap32 back(&out);
    ASSERT_TRUE(back.Exists());
    EXPECT_EQ(back.GetWidth(), 3);
    EXPECT_EQ(PixelsOf(back), PixelsOf(image));

    // Version 800: a plain sub-stream and no exists flag.
    CStream plain;
    // The fields are the version, the two sides of a 1 x 1 picture, the byte count 4 and then the
    // pixel itself.
    plain.WriteInteger(800);
    plain.WriteInteger(1);
    plain.WriteInteger(1);
    plain.WriteInteger(4);
    const uint32_t word = Pixel(1, 2, 3, 4);
    plain.Write(&word, 4);
    plain.SetPosition(0);
    EXPECT_EQ(PixelsOf(CBitmap32(&plain)), std::vector<uint32_t>{word});

    CStream none;
    none.WriteInteger(540);
    none.WriteBoolean(false);
    none.WriteInteger(77);
    none.SetPosition(0);
    EXPECT_FALSE(CBitmap32(&none).Exists());
    // The version and the flag take four bytes each, so the 77 written after them stays unread.
    EXPECT_EQ(none.GetPosition(), 8) << "no field after exists false is read";

    CStream unknown;
    unknown.WriteInteger(700);
    unknown.WriteInteger(1);
    unknown.SetPosition(0);
    EXPECT_FALSE(CBitmap32(&unknown).Exists());
    // With a version it does not know, the reader stops right after those four bytes.
    EXPECT_EQ(unknown.GetPosition(), 4);

    CBitmap32 emptyImage(static_cast<IBitmap*>(nullptr), false, false);
    CStream emptyOut;
    emptyImage.SaveToStream(&emptyOut);
    // An empty image is saved in 8 bytes, the length of a version followed by a flag.
    EXPECT_EQ(emptyOut.GetPosition(), 8);

    // A record whose size cannot be a picture gives an empty image.
    CStream huge;
    huge.WriteInteger(800);
    // 0x10000 * 0x10000 is 2^32 pixels, a product that wraps to 0 in 32 bits, so the size has to
    // be judged without that wrap.
    huge.WriteInteger(0x10000);
    huge.WriteInteger(0x10000);
    huge.SetPosition(0);
    EXPECT_FALSE(CBitmap32(&huge).Exists());
}

TEST(Bitmap32, BackgroundRemovalAndBoundary)
{
    const uint32_t magenta = Pixel(255, 0, 255), green = Pixel(0, 255, 0);
    // Bottom-left is the key colour; one magenta pixel is half transparent already.
    auto bitmap = Bitmap32(3, 2, {magenta, green, Pixel(255, 0, 255, 10), magenta, magenta, green});
    CBitmap32 image(bitmap.get(), true, false, true);
    std::vector<uint32_t> p = PixelsOf(image);
    // Transparent now, each with the colour of its first visible neighbour (left, right, above, below).
    EXPECT_EQ(p[0], Pixel(0, 255, 0, 0));
    EXPECT_EQ(p[1], green);
    EXPECT_EQ(p[2], Pixel(0, 255, 0, 0));
    // Its neighbours at 0 and 4 have turned green but are transparent, so the borrowed colour does
    // not spread from pixel to pixel.
    EXPECT_EQ(p[3], Pixel(255, 0, 255, 0)) << "no visible neighbour: transparent pixels count as none";
    EXPECT_EQ(p[4], Pixel(0, 255, 0, 0)) << "right";
    EXPECT_EQ(p[5], green);
}

TEST(Bitmap32, SmoothingThinsPixelsNextToTransparentOnes)
{
    const uint32_t key = Pixel(0, 0, 0), white = Pixel(255, 255, 255);
    // A white 3 x 1 line above a row of the key colour.
    auto bitmap = Bitmap32(3, 2, {white, white, white, key, key, key});
    CBitmap32 image(bitmap.get(), true, true, true);
    std::vector<uint32_t> p = PixelsOf(image);
    // The corner pixels have two transparent neighbours, the middle one three.
    EXPECT_EQ(p[0] >> 24, 255u - 2 * 0x20);
    EXPECT_EQ(p[1] >> 24, 255u - 3 * 0x20);
    EXPECT_EQ(p[2] >> 24, 255u - 2 * 0x20);
    EXPECT_EQ(p[3] >> 24, 0u);
}

TEST(Bitmap32, AlphaFromAnotherImage)
{
    CBitmap32 image(2, 1, 0xFFFFFF);
    auto maskBitmap = Bitmap32(1, 1, {Pixel(30, 60, 90)});
    CBitmap32 mask(maskBitmap.get(), false, false);
    image.SetAlphaFromBitmap(&mask);
    std::vector<uint32_t> p = PixelsOf(image);
    // The new alpha comes from the mask's colour (30, 60, 90), not from its own alpha, which the
    // conversion made 255.
    EXPECT_EQ(p[0], Pixel(255, 255, 255, 60));
    EXPECT_EQ(p[1], Pixel(255, 255, 255, 255)) << "outside the other image";
    // A null mask only has to be accepted; nothing is checked after it.
    image.SetAlphaFromBitmap(nullptr);
}

TEST(Bitmap32, StretchAndBoundingBox)
{
    auto bitmap = Bitmap32(2, 2, {Pixel(1, 0, 0), Pixel(2, 0, 0), Pixel(3, 0, 0), Pixel(4, 0, 0)});
    CBitmap32 image(bitmap.get(), false, false);
    image.Stretch(4, 4);
    // 4 * 4 pixels of 4 bytes. Each source pixel is repeated as a 2 x 2 block without blending, so
    // index 5, at (1, 1), still shows source pixel 0.
    EXPECT_EQ(image.GetData()->length, 64);
    std::vector<uint32_t> p = PixelsOf(image);
    EXPECT_EQ(p[0], Pixel(1, 0, 0));
    EXPECT_EQ(p[5], Pixel(1, 0, 0));
    EXPECT_EQ(p[2], Pixel(2, 0, 0));
    EXPECT_EQ(p[15], Pixel(4, 0, 0));

    std::vector<uint32_t> clear(80, 0);
    auto transparent = Bitmap32(10, 8, clear);
    CBitmap32 none(transparent.get(), false, false, true);
    tagKVRECT* box = none.BoundingBox();
    // With no visible pixel the box stays inside out, left and top at the last column and row,
    // right and bottom at 0. left > right therefore tells a caller that nothing was found.
    EXPECT_EQ(box->left, 9);
    EXPECT_EQ(box->top, 7);
    EXPECT_EQ(box->right, 0);
    EXPECT_EQ(box->bottom, 0);
    // The caller owns the box and returns it through MemoryManager, not with delete.
    MemoryManager::Free(box);

    // Visible pixels at (3, 2) and (6, 5); an alpha of 1 is enough. right and bottom are the last
    // visible column and row themselves, not one past them.
    clear[2 * 10 + 3] = Pixel(0, 0, 0, 1);
    clear[5 * 10 + 6] = Pixel(0, 0, 0, 1);
    auto two = Bitmap32(10, 8, clear);
    // The image is a temporary that is gone after this statement, while the box is an allocation
    // of its own and stays valid.
    box = CBitmap32(two.get(), false, false, true).BoundingBox();
    EXPECT_EQ(box->left, 3);
    EXPECT_EQ(box->top, 2);
    EXPECT_EQ(box->right, 6);
    EXPECT_EQ(box->bottom, 5);
    MemoryManager::Free(box);
}

}  // namespace
