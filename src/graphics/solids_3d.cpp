// The six solids: each is drawn between two flushes with texture repeat on, so that
// repeat counts above 1 tile the texture, and the setting is put back afterwards.
#include "graphics/solids_3d.h"

#include "graphics/graphics.h"
#include "graphics/prim_builder.h"
#include "graphics/render_device.h"

#include <algorithm>
#include <cmath>

namespace {
// Each solid is sent as one or more runs of GR_3D_Primitive_Begin, vertices and
// GR_3D_Primitive_End, while a SolidFrame on the stack keeps texture repeat on. The frame's
// destructor draws the queued vertices before it restores the setting, so it must outlive the last
// run. Cylinder, cone and ellipsoid share a Ring, which holds the angles once for all their strips
// and caps. Each vertex carries its own normal and texture coordinates, so corners shared by two
// faces are sent again for each face.
constexpr float kPi = 3.1415927f;
// The arrays in Ring have one entry more than this, for the repeated first angle.
constexpr int kMaxSteps = 128;

// Texture repeat on for the lifetime of the frame, the batch flushed at both ends.
class SolidFrame {
public:
    // The old setting is read here, before the body changes it.
    SolidFrame() : m_Repeat(GR_Device_Get_Texture_Repeat())
    {
        // Vertices queued earlier must still be drawn with the setting they were queued under.
        Graphics::Flush();
        GR_Device_Set_Texture_Repeat(true);
    }
    ~SolidFrame()
    {
        // The solid has to be drawn before the setting goes back, or its repeat counts would meet
        // the old setting.
        Graphics::Flush();
        GR_Device_Set_Texture_Repeat(m_Repeat);
    }
    // A copy would flush and restore a second time when it is destroyed.
    SolidFrame(const SolidFrame&) = delete;
    SolidFrame& operator=(const SolidFrame&) = delete;

private:
    bool m_Repeat;
};

// The ring of a curved solid: cos and sin of angle i for i = 0 ... steps, and the box.
struct Ring {
    int steps;
    float cosines[kMaxSteps + 1], sines[kMaxSteps + 1];
    float cx, cy, cz, rx, ry, rz;

    // Fewer than 3 steps would enclose no area, and more than kMaxSteps would run past the arrays.
    // The box becomes a centre and half sizes; cz and rz serve the ellipsoid.
    Ring(float x1, float y1, float z1, float x2, float y2, float z2, int requested)
        : steps(std::clamp(requested, 3, kMaxSteps)), cx((x1 + x2) / 2), cy((y1 + y2) / 2), cz((z1 + z2) / 2),
          rx((x2 - x1) / 2), ry((y2 - y1) / 2), rz((z2 - z1) / 2)
    {
        // The last angle is a full turn, so point steps lies on point 0 again. The seam needs
        // both, since u is 0 at one and h at the other.
        for (int i = 0; i <= steps; ++i) {
            float angle = static_cast<float>(i * 2) * kPi / static_cast<float>(steps);
            cosines[i] = std::cos(angle);
            sines[i] = std::sin(angle);
        }
    }
    float X(int i) const { return cx + cosines[i] * rx; }
    float Y(int i) const { return cy + sines[i] * ry; }
};

void Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    GR_3D_Vertex_N_Texture(x, y, z, nx, ny, nz, u, v);
}

// The cap at height z facing down: the centre, then the ring backwards.
void BottomCap(const Ring& ring, float z, int64_t texture)
{
    GR_3D_Primitive_Begin(ePrimType_TriangleFan, texture);
    Vertex(ring.cx, ring.cy, z, 0, 0, -1, 0, 0);
    // Going backwards turns the winding over compared with the top cap of the cylinder. All
    // texture coordinates are 0, so the cap takes its colour from one point of the texture.
    for (int i = ring.steps; i >= 0; --i) Vertex(ring.X(i), ring.Y(i), z, 0, 0, -1, 0, 0);
    GR_3D_Primitive_End();
}

