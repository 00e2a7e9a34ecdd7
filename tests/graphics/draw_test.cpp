// Textured quads drawn into the primary render target and read back pixel by pixel.
#include "graphics/device_fixture.h"
#include "graphics/image_fixtures.h"

#include "gamedata/texture_pages.h"
#include "graphics/draw_colour.h"
#include "graphics/graphics.h"
#include "graphics/texture_table.h"

#include <cmath>
#include <functional>

using testgfx::Hex;
using testgfx::Pixel;
using testgfx::RGBA;

namespace {
// Opaque unless a fourth value is given, which is why black and the cleared colour differ: they
// share their colour bytes but not their alpha.
constexpr uint32_t kRed = RGBA(255, 0, 0), kGreen = RGBA(0, 255, 0), kBlue = RGBA(0, 0, 255),
                   kWhite = RGBA(255, 255, 255), kBlack = RGBA(0, 0, 0);
// What Graphics::Clear(0, ...) leaves: every byte 0, alpha included.
constexpr uint32_t kCleared = RGBA(0, 0, 0, 0);
// Angles are passed to the texture draws in radians.
constexpr float kHalfPi = 1.5707964f;

struct Probe {
    int x, y;
    uint32_t expected;
    int tolerance = 0;  // per channel, for blended and interpolated colours
};

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance)
{
    // Goes through all four bytes, alpha included, and stops at the first one that is too far off.
    // The bytes are held as signed ints, so the difference can be taken in both directions.
    for (int shift = 0; shift < 32; shift += 8) {
        int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (a - e > tolerance || e - a > tolerance)
            return ::testing::AssertionFailure()
                   << Hex(actual) << " is not " << Hex(expected) << " within " << tolerance;
    }
    return ::testing::AssertionSuccess();
}

// Each draw gets the quadrant texture, the white texture and a page entry, and uses one of the
// three. The probes are pixels to read once it has drawn.
struct DrawCase {
    const char* name;
    std::function<void(int quadrants, int white, KVTPageEntry* entry)> draw;
    std::vector<Probe> probes;
};

int PNGTexture(const std::vector<unsigned char>& png)
{
    // The texture is given its own copy of the bytes, so the vector passed in may be a temporary.
    return GR_Texture_Create(testgfx::ManagedCopy(png), static_cast<unsigned>(png.size()), false, false);
}

// A 16 x 16 page holding the 4 x 4 quadrant picture at (8, 8); the entry's frame is 8 x 6
// with the picture at (2, 1) in it.
int PageTexture()
{
    // The page around the picture is transparent, so texels taken from outside the entry's
    // rectangle would not show the expected colours.
    std::vector<uint32_t> page = Solid(16, 16, RGBA(0, 0, 0, 0));
    std::vector<uint32_t> picture = Quadrants();
    // Copies row by row to an offset of (8, 8). Picture texel (2, 0) goes to index 8 * 16 + 8 + 2
    // = 138.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) page[(8 + y) * 16 + 8 + x] = picture[y * 4 + x];
    return PNGTexture(RGBA8PNG(16, 16, page));
}

// In order: the position and size on the page, the offset of the picture inside its frame, its
// drawn size, the size of the frame and the page's texture id. The offset (2, 1) makes a simple
// draw at (50, 50) start at pixel (52, 51).
KVTPageEntry Entry(int texture) { return KVTPageEntry{8, 8, 4, 4, 2, 1, 4, 4, 8, 6, static_cast<int16_t>(texture)}; }

