// Recording primitives into the three lists and recolouring them (drawing is in
// platform/graphics_recorder_gl.cpp).
#include "graphics/graphics_recorder.h"

#include "foundation/memory_manager.h"

#include <cstring>

namespace {
// Stores vertices handed over as lists, strips or fans in three growing arrays that hold separate
// triangles, separate lines and points. AddPrims picks the array and unrolls strips and fans,
// while Grow and Append make room through ReAllocVerts, which keeps count and capacity in step
// with the block. ChangeColour later rewrites the vertices that carry the current mark colour.
constexpr int64_t kMostVertices = static_cast<int64_t>(MemoryManager::kLargestBlock / sizeof(SVertexNormal_Float));
}  // namespace

SVertexNormal_Float* GraphicsRecorder::ReAllocVerts(SVertexNormal_Float* array, int& capacity, int& count, int add)
{
    if (add > 0) {
        const int64_t needed = int64_t{count} + add;
        if (needed > capacity) {
            // The first allocation fits exactly and later ones double: with capacity and count at
            // 6, adding 10 needs 16, so 6 grows to 12 and then 24.
            int64_t grown = capacity == 0 ? add : capacity;
            while (grown < needed) grown *= 2;
            // Doubling stops short of what a block can hold.
            if (grown > kMostVertices) grown = needed;
            auto* fresh = static_cast<SVertexNormal_Float*>(MemoryManager::Alloc(
                sizeof(SVertexNormal_Float) * static_cast<size_t>(grown), __FILE__, __LINE__, false));
            if (count > 0) std::memcpy(fresh, array, sizeof(SVertexNormal_Float) * static_cast<size_t>(count));
            MemoryManager::Free(array);
            array = fresh;
            capacity = static_cast<int>(grown);
        }
        count += add;
    } else if (add == -1 && count != capacity) {
        // An add of -1 trims the block to count. An empty group ends with a null array and
        // capacity 0.
        SVertexNormal_Float* fresh = nullptr;
        if (count > 0) {
            fresh = static_cast<SVertexNormal_Float*>(MemoryManager::Alloc(
                sizeof(SVertexNormal_Float) * static_cast<size_t>(count), __FILE__, __LINE__, false));
            std::memcpy(fresh, array, sizeof(SVertexNormal_Float) * static_cast<size_t>(count));
        }
        MemoryManager::Free(array);
        array = fresh;
        capacity = count;
    }
    return array;
}

SVertexNormal_Float* GraphicsRecorder::Grow(RecordedGroup& group, int n)
{
    // Read before the call, which raises count through its reference. The returned pointer holds
    // only until the group next reallocates.
    const int start = group.count;
    group.vertices = ReAllocVerts(group.vertices, group.capacity, group.count, n);
    return group.vertices + start;
}

void GraphicsRecorder::Append(RecordedGroup& group, const SVertexNormal_Float* vertices, int n)
{
    // Also keeps an n of -1 from reaching ReAllocVerts, where it means trim.
    if (n <= 0) return;
    std::memcpy(Grow(group, n), vertices, sizeof(SVertexNormal_Float) * static_cast<size_t>(n));
}

void GraphicsRecorder::AddPrims(ePrimType kind, int n, const void* vertices)
{
    const auto* v = static_cast<const SVertexNormal_Float*>(vertices);
    switch (kind) {
    case ePrimType_LineList: Append(m_Lines, v, n); break;
    case ePrimType_LineStrip: {
        if (n < 2) break;
        SVertexNormal_Float* out = Grow(m_Lines, 2 * (n - 1));
        for (int k = 0; k + 1 < n; ++k) *out++ = v[k], *out++ = v[k + 1];
        break;
    }
    case ePrimType_TriangleList: Append(m_Triangles, v, n); break;
    case ePrimType_TriangleStrip: {
        if (n < 3) break;
        // Five strip vertices make three triangles, so 9 are stored. The first two triangles are
        // 0, 1, 2 and 3, 2, 1.
        SVertexNormal_Float* out = Grow(m_Triangles, 3 * (n - 2));
        // Every other triangle of a strip is turned round so that all keep the strip's winding.
        for (int k = 0; k + 2 < n; ++k) {
            if ((k & 1) == 0)
                *out++ = v[k], *out++ = v[k + 1], *out++ = v[k + 2];
            else
                *out++ = v[k + 2], *out++ = v[k + 1], *out++ = v[k];
        }
        break;
    }
    case ePrimType_TriangleFan: {
        if (n < 3) break;
        SVertexNormal_Float* out = Grow(m_Triangles, 3 * (n - 2));
        for (int k = 0; k + 2 < n; ++k) *out++ = v[0], *out++ = v[k + 1], *out++ = v[k + 2];
        break;
    }
    default: Append(m_Points, v, n); break;
    }
}

void GraphicsRecorder::ChangeColour(unsigned colour)
{
    // The lowest bit is dropped, so 0xFF0000FF is stored as 0xFF0000FE.
    const uint32_t fresh = colour & ~1u;
    for (RecordedGroup* group : {&m_Triangles, &m_Lines, &m_Points})
        for (int i = 0; i < group->count; ++i)
            if (group->vertices[i].colour == m_ColourMark) group->vertices[i].colour = fresh;
    DeleteHWBuffers();
    // Set after the loop, which still looks for the old mark. The next call then finds the same
    // vertices again.
    m_ColourMark = fresh;
}
