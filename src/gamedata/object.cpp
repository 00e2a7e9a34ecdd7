// Objects: loading from the OBJT chunk, event lookup through parents, instance lists,
// and the object table.
#include "gamedata/object.h"

#include "audio/sound_lookup.h"
#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "gamedata/event.h"
#include "gamedata/event_context.h"
#include "gamedata/loader.h"
#include "gamedata/resource_lookup.h"
#include "script/constants.h"
#include "script/script.h"
#include "script/vm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Builds object definitions from file records and keeps them in one table keyed by object index,
// where event lookups climb from an object to its ancestors. Loading resets the table, adds and
// parses the objects, then resolves parent pointers and refuses parent cycles; compiling the
// handlers is a separate, later pass. Walks up the chain go by parent index through the table, so
// a removed parent simply ends them. Changes to handlers or parents raise a shared generation
// counter, and work on instance lists goes through replaceable hooks. The end of the file lets
// script constants resolve resource names.
ObjectTableState g_ObjectTable;

namespace {

// Event numbers beyond this are taken for a damaged record (collision numbers are
// object indices, every other kind stays below 256).
constexpr uint32_t kMaxEventNumber = 0xFFFFF;

void NoObjectHook(CObjectTS*) {}
void NoReparentHook(CObjectTS*, CObjectTS*) {}

// Do-nothing defaults let the class call a hook without a null test, even before real ones are
// installed.
ObjectInstanceHooks s_instanceHooks = {NoObjectHook, NoObjectHook, NoReparentHook};

Hash<CObjectTS>& Table()
{
    // Made on first use, and again if needed after FINALIZE_Object_Main has set the pointer to
    // null.
    if (!g_ObjectTable.hash) g_ObjectTable.hash = new Hash<CObjectTS>(512);
    return *g_ObjectTable.hash;
}

// The next object up the chain: looked up by the parent index, so a walk stops at a
// negative index or one that names no object. Bounded, so a cycle cannot trap it.
template <class Visit>
const CObjectTS* WalkUp(const CObjectTS* from, Visit visit)
{
    // A chain without repeats visits at most `number` objects, so the bound never cuts a sound one
    // short. With 3 objects in a circle the walk ends after 4 visits and returns null.
    int steps = g_ObjectTable.number + 1;
    for (const CObjectTS* o = from; o && steps-- > 0;
         o = o->m_ParentIndex < 0 ? nullptr : Object_Data(o->m_ParentIndex))
        if (visit(o)) return o;
    return nullptr;
}

}  // namespace

CObjectTS::CObjectTS(int index) : m_ID(index) {}

CObjectTS::~CObjectTS()
{
    // The detach hook runs while the name, parent and events are still in place; Clear then drops
    // them and calls the empty hook.
    DetachInstances();
    Clear();
}

void CObjectTS::DetachInstances() { s_instanceHooks.detach(this); }

void CObjectTS::Clear()
{
    m_Flags = OBJECT_VISIBLE;
    m_SpriteIndex = -1;
    m_Depth = 0;
    m_ParentIndex = -1;
    m_MaskIndex = -1;
    MemoryManager::Free(m_pName);
    m_pName = nullptr;
    m_UsesPhysics = false;
    m_PhysicsPoints.clear();
    m_pParent = nullptr;
    // The lists own their events, so a CEvent pointer obtained earlier is dead after this.
    for (auto& list : m_Events) list.clear();
    ++g_ObjectTable.handlersGeneration;
    s_instanceHooks.empty(this);
}

// Stores a copy. Null and "" both become a null name, which Object_Name reports as "".
void CObjectTS::SetName(const char* name)
{
    MemoryManager::Free(m_pName);
    m_pName = name && *name ? KVStrDup(name) : nullptr;
}

// Takes over the buffer instead of copying it. It is later released with MemoryManager::Free, so
// it must come from that allocator and the caller must not free it.
void CObjectTS::SetNameRef(char* name)
{
    MemoryManager::Free(m_pName);
    m_pName = name;
}