// The whole table of draws: each case draws on a black frame and checks its probes.
const std::vector<DrawCase>& Cases()
{
    // The quadrant picture has 2 x 2 texels each of red, green, blue and white, reading from the
    // top left. Probes sit on the first and last pixel of an area and just outside it, so a shift
    // of one pixel fails. At scale 10 from (20, 20), red covers 20 to 39, green goes on to 59, and
    // 60 must still be cleared.
    static const std::vector<DrawCase> cases = {
        {"simple by id",
         [](int q, int, KVTPageEntry*) { GR_Texture_Draw_Simple(q, 10, 10); },
         {{10, 10, kRed}, {13, 10, kGreen}, {10, 13, kBlue}, {13, 13, kWhite}, {14, 14, kCleared}, {9, 10, kCleared}}},
        {"scaled by id",
         [](int q, int, KVTPageEntry*) { GR_Texture_Draw(q, 0, 0, 20, 20, 10, 10, 0, 0xFFFFFF, 1); },
         {{20, 20, kRed}, {59, 20, kGreen}, {20, 59, kBlue}, {59, 59, kWhite}, {60, 60, kCleared}}},
        {"origin and negative scale",
         [](int q, int, KVTPageEntry*) { GR_Texture_Draw(q, 4, 0, 100, 20, -10, 10, 0, 0xFFFFFF, 1); },
         // Mirrored about the origin's x: the picture spans 140 down to 100, red on the right.
         {{139, 25, kRed}, {101, 25, kGreen}, {99, 25, kCleared}, {140, 25, kCleared}}},
        {"rotated a quarter turn by id",
         [](int q, int, KVTPageEntry*) { GR_Texture_Draw(q, 0, 0, 100, 100, 10, 10, kHalfPi, 0xFFFFFF, 1); },
         // Counter-clockwise on the y-down screen: local x runs up, local y runs right.
         {{105, 95, kRed}, {105, 75, kGreen}, {125, 95, kBlue}, {125, 75, kWhite}, {105, 105, kCleared}}},
        {"angle below the threshold draws unrotated",
         [](int q, int, KVTPageEntry*) { GR_Texture_Draw(q, 0, 0, 100, 100, 10, 10, 0.0005f, 0xFFFFFF, 1); },
         {{105, 105, kRed}, {139, 139, kWhite}, {105, 95, kCleared}}},
        {"stretched by id",
         [](int q, int, KVTPageEntry*) { GR_Texture_Draw_Stretched(q, 0, 0, 80, 20, 0xFFFFFF, 1); },
         {{0, 0, kRed}, {79, 0, kGreen}, {0, 19, kBlue}, {79, 19, kWhite}, {80, 0, kCleared}, {0, 20, kCleared}}},
        {"part by id",
         [](int q, int, KVTPageEntry*) { GR_Texture_Draw_Part(q, 2, 0, 2, 4, 30, 30, 10, 10, 0, 0xFFFFFF, 1); },
         {{30, 30, kGreen}, {49, 49, kGreen}, {30, 50, kWhite}, {49, 69, kWhite}, {50, 30, kCleared}}},
        {"coloured: red on white is red",
         [](int, int w, KVTPageEntry*) { GR_Texture_Draw_Stretched(w, 0, 0, 10, 10, 0x0000FF, 1); },
         {{5, 5, kRed}}},
        {"coloured: blue on white is blue",
         [](int, int w, KVTPageEntry*) { GR_Texture_Draw_Stretched(w, 0, 0, 10, 10, 0xFF0000, 1); },
         {{5, 5, kBlue}}},
        {"coloured: green on red texels is black",
         [](int q, int, KVTPageEntry*) { GR_Texture_Draw_Stretched(q, 0, 0, 40, 40, 0x00FF00, 1); },
         {{5, 5, kBlack}, {25, 5, kGreen}}},
        {"half alpha blends over black",
         [](int, int w, KVTPageEntry*) { GR_Texture_Draw_Stretched(w, 0, 0, 10, 10, 0xFFFFFF, 0.5f); },
         {{5, 5, RGBA(127, 127, 127, 63), 1}}},
        {"corner colours",
         [](int, int w, KVTPageEntry*) {
             // Corner colours run clockwise from the top left: red, green, blue, white. The middle
             // expects half red and half blue, with nothing from green or white, so the two
             // triangles must share the diagonal from top left to bottom right.
             GR_Texture_Draw_Part_Color(w, 0, 0, 4, 4, 0, 0, 25, 25, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1);
         },
         {{0, 0, kRed, 8},
          {99, 0, kGreen, 8},
          {99, 99, kBlue, 8},
          {0, 99, kWhite, 8},
          {50, 50, RGBA(128, 0, 128), 6},
          {100, 50, kCleared}}},
        {"page entry simple",
         [](int, int, KVTPageEntry* e) { GR_Texture_Draw_Simple(e, 50, 50); },
         {{52, 51, kRed}, {55, 51, kGreen}, {52, 54, kBlue}, {55, 54, kWhite}, {51, 51, kCleared}, {52, 50, kCleared}}},
        {"page entry scaled",
         [](int, int, KVTPageEntry* e) { GR_Texture_Draw(e, 0, 0, 100, 100, 10, 10, 0, 0xFFFFFF, 1); },
         {{120, 110, kRed}, {159, 110, kGreen}, {120, 149, kBlue}, {159, 149, kWhite}, {119, 110, kCleared}}},
        {"page entry rotated a quarter turn",
         [](int, int, KVTPageEntry* e) { GR_Texture_Draw(e, 2, 1, 100, 100, 10, 10, kHalfPi, 0xFFFFFF, 1); },
         {{105, 95, kRed}, {105, 75, kGreen}, {125, 95, kBlue}, {125, 75, kWhite}}},
        {"page entry part",
         [](int, int, KVTPageEntry* e) { GR_Texture_Draw_Part(e, 4, 1, 2, 4, 10, 10, 10, 10, 0, 0xFFFFFF, 1); },
         // Frame column 4 is picture column 2: the green and white half.
         {{10, 10, kGreen}, {29, 10, kGreen}, {10, 30, kWhite}, {30, 10, kCleared}}},
        {"page entry part cut at the offset",
         [](int, int, KVTPageEntry* e) { GR_Texture_Draw_Part(e, 0, 1, 6, 4, 10, 10, 10, 10, 0, 0xFFFFFF, 1); },
         // Offset x 2: the first two frame columns are empty, so drawing starts 20 pixels right.
         {{30, 10, kRed}, {29, 10, kCleared}, {69, 10, kGreen}, {70, 10, kCleared}}},
        {"page entry part colour",
         [](int, int, KVTPageEntry* e) {
             // The part matches the picture inside the frame exactly. The upper corners are white
             // and keep the texels as they are; the lower ones are blue, so the blue quadrant
             // stays blue and the white one turns blue.
             GR_Texture_Draw_Part_Color(e, 2, 1, 4, 4, 10, 10, 10, 10, 0, 0xFFFFFF, 0xFFFFFF, 0xFF0000, 0xFF0000, 1);
         },
         {{10, 10, kRed, 8}, {49, 10, kGreen, 8}, {10, 49, kBlue, 8}, {49, 49, kBlue, 8}}},
        {"page entry at four points",
         [](int, int, KVTPageEntry* e) { GR_Texture_Draw_Pos(e, 0, 0, 40, 0, 40, 40, 0, 40, 0xFFFFFF, 1); },
         {{5, 5, kRed}, {35, 5, kGreen}, {5, 35, kBlue}, {35, 35, kWhite}}},
        {"tiled by id",
         [](int q, int, KVTPageEntry*) {
             // Tiles repeat to both sides of the starting point. The tile from -13 to 6 has its
             // green half at -3 to 6, which is why x = 2 expects green; x = 307 is 7 + 15 * 20,
             // the start of a tile near the far edge.
             GR_Texture_Draw_Tiled(q, 0, 0, 7, 7, 5, 5, true, true, 0, 0, 320, 240, 0xFFFFFF, 1);
         },
         // 20-pixel tiles aligned so that one starts at 7: the one before starts at -13.
         {{7, 7, kRed},
          {17, 7, kGreen},
          {27, 7, kRed},
          {2, 7, kGreen},
          {7, 2, kBlue},
          {7, 17, kBlue},
          {307, 227, kRed}}},
        {"tiled by id, across only",
         [](int q, int, KVTPageEntry*) {
             // Without vertical repeat there is a single row from y = 7 to 26, so both y = 2 and y
             // = 27 stay cleared. Across, 287 is 7 + 14 * 20.
             GR_Texture_Draw_Tiled(q, 0, 0, 7, 7, 5, 5, true, false, 0, 0, 320, 240, 0xFFFFFF, 1);
         },
         {{7, 7, kRed}, {287, 7, kRed}, {7, 27, kCleared}, {7, 2, kCleared}}},
        {"tiled page entry",
         [](int, int, KVTPageEntry* e) {
             // The step is the frame, 8 x 6, and not the 4 x 4 picture, so the gaps in the frame
             // stay visible. Red at (2, 1) comes back at (10, 7).
             GR_Texture_Draw_Tiled(e, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 320, 240, 0xFFFFFF, 1);
         },
         // Tiles every 8 x 6 pixels, the picture at (2, 1) inside each.
         {{2, 1, kRed}, {5, 4, kWhite}, {10, 7, kRed}, {1, 1, kCleared}, {2, 5, kCleared}}},
    };
    return cases;
}
}  // namespace

