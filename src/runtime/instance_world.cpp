// The instance world that the script engine reaches instances through: the id table,
// the current room's active list, the objects' instance lists and the instances whose
// object changed during the step (runtime/instance_lists.h), installed when the
// program starts.
#include "script/instance_world.h"
#include "runtime/instance_lists.h"

namespace {

CInstanceBase* Find(int id) { return Instance_Find(id); }

CInstanceBase* Base(CInstance* inst) { return inst; }

int Id(CInstance* inst) { return inst->i_id; }

uint64_t ActiveStamp() { return g_Run.Run_Room != nullptr ? g_Run.Run_Room->m_Active.Stamp() : 0; }

void ActiveCopy(std::vector<CInstanceBase*>* out)
{
    if (g_Run.Run_Room == nullptr) return;
    for (CInstance* inst = g_Run.Run_Room->m_Active.GetFirst(); inst != nullptr; inst = inst->m_pNext)
        out->push_back(inst);
}

uint64_t ObjectStamp(int index)
{
    const CObjectTS* object = Object_Data(index);
    return object != nullptr ? object->m_InstancesRecursive.Stamp() : 0;
}

void ObjectCopy(int index, std::vector<CInstanceBase*>* out)
{
    const CObjectTS* object = Object_Data(index);
    if (object == nullptr) return;
    for (auto* node = object->m_InstancesRecursive.GetFirst(); node != nullptr; node = node->next)
        out->push_back(node->item);
}

void ChangedInto(int index, std::vector<CInstanceBase*>* out)
{
    for (CInstance* inst : g_MainLoop.g_InstanceChangeArray)
        if (inst->i_objectindex == index) out->push_back(inst);
}

bool Visit(int selector, InstanceVisitor visit, void* context)
{
    auto each = [&](CInstance* inst) { return visit(inst, context); };
    if (selector == INSTANCE_ALL) return Room_VisitActive(each);
    return Object_VisitInstances(selector, each);
}

}  // namespace

void Instance_InstallWorld()
{
    Script_SetInstanceWorld({Find, Base, Id, ActiveStamp, ActiveCopy, ObjectStamp, ObjectCopy, ChangedInto, Visit});
}
