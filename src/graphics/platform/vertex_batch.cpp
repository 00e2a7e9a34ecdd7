// The one vertex batch: every draw reserves vertices in a single static store,
// which goes out with one draw call when something forces it, its vertices and indices
// streamed through buffer objects.
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/platform/gl.h"
#include "graphics/render_states.h"
#include "graphics/texture.h"

#include "foundation/console.h"

#include <algorithm>
#include <cstddef>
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

unsigned char* VertexAt(int index) { return SrcVerts + static_cast<size_t>(index) * g_Batch.g_LastVertexSize; }

// Completes the most recent strip joint by copying the vertices on either side of it into
// its filler slots, so the degenerate triangles draw nothing. Repeating it is harmless.
void JoinToPreviousStrip()
{
    if (g_Batch.g_LastPrimType != ePrimType_TriangleStrip || g_Batch.g_LastBatchStart <= 0) return;
    int s = g_Batch.g_LastBatchStart;
    size_t size = g_Batch.g_LastVertexSize;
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
GLenum PrimitiveOf(int kind) { return (kind >= 1 && kind <= 6) ? kPrimitives[kind] : GL_TRIANGLES; }

static_assert(kMaxBatchVertices <= 65536, "batch indices are 16-bit");

// Vertices and indices go to the driver through two buffer objects, each written front to
// back, one draw's data after the last, through a mapping that does not wait for draws
// still reading the earlier data; a buffer without room for the next draw gets a fresh
// store (the driver keeps the old one while draws read it) and is written from its start.
// Drawing from client arrays instead costs a copy of every batch inside the driver.
struct StreamBuffer {
    GLenum target;
    size_t capacity;
    GLuint name = 0;
    size_t used = 0;

    // Binds the buffer and maps room for `bytes`; *offset is where the room starts.
    void* Map(size_t bytes, size_t* offset)
    {
        if (name == 0) {
            glGenBuffers(1, &name);
            glBindBuffer(target, name);
            glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
            used = 0;
        } else {
            glBindBuffer(target, name);
        }
        if (used + bytes > capacity) {
            glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
            used = 0;
        }
        *offset = used;
        return glMapBufferRange(target, static_cast<GLintptr>(used), static_cast<GLsizeiptr>(bytes),
                                GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    }
    // Ends the mapping, `written` bytes of the room holding data; false when GL lost them.
    bool Unmap(size_t written)
    {
        used += (written + 63) & ~size_t(63);
        return glUnmapBuffer(target) == GL_TRUE;
    }
};
// Room for several full batches of the largest vertices, and for their indices.
StreamBuffer g_VertexStream{GL_ARRAY_BUFFER, size_t(4) * kMaxBatchVertices * 36};
StreamBuffer g_IndexStream{GL_ELEMENT_ARRAY_BUFFER, size_t(8) * kMaxBatchVertices * sizeof(uint16_t)};

template <class Size>
bool SameVertex(const unsigned char* a, const unsigned char* b, Size size)
{
    return std::memcmp(a, b, size) == 0;
}

// Writes a triangle list whose quads came as six vertices (two triangles sharing two
// corners) to `out` as four vertices a quad, and to `index` an index list naming the same
// six corners in their order: the driver then transforms and sets up a third fewer
// vertices for the same triangles. Anything that is not such a pair stays three vertices
// a triangle. Returns the vertex count written; the index list has `count` entries.
template <class Size>
int ShareQuadCorners(const unsigned char* base, int count, Size size, unsigned char* out, uint16_t* index)
{
    int kept = 0;
    auto keep = [&](const unsigned char* vertex) {
        std::memcpy(out + static_cast<size_t>(kept) * size, vertex, size);
        return static_cast<uint16_t>(kept++);
    };
    int i = 0;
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
int ShareQuadCornersOfSize(const unsigned char* base, int count, size_t size, unsigned char* out, uint16_t* index)
{
    using Textured = std::integral_constant<size_t, sizeof(SVertex_Float)>;
    using Plain = std::integral_constant<size_t, sizeof(SVertexNoTex_Float)>;
    using Lit = std::integral_constant<size_t, sizeof(SVertexNormal_Float)>;
    switch (size) {
    case Textured::value: return ShareQuadCorners(base, count, Textured{}, out, index);
    case Plain::value: return ShareQuadCorners(base, count, Plain{}, out, index);
    case Lit::value: return ShareQuadCorners(base, count, Lit{}, out, index);
    default: return ShareQuadCorners(base, count, size, out, index);
    }
}

// Points GL's vertex arrays at vertices of the given layout: `base` is an address, or an
// offset into the bound array buffer (kept as a number: an offset is no address, and
// adding to a null pointer is undefined).
void PointArraysAt(uintptr_t base, int vertexSize)
{
    const auto at = [base](uintptr_t offset) { return reinterpret_cast<const void*>(base + offset); };
    GLint components = g_3D.GR_3DMode ? 3 : 2;
    bool textured = g_Batch.g_pLastTexture != nullptr;

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(components, GL_FLOAT, vertexSize, at(0));
    if (vertexSize == 36) {
        glColorPointer(4, GL_UNSIGNED_BYTE, vertexSize, at(24));
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, vertexSize, at(12));
        if (textured) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, vertexSize, at(28));
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    } else {
        glColorPointer(4, GL_UNSIGNED_BYTE, vertexSize, at(12));
        glDisableClientState(GL_NORMAL_ARRAY);
        if (vertexSize == 24 && textured) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, vertexSize, at(16));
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

// An offset into the bound buffer, in the pointer argument GL takes it in.
const void* AtOffset(size_t offset) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)); }

