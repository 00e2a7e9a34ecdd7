// One live instance of an object: its id and object, position and motion, image state,
// bounding box, alarms, path and timeline state, user variables, the flags by which the
// step creates, destroys and removes it, and the links of its room's depth-ordered list.
// Fields are public and plain: the VM's built-in variables read and write them directly.
#pragma once

#include "foundation/hash.h"
#include "foundation/linked_list.h"
#include "foundation/rect.h"
#include "script/instance_world.h"

#include <cstddef>
#include <cstdint>

class CCode;
class CObjectTS;
class CPhysicsObject;
class CRoom;
class CVariableList;
class IBuffer;

constexpr int INSTANCE_ALARMS = 12;
// Buckets of the id table; an id's bucket is its low nine bits.
constexpr int INSTANCE_ID_BUCKETS = 512;
// The box of an instance without a collision sprite: no test in a room meets it.
constexpr int INSTANCE_NO_BOX = -100000;

// Path end actions.
enum : int { PATH_END_STOP = 0, PATH_END_RESTART = 1, PATH_END_CONTINUE = 2, PATH_END_REVERSE = 3 };

// Aligned to a cache line, so that the fields read first lie in as few lines as possible.
// The script engine's part (the variables, the marked and deactivated flags) comes first.
class alignas(64) CInstance : public CInstanceBase {
public:
    // An instance with the default fields and an empty variable list, bound to its
    // object (SetObjectIndex); with joinObject false it is not entered in the object's
    // lists. Neither the id table nor a room list is joined: the room does both.
    CInstance(float x, float y, int id, int objectIndex, bool joinObject);
    virtual ~CInstance();
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;
    // Instances made with new come from slabs of their own, at one stride and in the order
    // they were made (a room's instances, made one after another, lie in a row, and so do
    // the object-list nodes made beside them), and go back to them when deleted.
    static void* operator new(size_t size);
    static void operator delete(void* instance);

    // ---- Object binding ----
    // Stores the index (-1 as 0), leaves the former object's lists and, when the index
    // names an object, takes its sprite, mask, depth and flags (joining its lists when asked).
    void SetObjectIndex(int index, bool joinObject);
    // The first half of an object change: queued for relinking and refiling, fields
    // taken from the new object, no list joined yet.
    void ChangeObjectIndex(int index);
    // The second half, after the phase: leaves the previous object's lists, joins the new
    // object's and (unless deactivated) is refiled in the room under its new depth.
    void RelinkObjectTypes();
    // Copies the other instance's state (not its create counter, physics body, destroyed
    // and created flags or list links).
    void Assign(const CInstance* other, bool joinObject);

    // ---- Image and bounding box ----
    // Recomputes bbox and precise from the collision sprite; clears bbox_dirty.
    void Compute_BoundingBox();
    // The box, recomputed first when dirty.
    const tagKVRECT& GetBoundingBox()
    {
        if (i_bbox_dirty) Compute_BoundingBox();
        return i_bbox;
    }
    // Marks the box for recomputing before its next use; the broad phase of the running
    // room hears of it the first time.
    void MarkBoxDirty()
    {
        if (i_bbox_dirty) return;
        i_bbox_dirty = true;
        if (m_broadSlot >= 0) BoxChanged();
    }
    // Setters that mark the box dirty only when the value changes.
    void SetPosition(float x, float y)
    {
        if (x == i_x && y == i_y) return;
        i_x = x;
        i_y = y;
        MarkBoxDirty();
    }
    void SetImageScaleX(float v);
    void SetImageScaleY(float v);
    void SetImageAngle(float v);
    void Set_MaskIndex(int v);
    // Always marks the box dirty; image_index restarts at 0 when past the sprite's frames.
    void SetSpriteIndex(int v);
    // Frames of the instance's sprite; 0 when it does not exist.
    int GetImageNumber() const;

    // Asks for the two cache lines of the record that a collision test or a box's
    // recomputing reads (the flags and place; the image, box and list order), so that the
    // reads of several records, or of the next while this one is at work, wait on memory
    // together rather than in turn.
    void FetchCollisionFields() const
    {
        __builtin_prefetch(reinterpret_cast<const char*>(this));
        __builtin_prefetch(reinterpret_cast<const char*>(this) + 128);
    }