// Spreads h repeats evenly round the ring: with 8 steps and h 2, point 4 gets 1 and point 8 gets
// 2.
float U(const Ring& ring, int i, float h) { return static_cast<float>(i) * h / static_cast<float>(ring.steps); }
}  // namespace

void GR_3D_Draw_Block(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v)
{
    SolidFrame frame;
    struct Corner {
        float x, y, z, u, v;
    };
    struct Face {
        float nx, ny, nz;
        Corner c[4];
    };
    // Each face lists its corners in order round the edge, counterclockwise seen from outside when
    // the second corner of the box has the larger coordinates. On the four sides v runs along z;
    // on the two z faces it runs along y.
    const Face faces[6] = {
        {0, 0, -1, {{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, v}, {x2, y2, z1, h, v}, {x2, y1, z1, h, 0}}},
        {0, 0, 1, {{x1, y1, z2, 0, 0}, {x2, y1, z2, h, 0}, {x2, y2, z2, h, v}, {x1, y2, z2, 0, v}}},
        {0, 1, 0, {{x1, y2, z1, 0, 0}, {x1, y2, z2, 0, v}, {x2, y2, z2, h, v}, {x2, y2, z1, h, 0}}},
        {1, 0, 0, {{x2, y2, z1, 0, 0}, {x2, y2, z2, 0, v}, {x2, y1, z2, h, v}, {x2, y1, z1, h, 0}}},
        {0, -1, 0, {{x2, y1, z1, 0, 0}, {x2, y1, z2, 0, v}, {x1, y1, z2, h, v}, {x1, y1, z1, h, 0}}},
        {-1, 0, 0, {{x1, y1, z1, 0, 0}, {x1, y1, z2, 0, v}, {x1, y2, z2, h, v}, {x1, y2, z1, h, 0}}},
    };
    GR_3D_Primitive_Begin(ePrimType_TriangleList, texture);
    // Corners 0, 1, 2 and 2, 3, 0 are the two halves of a face, 36 vertices in all.
    for (const Face& f : faces)
        for (int k : {0, 1, 2, 2, 3, 0}) {
            const Corner& c = f.c[k];
            Vertex(c.x, c.y, c.z, f.nx, f.ny, f.nz, c.u, c.v);
        }
    GR_3D_Primitive_End();
}

void GR_3D_Draw_Cylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                         bool closed, int steps)
{
    SolidFrame frame;
    const Ring ring(x1, y1, z1, x2, y2, z2, steps);
    if (closed) {
        GR_3D_Primitive_Begin(ePrimType_TriangleFan, texture);
        Vertex(ring.cx, ring.cy, z2, 0, 0, 1, 0, v);
        // Forward round the ring, so the fan faces up; the whole cap uses the texture point (0,
        // v).
        for (int i = 0; i <= ring.steps; ++i) Vertex(ring.X(i), ring.Y(i), z2, 0, 0, 1, 0, v);
        GR_3D_Primitive_End();
    }
    GR_3D_Primitive_Begin(ePrimType_TriangleStrip, texture);
    // Top and bottom points alternate, and each further pair adds two triangles, 2 * steps in
    // total. The normal has no z part and is already of unit length.
    for (int i = 0; i <= ring.steps; ++i) {
        const float u = U(ring, i, h);
        Vertex(ring.X(i), ring.Y(i), z2, ring.cosines[i], ring.sines[i], 0, u, v);
        Vertex(ring.X(i), ring.Y(i), z1, ring.cosines[i], ring.sines[i], 0, u, 0);
    }
    GR_3D_Primitive_End();
    if (closed) BottomCap(ring, z1, texture);
}

