// Minimal external_* built-ins until the external library unit lands: the 21
// names in their fixed order, each leaving its result the real 0. The
// external library unit replaces this file.
#include "script/external_builtins.h"

#include "script/function_registry.h"

namespace {

void F_ExternalNotYet(RValue&, CInstance*, CInstance*, int, RValue*) {}

const struct {
    const char* name;
    int argc;
} kExternal[] = {
    {"external_define", -1}, {"external_call", -1},   {"external_free", 1},    {"external_define0", 3},
    {"external_call0", 1},   {"external_define1", 4}, {"external_call1", 2},   {"external_define2", 5},
    {"external_call2", 3},   {"external_define3", 6}, {"external_call3", 4},   {"external_define4", 7},
    {"external_call4", 5},   {"external_define5", 3}, {"external_call5", 6},   {"external_define6", 3},
    {"external_call6", 7},   {"external_define7", 3}, {"external_call7", 8},   {"external_define8", 3},
    {"external_call8", 9},
};

}  // namespace

void AddExternalFunctions()
{
    for (const auto& f : kExternal) Function_Add(f.name, F_ExternalNotYet, f.argc);
}