// Fills the object from the record at file offset `record`. It stops at the first fault with the
// fields read so far left in place, so after false the object is not fit for use.
bool CObjectTS::LoadFromChunk(const GameFileView& file, uint32_t record)
{
    Clear();
    const int v = g_Loader.g_wadVersion;
    // The fixed part grew with the format: 32 bytes below version 6, 68 from 6 to 8, 80 from 9.
    // Word 0 is not read here; Object_Load reads the name through it.
    const uint32_t fixedWords = v >= 9 ? 20 : v >= 6 ? 17 : 8;
    if (!file.Contains(record, 4 * fixedWords)) return file.Fault("object %d: its record lies outside the file", m_ID);
    auto word = [&](uint32_t w) { return file.u32(record + 4 * w); };
    auto real = [&](uint32_t w) { return file.f32(record + 4 * w); };

    uint32_t sprite = word(1);
    // The top bit is dropped only when the three bits below it are clear: 0x80000005 becomes
    // sprite 5, while 0xFFFFFFFF stays -1, meaning no sprite.
    if ((sprite & 0x70000000u) == 0) sprite &= 0x7FFFFFFFu;
    m_SpriteIndex = int32_t(sprite);
    m_Flags = (word(2) ? OBJECT_VISIBLE : 0) | (word(3) ? OBJECT_SOLID : 0) | (word(5) ? OBJECT_PERSISTENT : 0);
    m_Depth = int32_t(word(4));
    m_ParentIndex = int32_t(word(6));
    m_MaskIndex = int32_t(word(7));

    uint32_t at = record + 4 * fixedWords;
    if (v >= 6) {
        m_UsesPhysics = word(8) != 0;
        m_Sensor = word(9) != 0;
        m_Shape = int32_t(word(10));
        m_Density = real(11);
        m_Restitution = real(12);
        m_CollisionGroup = int32_t(word(13));
        m_LinearDamping = real(14);
        m_AngularDamping = real(15);
        const uint32_t n = word(16);
        if (v >= 9) {
            m_Friction = real(17);
            m_Awake = word(18) != 0;
            m_Kinematic = word(19) != 0;
        } else {
            // Records of versions 6 to 8 end at the point count and have no words for these three,
            // so they get fixed values.
            m_Friction = 0.2f;
            m_Awake = true;
            m_Kinematic = false;
        }
        // Multiplied in 64 bits so a damaged count cannot wrap: 0x20000000 points would come to 0
        // bytes in 32 bits. Checking before the resize also keeps such a count from asking for the
        // memory.
        if (!file.Contains(at, uint64_t(n) * 8))
            return file.Fault("object %d: its shape points run past the file", m_ID);
        m_PhysicsPoints.resize(n);
        for (uint32_t i = 0; i < n; ++i) m_PhysicsPoints[i] = {file.f32(at + 8 * i), file.f32(at + 8 * i + 4)};
        at += 8 * n;
    }

    // The event table: a list of types, each a list of {event number, event record}.
    const uint32_t types = file.u32(at);
    if (!file.Contains(at, 4 + uint64_t(types) * 4))
        return file.Fault("object %d: its event table runs past the file", m_ID);
    // A record with more types than the table holds is read for the first twelve only.
    for (uint32_t t = 0; t < types && t < OBJECT_EVENT_TYPES; ++t) {
        // The words in the table and its lists are used directly as file positions, not as offsets
        // from the record.
        const uint32_t list = file.u32(at + 4 + 4 * t);
        const uint32_t count = file.u32(list);
        if (!file.Contains(list, 4 + uint64_t(count) * 4))
            return file.Fault("object %d: its event list %u runs past the file", m_ID, t);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t entry = file.u32(list + 4 + 4 * i);
            const uint32_t number = file.u32(entry);
            // Tested before the number is used, so a failed read adds no event.
            if (file.Failed()) return false;
            // AddEvent grows the list to number + 1 slots, so this limit also bounds memory: at
            // most 1048576 slots for one type.
            if (number > kMaxEventNumber) return file.Fault("object %d: event number %u is out of range", m_ID, number);
            // A number repeated within a list gets the same event back, and the later record is
            // loaded into it.
            CEvent* event = AddEvent(int(t), int(number));
            if (!event->LoadFromChunk(file, entry + 4)) return false;
        }
    }
    return !file.Failed();
}

