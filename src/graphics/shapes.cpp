// 2D shapes: each writes its vertices straight into the room the batch hands out.
#include "graphics/shapes.h"

#include "graphics/colour.h"
#include "graphics/draw_colour.h"
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"

#include <algorithm>
#include <cmath>

// Every shape reserves its vertices from the batch with Graphics::AllocVerts, as many as it will
// write, and fills them through Put at the depth in g_3D.GR_Depth. Circles, ellipses and rounded
// rectangles take their rim points from the cos and sin tables in g_Shapes, so
// GR_Draw_Circle_Precision must have run before any of them. Arrows, buttons and health bars are
// put together from the line, triangle and rectangle calls, and what they queue later lies over
// what they queued first. Script colours pass through WithAlpha on their way to a vertex, while
// some of the plain forms store Draw_Color as it is.
ShapeState g_Shapes;

namespace {
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0x808080;

// A script colour with the current alpha.
uint32_t WithAlpha(uint32_t colour) { return GR_Color_To_D3DColor(colour, Draw_Alpha); }

// The size passed to AllocVerts must belong to the same vertex type as the cast, or the caller
// would step through the room with the wrong stride. The caller has to write all count vertices.
SVertexNoTex_Float* ReservePlain(ePrimType kind, int count)
{
    return static_cast<SVertexNoTex_Float*>(Graphics::AllocVerts(kind, nullptr, sizeof(SVertexNoTex_Float), count));
}

SVertex_Float* Reserve(ePrimType kind, int count)
{
    return static_cast<SVertex_Float*>(Graphics::AllocVerts(kind, nullptr, sizeof(SVertex_Float), count));
}

void Put(SVertexNoTex_Float& v, float x, float y, uint32_t colour)
{
    v = SVertexNoTex_Float{x, y, g_3D.GR_Depth, colour};
}
// These shapes have no texture, so both texture coordinates stay 0.
void Put(SVertex_Float& v, float x, float y, uint32_t colour) { v = SVertex_Float{x, y, g_3D.GR_Depth, colour, 0, 0}; }

// Whole-number edges move out by 0.01 so that the rounded shapes reach the last pixel.
float NudgeWhole(float v) { return v == std::floor(v) ? v + 0.01f : v; }

// The corners may come in either order, because the radii use absolute differences. Corners at x
// 10 and 30 give cx 20 and rx 10.
void Ellipse(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t rim, bool outline)
{
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    const float rx = std::fabs(x1 - x2) * 0.5f, ry = std::fabs(y1 - y2) * 0.5f;
    const int n = g_Shapes.g_circle_steps;
    auto rimX = [&](int i) { return g_Shapes.g_circle_cos[i] * rx + cx; };
    auto rimY = [&](int i) { return g_Shapes.g_circle_sin[i] * ry + cy; };
    if (outline) {
        // Point n lies at the full angle and meets point 0 again, which closes the strip. The
        // centre colour plays no part in an outline.
        SVertex_Float* v = Reserve(ePrimType_LineStrip, n + 1);
        for (int i = 0; i <= n; ++i) Put(v[i], rimX(i), rimY(i), rim);
        return;
    }
    // One separate triangle for each segment, from the centre to two neighbouring rim points: 24
    // steps make 72 vertices. Index i + 1 reaches n, so the tables need n + 1 entries.
    SVertex_Float* v = Reserve(ePrimType_TriangleList, 3 * n);
    for (int i = 0; i < n; ++i, v += 3) {
        Put(v[0], cx, cy, centre);
        Put(v[1], rimX(i), rimY(i), rim);
        Put(v[2], rimX(i + 1), rimY(i + 1), rim);
    }
}

// rx and ry are the full width and height of the corner ellipses, not their radii. The vertices
// are the centre, four arcs of q + 1 points and one closing point, which is n + 6 because n is a
// multiple of 4.
void RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t centre, uint32_t rim, bool outline)
{
    const float l = std::min(x1, x2), t = std::min(y1, y2);
    const float r = NudgeWhole(std::max(x1, x2)), b = NudgeWhole(std::max(y1, y2));
    const float W = std::fabs(r - l), H = std::fabs(b - t);
    // A corner is never larger than the box, so the arc centres below cannot cross the middle.
    const float rxc = std::min(W, rx), ryc = std::min(H, ry);
    // Distance from the middle of the box to the arc centres. With W 100 and rx 20, dx is 40 and
    // the arc radius 10, so the rim ends 50 from the middle.
    const float dx = W / 2 - rxc / 2, dy = H / 2 - ryc / 2;
    const float cx = (l + r) * 0.5f, cy = (t + b) * 0.5f;
    const int n = g_Shapes.g_circle_steps, q = n / 4;
    SVertex_Float* v = Reserve(outline ? ePrimType_LineStrip : ePrimType_TriangleFan, n + 6);
    int k = 0;
    Put(v[k++], cx, cy, centre);
    // The four corner arcs; the index repeated at each quarter's end draws the straight edge.
    const float cornerX[4] = {cx + dx, cx - dx, cx - dx, cx + dx}, cornerY[4] = {cy + dy, cy + dy, cy - dy, cy - dy};
    // With n = 24 each quarter takes 7 points: 0 to 6, 6 to 12, 12 to 18 and 18 to 24. Index 6 is
    // used with the first and then the second arc centre.
    for (int quarter = 0; quarter < 4; ++quarter)
        for (int i = quarter * q; i <= (quarter + 1) * q; ++i)
            Put(v[k++], g_Shapes.g_circle_cos[i] * rxc / 2 + cornerX[quarter],
                g_Shapes.g_circle_sin[i] * ryc / 2 + cornerY[quarter], rim);
    // Back to the first rim point, to close the fan or the strip.
    v[k] = v[1];
    // A line strip must not start at the centre, so that slot becomes a copy of the first rim
    // point.
    if (outline) v[0] = v[1];
}

