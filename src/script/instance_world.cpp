// The instance world's defaults, which stand until the runtime installs its own: no
// instance, and every set empty.
#include "script/instance_world.h"

namespace {

CInstanceBase* NoInstance(int) { return nullptr; }
CInstanceBase* NoBase(CInstance*) { return nullptr; }
int NoId(CInstance*) { return 0; }
uint64_t NoList() { return 0; }
void NoCopy(std::vector<CInstanceBase*>*) {}
uint64_t NoObjectList(int) { return 0; }
void NoObjectCopy(int, std::vector<CInstanceBase*>*) {}
bool NoVisit(int, InstanceVisitor, void*) { return false; }

}  // namespace

// Constant-initialised, so that it stands before any installer runs.
constinit InstanceWorld g_InstanceWorld = {NoInstance,   NoBase,       NoId,         NoList, NoCopy,
                                           NoObjectList, NoObjectCopy, NoObjectCopy, NoVisit};

InstanceWorld Script_SetInstanceWorld(const InstanceWorld& world)
{
    const InstanceWorld previous = g_InstanceWorld;
    g_InstanceWorld = world;
    return previous;
}
