// Drawing a recording: its triangles from static GL vertex buffers (or straight from its
// array), its lines and points through the vertex batch.
#include "graphics/graphics_recorder.h"

#include "graphics/graphics_3d.h"
#include "graphics/platform/gl.h"
#include "graphics/prim_builder.h"
#include "graphics/render_device.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
// Divisible by 3, so no triangle is split between two buffers.
constexpr int kChunkVertices = 999999;
// Integer division rounds down to whole triangles: 333333 * 3 = 999999.
constexpr int kDirectRunVertices = 1000000 / 3 * 3;
constexpr int kStride = sizeof(SVertexNormal_Float);

struct HWChunk {
    GLuint buffer;
    int count;
};

// Points GL's client arrays at vertices laid out as SVertexNormal_Float from base: an
// address in memory, or an offset into the bound vertex buffer (as GL takes it, in a
// pointer; never an offset added to a null pointer).
void PointArrays(uintptr_t base, bool textured)
{
    auto at = [base](uintptr_t offset) { return reinterpret_cast<const void*>(base + offset); };
    // Position takes bytes 0 to 11, the normal 12 to 23, the colour 24 to 27 and the texture
    // coordinates 28 to 35. GL ties each pointer to the buffer bound at the time of the call, so
    // the buffer must be bound first and the pointers set again for every chunk.
    glVertexPointer(3, GL_FLOAT, kStride, at(0));
    glNormalPointer(GL_FLOAT, kStride, at(12));
    glColorPointer(4, GL_UNSIGNED_BYTE, kStride, at(24));
    if (textured) glTexCoordPointer(2, GL_FLOAT, kStride, at(28));
}

// Lines or points through the batch, in runs the batch can take (a multiple of per).
void DrawThroughBatch(ePrimType kind, const RecordedGroup& group, Texture* texture, int per)
{
    // Rounded down so that no line is split between runs: room for 1001 vertices gives runs of
    // 1000 when per is 2.
    const int run = GetMaxDynamicVertexCount() / per * per;
    // Stops when fewer than per vertices remain, so the odd last vertex of 5 line vertices is not
    // drawn.
    for (int done = 0; done + per <= group.count;) {
        const int n = std::min(run, (group.count - done) / per * per);
        void* room = Graphics::AllocVerts(kind, texture, kStride, n);
        std::memcpy(room, group.vertices + done, static_cast<size_t>(n) * kStride);
        done += n;
    }
}
}  // namespace

// Deleting this struct does not release the GL buffers it names; DeleteHWBuffers does that first.
struct HWBuffers {
    std::vector<HWChunk> chunks;
};

// Takes one pending error off GL and returns its code, or 0 if there was none.
int CheckForGLError(const char* label)
{
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return 0;
    dbg_csol->Output("OpenGL Error: %s: 0x%04X\n", label, error);
    return static_cast<int>(error);
}

// Uploads the vertices in chunks and returns an object the caller owns. 2500000 vertices become
// chunks of 999999, 999999 and 500002. A GL error is logged, but the chunk is kept.
HWBuffers* CreateVertexBuffer(const void* vertices, int count)
{
    auto* buffers = new HWBuffers;
    const auto* bytes = static_cast<const unsigned char*>(vertices);
    for (int done = 0; done < count;) {
        const int n = std::min(kChunkVertices, count - done);
        HWChunk chunk{0, n};
        glGenBuffers(1, &chunk.buffer);
        glBindBuffer(GL_ARRAY_BUFFER, chunk.buffer);
        // Widening before the multiplication keeps the byte offset of a long recording from
        // overflowing an int.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n) * kStride, bytes + static_cast<size_t>(done) * kStride,
                     GL_STATIC_DRAW);
        CheckForGLError("CreateVertexBuffer");
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        buffers->chunks.push_back(chunk);
        done += n;
    }
    return buffers;
}

// Releases the GL names only while graphics are initialised, but frees the list either way. The
// null pointer makes a second call harmless and lets Draw build the buffers anew.
void GraphicsRecorder::DeleteHWBuffers()
{
    if (m_Triangles.hw == nullptr) return;
    if (g_GraphicsInitialised)
        for (const HWChunk& chunk : m_Triangles.hw->chunks) glDeleteBuffers(1, &chunk.buffer);
    delete m_Triangles.hw;
    m_Triangles.hw = nullptr;
}

GraphicsRecorder::~GraphicsRecorder()
{
    DeleteHWBuffers();
    for (RecordedGroup* group : {&m_Triangles, &m_Lines, &m_Points}) MemoryManager::Free(group->vertices);
}

// Draws the recording shifted by x, y, z, then puts the world matrix and the texture repeat
// setting back. The offset goes in front of the current world matrix, so it is measured in the
// space that matrix starts from.
void GraphicsRecorder::Draw(float x, float y, float z)
{
    if (!g_GraphicsInitialised) return;
    Matrix before, moved, translation;
    Graphics::GetMatrix(eMatrix_World, before.m);
    Matrix::Identity(translation);
    translation.m[12] = x, translation.m[13] = y, translation.m[14] = z;
    Matrix::Multiply(moved, translation, before);
    Graphics::SetMatrix(eMatrix_World, moved.m);

    const bool repeat = GR_D3D_Get_Texture_Repeat();
    GR_D3D_Set_Texture_Repeat(true);
    // The triangles below bypass the batch, so anything queued earlier has to be drawn now to keep
    // the drawing order.
    Graphics::Flush();

    Texture* texture = GR_3D_Texture_Of(m_TextureKey);
    const int whole = m_Triangles.count / 3 * 3;
    if (whole > 0) {
        // The upload happens on the first draw and is reused until DeleteHWBuffers drops it.
        if (g_SupportVBOs && m_Triangles.hw == nullptr) {
            m_Triangles.vertices = ReAllocVerts(m_Triangles.vertices, m_Triangles.capacity, m_Triangles.count, -1);
            m_Triangles.hw = CreateVertexBuffer(m_Triangles.vertices, m_Triangles.count);
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        Graphics::SetTexture(0, texture);
        if (texture != nullptr)
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        else
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        if (m_Triangles.hw != nullptr) {
            for (const HWChunk& chunk : m_Triangles.hw->chunks) {
                glBindBuffer(GL_ARRAY_BUFFER, chunk.buffer);
                PointArrays(0, texture != nullptr);
                // The buffers hold the full count, including an incomplete last triangle: a chunk
                // of 500002 vertices draws 500001.
                glDrawArrays(GL_TRIANGLES, 0, chunk.count / 3 * 3);
            }
        } else {
            // No buffer is bound on this path, so GL reads the pointers as memory addresses.
            const auto base = reinterpret_cast<uintptr_t>(m_Triangles.vertices);
            for (int done = 0; done < whole;) {
                const int n = std::min(kDirectRunVertices, whole - done);
                PointArrays(base + static_cast<uintptr_t>(done) * kStride, texture != nullptr);
                glDrawArrays(GL_TRIANGLES, 0, n);
                done += n;
            }
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        // While a buffer stays bound, GL would take later client pointers as offsets into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        CheckForGLError("GraphicsRecorder::Draw");
    }
    DrawThroughBatch(ePrimType_LineList, m_Lines, texture, 2);
    DrawThroughBatch(ePrimType_PointList, m_Points, texture, 1);

    // Lines and points are still queued here and must be drawn before the repeat setting and the
    // world matrix change back.
    Graphics::Flush();
    GR_D3D_Set_Texture_Repeat(repeat);
    Graphics::SetMatrix(eMatrix_World, before.m);
}
