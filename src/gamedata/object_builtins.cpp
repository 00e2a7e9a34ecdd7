// Built-ins of the object resources: the defaults instances take from their object, the
// parent relation with its cycle check, making and deleting objects, and their events.
#include "gamedata/resource_builtins.h"

#include "foundation/console.h"
#include "gamedata/event.h"
#include "gamedata/object.h"
#include "gamedata/object_lists.h"
#include "gamedata/resource_bindings.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

namespace {
// The exists, name and delete built-ins are made from this record by reference as a template
// argument, so it must keep static storage at namespace scope.
const ResourceKind kObject = {"object", Object_Exists, Object_Name, Object_Delete, nullptr, nullptr};

// The object is looked up from the first argument, and every caller here tests for null before
// touching it.
CObjectTS* ObjectArg(int argc, const RValue* args) { return ResourceArg<CObjectTS, Object_Data>(argc, args); }

constexpr TRoutine F_ObjectExists = F_ResourceExists<kObject>;
constexpr TRoutine F_ObjectGetName = F_ResourceGetName<kObject>;
constexpr TRoutine F_ObjectDelete = F_ResourceDelete<kObject>;

template <int (*Get)(const CObjectTS&)>
constexpr TRoutine F_ObjectGet = F_ResourceGet<CObjectTS, Object_Data, Get>;

int Sprite(const CObjectTS& o) { return o.m_SpriteIndex; }
int Mask(const CObjectTS& o) { return o.m_MaskIndex; }
int Depth(const CObjectTS& o) { return o.m_Depth; }
int Parent(const CObjectTS& o) { return o.m_ParentIndex; }
// Gives 1 or 0 rather than the masked value: flags 6 with OBJECT_PERSISTENT mask to 4, and the
// script gets 1.
template <int Bit>
int FlagBit(const CObjectTS& o)
{
    return (o.m_Flags & Bit) != 0;
}

BUILTIN(F_ObjectIsAncestor)
{
    // Set first, so that a missing object answers -1 while an existing one overwrites it with true
    // or false.
    Result_Real(result, -1);
    if (const CObjectTS* object = ObjectArg(argc, args))
        Result_Bool(result, object->IsDecendentOf(Arg_Round(argc, args, 1)));
}

template <int CObjectTS::*Field>
BUILTIN(F_ObjectSetIndex)
{
    // The value is stored as it comes, -1 included, which for the mask means the sprite itself.
    if (CObjectTS* object = ObjectArg(argc, args)) object->*Field = Arg_Round(argc, args, 1);
}

template <int Bit>
BUILTIN(F_ObjectSetFlag)
{
    CObjectTS* object = ObjectArg(argc, args);
    if (!object) return;
    // Only the one bit changes: flags 2 become 3 when solid is set and 2 again when it is cleared.
    if (Arg_Flag(argc, args, 1))
        object->m_Flags |= Bit;
    else
        object->m_Flags &= ~Bit;
}

BUILTIN(F_ObjectSetDepth)
{
    if (CObjectTS* object = ObjectArg(argc, args)) object->m_Depth = Arg_Trunc(argc, args, 1);
}

BUILTIN(F_ObjectSetParent)
{
    const int index = Arg_Trunc(argc, args, 0);
    const int parent = Arg_Trunc(argc, args, 1);
    CObjectTS* object = Object_Data(index);
    if (!object) return;
    // Any negative parent is stored as -1. No cycle can come from having no parent, so the checks
    // below are skipped.
    if (parent < 0) {
        object->SetParent(-1);
        Create_Object_Lists();
        return;
    }
    const CObjectTS* newParent = Object_Data(parent);
    if (!newParent) {
        Error_Show_Action("Setting a non-existing parent.", false);
        return;
    }
    // If object 3 has parent 5, giving 5 the parent 3 is refused because 3 descends from 5. The
    // object itself is tested separately, since it is not its own descendant. A cycle would leave
    // walks up the parent chain without an end.
    if (parent == index || newParent->IsDecendentOf(index)) {
        Error_Show_Action("Creating a cycle in the parent relation.", false);
        return;
    }
    object->SetParent(parent);
    // Inherited handlers follow the parent, so the lists are made again, and only after the new
    // parent is in place.
    Create_Object_Lists();
}

BUILTIN(F_ObjectAdd) { Result_Real(result, Object_Add()); }

BUILTIN(F_ObjectEventClear)
{
    const CObjectTS* object = ObjectArg(argc, args);
    // Only the object's own handler is cleared; one inherited from an ancestor is left alone.
    CEvent* event = object ? object->GetEventDirect(Arg_Round(argc, args, 1), Arg_Round(argc, args, 2)) : nullptr;
    if (!event) return;
    event->Clear();
    Create_Object_Lists();
}

// Only prints a notice: it reads no argument and sets no result.
BUILTIN(F_ObjectEventAdd) { dbg_csol->Output("object_event_add :: deprecated function\n"); }

const FunctionEntry kObjectFunctions[] = {
    {"object_name", F_ObjectGetName, 1},
    {"object_exists", F_ObjectExists, 1},
    {"object_get_name", F_ObjectGetName, 1},
    {"object_get_sprite", F_ObjectGet<Sprite>, 1},
    {"object_get_solid", F_ObjectGet<FlagBit<OBJECT_SOLID>>, 1},
    {"object_get_visible", F_ObjectGet<FlagBit<OBJECT_VISIBLE>>, 1},
    {"object_get_depth", F_ObjectGet<Depth>, 1},
    {"object_get_persistent", F_ObjectGet<FlagBit<OBJECT_PERSISTENT>>, 1},
    {"object_get_mask", F_ObjectGet<Mask>, 1},
    {"object_get_parent", F_ObjectGet<Parent>, 1},
    {"object_is_ancestor", F_ObjectIsAncestor, 2},
    {"object_set_sprite", F_ObjectSetIndex<&CObjectTS::m_SpriteIndex>, 2},
    {"object_set_solid", F_ObjectSetFlag<OBJECT_SOLID>, 2},
    {"object_set_visible", F_ObjectSetFlag<OBJECT_VISIBLE>, 2},
    {"object_set_depth", F_ObjectSetDepth, 2},
    {"object_set_persistent", F_ObjectSetFlag<OBJECT_PERSISTENT>, 2},
    {"object_set_mask", F_ObjectSetIndex<&CObjectTS::m_MaskIndex>, 2},
    {"object_set_parent", F_ObjectSetParent, 2},
    {"object_add", F_ObjectAdd, 0},
    {"object_delete", F_ObjectDelete, 1},
    {"object_event_clear", F_ObjectEventClear, 3},
    {"object_event_add", F_ObjectEventAdd, 4},
};
}  // namespace

// The routines and their table have internal linkage, so the rest of the program reaches them
// through this call.
void InitObjectFunctions() { Function_Add_Table(kObjectFunctions); }
