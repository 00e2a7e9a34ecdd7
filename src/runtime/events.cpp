// Finding and performing object events, timeline moments, and the library
// initialisation code.
#include "runtime/events.h"

#include "foundation/memory_manager.h"
#include "gamedata/event.h"
#include "gamedata/event_context.h"
#include "gamedata/object.h"
#include "gamedata/timeline.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "script/code.h"
#include "script/error.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Handlers now running through Perform_Event_Object.
int g_nestingDepth = 0;

// The action libraries' initialisation texts; nothing fills the table.
std::vector<std::string> libcode;

// The object's parent, looked up by index: a negative index or one that names no
// object ends the chain.
const CObjectTS* ParentOf(const CObjectTS* object)
{
    return object->m_ParentIndex < 0 ? nullptr : Object_Data(object->m_ParentIndex);
}

// The first handler of (type, number) from the object up its chain. The walk is
// bounded by the number of objects, so a parent cycle cannot trap it.
CEvent* FindUpChain(const CObjectTS* from, int type, int number, int* owner)
{
    int steps = Object_Number() + 1;
    for (const CObjectTS* o = from; o && steps-- > 0; o = ParentOf(o))
        if (CEvent* event = o->GetEventDirect(type, number)) {
            *owner = o->m_ID;
            return event;
        }
    return nullptr;
}

// Sets the current object and event for a handler and puts them back afterwards.
class CurrentEventScope {
public:
    CurrentEventScope(int object, int type, int number)
        : m_object(g_EventContext.Current_Object), m_type(g_EventContext.Current_Event_Type),
          m_number(g_EventContext.Current_Event_Number)
    {
        g_EventContext.Current_Object = object;
        g_EventContext.Current_Event_Type = type;
        g_EventContext.Current_Event_Number = number;
    }
    ~CurrentEventScope()
    {
        g_EventContext.Current_Object = m_object;
        g_EventContext.Current_Event_Type = m_type;
        g_EventContext.Current_Event_Number = m_number;
    }
    CurrentEventScope(const CurrentEventScope&) = delete;
    CurrentEventScope& operator=(const CurrentEventScope&) = delete;

private:
    int m_object, m_type, m_number;
};

bool RoomChangePending() { return g_Run.New_Room != ROOM_CHANGE_NONE; }

}  // namespace

namespace {

// The chains' answer for (object, type, number), as found (kept out of line: the
// cached answer is the common case).
__attribute__((noinline)) CEvent* FindThroughChains(int object, int type, int number, int* owner)
{
    *owner = object;
    const CObjectTS* from = Object_Data(object);
    if (!from) return nullptr;
    if (CEvent* event = FindUpChain(from, type, number, owner)) return event;
    if (type != EVENT_COLLISION) return nullptr;
    const CObjectTS* other = Object_Data(number);
    if (!other) return nullptr;
    // A handler for colliding with an ancestor of the other object, nearest first.
    int steps = Object_Number() + 1;
    for (const CObjectTS* p = ParentOf(other); p && steps-- > 0; p = ParentOf(p))
        if (CEvent* event = FindUpChain(from, type, p->m_ID, owner)) return event;
    *owner = object;
    return nullptr;
}

// The answers found lately, absent handlers included (most instances have no handler
// for most events), by (object, type, number) in a table of direct slots. An entry
// holds while the object table's handlers generation is the one it was found under.
struct FoundHandler {
    uint64_t generation = 0;
    int object = 0, type = 0, number = 0;
    int owner = 0;
    CEvent* event = nullptr;
};
constexpr uint32_t kFoundSlots = 512;
FoundHandler g_found[kFoundSlots];

inline FoundHandler& SlotOf(int object, int type, int number)
{
    const uint32_t h = uint32_t(object) * 0x9E3779B1u ^ uint32_t(number) * 0x85EBCA77u ^ uint32_t(type) * 0xC2B2AE3Du;
    return g_found[(h ^ h >> 16) & (kFoundSlots - 1)];
}

}  // namespace

CEvent* Find_Event(int object, int type, int number, int* owner)
{
    FoundHandler& slot = SlotOf(object, type, number);
    if (slot.generation == g_ObjectTable.handlersGeneration && slot.object == object && slot.type == type &&
        slot.number == number) {
        *owner = slot.owner;
        return slot.event;
    }
    CEvent* event = FindThroughChains(object, type, number, owner);
    slot = {g_ObjectTable.handlersGeneration, object, type, number, *owner, event};
    return event;
}

void Perform_Event_Object(CInstance* self, CInstance* other, int object, int type, int number)
{
    int owner = object;
    if (CEvent* event = Find_Event(object, type, number, &owner))
        Perform_Found_Event(self, other, event, owner, type, number);
}

void Perform_Found_Event(CInstance* self, CInstance* other, CEvent* event, int owner, int type, int number)
{
    if (RoomChangePending()) return;
    if (++g_nestingDepth > EVENT_NESTING_LIMIT) {
        Error_Show_Action(
            "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting", true);
    } else {
        CurrentEventScope scope(owner, type, number);
        event->Execute(self, other);
    }
    --g_nestingDepth;
}

void Perform_Event(CInstance* self, CInstance* other, int type, int number)
{
    if (self == nullptr) return;
    Perform_Event_Object(self, other, self->i_objectindex, type, number);
}

void Perform_Event_All(int type, int number)
{
    if (RoomChangePending() || g_Run.Run_Room == nullptr) return;
    for (CInstance* inst = g_Run.Run_Room->m_Active.GetFirst(); inst != nullptr;) {
        CInstance* next = inst->m_pNext;
        if (!inst->i_marked && !inst->i_deactivated) Perform_Event(inst, inst, type, number);
        inst = next;
    }
}

void Perform_Event_TimeLine(CInstance* self, CInstance* other, int timeline, int moment)
{
    if (RoomChangePending()) return;
    const CTimeLine* line = TimeLine_Data(timeline);
    CEvent* event = line ? line->GetEvent(moment) : nullptr;
    if (!event) return;
    CurrentEventScope scope(timeline, EVENT_TIMELINE, line->GetStep(moment));
    event->Execute(self, other);
}

void Library_Execute_InitCode()
{
    for (size_t i = 0; i < libcode.size(); ++i) {
        if (libcode[i].empty()) continue;
        CCode code(libcode[i].c_str(), false);
        char name[32];
        std::snprintf(name, sizeof name, "Library.%d", int(i));
        if (code.Compile(name)) {
            CInstance temporary(0, 0, 0, 0, false);
            RValue result;
            Code_Execute(&temporary, &temporary, &code, &result);
        } else {
            std::string message = "COMPILATION ERROR in library initialization code\n";
            message += g_Errors.Code_Error_String ? g_Errors.Code_Error_String : "";
            Error_Show(message.c_str(), true);
        }
    }
}

void FINALIZE_Event_Action() { libcode.clear(); }