    // ---- Motion ----
    void SetDirection(double degrees);
    void SetSpeed(float v);
    void SetHspeed(float v);
    void SetVspeed(float v);
    // Adds a push of `amount` along `degrees` to hspeed and vspeed.
    void AddTo_Speed(double degrees, double amount);
    // Direction and speed from hspeed and vspeed.
    void Compute_Speed1();
    // hspeed and vspeed from direction and speed.
    void Compute_Speed2();
    // One step of friction and gravity.
    void Adapt_Speed()
    {
        if (i_friction != 0 || i_gravity != 0) ApplyFrictionAndGravity();
    }

    // ---- Paths ----
    void Assign_Path(int path, float speed, float scale, float orientation, bool relative, int endAction);
    // One step along the path; true when an end was reached while path_speed was not 0.
    bool Adapt_Path() { return i_path_index >= 0 && FollowPath(); }
    void SetPathPosition(float v);
    void SetPathPositionPrevious(float v);
    void SetPathSpeed(float v) { i_path_speed = v; }

    // ---- Collision tests (room pixels; a marked instance never collides) ----
    // Each rejects by the box first (left and top edges in, right + 1 and bottom + 1 out),
    // then, when precise is asked and the collision sprite (the mask, else the sprite) is
    // precise, asks the sprite's pixel test. The point and instance tests read the
    // sprite's own precise flag, the rectangle, ellipse and line tests i_precise.
    bool Collision_Point(float x, float y, bool precise);
    bool Collision_Rectangle(float x1, float y1, float x2, float y2, bool precise);
    // The ellipse inscribed in the rectangle.
    bool Collision_Ellipse(float x1, float y1, float x2, float y2, bool precise);
    bool Collision_Line(float x1, float y1, float x2, float y2, bool precise);
    // Never with itself; both need a collision sprite with frames.
    bool Collision_Instance(CInstance* other, bool precise);

    // ---- Alarms ----
    int GetTimer(int i) const { return i >= 0 && i < INSTANCE_ALARMS ? i_alarm[i] : -1; }
    void SetTimer(int i, int v)
    {
        if (i >= 0 && i < INSTANCE_ALARMS) i_alarm[i] = v;
    }

    // Builds the body in the room's physics world (nothing without one).
    void CreatePhysicsBody(CRoom* room);

    // ---- The save record: the fields in their fixed order, then the variable list ----
    void Serialise(IBuffer* buffer);
    bool DeSerialise(IBuffer* buffer);

    // The fields every step reads of every instance come first, so that a pass over the
    // room touches one or two cache lines of each: after the base's variables and flags,
    // the flags every pass tests (in the base's tail), the box's entry in the broad phase
    // (a move of the step's code marks it), the links both ways, creation mark and
    // position (the first 64 bytes, with the table pointer; a with loop's collection of
    // its candidates, the drawing's walk and a move by the step's code read nothing
    // else)...
    bool i_bbox_dirty;
    bool i_visible;
    int m_broadSlot = -1;  // its entry in the running room's broad phase
    CInstance* m_pNext;
    uint64_t i_create_counter;
    float i_x;
    float i_y;
    CInstance* m_pPrev;  // the backward link (the drawing walks, list changes)
    // ... then the motion, the previous place and what the passes test before acting...
    float i_hspeed, i_vspeed;
    float i_image_alpha;
    float i_image_speed;
    float i_xprevious, i_yprevious;
    uint32_t i_image_blend;
    int i_path_index;
    float i_path_position;
    float i_path_positionprevious;
    float i_speed;
    float i_friction;
    float i_gravity;
    // (flags read only when an instance is made, destroyed or a room starts or ends)
    bool i_carried_over;  // a persistent instance brought into the room at its start
    bool i_persistent;
    bool i_destroyed;      // the destroy event has started
    bool i_created;        // the create event has run
    CObjectTS* m_pObject;  // null when the index names no object
    // ... then the image, which drawing reads with the lines before, and the box: with the
    // first line, all that a collision test reads of an instance it finds...
    bool i_solid;
    bool i_timeline_running;
    bool i_timeline_loop;
    bool i_precise;
    int i_mask_index;  // negative: the instance's own sprite
    int i_sprite_index;
    float i_image_index;
    float i_image_xscale;
    float i_image_yscale;
    float i_image_angle;
    int i_objectindex;  // beside the box: a collision's events are raised by it
    tagKVRECT i_bbox;
    // Where the instance stands in the lists that collision questions walk, kept so that
    // the broad phase can put the instances it finds back in their walking order:
    CObjectTS* m_pListedObject = nullptr;  // the object whose instance lists hold it
    uint64_t m_objectOrder = 0;            // rises with each joining of those lists
    // ... then the rest.
    int i_timeline_index;
    float i_depth;
    float i_sort_depth;  // the depth under which the room filed it
    int i_id;
    float i_xstart, i_ystart;
    float i_direction;
    float i_gravity_direction;
    int i_alarm[INSTANCE_ALARMS];
    CPhysicsObject* m_pPhysicsObject;
    float i_path_speed;
    float i_path_scale;
    float i_path_orientation;
    int i_path_endaction;
    float i_path_xstart, i_path_ystart;
    float i_timeline_position;
    float i_timeline_speed;
    CCode* m_pCreationCode;  // not owned: the room's
    CObjectTS* m_pPreviousObject;

