// The instance tests the step's mouse and collision phases ask: a point and another
// instance against the bounding box and the collision sprite. Pixel-exact tests come
// with the sprites' collision masks; until then a precise test is the box test.
#include "gamedata/sprite.h"
#include "runtime/instance.h"

namespace {

// The mask when it is set, else the sprite; null when that sprite has no frames.
const CSprite* CollisionSprite(const CInstance* inst)
{
    const CSprite* sprite = Sprite_Data(inst->i_mask_index >= 0 ? inst->i_mask_index : inst->i_sprite_index);
    return sprite != nullptr && sprite->GetCount() > 0 ? sprite : nullptr;
}

}  // namespace

bool CInstance::Collision_Point(float x, float y, bool)
{
    const tagKVRECT& box = GetBoundingBox();
    if (i_marked || x >= double(box.right) + 1 || x < box.left || y >= double(box.bottom) + 1 || y < box.top)
        return false;
    return CollisionSprite(this) != nullptr;
}

bool CInstance::Collision_Instance(CInstance* other, bool)
{
    if (other == this || other == nullptr || i_marked || other->i_marked) return false;
    const tagKVRECT& a = GetBoundingBox();
    const tagKVRECT& b = other->GetBoundingBox();
    // An edge may be the largest int: compared without adding to it.
    if (b.left > a.right || a.left > b.right || b.top > a.bottom || a.top > b.bottom) return false;
    return CollisionSprite(this) != nullptr && CollisionSprite(other) != nullptr;
}
