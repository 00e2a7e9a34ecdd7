// What the script engine needs of instances: the selectors of game code, the part of
// an instance that game code reaches directly (its variables and the flags that make it
// addressable), and the instance world, the table through which the engine finds
// instances by id and walks the sets that selectors name. The runtime's CInstance
// derives from CInstanceBase, and the runtime fills the world when it starts
// (runtime/instance_world.cpp); until then no instance exists and the world is empty.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
class CVariableList;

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

// The first base of every instance. The engine walks with loops and reads variables
// through it on its hot paths, and hands the instance on to built-ins and variable
// getters as the CInstance it belongs to.
class CInstanceBase {
public:
    CInstanceBase(CInstance* instance, CVariableList& variables) : m_pInstance(instance), m_variables(variables) {}
    CInstanceBase(const CInstanceBase&) = delete;
    CInstanceBase& operator=(const CInstanceBase&) = delete;

    CInstance* const m_pInstance;  // the instance this is the base of
    // The user variables, owned by the instance, in a block of their own rather than
    // inside the instance: a larger instance slows every pass over thousands of them
    // (their step and drawing) by more than a with loop would gain.
    CVariableList& m_variables;
    bool i_marked = false;  // marked for removal after the step
    bool i_deactivated = false;
};

// Called for each instance of a set until it returns true.
typedef bool (*InstanceVisitor)(CInstanceBase* inst, void* context);

// Sets of instances as the runtime keeps them. Each list comes with a stamp that changes
// whenever the list does (never 0, and never reused), so that a copy taken while it had
// the stamp stands for the list.
struct InstanceWorld {
    // The live instance with this id, or null.
    CInstanceBase* (*find)(int id);
    // The base of an instance (not null), and its id.
    CInstanceBase* (*base)(CInstance* inst);
    int (*id)(CInstance* inst);
    // The current room's active list: its stamp (0 without a room), and its instances
    // in list order appended to `out`.
    uint64_t (*activeStamp)();
    void (*activeCopy)(std::vector<CInstanceBase*>* out);
    // The list of an object's instances with its descendants', in the order they
    // joined: its stamp (0 for an index that names no object) and its instances.
    uint64_t (*objectStamp)(int index);
    void (*objectCopy)(int index, std::vector<CInstanceBase*>* out);
    // Appends the instances changed into exactly this object during the phase that
    // have not joined its lists yet.
    void (*changedInto)(int index, std::vector<CInstanceBase*>* out);
    // Visits the set a selector names, live (each successor taken before its instance is
    // visited), until visit returns true; true when it did: -3 the current room's active
    // list, an object index its instances and its descendants', then the instances
    // changed into it.
    bool (*visit)(int selector, InstanceVisitor visit, void* context);
};

extern InstanceWorld g_InstanceWorld;

// Installs a world (every entry set); returns the one it replaces.
InstanceWorld Script_SetInstanceWorld(const InstanceWorld& world);

// The base of an instance, null for null.
inline CInstanceBase* Instance_Base(CInstance* inst) { return inst ? g_InstanceWorld.base(inst) : nullptr; }