// Returns the event in that slot, making it if the slot is empty. Neither argument is checked, so
// the caller must keep the type below OBJECT_EVENT_TYPES and the number non-negative. Growing the
// list moves only the owning pointers, so events handed out earlier stay where they are.
CEvent* CObjectTS::AddEvent(int type, int number)
{
    ++g_ObjectTable.handlersGeneration;
    auto& list = m_Events[type];
    if (size_t(number) >= list.size()) list.resize(size_t(number) + 1);
    if (!list[size_t(number)]) list[size_t(number)] = std::make_unique<CEvent>();
    return list[size_t(number)].get();
}

// The list's length, empty slots included: an object whose only event of the type is number 7
// gives 8.
int CObjectTS::GetEventCount(int type) const
{
    return type >= 0 && type < OBJECT_EVENT_TYPES ? int(m_Events[type].size()) : 0;
}

bool CObjectTS::Compile()
{
    for (int t = 0; t < OBJECT_EVENT_TYPES; ++t)
        for (size_t k = 0; k < m_Events[t].size(); ++k) {
            CEvent* event = m_Events[t][k].get();
            if (!event) continue;
            // The type and number are published before each compile; Object_Prepare has already
            // set the object.
            g_EventContext.Current_Event_Type = t;
            g_EventContext.Current_Event_Number = int(k);
            if (!event->Compile()) return false;
        }
    return true;
}

CEvent* CObjectTS::GetEventDirect(int type, int number) const
{
    if (type < 0 || type >= OBJECT_EVENT_TYPES || number < 0 || size_t(number) >= m_Events[type].size()) return nullptr;
    CEvent* event = m_Events[type][size_t(number)].get();
    // An event without code counts as absent, so a lookup goes on to the parent's handler.
    return event && event->HasCode() ? event : nullptr;
}

// Searches this object's chain for the number itself, then, for collisions, for each ancestor of
// the other object, nearest first. If object 5 (parent 2) meets object 9 (parent 4), it tries 9 on
// 5 and 2, then 4 on 5 and 2.
CEvent* CObjectTS::GetEventRecursive(int type, int number) const
{
    CEvent* found = nullptr;
    auto lookFor = [&](int n) {
        WalkUp(this, [&](const CObjectTS* o) { return (found = o->GetEventDirect(type, n)) != nullptr; });
        return found;
    };
    if (lookFor(number)) return found;
    if (type != EVENT_COLLISION) return nullptr;
    const CObjectTS* other = Object_Data(number);
    if (!other) return nullptr;
    // A handler for colliding with an ancestor of the other object.
    WalkUp(other, [&](const CObjectTS* p) { return p != other && lookFor(p->m_ID) != nullptr; });
    return found;
}

// Looks for the given number only: a collision handler that names an ancestor of the other object
// is not counted, unlike in GetEventRecursive.
bool CObjectTS::HasEventRecursive(int type, int number) const
{
    return WalkUp(this, [&](const CObjectTS* o) { return o->GetEventDirect(type, number) != nullptr; }) != nullptr;
}

bool CObjectTS::IsDecendentOf(int index) const
{
    // Starting at the parent keeps an object from counting as its own descendant.
    const CObjectTS* parent = m_ParentIndex < 0 ? nullptr : Object_Data(m_ParentIndex);
    return WalkUp(parent, [&](const CObjectTS* o) { return o->m_ID == index; }) != nullptr;
}

void CObjectTS::SetParent(int index)
{
    CObjectTS* parent = index >= 0 && index <= 999999 ? Object_Data(index) : nullptr;
    // Called before the fields change, so the hook can still see the old parent. The new one is
    // null when the index names no object.
    s_instanceHooks.reparent(this, parent);
    m_ParentIndex = index;
    m_pParent = parent;
    ++g_ObjectTable.handlersGeneration;
}

