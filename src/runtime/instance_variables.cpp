// The instance rows of the built-in variable table: each getter gives the field as a
// real, each setter takes the real part of the value.
#include "runtime/instance_variables.h"

#include "network/kavo_variables.h"
#include "runtime/event_dispatch.h"
#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "script/builtin_args.h"
#include "script/rvalue.h"
#include "script/variable_registry.h"

namespace {

float Single(const RValue* v) { return static_cast<float>(v->GetReal()); }

bool GV_X(CInstance* inst, int, RValue* out)
{
    out->SetReal(inst->i_x);
    return true;
}
bool SV_X(CInstance* inst, int, RValue* v)
{
    inst->SetPosition(Single(v), inst->i_y);
    return true;
}
bool GV_Y(CInstance* inst, int, RValue* out)
{
    out->SetReal(inst->i_y);
    return true;
}
bool SV_Y(CInstance* inst, int, RValue* v)
{
    inst->SetPosition(inst->i_x, Single(v));
    return true;
}

bool GV_Depth(CInstance* inst, int, RValue* out)
{
    out->SetReal(inst->i_depth);
    return true;
}
// A new depth refiles the instance in the room's list after the current phase.
bool SV_Depth(CInstance* inst, int, RValue* v)
{
    const float depth = Single(v);
    if (depth == inst->i_depth) return true;
    inst->i_depth = depth;
    g_InstanceChangeDepth.push_back(inst);
    return true;
}

// An index outside 0..11 means alarm 0.
int AlarmIndex(int index) { return index >= 0 && index < INSTANCE_ALARMS ? index : 0; }
bool GV_Alarm(CInstance* inst, int index, RValue* out)
{
    out->SetReal(inst->GetTimer(AlarmIndex(index)));
    return true;
}
bool SV_Alarm(CInstance* inst, int index, RValue* v)
{
    inst->SetTimer(AlarmIndex(index), RoundFloat_Int32(v->GetReal()));
    return true;
}

// async_load: the same for every instance.
bool GV_AsyncLoad(CInstance*, int, RValue* out)
{
    out->SetReal(g_HTTP_AsyncLoad);
    return true;
}

struct VariableRow {
    const char* name;
    TGetVarRoutine get;
    TSetVarRoutine set;
};

const VariableRow kInstanceRows[] = {
    {"x", GV_X, SV_X},
    {"y", GV_Y, SV_Y},
    {"alarm", GV_Alarm, SV_Alarm},
    {"depth", GV_Depth, SV_Depth},
    {"async_load", GV_AsyncLoad, nullptr},
};

}  // namespace

void InitLocalVariables()
{
    for (const VariableRow& row : kInstanceRows) Variable_BuiltIn_Add(row.name, row.get, row.set, row.set != nullptr);
}

void INITIALIZE_Variable_BuiltIn()
{
    InitLocalVariables();
    InitKavoBuiltInVariables();
}
