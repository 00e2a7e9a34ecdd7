// The instance tests behind every collision question: a point, a rectangle, an ellipse,
// a line and another instance. Each rejects by the bounding box first and, for a precise
// test of a precise collision sprite, asks the sprite's pixel test with the instance's
// frame, box, rounded position, scales and angle.
#include "gamedata/sprite.h"
#include "runtime/instance.h"
#include "runtime/place_rounding.h"
#include "script/builtin_args.h"

#include <algorithm>
#include <cstdint>

namespace {

// The mask's index when it is set, else the sprite's.
int CollisionIndex(const CInstance* inst)
{
    return inst->i_mask_index >= 0 ? inst->i_mask_index : inst->i_sprite_index;
}

// The mask when it is set, else the sprite; null when neither exists.
const CSprite* CollisionSprite(const CInstance* inst) { return Sprite_Data(CollisionIndex(inst)); }

// The collision sprite when it has frames, else null.
const CSprite* FramedCollisionSprite(const CInstance* inst)
{
    const CSprite* sprite = CollisionSprite(inst);
    return sprite != nullptr && sprite->GetCount() > 0 ? sprite : nullptr;
}

int Frame(const CInstance* inst) { return Place_Trunc(inst->i_image_index); }

// A shape with these real bounds lies wholly beside the box, which covers
// left <= x < right + 1 and top <= y < bottom + 1.
bool BesideBox(const tagKVRECT& box, double minx, double miny, double maxx, double maxy)
{
    return minx >= box.right + 1.0 || maxx < box.left || miny >= box.bottom + 1.0 || maxy < box.top;
}

// One term of the ellipse's equation, (d / r)^2; a radius of 0 meets only its own axis.
double EllipseTerm(int64_t d, int64_t r)
{
    if (r == 0) return d == 0 ? 0.0 : 2.0;
    const double t = double(d) / double(r);
    return t * t;
}

// The real bounds of a shape given by two corners, and the rounded rectangle the pixel
// tests take.
struct Bounds {
    float minx, miny, maxx, maxy;
    tagKVRECT Rounded() const { return {Place_Round(minx), Place_Round(miny), Place_Round(maxx), Place_Round(maxy)}; }
};

Bounds BoundsOf(float x1, float y1, float x2, float y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// A marked instance, or one whose box lies beside the shape, is not met.
bool Missed(CInstance* inst, const Bounds& b)
{
    return inst->i_marked || BesideBox(inst->GetBoundingBox(), b.minx, b.miny, b.maxx, b.maxy);
}

// What the pixel tests take of the instance: its frame, box, rounded position, scales
// and angle.
struct Placement {
    const tagKVRECT& box;
    int frame, x, y;
    float xscale, yscale, angle;
};

Placement PlaceOf(const CInstance* inst)
{
    return {inst->i_bbox,         Frame(inst),          Place_Round(inst->i_x), Place_Round(inst->i_y),
            inst->i_image_xscale, inst->i_image_yscale, inst->i_image_angle};
}

// The end of a shape test once the box meets the shape: true unless precision is asked of
// a precise instance; then false without a collision sprite with frames, else the sprite's
// pixel test ask(sprite, placement).
template <class Ask>
bool PixelsMeet(const CInstance* inst, bool precise, Ask ask)
{
    if (!precise || !inst->i_precise) return true;
    const CSprite* sprite = FramedCollisionSprite(inst);
    return sprite != nullptr && ask(*sprite, PlaceOf(inst));
}

}  // namespace

bool CInstance::Collision_Point(float x, float y, bool precise)
{
    if (Missed(this, {x, y, x, y})) return false;
    const CSprite* sprite = FramedCollisionSprite(this);
    if (sprite == nullptr) return false;
    if (!precise || !sprite->GetPrecise()) return true;
    const Placement at = PlaceOf(this);
    return sprite->PreciseCollisionPoint(at.frame, at.box, at.x, at.y, at.xscale, at.yscale, at.angle, Round_Int32(x),
                                         Round_Int32(y));
}

bool CInstance::Collision_Rectangle(float x1, float y1, float x2, float y2, bool precise)
{
    const Bounds b = BoundsOf(x1, y1, x2, y2);
    if (Missed(this, b)) return false;
    return PixelsMeet(this, precise, [&](const CSprite& sprite, const Placement& at) {
        return sprite.PreciseCollisionRectangle(at.frame, at.box, at.x, at.y, at.xscale, at.yscale, at.angle,
                                                b.Rounded());
    });
}

bool CInstance::Collision_Ellipse(float x1, float y1, float x2, float y2, bool precise)
{
    const Bounds b = BoundsOf(x1, y1, x2, y2);
    if (Missed(this, b)) return false;
    // An ellipse flat on an axis is its rectangle.
    if (Round_Int32(x1) == Round_Int32(x2) || Round_Int32(y1) == Round_Int32(y2))
        return Collision_Rectangle(x1, y1, x2, y2, precise);
    const tagKVRECT& box = i_bbox;
    const tagKVRECT rect = b.Rounded();
    const double centreX = (double(x1) + double(x2)) / 2, centreY = (double(y1) + double(y2)) / 2;
    bool overlap = (centreX >= box.left && centreX <= box.right) || (centreY >= box.top && centreY <= box.bottom);
    if (!overlap) {
        // Beside the centre on both axes: the box meets the ellipse only by a corner.
        const int64_t L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
        const int64_t ex = (R + L) / 2, ey = (B + T) / 2, rx = (R - L) / 2, ry = (B - T) / 2;
        for (int64_t cx : {int64_t(box.left), int64_t(box.right)})
            for (int64_t cy : {int64_t(box.top), int64_t(box.bottom)})
                if (EllipseTerm(cx - ex, rx) + EllipseTerm(cy - ey, ry) <= 1.0) overlap = true;
        if (!overlap) return false;
    }
    return PixelsMeet(this, precise, [&](const CSprite& sprite, const Placement& at) {
        return sprite.PreciseCollisionEllipse(at.frame, at.box, at.x, at.y, at.xscale, at.yscale, at.angle, rect);
    });
}

bool CInstance::Collision_Line(float x1, float y1, float x2, float y2, bool precise)
{
    if (Missed(this, BoundsOf(x1, y1, x2, y2))) return false;
    const tagKVRECT& box = i_bbox;
    // From the end with the smaller x (the first end when both are equal), clipped to
    // the box's columns.
    double xa = x1, ya = y1, xb = x2, yb = y2;
    if (x2 < x1) std::swap(xa, xb), std::swap(ya, yb);
    if (xa < box.left) {
        ya += (box.left - xa) * (yb - ya) / (xb - xa);
        xa = box.left;
    }
    const double rightEdge = box.right + 1.0;
    const double ym = xb > rightEdge ? yb + (rightEdge - xb) * (yb - ya) / (xb - xa) : yb;
    if (box.top > ya && box.top > ym) return false;
    if (box.bottom + 1.0 <= ym && box.bottom + 1.0 <= ya) return false;
    return PixelsMeet(this, precise, [&](const CSprite& sprite, const Placement& at) {
        return sprite.PreciseCollisionLine(at.frame, at.box, at.x, at.y, at.xscale, at.yscale, at.angle,
                                           Round_Int32(xa), Round_Int32(ya), Round_Int32(std::min(xb, rightEdge)),
                                           Round_Int32(ym));
    });
}

bool CInstance::Collision_Instance(CInstance* other, bool precise)
{
    if (other == this || other == nullptr || i_marked || other->i_marked) return false;
    const tagKVRECT& a = GetBoundingBox();
    const tagKVRECT& b = other->GetBoundingBox();
    if (int64_t(b.left) > a.right || int64_t(a.left) > b.right || int64_t(b.top) > a.bottom ||
        int64_t(a.top) > b.bottom)
        return false;
    const CSprite* mine = FramedCollisionSprite(this);
    // Instances of one sprite (the common case) look it up once.
    const CSprite* theirs = CollisionIndex(other) == CollisionIndex(this) ? mine : FramedCollisionSprite(other);
    if (mine == nullptr || theirs == nullptr) return false;
    if (!precise || (!mine->GetPrecise() && !theirs->GetPrecise())) return true;
    const Placement at = PlaceOf(this), there = PlaceOf(other);
    return mine->PreciseCollision(at.frame, at.box, at.x, at.y, at.xscale, at.yscale, at.angle, theirs, there.frame,
                                  there.box, there.x, there.y, there.xscale, there.yscale, there.angle);
}
