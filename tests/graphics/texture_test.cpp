// Texture records: sizes, blob kinds and their checks, PNG decoding of every colour
// type, PVRTC, the binding cache, the texture table and the built-in images.
#include "graphics/device_fixture.h"
#include "graphics/image_fixtures.h"

#include "foundation/memory_manager.h"
#include "gamedata/texture_pages.h"
#include "graphics/graphics.h"
#include "graphics/image_ops.h"
#include "graphics/platform/gl.h"
#include "graphics/png_decode.h"
#include "graphics/pvrtc.h"
#include "graphics/rom_disk.h"
#include "graphics/texture.h"
#include "graphics/texture_table.h"

#include <cstring>

using testgfx::Hex;
using testgfx::ManagedCopy;
using testgfx::Pixel;
using testgfx::RGBA;

namespace {
// Passes on a managed copy, so the caller's vector may go out of scope while the record still
// needs the blob for its first upload. The caller frees the returned record.
Texture* FromBlob(const std::vector<unsigned char>& blob, ImageInfo* info = nullptr)
{
    return Graphics::CreateTextureFromFile(ManagedCopy(blob), static_cast<unsigned>(blob.size()), info, 6, false);
}

// Decodes through the one PNG holder and copies the pixels out.
std::vector<uint32_t> Decode(const std::vector<unsigned char>& png, int& w, int& h)
{
    // The pixels belong to the holder, so they are copied out before FreePNGFile. Without that
    // call the next Decode would get this image again. A failed read gives null and ends as an
    // empty vector.
    unsigned char* pixels = ReadPNGFile(png.data(), static_cast<int>(png.size()), &w, &h, false);
    std::vector<uint32_t> result;
    if (pixels != nullptr)
        result.assign(reinterpret_cast<uint32_t*>(pixels), reinterpret_cast<uint32_t*>(pixels) + w * h);
    FreePNGFile();
    return result;
}
}  // namespace

class TextureTest : public DeviceTest {};

// With flags 0 each side is rounded up to a power of two from 64 to 2048, so 100 x 30 becomes 128
// x 64 and 3000 is cut to 2048. With flags 1 the size is kept as asked.
TEST_F(TextureTest, CPUTexturesGetPowerOfTwoSizesAndRenderTargetsExactOnes)
{
    struct Case {
        int w, h, flags, width, height;
        const char* log;
    };
    const Case cases[] = {
        {100, 30, 0, 128, 64, "Texture is new texture - 128,64\n"},
        {3000, 10, 0, 2048, 64, "Texture is new texture - 2048,64\n"},
        {100, 30, 1, 100, 30, "Texture is a render target - 100,30\n"},
        // Wider than the packed size word can hold: the exact size is kept beside it.
        {9000, 20, 1, 9000, 20, "Texture is a render target - 9000,20\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        Texture* t = nullptr;
        std::string log = ConsoleOutput([&] { t = Graphics::CreateTexture(c.w, c.h, 1, c.flags, 6); });
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(t->width, c.width);
        EXPECT_EQ(t->height, c.height);
        // The low 13 bits hold the width minus one, so 128 is stored as 127 and the largest width
        // they can express is 8192. The 9000 wide target reads back as 8192 here, which is why
        // code needing its real width must use the width field.
        EXPECT_EQ((t->packedSize & 0x1FFF) + 1, static_cast<uint32_t>(std::min(c.width, 8192)));
        Graphics::FreeTexture(t);
    }
}

TEST_F(TextureTest, ATableSlotOfALargeRenderTargetKeepsItsExactScale)
{
    int id = GR_Texture_Create_Empty(9000, 20, true);
    // A scale derived from the packed size would be 1 / 8192, and the width below would then come
    // out near 1.1 instead of 1.
    EXPECT_FLOAT_EQ(tex_textures[id]->uScale, 1.0f / 9000);
    EXPECT_FLOAT_EQ(GR_Texture_Get_Width(id), 1.0f);
    GR_Texture_Free(id);
}

TEST_F(TextureTest, CopyingALargerPictureIntoACappedStoreStaysInside)
{
    // The store is capped at 2048 wide and raised to 64 high, so the picture is too wide for it
    // but fills just 4 of its rows.
    Texture* t = Graphics::CreateTexture(3000, 4, 1, 0, 6);
    std::vector<uint32_t> picture(3000 * 4, RGBA(9, 8, 7));
    EXPECT_TRUE(Graphics::CopySurface(t, 0, 3000, 4, picture.data()));
    // Source rows are 3000 texels apart and store rows 2048. Index 2047 is the last texel of row
    // 0, and 3 * 2048 the first of row 3, which is right only if both strides are respected.
    EXPECT_EQ(t->cpuPixels[2047], RGBA(9, 8, 7)) << "each row is cut at the store's width";
    EXPECT_EQ(t->cpuPixels[3 * 2048], RGBA(9, 8, 7));
    EXPECT_EQ(t->cpuPixels[4 * 2048], 0u) << "the rows below the picture are cleared";
    Graphics::FreeTexture(t);
}

TEST_F(TextureTest, BlobHeadersGiveSizeAndFormat)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> blob;
        int width, height, format, bits;
    };
    // 4 x 2 texels of two bytes each, 16 bytes in all.
    std::vector<unsigned char> texels16(4 * 2 * 2, 0xFF);
    // Blob sizes are reported as the header gives them: the 3 x 5 RAW is not rounded up to a power
    // of two. The third argument of RawBlob selects the texel layout, and 1 is reported as format
    // 11 with 16 bits.
    const Case cases[] = {
        {"PNG", RGBA8PNG(4, 4, Quadrants()), 4, 4, 6, 32},
        {"RAW 8-bit", RawRGBA(3, 5, Solid(3, 5, 0)), 3, 5, 6, 32},
        {"RAW 16-bit", RawBlob(4, 2, 1, texels16), 4, 2, 11, 16},
        {"PVR", UniformPVR(16, 8, false, 0, 0), 16, 8, 6, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info;
        Texture* t = FromBlob(c.blob, &info);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.bitsPerPixel, c.bits);
        EXPECT_EQ(t->glTexture, kNoGLName) << "nothing is uploaded before the first use";
        Graphics::FreeTexture(t);
    }
}