// Triangle lists go to the driver in runs of at most this many corners, a whole number of
// quads: Mesa's software rasterizer sees two triangles that make an axis-aligned
// rectangle as one (filled without edge tests) only when both reach it in one piece, and
// it fills a tile of the picture by its quickest way only when every primitive there is
// such a rectangle. Its draw module hands a run on whole only while the run's vertices fit
// its vertex store (about 85 of the plain program's, measured: 21 quads); a longer run is
// cut at places that part the two triangles of some quads, which then spoil their tiles.
// Sixteen quads leave room for vertices of up to four attributes.
constexpr int kTriangleRun = 96;
static_assert(kTriangleRun % 6 == 0, "a run holds whole quads");

// The batch's index list as written, kept for the ranges of its runs (the mapped copy is
// for writing only).
uint16_t g_Indices[kMaxBatchVertices];

// Draws `count` indices of the bound index buffer from byte `indexAt`, run by run, each
// run with the range of vertices it names.
void DrawIndexedRuns(int count, size_t indexAt)
{
    for (int first = 0; first < count; first += kTriangleRun) {
        const int n = std::min(kTriangleRun, count - first);
        const auto [low, high] = std::minmax_element(g_Indices + first, g_Indices + first + n);
        glDrawRangeElements(GL_TRIANGLES, *low, *high, n, GL_UNSIGNED_SHORT,
                            AtOffset(indexAt + static_cast<size_t>(first) * sizeof(uint16_t)));
    }
}

// Draws `count` vertices of the arrays; triangle lists go run by run.
void DrawArrays(GLenum primitive, int count)
{
    if (primitive != GL_TRIANGLES) {
        glDrawArrays(primitive, 0, count);
        return;
    }
    for (int first = 0; first < count; first += kTriangleRun)
        glDrawArrays(GL_TRIANGLES, first, std::min(kTriangleRun, count - first));
}

// The programs for the plainest and commonest drawing: 2D, textured, texels times the
// vertex colour, no fog, no lighting. They compute what the fixed-function pipeline
// computes there (the same transform, texel and product), but as a texture lookup where
// the fixed-function one divides by the coordinates' q (always 1 here) for every pixel,
// which a software rasterizer pays in full; their varyings are interpolated without the
// perspective division too (w is 1 in 2D). A batch whose vertices are all opaque white
// goes through the one that takes the texel as it is (its product with 1 is the texel).
// 0 until made; kNoProgram when it cannot be.
constexpr GLuint kNoProgram = ~GLuint(0);
enum PlainKind { kPlainModulate, kPlainTexel, kPlainKinds };
GLuint g_PlainPrograms[kPlainKinds] = {};

GLuint CompiledShader(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    glDeleteShader(shader);
    return 0;
}

