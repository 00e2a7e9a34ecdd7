// Object resources: the template every instance is made from (sprite, mask, depth,
// flags, parent, physics settings), its event table by (type, number), the lists of its
// live instances, and the table of the game's objects by index.
#pragma once

#include "foundation/game_file.h"
#include "foundation/hash.h"
#include "foundation/linked_list.h"

#include <cstdint>
#include <memory>
#include <vector>

class CEvent;
class CInstance;

constexpr int OBJECT_EVENT_TYPES = 12;
constexpr int EVENT_COLLISION = 4;

// Bits of the object's flags.
enum : int { OBJECT_SOLID = 1, OBJECT_VISIBLE = 2, OBJECT_PERSISTENT = 4 };

struct RPhysicsPoint {
    float x, y;
};

class CObjectTS {
public:
    explicit CObjectTS(int index);
    virtual ~CObjectTS();
    CObjectTS(const CObjectTS&) = delete;
    CObjectTS& operator=(const CObjectTS&) = delete;

    // Back to the defaults: handlers deleted, instance lists emptied, name released.
    void Clear();
    // Every live instance of the object leaves its lists and keeps no pointer to it.
    void DetachInstances();
    // A managed copy of the text; empty or null leaves no name.
    void SetName(const char* name);
    // Takes ownership of a managed text.
    void SetNameRef(char* name);
    const char* GetName() const { return m_pName; }

    // Fills the object from its OBJT record at `record` (the header version decides
    // the layout); false when the record does not fit the file.
    bool LoadFromChunk(const GameFileView& file, uint32_t record);
    // Compiles every handler in type and number order; false at the first failure.
    bool Compile();

    // The object's own handler with code, or null.
    CEvent* GetEventDirect(int type, int number) const;
    // Through the parent chain; a collision also through the other object's ancestors.
    CEvent* GetEventRecursive(int type, int number) const;
    // Through the parent chain only.
    bool HasEventRecursive(int type, int number) const;
    // True when index is this object's parent, grandparent, ...
    bool IsDecendentOf(int index) const;
    // An index in 0..999999 also sets the parent object (null when there is none).
    void SetParent(int index);
    // The handler slot (type, number), grown as needed (for building objects in code).
    CEvent* AddEvent(int type, int number);
    int GetEventCount(int type) const;

    bool IsSolid() const { return (m_Flags & OBJECT_SOLID) != 0; }
    bool IsVisible() const { return (m_Flags & OBJECT_VISIBLE) != 0; }
    bool IsPersistent() const { return (m_Flags & OBJECT_PERSISTENT) != 0; }

    int m_Flags = OBJECT_VISIBLE;
    int m_SpriteIndex = -1;
    int m_Depth = 0;
    int m_ParentIndex = -1;
    int m_MaskIndex = -1;     // -1: the sprite itself
    char* m_pName = nullptr;  // managed
    int m_ID;

    bool m_UsesPhysics = false;
    bool m_Sensor = false;
    int m_Shape = 0;  // 0 circle, 1 box, 2 polygon
    int m_CollisionGroup = 0;
    float m_Density = 0.0f;
    float m_Restitution = 0.0f;
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.0f;
    float m_Friction = 0.0f;
    bool m_Awake = false;
    bool m_Kinematic = false;
    std::vector<RPhysicsPoint> m_PhysicsPoints;  // a circle's radius is the second point's x

    CObjectTS* m_pParent = nullptr;
    std::vector<std::unique_ptr<CEvent>> m_Events[OBJECT_EVENT_TYPES];
    // The runtime's instances join and leave them (Object_AddInstance, runtime/instance.h).
    SLinkedList<CInstance> m_Instances;           // exactly this object
    SLinkedList<CInstance> m_InstancesRecursive;  // this object and its descendants
};

// What an object does to the instances its lists hold, through their fields, which the
// runtime installs when it starts (runtime/instance.cpp); until then no instance exists
// and each does nothing.
struct ObjectInstanceHooks {
    // Every instance of the object leaves its lists and keeps no pointer to it.
    void (*detach)(CObjectTS* object);
    // The object's lists are emptied, and the instances it lists keep no pointer to it
    // as their lister.
    void (*empty)(CObjectTS* object);
    // The parent becomes `parent`: the instances of the object and its descendants leave
    // the with-descendants lists of the former ancestors and join those of the new ones.
    void (*reparent)(CObjectTS* object, CObjectTS* parent);
};

// Takes the runtime's hooks; a null member keeps the default.
void Object_SetInstanceHooks(const ObjectInstanceHooks& hooks);

// ---- The object table ----
// The table's state, which Object_Reset empties: the objects by index, the count of indices
// handed out, and the objects deleted while the game ran, kept until the table is emptied
// since the deleting code may be one of their own event handlers.
struct ObjectTableState {
    Hash<CObjectTS>* hash = nullptr;  // by index, 512 buckets
    int number = 0;                   // object indices handed out (the table may have gaps)
    std::vector<std::unique_ptr<CObjectTS>> deleted;
    // Stamps an instance's m_objectOrder each time it joins the lists, so that the order
    // of every object's instance lists is that of the stamps.
    uint64_t joins = 0;
    // Whether an instance sits in the with-descendants lists of exactly its listed object
    // and that object's ancestors; no longer once an object with descendants is deleted
    // (their instances stay in the lists of its former ancestors).
    bool listsFollowParents = true;
    // Moves whenever what a handler lookup up the parent chains answers may change: an
    // object's handlers or parent, an object added, deleted or the table emptied or
    // loaded. Caches of found handlers are good while it stays the same.
    uint64_t handlersGeneration = 1;
};
extern ObjectTableState g_ObjectTable;

void Object_Reset();
bool Object_Load(GameFileView& file, uint32_t body, uint32_t size);
bool Object_Prepare();
int Object_Number();
bool Object_Exists(int index);
CObjectTS* Object_Data(int index);
// "<undefined>" when there is no such object.
const char* Object_Name(int index);
int Object_Find(const char* name);
// The parent index of an existing object; -1 when there is none.
int Object_Parent(int index);
// A new empty object "__newobject<index>" at index g_ObjectNumber; its index.
int Object_Add();
// Takes the object out of the table (its live instances let go of it); false when there
// is none. Its handlers stay valid until the table is emptied.
bool Object_Delete(int index);
void FINALIZE_Object_Main();
void FINALIZE_Object_Class();