class DrawTest : public DeviceTest {};

TEST_F(DrawTest, QuadsLandOnTheirPixels)
{
    int quadrants = PNGTexture(RGBA8PNG(4, 4, Quadrants()));
    // The size is 80 bytes: 4 x 4 texels of four bytes make 64, and the other 16 belong to the raw
    // format around them.
    int white = GR_Texture_Create(testgfx::ManagedCopy(RawRGBA(4, 4, Solid(4, 4, kWhite))), 16 + 64, false, false);
    int page = PageTexture();
    for (const DrawCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Each case starts on an empty target; otherwise the quads of the case before would still
        // be there where a probe expects the cleared colour.
        Graphics::Clear(0, 1, 0, 7);
        // Built anew for each case, so nothing a draw might do to the entry reaches the next one.
        KVTPageEntry entry = Entry(page);
        c.draw(quadrants, white, &entry);
        for (const Probe& p : c.probes)
            EXPECT_TRUE(Near(Pixel(p.x, p.y), p.expected, p.tolerance)) << "at " << p.x << "," << p.y;
    }
}

TEST_F(DrawTest, RawTexturesOfBothFormatsDrawTheirColours)
{
    // 16-bit texels hold red in the top nibble: 0xF00F is opaque red.
    std::vector<unsigned char> texels16;
    // Low byte first, so the pair 0x0F, 0xF0 is the texel 0xF00F.
    for (int i = 0; i < 16; ++i) texels16.insert(texels16.end(), {0x0F, 0xF0});
    std::vector<unsigned char> raw16 = RawBlob(4, 4, 1, texels16);
    std::vector<unsigned char> raw8 = RawRGBA(4, 4, Quadrants());
    int a = GR_Texture_Create(testgfx::ManagedCopy(raw16), static_cast<unsigned>(raw16.size()), false, false);
    int b = GR_Texture_Create(testgfx::ManagedCopy(raw8), static_cast<unsigned>(raw8.size()), false, false);
    GR_Texture_Draw_Stretched(a, 0, 0, 10, 10, 0xFFFFFF, 1);
    // Four texels over 40 pixels put red at x 20 to 39 and green from 40, with blue starting at y
    // = 20. The probes lie inside those areas, clear of the 16-bit quad on the left.
    GR_Texture_Draw_Stretched(b, 20, 0, 40, 40, 0xFFFFFF, 1);
    EXPECT_EQ(Hex(Pixel(5, 5)), Hex(kRed));
    EXPECT_EQ(Hex(Pixel(25, 5)), Hex(kRed));
    EXPECT_EQ(Hex(Pixel(45, 5)), Hex(kGreen));
    EXPECT_EQ(Hex(Pixel(25, 25)), Hex(kBlue));
}

