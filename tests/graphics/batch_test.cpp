// The vertex batch: what joins one draw call and what forces a new one.
#include "graphics/device_fixture.h"
#include "graphics/image_fixtures.h"

#include "graphics/graphics.h"
#include "graphics/platform/gl.h"
#include "graphics/render_device.h"
#include "graphics/render_states.h"
#include "graphics/texture.h"

#include <cstring>
#include <vector>

using testgfx::Hex;
using testgfx::Pixel;
using testgfx::RGBA;

namespace {
// Puts known vertices into the shared batch through AllocVerts and watches when they are drawn.
// Vertices gather in SrcVerts until a flush, or until an allocation that cannot join them sends
// them out first; g_numVertexBatches counts those draws. The tests therefore zero the counter,
// allocate, and read it before or after Flush to tell a joined batch from a split one. Others read
// pixels back to check the order of states and triangles. The batch and the render states are
// global, so each test starts from the flush and zeroed counter of the fixture.
SVertex_Float* Strip(Texture* texture, int count, float firstX)
{
    auto* v = static_cast<SVertex_Float*>(
        Graphics::AllocVerts(ePrimType_TriangleStrip, texture, sizeof(SVertex_Float), count));
    for (int i = 0; i < count; ++i) v[i] = SVertex_Float{firstX + i, 0, 0, 0xFFFFFFFF, 0, 0};
    return v;
}

// Reads the buffer as SVertex_Float, so it fits only a batch filled by Strip. It is used after
// Flush, which leaves the vertices in place.
const SVertex_Float& Vertex(int i) { return reinterpret_cast<const SVertex_Float*>(SrcVerts)[i]; }

void Reserve(ePrimType kind, int count)
{
    auto* v = static_cast<SVertexNoTex_Float*>(Graphics::AllocVerts(kind, nullptr, sizeof(SVertexNoTex_Float), count));
    // AllocVerts hands out room that the caller must fill. Zeroing it keeps a later flush from
    // drawing whatever the buffer held before.
    std::memset(v, 0, sizeof(SVertexNoTex_Float) * count);
}

// A quad of white filling (x, y)-(x + 10, y + 10) as a triangle list.
void Square(Texture* texture, float x, float y, uint32_t colour)
{
    Graphics::DrawQuad(texture, x, y, x + 10, y + 10, 0, 0, 1, 1, colour);
}
}  // namespace

class BatchTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // The flush must come before the counter is zeroed, because drawing leftover vertices
        // would itself count as a batch.
        Graphics::Flush();
        g_Batch.g_numVertexBatches = 0;
    }
};

TEST_F(BatchTest, StripsAreJoinedWithFillerVertices)
{
    // total includes the fillers: 4 + 2 + 4 = 10 after an even strip, 5 + 3 + 4 = 12 after an odd
    // one, which needs one more to reach an even index.
    struct Case {
        int first, second, total, joint;
    };
    for (const Case& c : {Case{4, 4, 10, 4}, Case{5, 4, 12, 5}}) {
        SCOPED_TRACE(c.first);
        Strip(nullptr, c.first, 0);
        Strip(nullptr, c.second, 100);
        // The second strip's first vertex is written only after AllocVerts has returned, so the
        // fillers that repeat it cannot be filled in before now.
        Graphics::Flush();  // completes the joint before drawing
        EXPECT_EQ(g_Batch.g_numVertexBatches, 1);
        g_Batch.g_numVertexBatches = 0;
        // Fillers repeat the last vertex of the first strip and the first of the second.
        int second = c.total - c.second;
        // Triangles in a strip alternate their winding, so an odd start would turn the second
        // strip's triangles round. The repeated vertices make only triangles without area.
        EXPECT_EQ(second % 2, 0) << "each strip starts at an even index";
        for (int i = c.first; i < second; ++i) {
            float expected = i == c.first ? c.first - 1.0f : 100.0f;
            EXPECT_EQ(Vertex(i).x, expected) << "filler slot " << i;
        }
        EXPECT_EQ(Vertex(second).x, 100.0f);
        EXPECT_EQ(Vertex(second + 3).x, 103.0f);
    }
}

TEST_F(BatchTest, StripJointCountsBeforeTheFlush)
{
    Strip(nullptr, 5, 0);
    Strip(nullptr, 4, 100);
    EXPECT_EQ(g_Batch.g_CurrentVertexCount, 12);
    // The joint begins at index 5, right after the first strip. The count of 12 already includes
    // the three fillers, although their values are still to come.
    EXPECT_EQ(g_Batch.g_LastBatchStart, 5);
    Graphics::ResetVBuffers();
}

