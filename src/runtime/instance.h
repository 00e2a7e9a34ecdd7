// One live instance of an object: its id and object, position and motion, image state,
// bounding box, alarms, path and timeline state, user variables, the flags by which the
// step creates, destroys and removes it, and the links of its room's depth-ordered list.
// The instance unit grows the motion, collision and path behaviour on these fields.
#pragma once

#include "foundation/linked_list.h"
#include "foundation/rect.h"

#include <cstdint>
#include <unordered_map>

class CCode;
class CObjectTS;
class CRoom;
class CVariableList;
class IBuffer;

// Instance selectors of game code.
enum : int {
    INSTANCE_SELF = -1,
    INSTANCE_OTHER = -2,
    INSTANCE_ALL = -3,
    INSTANCE_NOONE = -4,
    INSTANCE_GLOBAL = -5,
    INSTANCE_UNQUALIFIED = -6,
    INSTANCE_LOCAL = -7,
    INSTANCE_ID_BASE = 100000,
};

constexpr int INSTANCE_ALARMS = 12;

class CInstance {
public:
    // An instance with default fields and an empty variable list, bound to its object
    // (SetObjectIndex); with addToObject false it is not entered in the object's lists.
    CInstance(float x, float y, int id, int objectIndex, bool addToObject);
    virtual ~CInstance();
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;

    // Stores the index (-1 as 0), leaves the former object's lists and, when the index
    // names an object, takes its sprite, mask, depth and flags (joining its lists when asked).
    void SetObjectIndex(int index, bool joinObject);
    // Copies the other instance's whole state (not its create counter, physics body,
    // destroyed and created flags or list links).
    void Assign(const CInstance* other, bool joinObject);

    // Setters that mark the bounding box dirty when the value changes.
    void SetPosition(float x, float y);
    void SetImageScaleX(float v);
    void SetImageScaleY(float v);
    void SetImageAngle(float v);
    void SetSpriteIndex(int v);
    // Builds the physics body in a room with a physics world (nothing without one).
    void CreatePhysicsBody(CRoom* room);

    // The save record: the fields in their fixed order, then the variable list.
    void Serialise(IBuffer* buffer);
    bool DeSerialise(IBuffer* buffer);

    bool i_bbox_dirty;
    bool i_visible;
    bool i_solid;
    bool i_persistent;
    bool i_marked;       // marked for deletion
    bool i_deactivated;
    bool i_destroyed;
    bool i_carried_over;
    bool i_created;
    uint64_t i_create_counter;
    int i_id;
    int i_objectindex;
    CObjectTS* m_pObject;  // null when the index names no object
    int i_sprite_index;
    float i_image_index;
    float i_image_speed;
    float i_image_xscale;
    float i_image_yscale;
    float i_image_angle;
    float i_image_alpha;
    uint32_t i_image_blend;
    int i_mask_index;
    bool i_precise;
    float i_x;
    float i_y;
    float i_xstart, i_ystart;
    float i_xprevious, i_yprevious;
    float i_direction;
    float i_speed;
    float i_friction;
    float i_gravity_direction;
    float i_gravity;
    float i_hspeed, i_vspeed;
    tagKVRECT i_bbox;
    int i_alarm[INSTANCE_ALARMS];
    CVariableList* m_pVariables;  // the instance's user variables, owned
    int i_path_index;
    float i_path_position;
    float i_path_positionprevious;
    float i_path_speed;
    float i_path_scale;
    float i_path_orientation;
    int i_path_endaction;
    float i_path_xstart, i_path_ystart;
    int i_timeline_index;
    float i_timeline_position;
    float i_timeline_speed;
    bool i_timeline_running;
    bool i_timeline_loop;
    CCode* m_pCreationCode;  // not owned: the room's
    CObjectTS* m_pPreviousObject;
    CInstance* m_pNext;
    CInstance* m_pPrev;
    float i_depth;
    float i_sort_depth;  // the depth under which the room filed it

    // Live instances by id.
    static std::unordered_map<int, CInstance*> ms_ID2Instance;
    static uint64_t ms_CurrentCreateCounter;

private:
    void LeaveObject();
    int m_boundObject = -1;  // the table index m_pObject was found under
    template <class IO>
    void RecordFields(IO& io);
};

// A room's live instances, from the smallest depth to the largest.
typedef OLinkedList<CInstance, float, &CInstance::i_depth, &CInstance::i_sort_depth> CInstanceList;
typedef LinkedList<CInstance> CInstanceChain;
