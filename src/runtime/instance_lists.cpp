// The runner's lists of instances whose object changed during a phase.
#include "runtime/instance_lists.h"

std::vector<CInstance*> g_InstanceChangeArray;
std::vector<CInstance*> g_InstanceChangeDepth;