// A refused blob still yields a texture record, so callers get something they can bind and free.
// The refusal shows in the log, in a reported width of 0 and in the absence of a GL texture.
TEST_F(TextureTest, BlobsWhoseHeadersClaimMoreThanTheyHoldAreRefused)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> blob;
        const char* log;
    };
    // A 16 byte header and 4 * 4 * 4 = 64 bytes of texels make 80, and cutting one byte leaves 79.
    std::vector<unsigned char> shortRaw = RawRGBA(4, 4, Solid(4, 4, 0));
    shortRaw.resize(shortRaw.size() - 1);
    // The header asks for 16 + 8192 * 8192 * 4 = 268435472 bytes, while the blob holds 16 + 4 =
    // 20.
    std::vector<unsigned char> hugeRaw = RawBlob(8192, 8192, 0, {1, 2, 3, 4});
    // At 4 bits a texel, 32 x 32 takes 512 bytes after the 52 byte header, 564 in all. Dropping
    // one 8 byte block leaves 556.
    std::vector<unsigned char> shortPVR = UniformPVR(32, 32, false, 0, 0);
    shortPVR.resize(shortPVR.size() - 8);
    std::vector<unsigned char> oddPVR = UniformPVR(16, 8, false, 0, 0);
    oddPVR[8] = 12;  // width 12 is no power of two
    const Case cases[] = {
        {"RAW one byte short", shortRaw, "RAW texture 4x4 needs 80 bytes but its blob has 79\n"},
        {"RAW of 8192 x 8192 in 20 bytes", hugeRaw,
         "RAW texture 8192x8192 needs 268435472 bytes but its blob has 20\n"},
        {"PVR one block short", shortPVR, "PVR texture 32x32 needs 564 bytes but its blob has 556\n"},
        {"PVR of an odd width", oddPVR, "PVR texture has an invalid size 12x8\n"},
        {"RAW header cut short", std::vector<unsigned char>{'R', 'A', 'W', ' ', 1, 0},
         "RAW texture header is cut short (6 bytes)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info;
        Texture* t = nullptr;
        EXPECT_EQ(ConsoleOutput([&] { t = FromBlob(c.blob, &info); }), c.log);
        EXPECT_EQ(info.width, 0);
        // The first use logs the refusal again and uploads nothing.
        std::string log = ConsoleOutput([&] { Graphics::SetTexture(0, t); });
        // Searched for rather than compared whole, since binding may log more than the refusal.
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        EXPECT_EQ(t->glTexture, kNoGLName);
        // Unbinds the record before it is freed, so the device does not keep it as the current
        // texture.
        Graphics::SetTexture(0, nullptr);
        Graphics::FreeTexture(t);
    }
}

