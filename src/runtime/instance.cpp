// Construction, object binding, copying, the image setters and the bounding box of
// instances, and the id table.
#include "runtime/instance.h"

#include "foundation/slab_pool.h"
#include "gamedata/object.h"
#include "gamedata/physics_hooks.h"
#include "gamedata/resource_builtins.h"
#include "gamedata/sprite.h"
#include "runtime/angles.h"
#include "runtime/broad_phase.h"
#include "runtime/instance_lists.h"
#include "runtime/live_room.h"
#include "runtime/place_rounding.h"
#include "runtime/run_state.h"
#include "script/builtin_args.h"
#include "script/scratch_instance.h"
#include "script/variable_list.h"

#include <algorithm>
#include <cmath>

Hash<CInstance>* const CInstance::ms_ID2Instance = new Hash<CInstance>(INSTANCE_ID_BUCKETS);
uint64_t CInstance::ms_CurrentCreateCounter = 0;

namespace {
struct InstanceWorldInstaller {
    InstanceWorldInstaller() { Instance_InstallWorld(); }
} g_installInstanceWorld;
}  // namespace

using InstancePool = SlabPool<sizeof(CInstance), alignof(CInstance), 64>;

void* CInstance::operator new(size_t) { return InstancePool::Take(); }
void CInstance::operator delete(void* instance) { InstancePool::Give(instance); }

