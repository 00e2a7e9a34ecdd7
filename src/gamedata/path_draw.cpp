// Drawing a path as line strips through the free-form primitive.
#include "gamedata/path.h"

#include "graphics/draw_primitive.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLineStrip = 3;

}  // namespace

void CPath::Draw(float x, float y, bool absolute) const
{
    const int n = int(std::lrint(m_length * 0.25f));
    if (n <= 0) return;
    float dx = x, dy = y;
    if (!absolute) {
        // The whole path moves so that its start lies at (x, y).
        dx = x - XPosition(0);
        dy = y - YPosition(0);
    }
    // A primitive holds at most kMaxPrimVertices vertices: a long path is drawn as
    // several strips, each starting at the vertex where the one before ended.
    int i = 0;
    while (i < n) {
        GR_Draw_Primitive_Begin(kLineStrip, -1);
        const int last = std::min(n, i + kMaxPrimVertices - 1);
        for (int k = i; k <= last; ++k) {
            float px, py, speed;
            GetPosition(float(k) / float(n), px, py, speed);
            GR_Draw_Vertex(px + dx, py + dy);
        }
        GR_Draw_Primitive_End();
        i = last;
    }
}

void Path_Draw(int index, float x, float y, bool absolute)
{
    if (const CPath* path = Path_Data(index)) path->Draw(x, y, absolute);
}