TEST_F(TextureTest, AnUnknownBlobLogsFailedWhenFirstBound)
{
    // These 64 bytes start with no known signature. The kind of a blob is looked at again on the
    // first bind, and that is where this log line comes from.
    std::vector<unsigned char> junk(64, 0x55);
    Texture* t = FromBlob(junk);
    EXPECT_EQ(ConsoleOutput([&] { Graphics::SetTexture(0, t); }), "FAILED\n");
    Graphics::SetTexture(0, nullptr);
    Graphics::FreeTexture(t);
}

TEST_F(TextureTest, PNGsOfEveryColourTypeAndDepthDecodeToRGBA8)
{
    struct Case {
        const char* name;
        PNGSpec spec;
        std::vector<uint32_t> expected;
    };
    // The fourth field is the bit depth and the fifth the packed sample bytes. Palette colours and
    // then palette alphas follow where they are given.
    PNGSpec grey8{2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x80}};
    // PNG stores 16-bit samples high byte first, and decoding keeps the high byte: 0x8010 becomes
    // 0x80.
    PNGSpec grey16{2, 1, PNG_COLOR_TYPE_GRAY, 16, {0xFF, 0xFF, 0x80, 0x10}};
    // 0xA0 is 10100000 in binary, one pixel a bit from the top: white, black, white, then five
    // black.
    PNGSpec grey1{8, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}};
    PNGSpec greyAlpha16{1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x40, 0x00, 0x80, 0x00}};
    PNGSpec rgb16{1, 1, PNG_COLOR_TYPE_RGB, 16, {0xFF, 0x00, 0x00, 0x00, 0x80, 0x00}};
    PNGSpec rgba16{1, 1, PNG_COLOR_TYPE_RGBA, 16, {0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0x00}};
    // The alpha list is shorter than the palette, so entry 0 gets 128 and entry 1, which has no
    // alpha of its own, is opaque.
    PNGSpec palette{2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {{255, 0, 0}, {0, 0, 255}}, {128}};
    // The high half of the byte is the first pixel: 0x10 means index 1, then index 0.
    PNGSpec palette4{2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x10}, {{1, 2, 3}, {4, 5, 6}}};
    // The first pixel equals the transparent colour set below and decodes with alpha 0. The second
    // differs and stays opaque. Both keep their red, green and blue.
    PNGSpec rgbKey{2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}};
    rgbKey.hasTransparentColour = true;
    rgbKey.transparentColour.red = 10, rgbKey.transparentColour.green = 20, rgbKey.transparentColour.blue = 30;
    PNGSpec greyKey{2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 9}};
    greyKey.hasTransparentColour = true;
    greyKey.transparentColour.gray = 9;
    const Case cases[] = {
        {"grey 8-bit", grey8, {RGBA(0, 0, 0), RGBA(0x80, 0x80, 0x80)}},
        {"grey 16-bit", grey16, {RGBA(255, 255, 255), RGBA(0x80, 0x80, 0x80)}},
        {"grey 1-bit",
         grey1,
         {RGBA(255, 255, 255), RGBA(0, 0, 0), RGBA(255, 255, 255), RGBA(0, 0, 0), 0xFF000000, 0xFF000000, 0xFF000000,
          0xFF000000}},
        {"grey and alpha 16-bit", greyAlpha16, {RGBA(0x40, 0x40, 0x40, 0x80)}},
        {"RGB 16-bit", rgb16, {RGBA(255, 0, 0x80)}},
        {"RGBA 16-bit", rgba16, {RGBA(0x10, 0x20, 0x30, 0x40)}},
        {"palette with transparency", palette, {RGBA(255, 0, 0, 128), RGBA(0, 0, 255, 255)}},
        {"palette 4-bit", palette4, {RGBA(4, 5, 6), RGBA(1, 2, 3)}},
        {"RGB with a transparent colour", rgbKey, {RGBA(10, 20, 30, 0), RGBA(40, 50, 60, 255)}},
        {"grey with a transparent colour", greyKey, {RGBA(7, 7, 7, 255), RGBA(9, 9, 9, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        std::vector<uint32_t> pixels = Decode(EncodePNG(c.spec), w, h);
        // These two stop the test rather than let it go on, because a failed decode leaves an
        // empty vector that the loop below would read past.
        ASSERT_EQ(w, c.spec.width);
        ASSERT_EQ(h, 1);
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(Hex(pixels[i]), Hex(c.expected[i])) << "pixel " << i;
    }
}

TEST_F(TextureTest, AGrey16BitPNGTextureDrawsGrey)
{
    // 16 texels of two bytes each, every sample 0x8080, so the drawn grey is 0x80 in each channel.
    PNGSpec grey16{4, 4, PNG_COLOR_TYPE_GRAY, 16, std::vector<unsigned char>(32, 0x80)};
    std::vector<unsigned char> png = EncodePNG(grey16);
    int id = GR_Texture_Create(ManagedCopy(png), static_cast<unsigned>(png.size()), false, false);
    GR_Texture_Draw_Stretched(id, 0, 0, 8, 8, 0xFFFFFF, 1);
    EXPECT_EQ(Hex(Pixel(4, 4)), Hex(RGBA(0x80, 0x80, 0x80)));
}

TEST_F(TextureTest, TheOnePNGHolderHandsBackTheFirstImage)
{
    std::vector<unsigned char> a = RGBA8PNG(4, 4, Quadrants()), b = RGBA8PNG(2, 2, Solid(2, 2, 0));
    int w = 0, h = 0;
    unsigned char* first = ReadPNGFile(a.data(), static_cast<int>(a.size()), &w, &h, false);
    // The holder is still full, so b is not decoded: the call returns the pixels of a and sets w
    // to 4, not 2. FreePNGFile has to come before any different image is read.
    unsigned char* second = ReadPNGFile(b.data(), static_cast<int>(b.size()), &w, &h, false);
    EXPECT_EQ(first, second);
    EXPECT_EQ(w, 4);
    FreePNGFile();
    std::vector<unsigned char> broken = a;
    // 40 bytes keep the 8 byte signature and the 25 byte IHDR chunk whole, so the data pass as a
    // PNG and fail only during decoding. The failure gives null and a width of -1.
    broken.resize(40);
    EXPECT_EQ(ConsoleOutput([&] { EXPECT_EQ(ReadPNGFile(broken.data(), 40, &w, &h, false), nullptr); }),
              "ReadPNG :: a PNG error occured\n");
    EXPECT_EQ(w, -1);
    // Starting one byte late spoils the signature, so this is turned away before decoding, with
    // its own message.
    EXPECT_EQ(ConsoleOutput([&] { ReadPNGFile(b.data() + 1, 20, &w, &h, false); }), "Not a PNG\n");
}

TEST_F(TextureTest, PVRTCDecodesColoursAndModulation)
{
    // Colour A opaque 5-5-4 in bits 1-15, colour B opaque 5-5-5 in bits 16-31.
    const uint32_t blackA = 0x8000, whiteB = 0xFFFF0000u, redA = 0x8000 | (31 << 10), blueB = 0x80000000u | 31 << 16;
    struct Case {
        const char* name;
        bool twoBit;
        uint32_t modulation, colours;
        uint32_t expected;  // every pixel
    };
    // In 4-bit mode each texel has two modulation bits, and 0, 1, 2, 3 stand for weights 0, 3, 5,
    // 8 of colour B. 0x55555555 is 01 throughout: 255 * 3 / 8 = 95. With the mode bit set, 10
    // means an even mix with alpha 0, hence 127. In the last case bit 31 is clear, so B has a
    // 3-bit alpha: 7 widens to 14 of 15, which is 238.
    const Case cases[] = {
        {"4-bit, weight 0 is colour A", false, 0x00000000, redA | blueB, RGBA(255, 0, 0)},
        {"4-bit, weight 8 is colour B", false, 0xFFFFFFFF, redA | blueB, RGBA(0, 0, 255)},
        {"4-bit, weight 3/8", false, 0x55555555, blackA | whiteB, RGBA(95, 95, 95)},
        {"4-bit, weight 5/8", false, 0xAAAAAAAA, blackA | whiteB, RGBA(159, 159, 159)},
        {"4-bit punch-through clears alpha", false, 0xAAAAAAAA, blackA | whiteB | 1, RGBA(127, 127, 127, 0)},
        {"2-bit direct", true, 0xFFFFFFFF, redA | blueB, RGBA(0, 0, 255)},
        {"translucent colour B", false, 0xFFFFFFFF, blackA | (0x7FFF0000u & ~0u), RGBA(255, 255, 255, 238)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each block is the same, so blending colours between neighbouring blocks changes nothing
        // and one expected value holds for the whole picture.
        std::vector<unsigned char> blob = UniformPVR(16, 16, c.twoBit, c.modulation, c.colours);
        std::vector<uint32_t> pixels(16 * 16);
        // The decoder takes the block data alone, so the 52 byte header is skipped.
        PVRTCDecompress(blob.data() + 52, c.twoBit, 16, 16, reinterpret_cast<unsigned char*>(pixels.data()));
        // The first, the last and an inner pixel at (9, 7) are checked, so errors at the wrapping
        // edges show up too.
        EXPECT_EQ(Hex(pixels[0]), Hex(c.expected));
        EXPECT_EQ(Hex(pixels[16 * 16 - 1]), Hex(c.expected));
        EXPECT_EQ(Hex(pixels[7 * 16 + 9]), Hex(c.expected));
    }
}

TEST_F(TextureTest, APVRTextureDraws)
{
    // Modulation 0 picks colour A everywhere, and 31 << 5 fills its green bits.
    std::vector<unsigned char> blob = UniformPVR(8, 8, false, 0, 0x8000 | (31 << 5));
    int id = GR_Texture_Create(ManagedCopy(blob), static_cast<unsigned>(blob.size()), false, false);
    GR_Texture_Draw_Stretched(id, 0, 0, 8, 8, 0xFFFFFF, 1);
    EXPECT_EQ(Hex(Pixel(3, 3)), Hex(RGBA(0, 255, 0)));
}

TEST_F(TextureTest, TheBindingCacheBindsOnceAndForgetsFreedTextures)
{
    Texture* a = Graphics::CreateTexture(4, 4, 1, 0, 6);
    // The counter is global and still carries the swaps of earlier work, so it is reset before
    // counting.
    g_numTextureSwaps = 0;
    Graphics::SetTexture(0, a);
    Graphics::SetTexture(0, a);
    EXPECT_EQ(g_numTextureSwaps, 1);
    // Binding null does not make the cache forget which texture GL really holds, so coming back to
    // a costs no new bind.
    Graphics::SetTexture(0, nullptr);
    Graphics::SetTexture(0, a);
    EXPECT_EQ(g_numTextureSwaps, 1) << "binding null and the same texture again binds nothing new";
    Graphics::FreeTexture(a);
    // Both records have to be cleared on freeing: either one left at the old address could match a
    // new texture allocated there.
    EXPECT_EQ(pLastTexture, nullptr);
    EXPECT_EQ(pLastActualTexture, nullptr);
    // A new record may come back at the freed address: it must be bound, not skipped.
    Texture* b = Graphics::CreateTexture(4, 4, 1, 0, 6);
    Graphics::SetTexture(0, b);
    EXPECT_NE(b->glTexture, kNoGLName);
    // Asks GL itself, because the cache could claim a binding that never took place.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), b->glTexture);
    Graphics::SetTexture(0, nullptr);
    Graphics::FreeTexture(b);
}

TEST_F(TextureTest, TheTableReusesFreedSlotsAndAnswersForInvalidIds)
{
    // Slots freed by earlier tests are taken first: fill them, so that new ids follow.
    std::vector<int> fillers;
    while (fillers.empty() || fillers.back() != tex_numb - 1) fillers.push_back(GR_Texture_Create_Empty(8, 8, false));
    // The last filler was given the final slot, so no gap is left and the next five ids are
    // consecutive from here.
    int first = tex_numb;
    int ids[5];
    for (int& id : ids) id = GR_Texture_Create_Empty(100, 30, false);
    EXPECT_EQ(ids[3], first + 3);
    GR_Texture_Free(ids[3]);
    EXPECT_FALSE(GR_Texture_Exists(ids[3]));
    EXPECT_EQ(GR_Texture_Create_Empty(8, 8, false), ids[3]);
    // The answer is the used share of the store, not a size in pixels: 100 / 128 = 0.78125, and
    // for the height 30 / 64.
    EXPECT_FLOAT_EQ(GR_Texture_Get_Width(ids[0]), 0.78125f);
    EXPECT_FLOAT_EQ(GR_Texture_Get_Height(ids[0]), 30.0f / 64);
    // An id outside the table answers 1, as if the whole store were used. tex_numb is one past the
    // last slot, so it tests the upper bound exactly.
    EXPECT_FLOAT_EQ(GR_Texture_Get_Width(-1), 1.0f);
    EXPECT_EQ(GR_Texture_Get_Surface(tex_numb), nullptr);
    GR_Texture_Free(-1);
    GR_Texture_Free(tex_numb);
    for (int id : fillers) GR_Texture_Free(id);
}

TEST_F(TextureTest, ZeroTargetSizesOfAPageEntryDrawOneWide)
{
    int id = GR_Texture_Create_Empty(4, 4, false);
    // The seventh field, cropWidth, is 0 here while the other sizes are 4.
    KVTPageEntry entry{0, 0, 4, 4, 0, 0, 0, 4, 4, 4, static_cast<int16_t>(id)};
    GR_Texture_Draw_Simple(&entry, 0, 0);
    // The draw writes the corrected width back into the entry, so the caller's data are changed
    // and not just the quad.
    EXPECT_EQ(entry.cropWidth, 1);
    Graphics::ResetVBuffers();
}

TEST_F(TextureTest, TheBuiltInImagesAreWhiteRawBlobs)
{
    // Valid numbers run from 0 to 15. Outside them the size is 0 and the pointer null.
    EXPECT_EQ(RomDisk::Size(16), 0u);
    EXPECT_EQ(RomDisk::Load(16), nullptr);
    EXPECT_EQ(RomDisk::Load(-1), nullptr);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        unsigned char* blob = RomDisk::Load(i);
        ASSERT_NE(blob, nullptr);
        EXPECT_EQ(std::memcmp(blob, "RAW ", 4), 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blob) % 128, 0u);
        // Image 15 is 256 x 128, or 16 + 131072 bytes with the header. The others are 64 x 64, or
        // 16 + 16384 bytes.
        int w = i == 15 ? 256 : 64, h = i == 15 ? 128 : 64;
        EXPECT_EQ(RomDisk::Size(i), static_cast<unsigned>(16 + w * h * 4));
        uint32_t firstAlpha = 0, anyAlpha = 0;
        for (int p = 0; p < w * h; ++p) {
            EXPECT_EQ(blob[16 + 4 * p], 255);
            // Texels begin after the 16 byte header and alpha is the fourth byte of each, hence
            // the offset 19. Or-ing them together gives zero only if the whole image is
            // transparent.
            anyAlpha |= blob[19 + 4 * p];
            if (p == 0) firstAlpha = blob[19];
        }
        EXPECT_NE(anyAlpha, 0u) << "each image has a picture";
        if (i == 0) {
            EXPECT_EQ(firstAlpha, 255u);
        }
    }
    // The font page draws its glyphs: "A" has ink, the space has none.
    const unsigned char* a = g_DebugFontGlyphs['A' - kDebugFontFirstChar];
    const unsigned char* page = RomDisk::Load(kRomDiskDebugFont) + 16;
    // Counts texels with non-zero alpha inside the glyph's rectangle, since the colour is white
    // whether there is ink or not.
    int ink = 0;
    for (int y = a[1]; y < a[1] + a[3]; ++y)
        for (int x = a[0]; x < a[0] + a[2]; ++x) ink += page[(y * 256 + x) * 4 + 3] != 0;
    EXPECT_GT(ink, 20);
    EXPECT_EQ(g_DebugFontGlyphs[0][2], 7) << "the space advances 7";
    Texture* font = RomDisk::LoadTexture(kRomDiskDebugFont);
    EXPECT_EQ(font->width, 256);
    Graphics::FreeTexture(font);  // the blob stays the program's
    EXPECT_EQ(std::memcmp(RomDisk::Load(kRomDiskDebugFont), "RAW ", 4), 0);
}

TEST_F(TextureTest, TableCreatorsFromPixelsBytesAndBlobs)
{
    // Two rows of three alphas. The grab below takes row 1, that is 150, 200, 250, so row[2] is
    // 250 = 0xFA in the top byte.
    unsigned char alphas[6] = {0, 50, 100, 150, 200, 250};
    DynamicArrayOfByte bytes{6, alphas};
    int glyphs = GR_Texture_Create_Bytes(3, 2, &bytes);
    ASSERT_GE(glyphs, 0);
    uint32_t* row = Graphics::Texture_GrabRect(GR_Texture_Get_Surface(glyphs), 0, 1, 3, 1);
    EXPECT_EQ(Hex(row[2]), Hex(0xFAFFFFFFu)) << "white with the alpha byte";
    // The grabbed rectangle is a managed allocation that belongs to the caller.
    MemoryManager::Free(row);

    std::vector<uint32_t> picture = Quadrants();
    // 64 is the byte count of 4 x 4 texels of four bytes. The same function also takes an encoded
    // blob, as below, and the two differ in the store they get.
    int filled = GR_Texture_Create_And_Fill(4, 4, reinterpret_cast<unsigned char*>(picture.data()), 64);
    EXPECT_EQ(tex_textures[filled]->width, 4);
    EXPECT_FLOAT_EQ(tex_textures[filled]->uScale, 1.0f / 64) << "pixel data go into a power-of-two store";
    std::vector<unsigned char> png = RGBA8PNG(4, 4, picture);
    int fromBlob = GR_Texture_Create_And_Fill(4, 4, ManagedCopy(png), static_cast<unsigned>(png.size()));
    EXPECT_FLOAT_EQ(tex_textures[fromBlob]->uScale, 1.0f / 4) << "a blob keeps its own size";

    std::vector<uint32_t> blue(16, RGBA(0, 0, 255));
    TDWordArray words{16, blue.data()};
    int empty = GR_Texture_Create_Empty(4, 4, false);
    EXPECT_TRUE(GR_Texture_Fill(empty, &words));
    EXPECT_EQ(Hex(GR_Texture_Get_Surface(empty)->cpuPixels[0]), Hex(RGBA(0, 0, 255)));
    // Three words cannot fill a 4 x 4 picture, which needs 16.
    TDWordArray tooShort{3, blue.data()};
    EXPECT_FALSE(GR_Texture_Fill(empty, &tooShort)) << "an array smaller than the picture is refused";
    EXPECT_FALSE(GR_Texture_Fill(-1, &words));

    Texture* record = Graphics::CreateTexture(4, 4, 1, 0, 6);
    int added = GR_Texture_Add(record, 2, 8);
    // The scale follows the width passed in, 1 / 2, and not the size of the record itself.
    EXPECT_FLOAT_EQ(tex_textures[added]->uScale, 0.5f);
    EXPECT_EQ(GR_Texture_Get_Surface(added), record);
}

TEST_F(TextureTest, PVRTCTwoBitInterpolatedModulation)
{
    // Colour word bit 0 set: two bits for each checkerboard texel, the others averaged.
    // Stored weights all 8 except the texel whose bits are 0 (bits 2-3 of the word).
    const uint32_t colours = 0x8000 | 0xFFFF0000u | 1;  // black A, white B, interpolated
    // Bits 0-1 are 10 here, and bit 0 selects how the gaps are averaged. It must not lower the
    // weight of the texel stored in those bits, so pixel 0 is expected fully white.
    std::vector<unsigned char> all = UniformPVR(16, 16, true, 0xFFFFFFFE, colours);
    std::vector<uint32_t> pixels(16 * 16);
    PVRTCDecompress(all.data() + 52, true, 16, 16, reinterpret_cast<unsigned char*>(pixels.data()));
    EXPECT_EQ(Hex(pixels[0]), Hex(RGBA(255, 255, 255)));
    EXPECT_EQ(Hex(pixels[1]), Hex(RGBA(255, 255, 255))) << "interpolated from four white neighbours";
    // Bits 2-3 cleared: the second stored texel of each block, (2, 0), is colour A.
    std::vector<unsigned char> one = UniformPVR(16, 16, true, 0xFFFFFFF2, colours);
    PVRTCDecompress(one.data() + 52, true, 16, 16, reinterpret_cast<unsigned char*>(pixels.data()));
    // Weight 0 gives pure black at (2, 0). Next to it, weight 6 gives 255 * 6 / 8 = 191.
    EXPECT_EQ(Hex(pixels[2]), Hex(RGBA(0, 0, 0)));
    // Its neighbour (1, 0) averages left 8, right 0, up 8, down 8: weight 6.
    EXPECT_EQ(Hex(pixels[1]), Hex(RGBA(191, 191, 191)));
}

TEST_F(TextureTest, FlushedTexturesAreMadeAgainAtTheirNextUse)
{
    std::vector<unsigned char> raw = RawRGBA(4, 4, Quadrants());
    int id = GR_Texture_Create(ManagedCopy(raw), static_cast<unsigned>(raw.size()), false, false);
    Texture* surface = Graphics::CreateTexture(8, 8, 1, eTextureFlags_RenderTarget, 6);
    GR_Texture_Draw_Stretched(id, 0, 0, 4, 4, 0xFFFFFF, 1);
    // Sends the queued quad while its GL texture still exists. The flush after it drops the GL
    // names but keeps the records and their blobs.
    Graphics::Flush();
    Graphics::TextureFlush();
    EXPECT_EQ(GR_Texture_Get_Surface(id)->glTexture, kNoGLName);
    EXPECT_EQ(surface->glFramebuffer, kNoGLName);
    GR_Texture_Draw_Stretched(id, 10, 0, 4, 4, 0xFFFFFF, 1);
    EXPECT_EQ(Hex(Pixel(10, 0)), Hex(RGBA(255, 0, 0))) << "made again from its blob";
    Graphics::SetTexture(0, surface);
    EXPECT_NE(surface->glFramebuffer, kNoGLName) << "a render target gets a new framebuffer";
    Graphics::SetTexture(0, nullptr);
    Graphics::FreeTexture(surface);
}

TEST_F(TextureTest, HalvingAveragesTwoByTwoGroups)
{
    std::vector<uint32_t> image = {RGBA(0, 0, 0, 0),   RGBA(4, 8, 12, 16), RGBA(8, 0, 0, 0), RGBA(8, 0, 0, 0),
                                   RGBA(4, 8, 12, 16), RGBA(0, 0, 0, 0),   RGBA(8, 0, 0, 0), RGBA(8, 0, 0, 0)};
    // Source and target are the same buffer, so halving has to work in place. In the first group
    // red is (0 + 4 + 4 + 0) / 4 = 2, and green, blue and alpha come to 4, 6 and 8.
    HalfTextureRGBA(2, 1, image.data(), 4, 2, image.data());
    EXPECT_EQ(Hex(image[0]), Hex(RGBA(2, 4, 6, 8)));
    EXPECT_EQ(Hex(image[1]), Hex(RGBA(8, 0, 0, 0)));
    std::vector<uint32_t> scaled(4);
    const uint32_t source[2] = {1, 2};
    // Widening repeats the nearest source texel and does not blend, so each of the two values
    // appears twice.
    ScaleTexture(4, 1, scaled.data(), 2, 1, source);
    EXPECT_EQ(scaled, (std::vector<uint32_t>{1, 1, 2, 2}));
    // Sizes round up to a power of two but stay within 64 and 2048: 1 is raised to 64, and 5000 is
    // cut to 2048.
    EXPECT_EQ(GetPOW2Size(1), 64);
    EXPECT_EQ(GetPOW2Size(65), 128);
    EXPECT_EQ(GetPOW2Size(5000), 2048);
}