    uint64_t m_listOrder = 0;  // rises with each filing in a room's list

    // Live instances by id; made before the game starts and kept for the whole run.
    static Hash<CInstance>* const ms_ID2Instance;
    // Copied into each new instance: an event pass skips instances above its mark.
    static uint64_t ms_CurrentCreateCounter;

private:
    // Tells the broad phase that the box is no longer the one it holds.
    void BoxChanged();
    void ApplyFrictionAndGravity();
    bool FollowPath();
    // Leaves the object's instance lists and forgets the object.
    void LeaveObject();
    void TakeObjectDefaults(const CObjectTS* object);
    int m_boundObject = -1;          // the table index m_pObject was found under
    int m_previousBoundObject = -1;  // the same for m_pPreviousObject
    template <class IO>
    void RecordFields(IO& io);
};

// A room's live instances, from the smallest depth to the largest; an instance joins
// after every instance of equal or smaller depth. Filing stamps the instance's
// m_listOrder, so that (filing depth, m_listOrder) is the order of the list while no
// depth is unordered (NaN); the running room's list tells its broad phase who joins and
// leaves.
class CInstanceList : public OLinkedList<CInstance, float, &CInstance::i_depth, &CInstance::i_sort_depth> {
    using Base = OLinkedList<CInstance, float, &CInstance::i_depth, &CInstance::i_sort_depth>;

public:
    CInstanceList() = default;
    ~CInstanceList() { Clear(eDelete_Delete); }
    void Add(CInstance* item);
    bool Delete(CInstance* item, eDeleteType deleteType);
    void Clear(eDeleteType deleteType);

private:
    static inline uint64_t ms_Filings = 0;  // the last m_listOrder handed out, by every list
};
typedef LinkedList<CInstance> CInstanceChain;

// The live instance joins the object's list and the with-descendants lists of the object
// and every ancestor (not once the object is deleted), as their last member;
// Object_RemoveInstance leaves the same lists.
void Object_AddInstance(CObjectTS* object, CInstance* instance);
void Object_RemoveInstance(CObjectTS* object, CInstance* instance);

// The live instance with this id, or null.
inline CInstance* Instance_Find(int id) { return CInstance::ms_ID2Instance->Find(static_cast<uint32_t>(id)); }

// The id's entry names this instance from now on: an entry the id already has is taken
// over, so that one id never names two instances.
void Instance_Register(CInstance* instance);
// Removes the id's entry when it names this instance.
void Instance_Unregister(CInstance* instance);

// Hands the script engine the instance world (runtime/instance_world.cpp); an installer
// in instance.cpp does it when the program starts.
void Instance_InstallWorld();

// Run teardown: deletes every instance the id table still holds, then empties it.
void FINALIZE_Instance_Class();

// The box of a sprite box (left, top, right, bottom, origin xo, yo) placed at (x, y) with
// scales and an angle in degrees.
tagKVRECT Instance_PlaceBox(const tagKVRECT& spriteBox, int xo, int yo, float x, float y, float sx, float sy,
                            float angle);
