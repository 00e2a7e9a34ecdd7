// The one vertex batch: every draw reserves vertices in a single static store,
// which goes out with one glDrawArrays when something forces it.
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/platform/gl.h"
#include "graphics/render_states.h"

#include "foundation/console.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace {
// Strip joints need up to three filler slots inside the store.
constexpr int kBatchLimit = kMaxBatchVertices - 3;
constexpr int kMaxVertexSize = 36;

void LogFlushError(int step)
{
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) dbg_csol->Output("OpenGL Error: Graphics::Flush(%d): 0x%04X\n", step, error);
}

unsigned char* VertexAt(int index) { return SrcVerts + static_cast<size_t>(index) * g_LastVertexSize; }

// Completes the most recent strip joint by copying the vertices on either side of it into
// its filler slots, so the degenerate triangles draw nothing. Repeating it is harmless.
void JoinToPreviousStrip()
{
    if (g_LastPrimType != ePrimType_TriangleStrip || g_LastBatchStart <= 0) return;
    int s = g_LastBatchStart;
    size_t size = g_LastVertexSize;
    std::memcpy(VertexAt(s), VertexAt(s - 1), size);
    if ((s & 1) == 0) {
        std::memcpy(VertexAt(s + 1), VertexAt(s + 2), size);
    } else {
        std::memcpy(VertexAt(s + 1), VertexAt(s + 3), size);
        std::memcpy(VertexAt(s + 2), VertexAt(s + 3), size);
    }
}

const GLenum kPrimitives[] = {GL_TRIANGLES, GL_POINTS,         GL_LINES,       GL_LINE_STRIP,
                              GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

// Index list of the batch being drawn, one entry per vertex the drawers wrote.
uint16_t g_QuadIndices[kMaxBatchVertices];
static_assert(kMaxBatchVertices <= 65536, "batch indices are 16-bit");

template <class Size>
bool SameVertex(const unsigned char* a, const unsigned char* b, Size size)
{
    return std::memcmp(a, b, size) == 0;
}

// Rewrites a triangle list whose quads came as six vertices (two triangles sharing two
// corners) into four vertices a quad plus an index list naming the same six corners in
// their order: the driver then transforms and sets up a third fewer vertices for the same
// triangles. Anything that is not such a pair stays three vertices a triangle. Returns the
// vertex count left; the index list has `count` entries.
template <class Size>
int ShareQuadCorners(unsigned char* base, int count, Size size)
{
    int kept = 0;
    auto keep = [&](const unsigned char* vertex) {
        unsigned char* to = base + static_cast<size_t>(kept) * size;
        if (to != vertex) std::memcpy(to, vertex, size);
        return static_cast<uint16_t>(kept++);
    };
    int i = 0;
    uint16_t* index = g_QuadIndices;
    for (; i + 6 <= count; i += 3) {
        const unsigned char* v = base + static_cast<size_t>(i) * size;
        auto at = [&](int k) { return v + static_cast<size_t>(k) * size; };
        // (a b c)(c d a) and (a b c)(b d c): the orders the quad drawers write.
        const bool repeatsC = SameVertex(at(3), at(2), size) && SameVertex(at(5), at(0), size);
        const bool repeatsB = !repeatsC && SameVertex(at(3), at(1), size) && SameVertex(at(5), at(2), size);
        if (!repeatsC && !repeatsB) {
            for (int k = 0; k < 3; ++k) *index++ = keep(at(k));
            continue;
        }
        const uint16_t a = keep(at(0)), b = keep(at(1)), c = keep(at(2)), d = keep(at(4));
        const uint16_t quad[6] = {a, b, c, repeatsC ? c : b, d, repeatsC ? a : c};
        std::memcpy(index, quad, sizeof quad);
        index += 6;
        i += 3;
    }
    for (; i < count; ++i) *index++ = keep(base + static_cast<size_t>(i) * size);
    return kept;
}

// The same for the store's vertex sizes, each known when compiled (so the compares and
// copies are a few loads and stores, not calls).
int ShareQuadCornersOfSize(unsigned char* base, int count, size_t size)
{
    using Textured = std::integral_constant<size_t, sizeof(SVertex_Float)>;
    using Plain = std::integral_constant<size_t, sizeof(SVertexNoTex_Float)>;
    using Lit = std::integral_constant<size_t, sizeof(SVertexNormal_Float)>;
    switch (size) {
    case Textured::value: return ShareQuadCorners(base, count, Textured{});
    case Plain::value: return ShareQuadCorners(base, count, Plain{});
    case Lit::value: return ShareQuadCorners(base, count, Lit{});
    default: return ShareQuadCorners(base, count, size);
    }
}

// Points GL's client arrays at vertices of the given layout.
void PointArraysAt(unsigned char* base, int vertexSize)
{
    GLint components = GR_3DMode ? 3 : 2;
    bool textured = g_pLastTexture != nullptr;

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(components, GL_FLOAT, vertexSize, base);
    if (vertexSize == 36) {
        glColorPointer(4, GL_UNSIGNED_BYTE, vertexSize, base + 24);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, vertexSize, base + 12);
        if (textured) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, vertexSize, base + 28);
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    } else {
        glColorPointer(4, GL_UNSIGNED_BYTE, vertexSize, base + 12);
        glDisableClientState(GL_NORMAL_ARRAY);
        if (vertexSize == 24 && textured) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, vertexSize, base + 16);
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
}

