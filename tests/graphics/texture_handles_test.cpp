// Texture numbers that scripts hold: texture ids below 65537, page-entry handles from
// 65537 on, validated before use, so that a stray number draws untextured.
#include "graphics/image_fixtures.h"
#include "graphics/screenshot_fixture.h"

#include "gamedata/texture_pages.h"
#include "graphics/draw_primitive.h"
#include "graphics/graphics.h"
#include "graphics/texture_handles.h"
#include "graphics/texture_table.h"

#include <memory>
#include <string>

using testgfx::RGBA;

namespace {
constexpr uint32_t kRed = RGBA(255, 0, 0), kGreen = RGBA(0, 255, 0), kBlue = RGBA(0, 0, 255),
                   kWhite = RGBA(255, 255, 255);

// The handle table outlives a single test, so this one begins and ends with an empty table and
// checks the numbers themselves without drawing anything.
TEST(TextureHandles, HandlesAreStableValidatedNumbers)
{
    TextureHandle_Clear();
    KVTPageEntry a{}, b{};
    int64_t ha = TextureHandle_FromEntry(&a), hb = TextureHandle_FromEntry(&b);
    EXPECT_GE(ha, kFirstTextureHandle);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(TextureHandle_FromEntry(&a), ha) << "the same entry keeps its number";
    EXPECT_EQ(TextureHandle_Entry(ha), &a);
    EXPECT_EQ(TextureHandle_Entry(hb), &b);
    EXPECT_EQ(TextureHandle_FromEntry(nullptr), -1);
    // Numbers that are not handles name nothing: ids, the next number, addresses.
    for (int64_t stray : {int64_t{-1}, int64_t{0}, int64_t{65536}, hb + 1, int64_t{0x7FFF12345678},
                          static_cast<int64_t>(reinterpret_cast<intptr_t>(&a))})
        EXPECT_EQ(TextureHandle_Entry(stray), nullptr) << stray;
    // Forgetting works per entry: the number of a stops resolving while the number of b still
    // does.
    TextureHandle_Forget(&a);
    EXPECT_EQ(TextureHandle_Entry(ha), nullptr);
    EXPECT_EQ(TextureHandle_Entry(hb), &b);
    // Registering a again gives it a fresh number. A script that kept ha from before the entry was
    // forgotten therefore goes on finding nothing.
    int64_t again = TextureHandle_FromEntry(&a);
    EXPECT_NE(again, ha) << "a number once handed out never names another entry";
    // Clearing drops the numbers of both entries. It also keeps the table from holding pointers to
    // a and b, which are locals and end with this test.
    TextureHandle_Clear();
    EXPECT_EQ(TextureHandle_Entry(hb), nullptr);
    EXPECT_EQ(TextureHandle_Entry(again), nullptr);
}

// Builds a page texture with one entry on it and a plain green texture. The tests register m_entry
// themselves when they need its handle, and TearDown withdraws it.
class TextureHandleDrawing : public ScreenshotTest {
protected:
    void SetUp() override
    {
        ScreenshotTest::SetUp();
        // A 16 x 16 page holding the 4 x 4 quadrant picture at (8, 8).
        std::vector<uint32_t> page = Solid(16, 16, RGBA(0, 0, 0, 0));
        std::vector<uint32_t> picture = Quadrants();
        // Copies row by row into the lower right quarter of the page: picture[0] lands at page[8 *
        // 16 + 8] = page[136]. The rest stays transparent, so a quad that sampled the whole page
        // would miss the picture's colours.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) page[(8 + y) * 16 + 8 + x] = picture[y * 4 + x];
        std::vector<unsigned char> png = RGBA8PNG(16, 16, page);
        m_page = GR_Texture_Create(testgfx::ManagedCopy(png), static_cast<unsigned>(png.size()), false, false);
        std::vector<unsigned char> green = RGBA8PNG(4, 4, Solid(4, 4, kGreen));
        m_green = GR_Texture_Create(testgfx::ManagedCopy(green), static_cast<unsigned>(green.size()), false, false);
        // The entry's rectangle matches the place of the picture above, position (8, 8) and size 4
        // x 4. The last field is the texture id, narrowed to 16 bits, so the id has to fit in an
        // int16_t.
        m_entry = KVTPageEntry{8, 8, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(m_page)};
    }
    void TearDown() override
    {
        // StrayNumbersDrawUntextured has already freed m_page by now, so this call must also
        // accept an id whose slot is free.
        GR_Texture_Free(m_page);
        GR_Texture_Free(m_green);
        // m_entry dies with the fixture, so its handle has to go first. In tests that never asked
        // for a handle this names an unregistered entry.
        TextureHandle_Forget(&m_entry);
        ScreenshotTest::TearDown();
    }

