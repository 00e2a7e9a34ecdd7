// A recording of 3D primitives: strips and fans unrolled into lists of triangles, lines
// and points, drawn again at any translation (its triangles from GL vertex buffers) and
// recoloured in place where its vertices followed the drawing colour.
#pragma once

#include "graphics/graphics.h"

#include <cstdint>

struct HWBuffers;  // the GL vertex buffers of one group (platform side)

// One list of vertices (counts and capacities in vertices; a managed array).
struct RecordedGroup {
    SVertexNormal_Float* vertices = nullptr;
    HWBuffers* hw = nullptr;  // null until first drawn; only the triangles get them
    int count = 0;
    int capacity = 0;
};

class GraphicsRecorder {
public:
    // mark: the drawing colour (bit 0 clear) that the colour-following vertices carry;
    // texture: the texture value the recording is drawn with (id, page-entry handle or -1).
    GraphicsRecorder(uint32_t mark, int64_t texture) : m_ColourMark(mark), m_TextureKey(texture) {}
    ~GraphicsRecorder();
    GraphicsRecorder(const GraphicsRecorder&) = delete;
    GraphicsRecorder& operator=(const GraphicsRecorder&) = delete;

    // Appends n vertices of a primitive of that kind.
    void AddPrims(ePrimType kind, int n, const void* vertices);
    // Room for add more vertices, added to the count (the array may move); add = -1
    // shrinks the array to the count; add = 0 changes nothing.
    static SVertexNormal_Float* ReAllocVerts(SVertexNormal_Float* array, int& capacity, int& count, int add);
    // The vertices that carry the mark take colour (bit 0 cleared), which becomes the mark.
    void ChangeColour(unsigned colour);
    // Draws the recording moved by (x, y, z) under the world matrix in force.
    void Draw(float x, float y, float z);
    void DeleteHWBuffers();
    void Reset() {}

    uint32_t ColourMark() const { return m_ColourMark; }
    void SetColourMark(uint32_t mark) { m_ColourMark = mark; }
    int64_t TextureKey() const { return m_TextureKey; }
    const RecordedGroup& Triangles() const { return m_Triangles; }
    const RecordedGroup& Lines() const { return m_Lines; }
    const RecordedGroup& Points() const { return m_Points; }

private:
    void Append(RecordedGroup& group, const SVertexNormal_Float* vertices, int n);
    SVertexNormal_Float* Grow(RecordedGroup& group, int n);

    uint32_t m_ColourMark;
    // The texture is looked up from this value at every draw, never kept: a surface freed,
    // a sprite deleted or a display reset since the recording leaves nothing dangling.
    int64_t m_TextureKey;
    RecordedGroup m_Triangles, m_Lines, m_Points;
};

// GL vertex buffers holding the vertices, in chunks of at most 999,999.
HWBuffers* CreateVertexBuffer(const void* vertices, int count);
// When GL has an error pending: "OpenGL Error: <label>: 0x...." on the debug console, and
// the error; 0 when there was none.
int CheckForGLError(const char* label);