CInstance::CInstance(float x, float y, int id, int objectIndex, bool joinObject)
    : CInstanceBase(this, *new CVariableList()), i_bbox_dirty(true), i_visible(false), m_pNext(nullptr),
      i_create_counter(ms_CurrentCreateCounter), i_x(x), i_y(y), m_pPrev(nullptr), i_hspeed(0), i_vspeed(0),
      i_image_alpha(1), i_image_speed(1), i_xprevious(x), i_yprevious(y), i_image_blend(0xFFFFFF), i_path_index(-1),
      i_path_position(0), i_path_positionprevious(0), i_speed(0), i_friction(0), i_gravity(0), i_carried_over(false),
      i_persistent(false), i_destroyed(false), i_created(false), m_pObject(nullptr), i_solid(false),
      i_timeline_running(false), i_timeline_loop(false), i_precise(false), i_mask_index(-1), i_sprite_index(-1),
      i_image_index(0), i_image_xscale(1), i_image_yscale(1), i_image_angle(0),
      i_objectindex(objectIndex), i_bbox{0, 0, 0, 0}, i_timeline_index(-1), i_depth(0), i_sort_depth(0), i_id(id),
      i_xstart(x), i_ystart(y), i_direction(0),
      i_gravity_direction(270), i_alarm{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, m_pPhysicsObject(nullptr),
      i_path_speed(0), i_path_scale(1), i_path_orientation(0), i_path_endaction(0), i_path_xstart(0), i_path_ystart(0),
      i_timeline_position(0), i_timeline_speed(1), m_pCreationCode(nullptr), m_pPreviousObject(nullptr)
{
    SetObjectIndex(objectIndex, joinObject);
}

CInstance::~CInstance()
{
    BroadPhase_Forget(this);
    LeaveObject();
    // An object change not yet relinked still has the instance in the former lists.
    if (m_pPreviousObject && Object_Data(m_previousBoundObject) == m_pPreviousObject)
        Object_RemoveInstance(m_pPreviousObject, this);
    if (m_pPhysicsObject) Physics_Hooks().destroyBody(m_pPhysicsObject);
    delete &m_variables;
}

// ---- Object binding ----

void CInstance::LeaveObject()
{
    // Only while the object is still in the table: an object deleted before its
    // instances has no lists left to leave.
    if (m_pObject && Object_Data(m_boundObject) == m_pObject) Object_RemoveInstance(m_pObject, this);
    m_pObject = nullptr;
    m_boundObject = -1;
}

// Mask, depth, flags and sprite as the object gives them.
void CInstance::TakeObjectDefaults(const CObjectTS* object)
{
    i_mask_index = object->m_MaskIndex;
    i_depth = float(object->m_Depth);
    i_solid = object->IsSolid();
    i_visible = object->IsVisible();
    i_persistent = object->IsPersistent();
    SetSpriteIndex(object->m_SpriteIndex);
    MarkBoxDirty();
}

void CInstance::SetObjectIndex(int index, bool joinObject)
{
    i_objectindex = index == -1 ? 0 : index;
    LeaveObject();
    CObjectTS* object = Object_Data(index);
    if (!object) return;
    m_pObject = object;
    m_boundObject = index;
    if (joinObject) Object_AddInstance(object, this);
    TakeObjectDefaults(object);
}

void CInstance::ChangeObjectIndex(int index)
{
    g_MainLoop.g_InstanceChangeArray.push_back(this);
    i_objectindex = index;
    if (m_pPreviousObject == nullptr) {
        m_pPreviousObject = m_pObject;
        m_previousBoundObject = m_boundObject;
    }
    m_pObject = nullptr;
    m_boundObject = -1;
    CObjectTS* object = Object_Data(index);
    if (!object) return;
    m_pObject = object;
    m_boundObject = index;
    TakeObjectDefaults(object);
    g_MainLoop.g_InstanceChangeDepth.push_back(this);
}

void CInstance::RelinkObjectTypes()
{
    if (m_pPreviousObject && Object_Data(m_previousBoundObject) == m_pPreviousObject)
        Object_RemoveInstance(m_pPreviousObject, this);
    m_pPreviousObject = nullptr;
    m_previousBoundObject = -1;
    if (m_pObject) Object_AddInstance(m_pObject, this);
    // Refiled under the new depth, when it is in the running room's active list.
    if (!i_deactivated && g_Run.Run_Room && (m_pPrev != nullptr || g_Run.Run_Room->m_Active.GetFirst() == this)) {
        g_Run.Run_Room->m_Active.Delete(this, eDelete_None);
        g_Run.Run_Room->m_Active.Add(this);
    }
}

void CInstance::Assign(const CInstance* other, bool joinObject)
{
    LeaveObject();
    i_carried_over = false;
    i_id = other->i_id;
    i_sprite_index = other->i_sprite_index;
    i_image_index = other->i_image_index;
    i_image_speed = other->i_image_speed;
    i_image_xscale = other->i_image_xscale;
    i_image_yscale = other->i_image_yscale;
    i_image_angle = other->i_image_angle;
    i_image_alpha = other->i_image_alpha;
    i_image_blend = other->i_image_blend;
    i_mask_index = other->i_mask_index;
    i_depth = other->i_depth;
    i_precise = other->i_precise;
    i_x = other->i_x;
    i_y = other->i_y;
    i_xstart = other->i_xstart;
    i_ystart = other->i_ystart;
    i_xprevious = other->i_xprevious;
    i_yprevious = other->i_yprevious;
    i_direction = other->i_direction;
    i_speed = other->i_speed;
    i_friction = other->i_friction;
    i_gravity_direction = other->i_gravity_direction;
    i_gravity = other->i_gravity;
    i_hspeed = other->i_hspeed;
    i_vspeed = other->i_vspeed;
    i_bbox_dirty = other->i_bbox_dirty;
    i_bbox = other->i_bbox;
    if (m_broadSlot >= 0) BoxChanged();
    i_visible = other->i_visible;
    i_solid = other->i_solid;
    i_persistent = other->i_persistent;
    i_objectindex = other->i_objectindex;
    m_pObject = other->m_pObject;
    m_boundObject = other->m_boundObject;
    if (m_pObject && joinObject) Object_AddInstance(m_pObject, this);
    std::copy(std::begin(other->i_alarm), std::end(other->i_alarm), std::begin(i_alarm));
    m_variables.Assign(&other->m_variables);
    i_marked = other->i_marked;
    i_deactivated = other->i_deactivated;
    i_path_index = other->i_path_index;
    i_path_position = other->i_path_position;
    i_path_positionprevious = other->i_path_positionprevious;
    i_path_speed = other->i_path_speed;
    i_path_scale = other->i_path_scale;
    i_path_orientation = other->i_path_orientation;
    i_path_endaction = other->i_path_endaction;
    i_path_xstart = other->i_path_xstart;
    i_path_ystart = other->i_path_ystart;
    i_timeline_index = other->i_timeline_index;
    i_timeline_position = other->i_timeline_position;
    i_timeline_speed = other->i_timeline_speed;
    i_timeline_running = other->i_timeline_running;
    i_timeline_loop = other->i_timeline_loop;
    m_pCreationCode = other->m_pCreationCode;
}

// ---- Image and bounding box ----

void CInstance::SetImageScaleX(float v)
{
    if (v == i_image_xscale) return;
    i_image_xscale = v;
    MarkBoxDirty();
}

void CInstance::SetImageScaleY(float v)
{
    if (v == i_image_yscale) return;
    i_image_yscale = v;
    MarkBoxDirty();
}

void CInstance::SetImageAngle(float v)
{
    if (v == i_image_angle) return;
    i_image_angle = v;
    MarkBoxDirty();
}

void CInstance::Set_MaskIndex(int v)
{
    if (v == i_mask_index) return;
    i_mask_index = v;
    MarkBoxDirty();
}

void CInstance::SetSpriteIndex(int v)
{
    i_sprite_index = v;
    const CSprite* sprite = Sprite_Data(v);
    const int frames = sprite ? sprite->GetCount() : 0;
    if (std::trunc(i_image_index) >= frames) i_image_index = 0;
    MarkBoxDirty();
}

int CInstance::GetImageNumber() const
{
    const CSprite* sprite = Sprite_Data(i_sprite_index);
    return sprite ? sprite->GetCount() : 0;
}

tagKVRECT Instance_PlaceBox(const tagKVRECT& box, int xo, int yo, float x, float y, float sx, float sy, float angle)
{
    // Box words and origins may be any 32-bit values: the offsets are taken in doubles.
    tagKVRECT r;
    if (angle == 0) {
        r.left = Place_Round(double(sx) * (double(box.left) - xo) + x);
        r.right = Place_Round(r.left + double(sx) * (double(box.right) - box.left + 1) - 1);
        if (r.right < r.left) std::swap(r.left, r.right);
        r.top = Place_Round(double(sy) * (double(box.top) - yo) + y);
        r.bottom = Place_Round(r.top + double(sy) * (double(box.bottom) - box.top + 1) - 1);
        if (r.bottom < r.top) std::swap(r.top, r.bottom);
        return r;
    }
    const double a = Degrees_ToRadians(angle);
    const double c = std::cos(a), s = std::sin(a);
    const double L = std::min(box.left, box.right), R = std::max(box.left, box.right);
    const double T = std::min(box.top, box.bottom), B = std::max(box.top, box.bottom);
    const double xl = (L - xo) * sx, xr = (R - xo + 1) * sx - 1;
    const double yt = (T - yo) * sy, yb = (B - yo + 1) * sy - 1;
    r.left = Place_Round(x + std::min(c * xr, c * xl) + std::min(s * yb, s * yt));
    r.right = Place_Round(x + std::max(c * xr, c * xl) + std::max(s * yb, s * yt));
    r.top = Place_Round(y + std::min(c * yb, c * yt) - std::max(s * xl, s * xr));
    r.bottom = Place_Round(y + std::max(c * yb, c * yt) - std::min(s * xl, s * xr));
    return r;
}

void CInstance::Compute_BoundingBox()
{
    const tagKVRECT before = i_bbox;
    const bool wasDirty = i_bbox_dirty;
    const CSprite* sprite = Sprite_Data(i_mask_index >= 0 ? i_mask_index : i_sprite_index);
    if (sprite == nullptr) {
        i_bbox = {INSTANCE_NO_BOX, INSTANCE_NO_BOX, INSTANCE_NO_BOX, INSTANCE_NO_BOX};
        i_precise = false;
    } else {
        i_bbox = Instance_PlaceBox(sprite->GetBoundingBox(), sprite->GetXOrigin(), sprite->GetYOrigin(), i_x, i_y,
                                   i_image_xscale, i_image_yscale, i_image_angle);
        i_precise = sprite->GetPrecise();
    }
    i_bbox_dirty = false;
    // A box recomputed while clean (a sprite changed under it) changes without a mark, so
    // the broad phase hears of it here; a marked box's recomputing does not need the slot.
    const bool moved = before.left != i_bbox.left || before.top != i_bbox.top || before.right != i_bbox.right ||
                       before.bottom != i_bbox.bottom;
    if (!wasDirty && moved && m_broadSlot >= 0) BoxChanged();
}

void MarkInstancesAsDirty(int sprite)
{
    if (g_Run.Run_Room == nullptr) return;
    // The mask's users too: their boxes are made from it, and a box kept from before the
    // change would depend on whether anything had read it since it was last marked.
    auto mark = [sprite](CInstance* in) {
        if (in->i_sprite_index == sprite || in->i_mask_index == sprite) in->MarkBoxDirty();
    };
    for (CInstance* in = g_Run.Run_Room->m_Active.GetFirst(); in; in = CInstanceList::NextOf(in)) mark(in);
    for (CInstance* in = g_Run.Run_Room->m_Deactive.GetFirst(); in; in = CInstanceChain::NextOf(in)) mark(in);
}

void CInstance::CreatePhysicsBody(CRoom* room)
{
    if (room != nullptr) Physics_Hooks().createBody(room->m_pPhysicsWorld.get(), this);
}

void CInstance::BoxChanged() { BroadPhase_BoxChanged(this); }

// ---- The room list ----

void CInstanceList::Add(CInstance* item)
{
    Base::Add(item);
    item->m_listOrder = ++ms_Filings;
    BroadPhase_Joined(this, item);
}

bool CInstanceList::Delete(CInstance* item, eDeleteType deleteType)
{
    BroadPhase_Left(this, item);
    return Base::Delete(item, deleteType);
}

void CInstanceList::Clear(eDeleteType deleteType)
{
    BroadPhase_Emptied(this);
    Base::Clear(deleteType);
}

// ---- The id table ----

void Instance_Register(CInstance* instance)
{
    Hash<CInstance>* table = CInstance::ms_ID2Instance;
    const uint32_t key = static_cast<uint32_t>(instance->i_id);
    if (Hash<CInstance>::Node* node = table->FindNode(key)) {
        node->item = instance;
        return;
    }
    // Chains stay short however many instances a game makes: every lookup by id walks one.
    if (table->GetCount() >= 4 * table->GetBucketCount()) table->Rehash(4 * table->GetBucketCount());
    table->Add(key, instance);
}

void Instance_Unregister(CInstance* instance)
{
    Hash<CInstance>::Node* node = CInstance::ms_ID2Instance->FindNode(static_cast<uint32_t>(instance->i_id));
    if (node && node->item == instance) CInstance::ms_ID2Instance->DeleteNode(node, eDelete_None);
}

void FINALIZE_Instance_Class()
{
    Hash<CInstance>* table = CInstance::ms_ID2Instance;
    // Each instance is deleted before its node goes: a destructor may look itself up.
    for (auto it = table->GetIterator(); !it.Done();) {
        CInstance* instance = it.Current();
        it.Next();
        delete instance;
    }
    table->Clear(eDelete_None);
}

// ---- Object lists ----

void Object_AddInstance(CObjectTS* object, CInstance* instance)
{
    // A deleted object takes no instances: one kept in a persistent room or held by a
    // resource room may still point at it when it comes back into play.
    if (Object_Data(object->m_ID) != object) return;
    instance->m_pListedObject = object;
    instance->m_objectOrder = ++g_ObjectTable.joins;
    object->m_Instances.AddLast(instance);
    int steps = g_ObjectTable.number + 1;
    for (CObjectTS* o = object; o && steps-- > 0; o = o->m_pParent) o->m_InstancesRecursive.AddLast(instance);
}

void Object_RemoveInstance(CObjectTS* object, CInstance* instance)
{
    if (instance->m_pListedObject == object) instance->m_pListedObject = nullptr;
    object->m_Instances.Delete(instance, eDelete_None);
    int steps = g_ObjectTable.number + 1;
    for (CObjectTS* o = object; o && steps-- > 0; o = o->m_pParent)
        o->m_InstancesRecursive.Delete(instance, eDelete_None);
}

namespace {

void DetachObjectInstances(CObjectTS* object)
{
    // Live instances of a deleted object keep no pointer to it.
    while (auto* node = object->m_Instances.GetFirst()) {
        CInstance* instance = node->item;
        Object_RemoveInstance(object, instance);
        instance->m_pObject = nullptr;
    }
}

void EmptyObjectLists(CObjectTS* object)
{
    for (auto* node = object->m_Instances.GetFirst(); node; node = node->next)
        if (node->item->m_pListedObject == object) node->item->m_pListedObject = nullptr;
    object->m_Instances.Clear(eDelete_None);
    object->m_InstancesRecursive.Clear(eDelete_None);
}

void ReparentObjectInstances(CObjectTS* object, CObjectTS* parent)
{
    // The instances of this object and its descendants sit in the with-descendants
    // lists of every ancestor: they leave the old chain's lists and join the new one's.
    std::vector<CInstance*> moved;
    for (auto* node = object->m_InstancesRecursive.GetFirst(); node; node = node->next) moved.push_back(node->item);
    int steps = g_ObjectTable.number + 1;
    for (CObjectTS* o = object->m_pParent; o && o != object && steps-- > 0; o = o->m_pParent)
        for (CInstance* instance : moved) o->m_InstancesRecursive.Delete(instance, eDelete_None);
    steps = g_ObjectTable.number + 1;
    for (CObjectTS* o = parent; o && o != object && steps-- > 0; o = o->m_pParent)
        for (CInstance* instance : moved) o->m_InstancesRecursive.AddLast(instance);
    // They are the last members of the new ancestors' lists now, in the order they keep
    // in every other list that holds them.
    for (CInstance* instance : moved) instance->m_objectOrder = ++g_ObjectTable.joins;
}

struct ObjectInstanceInstaller {
    ObjectInstanceInstaller()
    {
        Object_SetInstanceHooks({DetachObjectInstances, EmptyObjectLists, ReparentObjectInstances});
    }
} s_objectInstanceInstaller;

CInstance* MakeScratchInstance() { return new CInstance(0.0f, 0.0f, 0, 0, false); }
void DestroyScratchInstance(CInstance* instance) { delete instance; }

// Code that runs outside every instance (constant values, extension set-up) runs
// with one of these as self and other.
struct ScratchInstanceInstaller {
    ScratchInstanceInstaller() { Code_SetScratchInstanceMaker({MakeScratchInstance, DestroyScratchInstance}); }
} s_scratchInstanceInstaller;

}  // namespace