// The corners of a box, sorted.
struct SortedBox {
    float l, t, r, b;
};
SortedBox Sort(float x1, float y1, float x2, float y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}
}  // namespace

void INITIALIZE_Graphics_Draw()
{
    // This clears the angle tables too, so the precision has to be set after it.
    g_Shapes = ShapeState{};
    GR_Draw_Circle_Precision(24);
}

namespace {
// The tables hold the start-up precision from the first moment, before the unit start-up.
const bool g_CircleTablesFilled = (GR_Draw_Circle_Precision(24), true);
}  // namespace

void GR_Draw_Circle_Precision(int n)
{
    // A request for 30 gives 28. RoundRect relies on the multiple of 4 for its quarters, and the
    // upper limit of 64 keeps index n inside the 65 table entries.
    if (n < 4)
        n = 4;
    else if (n > 64)
        n = 64;
    else
        n &= ~3;
    g_Shapes.g_circle_steps = n;
    // The loop includes n, whose angle is a full turn, so that closed shapes need no wrap of the
    // index.
    for (int i = 0; i <= n; ++i) {
        float angle = static_cast<float>(2 * i) * 3.1415927f / static_cast<float>(n);
        g_Shapes.g_circle_cos[i] = std::cos(angle);
        g_Shapes.g_circle_sin[i] = std::sin(angle);
    }
}

void GR_Draw_Point(float x, float y) { GR_Draw_Point_Ext(x, y, Draw_Color); }

void GR_Draw_Point_Ext(float x, float y, uint32_t colour)
{
    // Points are shifted in y, whereas lines are shifted in x.
    Put(ReservePlain(ePrimType_PointList, 1)[0], x, y + g_Shapes.g_CoordFixScaleY, WithAlpha(colour));
}

void GR_Draw_Line(float x1, float y1, float x2, float y2) { GR_Draw_Line_Ext(x1, y1, x2, y2, Draw_Color, Draw_Color); }

void GR_Draw_Line_Ext(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2)
{
    SVertexNoTex_Float* v = ReservePlain(ePrimType_LineList, 2);
    Put(v[0], x1 + g_Shapes.g_CoordFixScaleX, y1, WithAlpha(c1));
    Put(v[1], x2 + g_Shapes.g_CoordFixScaleX, y2, WithAlpha(c2));
}

void GR_Draw_Line_Width(float x1, float y1, float x2, float y2, float w)
{
    GR_Draw_Line_Width_Ext(x1, y1, x2, y2, w, Draw_Color, Draw_Color);
}