// Past half a batch's worth of vertices drawn in a frame, the driver is told to start
// rendering them (glFlush), so that it renders them while the next batch is filled
// rather than all of the frame at its end. Only heavy frames pay the one more pass
// over the picture that this costs a software rasterizer.
void StartRenderingWhenHeavy(int count)
{
    g_Batch.g_VerticesUnstarted += count;
    if (g_Batch.g_VerticesUnstarted < kMaxBatchVertices / 2) return;
    glFlush();
    g_Batch.g_VerticesUnstarted = 0;
}

// Draws the batch's store; a triangle list goes out indexed when its quads share corners.
void DrawBatch(ePrimType kind, int count, int vertexSize)
{
    if (kind == ePrimType_TriangleList && count >= 6) {
        int kept = ShareQuadCornersOfSize(SrcVerts, count, static_cast<size_t>(vertexSize));
        if (kept < count) {
            PointArraysAt(SrcVerts, vertexSize);
            glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(kept - 1), count, GL_UNSIGNED_SHORT,
                                g_QuadIndices);
            return;
        }
    }
    Graphics::DrawArrayEx(kind, count, SrcVerts, vertexSize);
}
}  // namespace

alignas(16) unsigned char SrcVerts[kMaxBatchVertices * kMaxVertexSize];
BatchState g_Batch;

int GetMaxDynamicVertexCount() { return kMaxBatchVertices; }

void* Graphics::AllocVerts(ePrimType kind, Texture* texture, int vertexSize, int count)
{
    if (count > kBatchLimit) {
        // More than one batch can hold: the caller gets room that is never drawn.
        dbg_csol->Output("Graphics::AllocVerts: %d vertices do not fit in one batch\n", count);
        static std::vector<unsigned char> discard;
        discard.resize(static_cast<size_t>(count) * vertexSize);
        return discard.data();
    }
    if (texture != g_pLastTexture || kind != g_LastPrimType || vertexSize != g_LastVertexSize ||
        kind == ePrimType_LineStrip || kind == ePrimType_TriangleFan || g_CurrentVertexCount + count > kBatchLimit ||
        g_States.IsDirty()) {
        Flush();
        g_pLastTexture = texture;
        g_LastPrimType = kind;
        g_LastVertexSize = vertexSize;
    }
    JoinToPreviousStrip();
    if (kind == ePrimType_TriangleStrip && g_CurrentVertexCount > 0) {
        // Every strip starts at an even index so that it keeps its winding.
        g_LastBatchStart = g_CurrentVertexCount;
        g_CurrentVertexCount += (g_CurrentVertexCount & 1) ? 3 : 2;
    }
    void* first = VertexAt(g_CurrentVertexCount);
    g_CurrentVertexCount += count;
    return first;
}

void Graphics::FreeVerts(int count)
{
    g_CurrentVertexCount -= count;
    if (g_CurrentVertexCount < 0) g_CurrentVertexCount = 0;
}

void Graphics::ResetVBuffers()
{
    g_LastPrimType = -1;
    g_CurrentVertexCount = 0;
    g_LastBatchStart = 0;
}

void Graphics::Flush()
{
    if (g_LastPrimType >= 0) {
        JoinToPreviousStrip();
        LogFlushError(1);
        SetTexture(0, g_pLastTexture);
        LogFlushError(2);
        if (g_CurrentVertexCount > 0) {
            DrawBatch(static_cast<ePrimType>(g_LastPrimType), g_CurrentVertexCount, g_LastVertexSize);
            StartRenderingWhenHeavy(g_CurrentVertexCount);
        }
        LogFlushError(3);
        ResetVBuffers();
        ++g_numVertexBatches;
    }
    // States asked for while the batch was pending apply only to what comes after it.
    g_States.Flush();
}

void Graphics::DrawArrayEx(ePrimType kind, int count, void* vertices, int vertexSize)
{
    GLenum primitive = (kind >= 1 && kind <= 6) ? kPrimitives[kind] : GL_TRIANGLES;
    PointArraysAt(static_cast<unsigned char*>(vertices), vertexSize);
    glDrawArrays(primitive, 0, count);
}

void Graphics::DrawQuad(Texture* texture, float left, float top, float right, float bottom, float uLeft, float vTop,
                        float uRight, float vBottom, unsigned colour)
{
    auto* v = static_cast<SVertex_Float*>(AllocVerts(ePrimType_TriangleList, texture, sizeof(SVertex_Float), 6));
    const SVertex_Float tl{left, top, 0, colour, uLeft, vTop};
    const SVertex_Float tr{right, top, 0, colour, uRight, vTop};
    const SVertex_Float br{right, bottom, 0, colour, uRight, vBottom};
    const SVertex_Float bl{left, bottom, 0, colour, uLeft, vBottom};
    v[0] = tl;
    v[1] = tr;
    v[2] = br;
    v[3] = br;
    v[4] = bl;
    v[5] = tl;
}