TEST_F(BatchTest, ListsConcatenateButFansAndLineStripsNeverMerge)
{
    struct Case {
        ePrimType kind;
        int batches;
    };
    // Separate triangles, lines and points can simply follow each other. A joined fan would keep
    // the first one's centre, and a joined line strip would draw a line between the two.
    for (const Case& c : {Case{ePrimType_TriangleList, 1}, Case{ePrimType_LineList, 1}, Case{ePrimType_PointList, 1},
                          Case{ePrimType_TriangleFan, 2}, Case{ePrimType_LineStrip, 2}}) {
        SCOPED_TRACE(c.kind);
        g_Batch.g_numVertexBatches = 0;
        Reserve(c.kind, 6);
        Reserve(c.kind, 6);
        Graphics::Flush();
        EXPECT_EQ(g_Batch.g_numVertexBatches, c.batches);
    }
}

TEST_F(BatchTest, TextureKindAndLayoutChangesSplitTheBatch)
{
    Texture* a = Graphics::CreateTexture(4, 4, 1, eTextureFlags_None, eTextureFormat_RGBA8);
    Texture* b = Graphics::CreateTexture(4, 4, 1, eTextureFlags_None, eTextureFormat_RGBA8);
    // The counter rises when vertices arrive that do not fit the waiting batch, so each expected
    // value counts the batches before the newest: the two squares of a still wait at 0, and b
    // sends them out.
    Square(a, 0, 0, 0xFFFFFFFF);
    Square(a, 10, 0, 0xFFFFFFFF);
    EXPECT_EQ(g_Batch.g_numVertexBatches, 0);
    Square(b, 20, 0, 0xFFFFFFFF);
    EXPECT_EQ(g_Batch.g_numVertexBatches, 1);
    Reserve(ePrimType_TriangleList, 3);  // no texture, 16-byte vertices
    EXPECT_EQ(g_Batch.g_numVertexBatches, 2);
    Reserve(ePrimType_LineList, 2);
    EXPECT_EQ(g_Batch.g_numVertexBatches, 3);
    Graphics::ResetVBuffers();
    Graphics::FreeTexture(a);
    Graphics::FreeTexture(b);
}

TEST_F(BatchTest, APendingStateSplitsTheBatchAndAppliesOnlyAfterIt)
{
    // The pixel vector is a temporary that dies at the end of this statement, so the texture has
    // to be filled within the call.
    Texture* white = Graphics::CreateTextureFromData(
        reinterpret_cast<unsigned char*>(Solid(64, 64, RGBA(255, 255, 255)).data()), 64, 64, nullptr, 6);
    Square(white, 0, 0, 0xFFFFFFFF);
    // Only green may be written from now on.
    GR_Device_Set_Colour_Write_Enable(false, true, false, true);
    EXPECT_EQ(g_Batch.g_numVertexBatches, 0) << "requesting a state draws nothing yet";
    Square(white, 20, 0, 0xFFFFFFFF);
    EXPECT_EQ(g_Batch.g_numVertexBatches, 1) << "the pending state forced the first quad out";
    Graphics::Flush();
    EXPECT_EQ(g_Batch.g_numVertexBatches, 2);
    EXPECT_EQ(Hex(Pixel(5, 5)), Hex(RGBA(255, 255, 255)));
    // The second quad is white too. Only its green is written, so red and blue keep the 0 of the
    // black background.
    EXPECT_EQ(Hex(Pixel(25, 5)), Hex(RGBA(0, 255, 0)));
    GR_Device_Set_Colour_Write_Enable(true, true, true, true);
}