void GR_Draw_Line_Width_Ext(float x1, float y1, float x2, float y2, float w, uint32_t c1, uint32_t c2)
{
    // Both forms queue nothing for a line of no length.
    const float L = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // The length is a divisor below.
    if (L == 0) return;
    const float X1 = x1 + g_Shapes.g_CoordFixScaleX, X2 = x2 + g_Shapes.g_CoordFixScaleX, h = w * 0.5f;
    // The line's direction turned by a right angle and scaled to half the width. From (0, 0) to
    // (10, 0) with w 4, px is 0 and py is 2, so the corners lie 2 above and 2 below the line.
    const float px = (y2 - y1) * h / L, py = (X2 - X1) * h / L;
    SVertexNoTex_Float* v = ReservePlain(ePrimType_TriangleFan, 4);
    // The corners go round the quad, as a fan needs, with c1 on both corners of the first end and
    // c2 on those of the second.
    Put(v[0], X1 - px, y1 + py, WithAlpha(c1));
    Put(v[1], X2 - px, y2 + py, WithAlpha(c2));
    Put(v[2], X2 + px, y2 - py, WithAlpha(c2));
    Put(v[3], X1 + px, y1 - py, WithAlpha(c1));
}

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline)
{
    GR_Draw_Triangle_Ext(x1, y1, x2, y2, x3, y3, Draw_Color, Draw_Color, Draw_Color, outline);
}

void GR_Draw_Triangle_Ext(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                          uint32_t c3, bool outline)
{
    // The outline takes a fourth vertex, a copy of the first, to close the strip.
    SVertex_Float* v = Reserve(outline ? ePrimType_LineStrip : ePrimType_TriangleList, outline ? 4 : 3);
    Put(v[0], x1, y1, WithAlpha(c1));
    Put(v[1], x2, y2, WithAlpha(c2));
    Put(v[2], x3, y3, WithAlpha(c3));
    if (outline) v[3] = v[0];
}

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline)
{
    const SortedBox s = Sort(x1, y1, x2, y2);
    const float fx = g_Shapes.g_CoordFixScaleX, fy = g_Shapes.g_CoordFixScaleY;
    const uint32_t c = Draw_Color;
    // The outline moves its lines by fx in x and its corner points by fy in y, the same shifts
    // that single lines and points get.
    if (outline) {
        SVertex_Float* v = Reserve(ePrimType_LineStrip, 5);
        Put(v[0], s.l + fx, s.t, c);
        Put(v[1], s.r + fx, s.t, c);
        Put(v[2], s.r + fx, s.b, c);
        Put(v[3], s.l + fx, s.b, c);
        Put(v[4], s.l + fx, s.t, c);
        // The corner pixels are always lit.
        SVertex_Float* p = Reserve(ePrimType_PointList, 4);
        Put(p[0], s.l, s.t + fy, c);
        Put(p[1], s.r, s.t + fy, c);
        Put(p[2], s.r, s.b + fy, c);
        Put(p[3], s.l, s.b + fy, c);
        return;
    }
    // Two triangles sharing the diagonal from top left to bottom right. The offsets widen the
    // right and bottom edges: with an offset of 1, corners at 10 and 19 fill from 10 to 20.
    SVertex_Float* v = Reserve(ePrimType_TriangleList, 6);
    Put(v[0], s.l, s.t, c);
    Put(v[1], s.r + fx, s.t, c);
    Put(v[2], s.r + fx, s.b + fy, c);
    Put(v[3], s.r + fx, s.b + fy, c);
    Put(v[4], s.l, s.b + fy, c);
    Put(v[5], s.l, s.t, c);
}

void GR_Draw_Rectangle_Ext(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                           bool outline)
{
    // The offset goes to the second corner before sorting, and then the larger edge is nudged: x
    // from 10 to 19 becomes 10 to 20.01 with an offset of 1.
    const float X2 = x2 + g_Shapes.g_CoordFixScaleX, Y2 = y2 + g_Shapes.g_CoordFixScaleY;
    const float l = std::min(X2, x1), t = std::min(Y2, y1);
    const float r = NudgeWhole(std::max(x1, X2)), b = NudgeWhole(std::max(y1, Y2));
    SVertex_Float* v = Reserve(outline ? ePrimType_LineStrip : ePrimType_TriangleFan, 5);
    Put(v[0], l, t, WithAlpha(c1));
    Put(v[1], r, t, WithAlpha(c2));
    Put(v[2], r, b, WithAlpha(c3));
    Put(v[3], l, b, WithAlpha(c4));
    // The fifth vertex closes the strip; in the fan it adds a triangle without area.
    v[4] = v[0];
}

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, bool outline)
{
    RoundRect(x1, y1, x2, y2, rx, ry, Draw_Color, Draw_Color, outline);
}