    // A quad (10, 10)-(50, 50) with u, v from 0 to 1, begun with the given texture number.
    static std::string Quad(const std::string& texture)
    {
        return "draw_primitive_begin_texture(pr_trianglefan, " + texture +
               "); draw_vertex_texture(10, 10, 0, 0); draw_vertex_texture(50, 10, 1, 0);"
               "draw_vertex_texture(50, 50, 1, 1); draw_vertex_texture(10, 50, 0, 1); draw_primitive_end();";
    }

    int m_page = -1, m_green = -1;
    KVTPageEntry m_entry{};
};

TEST_F(TextureHandleDrawing, AnEntryHandleSpansTheEntrysPicture)
{
    std::string handle = std::to_string(TextureHandle_FromEntry(&m_entry));
    // The quad is 40 wide, so x = 20 gives u = 0.25, texel 9 of the page and the left half of the
    // picture. Taken across the whole page it would be texel 4, which is transparent.
    ExpectProbes("entry", Quad(handle), {{20, 20, kRed}, {40, 20, kGreen}, {20, 40, kBlue}, {40, 40, kWhite}});
    EXPECT_EQ(g_Primitive.g_pPrimTPE, &m_entry);
    EXPECT_EQ(g_Primitive.g_PrimTexture, m_page);
}

TEST_F(TextureHandleDrawing, AnIdSpansTheWholeTexture)
{
    ExpectProbes("id", Quad(std::to_string(m_green)), {{12, 12, kGreen}, {48, 48, kGreen}});
    EXPECT_EQ(g_Primitive.g_pPrimTPE, nullptr);
}

TEST_F(TextureHandleDrawing, StrayNumbersDrawUntextured)
{
    // An unknown handle, a freed id's number, an address-sized number and -1: the vertex colour.
    const std::string strays[] = {std::to_string(kFirstTextureHandle + 100000), "9999", "140737488355328", "-1"};
    for (const std::string& stray : strays) {
        // Fuchsia is in neither texture, so finding it at the probe shows the vertex colour alone
        // was drawn.
        ExpectProbes(stray.c_str(), "draw_set_color(c_fuchsia);" + Quad(stray), {{20, 20, RGBA(255, 0, 255)}});
        EXPECT_EQ(g_Primitive.g_pPrimTPE, nullptr) << stray;
        EXPECT_EQ(g_Primitive.g_PrimTexture, -1) << stray;
    }
    // An entry whose page texture has gone draws untextured as well.
    std::string handle = std::to_string(TextureHandle_FromEntry(&m_entry));
    // The entry stays registered and its handle still resolves, so here it is the missing page
    // texture that has to be noticed.
    GR_Texture_Free(m_page);
    ExpectProbes("freed page", Quad(handle), {{20, 20, kWhite}});
    EXPECT_EQ(g_Primitive.g_pPrimTPE, nullptr);
}

TEST_F(TextureHandleDrawing, AnEntryForgottenBeforeTheEndDrawsUntextured)
{
    // The entry goes (its sprite deleted) after the begin and before the vertices.
    auto entry = std::make_unique<KVTPageEntry>(m_entry);
    // The primitive is begun from C++ and finished by the script below, which leaves room to
    // remove the entry in between.
    GR_Draw_Primitive_Begin(ePrimType_TriangleFan, TextureHandle_FromEntry(entry.get()));
    EXPECT_EQ(g_Primitive.g_pPrimTPE, entry.get());
    // Must come before the reset: the table is searched by the entry's address, and entry.get() is
    // null afterwards.
    TextureHandle_Forget(entry.get());
    entry.reset();
    // The probe at (20, 20) decides: the picture is red there, so white means no texture. At (40,
    // 40) the picture is white as well.
    ExpectProbes("forgotten entry",
                 "draw_vertex_texture(10, 10, 0, 0); draw_vertex_texture(50, 10, 1, 0);"
                 "draw_vertex_texture(50, 50, 1, 1); draw_vertex_texture(10, 50, 0, 1); draw_primitive_end();",
                 {{20, 20, kWhite}, {40, 40, kWhite}});
    EXPECT_EQ(g_Primitive.g_pPrimTPE, nullptr);
    EXPECT_EQ(g_Primitive.g_PrimTexture, -1);
}

}  // namespace