TEST_F(DrawTest, CurrentAlphaTintsTheSimpleDraw)
{
    int white = GR_Texture_Create(testgfx::ManagedCopy(RawRGBA(4, 4, Solid(4, 4, kWhite))), 16 + 64, false, false);
    // The simple draw takes no alpha argument, so the current drawing alpha is its one source. It
    // is global and is set back right after the draw.
    GR_Draw_Set_Alpha(0.5f);
    GR_Texture_Draw_Simple(white, 0, 0);
    GR_Draw_Set_Alpha(1.0f);
    // Colour is half of 255 over black, about 127. Alpha blends as well: half of 127 plus half of
    // the frame's 255 is about 191. The table's half alpha case expects 63 because its background
    // has alpha 0.
    EXPECT_TRUE(Near(Pixel(1, 1), RGBA(127, 127, 127, 191), 1));
}

TEST_F(DrawTest, InvalidIdsAndFreedSlotsDrawNothing)
{
    int id = GR_Texture_Create(testgfx::ManagedCopy(RawRGBA(4, 4, Solid(4, 4, kWhite))), 16 + 64, false, false);
    GR_Texture_Draw_Stretched(-1, 0, 0, 10, 10, 0xFFFFFF, 1);
    // tex_numb is the first number past the valid ids, so this checks the upper bound as -1 checks
    // the lower.
    GR_Texture_Draw_Stretched(tex_numb, 0, 0, 10, 10, 0xFFFFFF, 1);
    GR_Texture_Free(id);
    // The id is still within range here, but its slot is empty. The entry below leads to the same
    // slot by way of a page, and the null entry has no slot at all.
    GR_Texture_Draw_Stretched(id, 0, 0, 10, 10, 0xFFFFFF, 1);
    KVTPageEntry entry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(id)};
    GR_Texture_Draw_Simple(&entry, 0, 0);
    GR_Texture_Draw_Simple(static_cast<KVTPageEntry*>(nullptr), 0, 0);
    EXPECT_EQ(Hex(Pixel(5, 5)), Hex(kBlack));
    EXPECT_EQ(g_Batch.g_CurrentVertexCount, 0);
}