void Object_SetInstanceHooks(const ObjectInstanceHooks& hooks)
{
    // A null entry leaves the present hook in place, so the hooks stay callable.
    if (hooks.detach) s_instanceHooks.detach = hooks.detach;
    if (hooks.empty) s_instanceHooks.empty = hooks.empty;
    if (hooks.reparent) s_instanceHooks.reparent = hooks.reparent;
}

// ---- The object table ----

namespace {

// Runs once all records are in the table, because an object may name a parent with a higher index.
void PatchParents()
{
    for (auto it = Table().GetIterator(); !it.Done(); it.Next()) {
        CObjectTS* o = it.Current();
        if (o->m_ParentIndex >= 0 && o->m_ParentIndex <= 99999)
            if (CObjectTS* parent = Object_Data(o->m_ParentIndex)) o->m_pParent = parent;
    }
}

// A game file whose parents run in a circle would send every walk up the chain round
// for ever: refused with the objects named.
bool CheckParentCycles(GameFileView& file)
{
    std::vector<uint8_t> state(size_t(g_ObjectTable.number), 0);  // 0 not seen, 1 on the walk, 2 done
    for (int i = 0; i < g_ObjectTable.number; ++i) {
        std::vector<int> walk;
        int at = i;
        while (Object_Exists(at) && state[size_t(at)] == 0) {
            state[size_t(at)] = 1;
            walk.push_back(at);
            at = Object_Data(at)->m_ParentIndex;
        }
        // State 1 can only come from this walk, since finished walks are marked 2. For parents 0
        // -> 1 -> 2 -> 1 the walk is 0, 1, 2 and meets 1 again; the message starts at 1 and leaves
        // out 0, which only leads into the circle.
        if (Object_Exists(at) && state[size_t(at)] == 1) {
            std::string names;
            for (auto k = std::find(walk.begin(), walk.end(), at); k != walk.end(); ++k)
                names += std::string(Object_Name(*k)) + " -> ";
            names += Object_Name(at);
            return file.Fault("the parents of objects form a cycle: %s", names.c_str());
        }
        for (int k : walk) state[size_t(k)] = 2;
    }
    return true;
}

}  // namespace

namespace {

// Parent pointers are dropped first: deleting objects one by one must not follow a
// pointer to one already gone.
void DeleteAllObjects()
{
    g_ObjectTable.deleted.clear();
    if (!g_ObjectTable.hash) return;
    for (auto it = g_ObjectTable.hash->GetIterator(); !it.Done(); it.Next()) it.Current()->m_pParent = nullptr;
    g_ObjectTable.hash->Clear(eDelete_Delete);
}

}  // namespace

void Object_Reset()
{
    DeleteAllObjects();
    Table();
    g_ObjectTable.number = 0;
    g_ObjectTable.listsFollowParents = true;
    ++g_ObjectTable.handlersGeneration;
}

bool Object_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    Object_Reset();
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    g_ObjectTable.number = int(list.Count());
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const uint32_t record = list.At(i);
        // A zero offset leaves a gap: the index still counts in `number`, but Object_Exists is
        // false for it.
        if (record == 0) continue;
        CObjectTS* object = new CObjectTS(int(i));
        // Added before it is parsed, so an object whose load fails still belongs to the table and
        // goes with the next reset.
        Table().Add(i, object);
        if (!object->LoadFromChunk(file, record)) return false;
        // Named after the load because LoadFromChunk begins with Clear, which would drop the name.
        object->SetName(file.StringAt(record));
        if (file.Failed()) return false;
    }
    PatchParents();
    ++g_ObjectTable.handlersGeneration;  // the handlers' code was read after they were added
    return CheckParentCycles(file);
}

