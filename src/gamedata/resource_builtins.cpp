// The registration of the resource family and the asset lookups by name.
#include "gamedata/resource_builtins.h"

#include "audio/sound_builtins.h"
#include "audio/sound_lookup.h"
#include "gamedata/resource_args.h"
#include "gamedata/resource_lookup.h"
#include "script/constants.h"
#include "script/function_registry.h"
#include "script/script_builtins.h"

namespace {

RESOURCE_BINDING(F_ResourceGetIndex)
{
    result.SetReal(-1);
    if (argc != 1 || !args[0].IsString()) return;
    RValue value;
    if (Code_Constant_Find(args[0].GetString(), &value)) result.CopyFrom(value);
    value.Free();
}

// The kind of the first table holding the name, in the order the names shadow each other.
RESOURCE_BINDING(F_ResourceGetType)
{
    result.SetReal(-1);
    if (argc != 1 || !args[0].IsString()) return;
    const char* name = args[0].GetString();
    struct Kind {
        int (*find)(const char*);
        int type;
    };
    const Kind kinds[] = {{Object_Find, 0},     {Sprite_Find, 1}, {Sound_Find, 2}, {Audio_Find, 2},
                          {Background_Find, 4}, {Path_Find, 5},   {Font_Find, 7},  {TimeLine_Find, 8},
                          {Script_Find, 6},     {Room_Find, 3}};
    for (const Kind& kind : kinds)
        if (kind.find(name) >= 0) {
            result.SetReal(kind.type);
            return;
        }
}

const FunctionEntry kScriptFunctions[] = {
    {"script_name", F_ScriptGetName, 1},     {"script_exists", F_ScriptExists, 1},
    {"script_get_name", F_ScriptGetName, 1}, {"script_get_text", F_ScriptGetText, 1},
    {"script_execute", F_ScriptExecute, -1},
};

const FunctionEntry kAssetFunctions[] = {
    {"asset_get_index", F_ResourceGetIndex, 1},
    {"asset_get_type", F_ResourceGetType, 1},
};

// The family's tables in registration order; null: that kind's members are not built yet.
void (*const kSteps[])() = {
    RegisterSpriteFunctions,
    RegisterBackgroundFunctions,
    RegisterSoundFunctions,
    RegisterFontFunctions,
    RegisterScriptResourceFunctions,
    nullptr,  // the path members
    nullptr,  // the timeline members
    nullptr,  // the object members
    nullptr,  // the room members
    RegisterAssetFunctions,
};

}  // namespace

void RegisterScriptResourceFunctions() { Function_Add_Table(kScriptFunctions); }
void RegisterAssetFunctions() { Function_Add_Table(kAssetFunctions); }

void InitResourceFunctions()
{
    for (void (*step)() : kSteps)
        if (step) step();
}