TEST_F(DrawTest, AlphaBecomesTheTopByteTruncatedOrRounded)
{
    int white = GR_Texture_Create(testgfx::ManagedCopy(RawRGBA(4, 4, Solid(4, 4, kWhite))), 16 + 64, false, false);
    KVTPageEntry entry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(white)};
    struct Case {
        const char* name;
        std::function<void()> draw;
        uint32_t colour;
    };
    // At 0.5 the exact alpha is 127.5, which shows how each draw makes its byte: cut to 0x7F or
    // rounded to 0x80. The coloured part of a page entry and tiling by id round; the other four
    // cut. Moving them to one shared conversion would change this result for some of them.
    const Case cases[] = {
        {"stretched", [&] { GR_Texture_Draw_Stretched(white, 0, 0, 4, 4, 0x0000FF, 0.5f); }, 0x7F0000FF},
        {"scaled", [&] { GR_Texture_Draw(white, 0, 0, 0, 0, 1, 1, 0, 0x0000FF, 0.5f); }, 0x7F0000FF},
        {"part of a page entry", [&] { GR_Texture_Draw_Part(&entry, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0x0000FF, 0.5f); },
         0x7F0000FF},
        {"part colour of a page entry",
         [&] {
             GR_Texture_Draw_Part_Color(&entry, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF,
                                        0.5f);
         },
         0x800000FF},
        {"tiled by id",
         [&] { GR_Texture_Draw_Tiled(white, 0, 0, 0, 0, 1, 1, false, false, 0, 0, 4, 4, 0x0000FF, 0.5f); }, 0x800000FF},
        {"tiled page entry",
         [&] { GR_Texture_Draw_Tiled(&entry, 0, 0, 0, 0, 1, 1, false, false, 0, 0, 4, 4, 0x0000FF, 0.5f); },
         0x7F0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the vertex buffer, so the loop below reads the vertices of this case and none
        // from the one before.
        Graphics::ResetVBuffers();
        c.draw();
        // Without this, a draw that queued nothing would pass, since the loop over its vertices
        // would have nothing to check.
        ASSERT_GT(g_Batch.g_CurrentVertexCount, 0);
        for (int i = 0; i < g_Batch.g_CurrentVertexCount; ++i)
            EXPECT_EQ(Hex(reinterpret_cast<const SVertex_Float*>(SrcVerts)[i].colour), Hex(c.colour));
    }
    // Drops the last case's vertices, which were queued just to be inspected.
    Graphics::ResetVBuffers();
}

TEST_F(DrawTest, PageEntryDrawsOfOnePageShareABatchAndDrawsByIdDoNot)
{
    int white = GR_Texture_Create(testgfx::ManagedCopy(RawRGBA(4, 4, Solid(4, 4, kWhite))), 16 + 64, false, false);
    KVTPageEntry entry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(white)};
    // Sends whatever was queued before, so it cannot be counted with the draws below.
    Graphics::Flush();
    g_Batch.g_numVertexBatches = 0;
    // Ten quads from the same page need no change of state between them and go out as one batch.
    for (int i = 0; i < 10; ++i) GR_Texture_Draw(&entry, 0, 0, i * 5.0f, 0, 1, 1, 0, 0xFFFFFF, 1);
    Graphics::Flush();
    EXPECT_EQ(g_Batch.g_numVertexBatches, 1);
    for (int i = 0; i < 10; ++i) GR_Texture_Draw(white, 0, 0, i * 5.0f, 10, 1, 1, 0, 0xFFFFFF, 1);
    Graphics::Flush();
    // The counter was not reset, so this is 1 + 10: each draw by id makes a batch of its own, even
    // with the same texture every time. Code that draws many quads is cheaper through page
    // entries.
    EXPECT_EQ(g_Batch.g_numVertexBatches, 11);
}