bool Object_Prepare()
{
    log_csol->Output("Preparing %d objects:\n", g_ObjectTable.number);
    for (auto it = Table().GetIterator(); !it.Done(); it.Next()) {
        CObjectTS* o = it.Current();
        log_csol->Output("\tObjects %d: %s\n", o->m_ID, o->m_pName ? o->m_pName : "");
        g_EventContext.Current_Object = o->m_ID;
        if (!o->Compile()) return false;
    }
    PatchParents();
    return true;
}

int Object_Number() { return g_ObjectTable.number; }

CObjectTS* Object_Data(int index)
{
    // Negative indices are turned away before the cast, which would make -1 the key 4294967295.
    return index >= 0 && g_ObjectTable.hash ? g_ObjectTable.hash->Find(uint32_t(index)) : nullptr;
}

bool Object_Exists(int index) { return Object_Data(index) != nullptr; }

const char* Object_Name(int index)
{
    const CObjectTS* o = Object_Data(index);
    // Never null, so callers can build strings from it: "" is an object without a name,
    // "<undefined>" no object at all.
    return o && o->m_pName ? o->m_pName : o ? "" : "<undefined>";
}

int Object_Find(const char* name)
{
    if (!name || !g_ObjectTable.hash) return -1;
    for (auto it = g_ObjectTable.hash->GetIterator(); !it.Done(); it.Next())
        if (it.Current()->m_pName && std::strcmp(it.Current()->m_pName, name) == 0) return it.Current()->m_ID;
    return -1;
}

int Object_Parent(int index)
{
    const CObjectTS* o = Object_Data(index);
    // -1 stands both for a missing object and for one without a parent.
    return o ? o->m_ParentIndex : -1;
}

int Object_Add()
{
    // Deletion does not lower `number`, so an index is not handed out again until the table is
    // reset.
    const int index = g_ObjectTable.number++;
    CObjectTS* object = new CObjectTS(index);
    object->SetName(("__newobject" + std::to_string(index)).c_str());
    Table().Add(uint32_t(index), object);
    ++g_ObjectTable.handlersGeneration;
    return index;
}

bool Object_Delete(int index)
{
    CObjectTS* gone = Object_Data(index);
    if (!gone) return false;
    for (auto it = g_ObjectTable.hash->GetIterator(); !it.Done(); it.Next())
        if (it.Current()->m_pParent == gone) {
            // Only the pointer is dropped. The child keeps its parent index, and walks stop there
            // because the lookup no longer finds the object.
            it.Current()->m_pParent = nullptr;
            g_ObjectTable.listsFollowParents = false;
        }
    // Taken out of the table without being destroyed; the object then stays on the deleted list
    // until DeleteAllObjects clears it.
    g_ObjectTable.hash->Delete(uint32_t(index), eDelete_None);
    ++g_ObjectTable.handlersGeneration;
    gone->DetachInstances();
    gone->m_pParent = nullptr;
    g_ObjectTable.deleted.emplace_back(gone);
    return true;
}

void FINALIZE_Object_Main()
{
    DeleteAllObjects();
    delete g_ObjectTable.hash;
    g_ObjectTable.hash = nullptr;
    g_ObjectTable.number = 0;
}

void FINALIZE_Object_Class() {}

namespace {

// Resource kinds in the order their names shadow each other and the constants.
int FindResourceByName(const char* name)
{
    // The first kind with a match wins, so an object hides a sprite of the same name.
    int (*const finders[])(const char*) = {
        Object_Find, Sprite_Find, Sound_Find,    Audio_Find,  Background_Find,
        Path_Find,   Font_Find,   TimeLine_Find, Script_Find, Room_Find,
    };
    for (auto find : finders) {
        int index = find(name);
        if (index >= 0) return index;
    }
    return -1;
}

// The script's constants see the resources' names from the start.
struct ResourceFinderInstaller {
    // Runs during static initialization and only hands over the function; the tables are first
    // searched when a name is looked up.
    ResourceFinderInstaller() { Code_Constant_SetResourceFinder(FindResourceByName); }
} s_resourceFinderInstaller;

}  // namespace