void GR_Draw_RoundRect_Ext(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t c1, uint32_t c2,
                           bool outline)
{
    RoundRect(x1, y1, x2, y2, rx, ry, WithAlpha(c1), WithAlpha(c2), outline);
}

void GR_Draw_Circle(float x, float y, float r, bool outline)
{
    Ellipse(x - r, y - r, x + r, y + r, Draw_Color, Draw_Color, outline);
}

void GR_Draw_Circle_Ext(float x, float y, float r, uint32_t c1, uint32_t c2, bool outline)
{
    Ellipse(x - r, y - r, x + r, y + r, WithAlpha(c1), WithAlpha(c2), outline);
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline)
{
    Ellipse(x1, y1, x2, y2, Draw_Color, Draw_Color, outline);
}

void GR_Draw_Ellipse_Ext(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, bool outline)
{
    Ellipse(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2), outline);
}

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size)
{
    const float L = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (L == 0) return;
    GR_Draw_Line(x1, y1, x2, y2);
    // The head is never longer than the line itself.
    const float s = std::min(size, L);
    const float a = (x2 - x1) * s / L, e = (y2 - y1) * s / L;
    // (a, e) runs along the line with the length of the head, and a third of it turned sideways
    // gives the base corners. From (0, 0) to (10, 0) with size 6 the head is (4, 2), (10, 0), (4,
    // -2).
    GR_Draw_Triangle(x2 - a - e / 3, y2 - e + a / 3, x2, y2, x2 - a + e / 3, y2 - e - a / 3, false);
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up)
{
    // Swapping the two edge colours is all that makes the button look raised or pressed.
    const uint32_t topLeft = up ? kWhite : kGrey, bottomRight = up ? kGrey : kWhite;
    GR_Draw_Triangle_Ext(x1, y1, x2, y1, x1, y2, topLeft, topLeft, topLeft, false);
    GR_Draw_Triangle_Ext(x1, y2, x2, y1, x2, y2, bottomRight, bottomRight, bottomRight, false);
    // The face in the current colour covers the middle of both triangles and leaves their edges
    // showing as the bevel, so it has to be drawn last.
    GR_Draw_Rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, false);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back, uint32_t cmin,
                       uint32_t cmid, uint32_t cmax, int direction, bool showback, bool showborder)
{
    if (showback) {
        GR_Draw_Rectangle_Ext(x1, y1, x2, y2, back, back, back, back, false);
        if (showborder) GR_Draw_Rectangle_Ext(x1, y1, x2, y2, kBlack, kBlack, kBlack, kBlack, true);
    }
    if (!(amount > 0)) return;  // also for a NaN amount
    // Keeps the bar inside its box and the merge weight below at 1 or less.
    amount = std::min(amount, 100.0f);
    const float f = amount / 100;
    // One edge moves towards the side the bar starts from. For x from 0 to 100 and amount 75,
    // direction 1 gives 25 to 100 and the default 0 to 75.
    switch (direction) {
    case 1: x1 = x2 - (x2 - x1) * f; break;
    case 2: y2 = y1 + (y2 - y1) * f; break;
    case 3: y1 = y2 - (y2 - y1) * f; break;
    default: x2 = x1 + (x2 - x1) * f; break;
    }
    // Each half of the range has its own blend: 75 lies halfway from cmid to cmax, 25 halfway from
    // cmin to cmid.
    const uint32_t c =
        amount > 50 ? GR_Color_Merge(cmid, cmax, (amount - 50) / 50) : GR_Color_Merge(cmin, cmid, amount / 50);
    GR_Draw_Rectangle_Ext(x1, y1, x2, y2, c, c, c, c, false);
    // The edges were moved above, so this border surrounds the filled part and not the whole box.
    if (showborder) GR_Draw_Rectangle_Ext(x1, y1, x2, y2, kBlack, kBlack, kBlack, kBlack, true);
}