void GR_3D_Draw_Cone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                     bool closed, int steps)
{
    SolidFrame frame;
    const Ring ring(x1, y1, z1, x2, y2, z2, steps);
    GR_3D_Primitive_Begin(ePrimType_TriangleStrip, texture);
    // The apex is sent again at each step with that step's u, so the texture runs up each segment
    // in its own column. Of the two triangles a step adds, the one holding two apex points has no
    // area.
    for (int i = 0; i <= ring.steps; ++i) {
        const float u = U(ring, i, h);
        Vertex(ring.cx, ring.cy, z2, 0, 0, 1, u, v);
        Vertex(ring.X(i), ring.Y(i), z1, ring.cosines[i], ring.sines[i], 0, u, 0);
    }
    GR_3D_Primitive_End();
    if (closed) BottomCap(ring, z1, texture);
}

void GR_3D_Draw_Ellipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                          int steps)
{
    SolidFrame frame;
    const Ring ring(x1, y1, z1, x2, y2, z2, steps);
    // Half as many bands from pole to pole as steps around, rounded up: 24 steps give 12 bands and
    // 3 steps give 2.
    const int rings = (ring.steps + 1) / 2;
    for (int j = 0; j < rings; ++j) {
        // The angle is measured from the z2 pole, so band 0 starts at z2 and the last band ends at
        // z1. The lower angle of one band is computed like the upper angle of the next, which
        // leaves no gap between them.
        const float a0 = static_cast<float>(j) * kPi / static_cast<float>(rings);
        const float a1 = static_cast<float>(j + 1) * kPi / static_cast<float>(rings);
        const float s0 = std::sin(a0), c0 = std::cos(a0), s1 = std::sin(a1), c1 = std::cos(a1);
        const float t0 = static_cast<float>(j) * v / static_cast<float>(rings);
        const float t1 = static_cast<float>(j + 1) * v / static_cast<float>(rings);
        // A strip for each band, so that the end of one is not joined to the start of the next.
        GR_3D_Primitive_Begin(ePrimType_TriangleStrip, texture);
        for (int i = 0; i <= ring.steps; ++i) {
            const float c = ring.cosines[i], s = ring.sines[i], u = U(ring, i, h);
            Vertex(ring.cx + ring.rx * s0 * c, ring.cy + ring.ry * s0 * s, ring.cz + ring.rz * c0, s0 * c, s0 * s, c0,
                   u, t0);
            Vertex(ring.cx + ring.rx * s1 * c, ring.cy + ring.ry * s1 * s, ring.cz + ring.rz * c1, s1 * c, s1 * s, c1,
                   u, t1);
        }
        GR_3D_Primitive_End();
    }
}

void GR_3D_Draw_Wall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v)
{
    const float dx = x2 - x1, dy = y2 - y1, length = std::sqrt(dx * dx + dy * dy);
    // Tested before the frame exists, so a wall without length causes no flush. The length is also
    // the divisor for the normal.
    if (length == 0) return;
    SolidFrame frame;
    // The wall's direction turned by a right angle: from (0, 0) to (4, 0) the normal is (0, -1).
    const float nx = dy / length, ny = -dx / length;
    GR_3D_Primitive_Begin(ePrimType_TriangleFan, texture);
    Vertex(x1, y1, z1, nx, ny, 0, 0, 0);
    Vertex(x2, y2, z1, nx, ny, 0, h, 0);
    Vertex(x2, y2, z2, nx, ny, 0, h, v);
    Vertex(x1, y1, z2, nx, ny, 0, 0, v);
    GR_3D_Primitive_End();
}

void GR_3D_Draw_Floor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v)
{
    SolidFrame frame;
    GR_3D_Primitive_Begin(ePrimType_TriangleFan, texture);
    // h runs along x and v along y. The slope of a ramp is along x, and the normal stays straight
    // up.
    Vertex(x1, y1, z1, 0, 0, 1, 0, 0);
    Vertex(x1, y2, z1, 0, 0, 1, 0, v);
    Vertex(x2, y2, z2, 0, 0, 1, h, v);
    Vertex(x2, y1, z2, 0, 0, 1, h, 0);
    GR_3D_Primitive_End();
}