TEST_F(BatchTest, FlushOfAnEmptyBatchStillAppliesPendingStates)
{
    g_States.SetRenderState(eRS_AlphaBlendEnable, 0);
    EXPECT_TRUE(g_States.IsDirty());
    Graphics::Flush();
    EXPECT_EQ(g_Batch.g_numVertexBatches, 0);
    EXPECT_FALSE(g_States.IsDirty());
    // Asks GL itself, so the state must have reached the driver and not just lost its dirty mark.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(BatchTest, TheVertexLimitFlushesFirst)
{
    // 16380 + 1 = 16381 vertices fit, but three more would make 16384, so AllocVerts draws the
    // waiting ones before it reserves room.
    Reserve(ePrimType_TriangleList, 16380);
    Reserve(ePrimType_TriangleList, 1);
    EXPECT_EQ(g_Batch.g_numVertexBatches, 0) << "16381 vertices still fit";
    EXPECT_EQ(g_Batch.g_CurrentVertexCount, 16381);
    void* next = Graphics::AllocVerts(ePrimType_TriangleList, nullptr, sizeof(SVertexNoTex_Float), 3);
    EXPECT_EQ(g_Batch.g_numVertexBatches, 1);
    EXPECT_EQ(next, static_cast<void*>(SrcVerts)) << "the new vertices start a new batch at index 0";
    EXPECT_EQ(g_Batch.g_CurrentVertexCount, 3);
    Graphics::ResetVBuffers();
}

// A triangle list whose quads share corners goes out indexed: the same triangles, in the
// same order, must give the same picture as the vertices drawn one by one. The list mixes
// lone triangles (which shift the quads off every sixth vertex), quads in both corner
// orders the drawers write, a pair sharing only one corner, and overlapping translucent
// colours so that the drawing order shows.
TEST_F(BatchTest, QuadsSharingCornersDrawTheSamePictureAsTheirVertices)
{
    std::vector<SVertexNoTex_Float> list;
    auto triangle = [&](float x, float y, uint32_t colour) {
        list.push_back({x, y, 0, colour});
        list.push_back({x + 12, y, 0, colour});
        list.push_back({x, y + 12, 0, colour});
    };
    // Corners a b c d clockwise from the top left; order gives the six corners drawn.
    auto quad = [&](float x, float y, uint32_t colour, const int(&order)[6]) {
        const SVertexNoTex_Float corners[4] = {
            {x, y, 0, colour}, {x + 10, y, 0, colour}, {x + 10, y + 10, 0, colour}, {x, y + 10, 0, colour}};
        for (int k : order) list.push_back(corners[k]);
    };
    // In listOrder the fourth vertex repeats the third and the sixth the first; in partOrder the
    // fourth repeats the second and the sixth the third. oneShared starts like listOrder but ends
    // on corner 1, so it matches neither pattern.
    const int listOrder[6] = {0, 1, 2, 2, 3, 0}, partOrder[6] = {0, 1, 3, 1, 2, 3}, oneShared[6] = {0, 1, 2, 2, 3, 1};
    triangle(2, 2, 0x800000FF);
    quad(6, 6, 0x8000FF00, listOrder);
    quad(10, 4, 0x80FF0000, partOrder);
    triangle(8, 8, 0x80FFFFFF);
    quad(30, 2, 0xFF00FFFF, oneShared);
    quad(14, 10, 0x80FF00FF, listOrder);
    triangle(40, 10, 0xFFFFFF00);
    const int count = static_cast<int>(list.size());

    auto picture = [&] { return testgfx::Pixels(0, 0, 56, 28); };
    Graphics::Clear(0xFF000000, 1.0f, 0, 7);
    Graphics::DrawArrayEx(ePrimType_TriangleList, count, list.data(), sizeof(SVertexNoTex_Float));
    const std::vector<uint32_t> plain = picture();

    Graphics::Clear(0xFF000000, 1.0f, 0, 7);
    // Zeroed after the clear, so that only the list allocated next is counted.
    g_Batch.g_numVertexBatches = 0;
    std::memcpy(Graphics::AllocVerts(ePrimType_TriangleList, nullptr, sizeof(SVertexNoTex_Float), count), list.data(),
                sizeof(SVertexNoTex_Float) * list.size());
    // No Flush is called here: reading the pixels back has to send the waiting batch, or the
    // shapes would be missing.
    const std::vector<uint32_t> batched = picture();
    EXPECT_EQ(g_Batch.g_numVertexBatches, 1);
    ASSERT_EQ(batched.size(), plain.size());
    int differing = 0;
    for (size_t i = 0; i < plain.size(); ++i) differing += batched[i] != plain[i];
    EXPECT_EQ(differing, 0) << "first pixels: " << Hex(plain[0]) << " " << Hex(batched[0]);
    // Two black pictures would also be equal. Row 8, column 12 lies inside both the quad at (6, 6)
    // and the one at (10, 4).
    EXPECT_NE(Hex(plain[8 * 56 + 12]), Hex(RGBA(0, 0, 0))) << "the shapes were drawn";
}

TEST_F(BatchTest, FreeVertsGivesBackUnusedVertices)
{
    Reserve(ePrimType_TriangleList, 12);
    Graphics::FreeVerts(6);
    EXPECT_EQ(g_Batch.g_CurrentVertexCount, 6);
    // Giving back more than the 6 vertices left stops at 0 instead of going negative.
    Graphics::FreeVerts(100);
    EXPECT_EQ(g_Batch.g_CurrentVertexCount, 0);
    Graphics::ResetVBuffers();
}