GLuint LinkedProgram(const char* vertexSource, const char* fragmentSource)
{
    const GLuint vertex = CompiledShader(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = CompiledShader(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint linked = 0;
    if (vertex != 0 && fragment != 0) {
        const GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok == GL_TRUE)
            linked = program;  // its sampler reads unit 0, the default
        else
            glDeleteProgram(program);
    }
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    return linked;
}

// The plain program of the kind: GLSL 1.30 for the interpolation without perspective, or
// 1.10 where that is missing.
GLuint PlainProgram(PlainKind kind)
{
    GLuint& program = g_PlainPrograms[kind];
    if (program != 0) return program;
    program = kNoProgram;
    if (!CheckGLVersion(2, 0)) return kNoProgram;
    static const char* const kVertex[] = {
        "#version 130\nnoperspective out vec2 uv; noperspective out vec4 colour;\n"
        "void main() { gl_Position = ftransform(); uv = gl_MultiTexCoord0.xy; colour = gl_Color; }\n",
        "varying vec2 uv; varying vec4 colour;\n"
        "void main() { gl_Position = ftransform(); uv = gl_MultiTexCoord0.xy; colour = gl_Color; }\n"};
    static const char* const kFragment[kPlainKinds][2] = {
        {"#version 130\nuniform sampler2D tex; noperspective in vec2 uv; noperspective in vec4 colour;\n"
         "void main() { gl_FragColor = texture(tex, uv) * colour; }\n",
         "uniform sampler2D tex; varying vec2 uv; varying vec4 colour;\n"
         "void main() { gl_FragColor = texture2D(tex, uv) * colour; }\n"},
        {"#version 130\nuniform sampler2D tex; noperspective in vec2 uv;\n"
         "void main() { gl_FragColor = texture(tex, uv); }\n",
         "uniform sampler2D tex; varying vec2 uv;\n"
         "void main() { gl_FragColor = texture2D(tex, uv); }\n"}};
    for (int version = 0; version < 2 && program == kNoProgram; ++version)
        if (const GLuint linked = LinkedProgram(kVertex[version], kFragment[kind][version])) program = linked;
    return program;
}

// Whether every vertex of the batch's store is opaque white.
bool AllOpaqueWhite(int count, int vertexSize)
{
    const size_t size = static_cast<size_t>(vertexSize);
    const size_t at = size == sizeof(SVertexNormal_Float) ? offsetof(SVertexNormal_Float, colour)
                                                           : offsetof(SVertex_Float, colour);
    for (const unsigned char *v = SrcVerts + at, *end = v + static_cast<size_t>(count) * size; v < end; v += size) {
        uint32_t colour;
        std::memcpy(&colour, v, sizeof colour);
        if (colour != 0xFFFFFFFFu) return false;
    }
    return true;
}

// Whether the batch about to go draws the plain way (GL's state is the batch's now). A
// texture without a GL name is drawn as untextured by the fixed-function pipeline.
bool DrawsPlain()
{
    const Texture* texture = g_Batch.g_pLastTexture;
    return texture != nullptr && texture->glTexture != kNoGLName && texture->glTexture != 0 && !g_3D.GR_3DMode &&
           g_GLStates.g_TextureModulate && g_GLStates.g_FogState == 0 && g_GLStates.g_LightingEnable == 0;
}

void DrawBatchStreamed(ePrimType kind, int count, int vertexSize);

// Draws the batch's store, through the plain program when it applies.
void DrawBatch(ePrimType kind, int count, int vertexSize)
{
    const GLuint program =
        DrawsPlain() ? PlainProgram(AllOpaqueWhite(count, vertexSize) ? kPlainTexel : kPlainModulate) : kNoProgram;
    if (program != kNoProgram) glUseProgram(program);
    DrawBatchStreamed(kind, count, vertexSize);
    if (program != kNoProgram) glUseProgram(0);
}

// Draws the batch's store through the streams; a triangle list goes out indexed when its
// quads share corners. The buffers are unbound after, so that other code's vertex arrays
// are client arrays again.
void DrawBatchStreamed(ePrimType kind, int count, int vertexSize)
{
    const size_t size = static_cast<size_t>(vertexSize), bytes = static_cast<size_t>(count) * size;
    size_t at = 0, indexAt = 0;
    auto* vertices = static_cast<unsigned char*>(g_VertexStream.Map(bytes, &at));
    if (vertices == nullptr) {
        // No mapping (an error GL has reported): the batch goes from client arrays.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        Graphics::DrawArrayEx(kind, count, SrcVerts, vertexSize);
        return;
    }
    if (kind == ePrimType_TriangleList && count >= 6) {
        auto* indices = static_cast<uint16_t*>(g_IndexStream.Map(static_cast<size_t>(count) * sizeof(uint16_t), &indexAt));
        if (indices != nullptr) {
            const int kept = ShareQuadCornersOfSize(SrcVerts, count, size, vertices, g_Indices);
            const bool indexed = kept < count;
            if (indexed) std::memcpy(indices, g_Indices, static_cast<size_t>(count) * sizeof(uint16_t));
            const bool stored = g_VertexStream.Unmap(static_cast<size_t>(kept) * size);
            if (g_IndexStream.Unmap(indexed ? static_cast<size_t>(count) * sizeof(uint16_t) : 0) && stored) {
                PointArraysAt(static_cast<uintptr_t>(at), vertexSize);
                if (indexed)
                    DrawIndexedRuns(count, indexAt);
                else
                    DrawArrays(GL_TRIANGLES, count);
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            return;
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    std::memcpy(vertices, SrcVerts, bytes);
    if (g_VertexStream.Unmap(bytes)) {
        PointArraysAt(static_cast<uintptr_t>(at), vertexSize);
        DrawArrays(PrimitiveOf(kind), count);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
}  // namespace

void Graphics::ForgetVertexStreams()
{
    g_VertexStream.name = g_IndexStream.name = 0;
    g_VertexStream.used = g_IndexStream.used = 0;
    for (GLuint& program : g_PlainPrograms) program = 0;
}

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
    if (texture != g_Batch.g_pLastTexture || kind != g_Batch.g_LastPrimType || vertexSize != g_Batch.g_LastVertexSize ||
        kind == ePrimType_LineStrip || kind == ePrimType_TriangleFan ||
        g_Batch.g_CurrentVertexCount + count > kBatchLimit || g_States.IsDirty()) {
        Flush();
        g_Batch.g_pLastTexture = texture;
        g_Batch.g_LastPrimType = kind;
        g_Batch.g_LastVertexSize = vertexSize;
    }
    JoinToPreviousStrip();
    if (kind == ePrimType_TriangleStrip && g_Batch.g_CurrentVertexCount > 0) {
        // Every strip starts at an even index so that it keeps its winding.
        g_Batch.g_LastBatchStart = g_Batch.g_CurrentVertexCount;
        g_Batch.g_CurrentVertexCount += (g_Batch.g_CurrentVertexCount & 1) ? 3 : 2;
    }
    void* first = VertexAt(g_Batch.g_CurrentVertexCount);
    g_Batch.g_CurrentVertexCount += count;
    return first;
}

void Graphics::FreeVerts(int count)
{
    g_Batch.g_CurrentVertexCount -= count;
    if (g_Batch.g_CurrentVertexCount < 0) g_Batch.g_CurrentVertexCount = 0;
}

void Graphics::ResetVBuffers()
{
    g_Batch.g_LastPrimType = -1;
    g_Batch.g_CurrentVertexCount = 0;
    g_Batch.g_LastBatchStart = 0;
}

void Graphics::Flush()
{
    if (g_Batch.g_LastPrimType >= 0) {
        JoinToPreviousStrip();
        LogFlushError(1);
        SetTexture(0, g_Batch.g_pLastTexture);
        LogFlushError(2);
        if (g_Batch.g_CurrentVertexCount > 0) {
            DrawBatch(static_cast<ePrimType>(g_Batch.g_LastPrimType), g_Batch.g_CurrentVertexCount,
                      g_Batch.g_LastVertexSize);
            StartRenderingWhenHeavy(g_Batch.g_CurrentVertexCount);
        }
        LogFlushError(3);
        ResetVBuffers();
        ++g_Batch.g_numVertexBatches;
    }
    // States asked for while the batch was pending apply only to what comes after it.
    g_States.Flush();
}

void Graphics::DrawArrayEx(ePrimType kind, int count, void* vertices, int vertexSize)
{
    PointArraysAt(reinterpret_cast<uintptr_t>(vertices), vertexSize);
    glDrawArrays(PrimitiveOf(kind), 0, count);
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
