// The registration of the resource family and the asset lookups by name.
#include "gamedata/resource_builtins.h"

#include "audio/sound_builtins.h"
#include "audio/sound_lookup.h"
#include "gamedata/resource_lookup.h"
#include "script/builtin_args.h"
#include "script/constants.h"
#include "script/function_registry.h"
#include "script/script_builtins.h"

namespace {

// Asks the constants table rather than each resource table, so the answer is whatever value is
// registered under that name. The result starts at -1 and stays so for a wrong argument count, a
// non-text argument or an unknown name.
BUILTIN(F_ResourceGetIndex)
{
    Result_Real(result, -1);
    if (argc != 1 || !Arg_IsText(argc, args, 0)) return;
    RValue value;
    if (Code_Constant_Find(Arg_Text(argc, args, 0), &value)) result.CopyFrom(value);
    // Runs on both paths, found or not, and only after result has taken the value.
    value.Free();
}

// The kind of the first table holding the name, in the order the names shadow each other.
BUILTIN(F_ResourceGetType)
{
    Result_Real(result, -1);
    if (argc != 1 || !Arg_IsText(argc, args, 0)) return;
    const char* name = Arg_Text(argc, args, 0);
    struct Kind {
        int (*find)(const char*);
        int type;
    };
    // Position decides, not the type number: a name held by both a script and a room gives 6,
    // because Script_Find is asked before Room_Find. Both sound lookups answer 2.
    const Kind kinds[] = {{Object_Find, 0},     {Sprite_Find, 1}, {Sound_Find, 2}, {Audio_Find, 2},
                          {Background_Find, 4}, {Path_Find, 5},   {Font_Find, 7},  {TimeLine_Find, 8},
                          {Script_Find, 6},     {Room_Find, 3}};
    for (const Kind& kind : kinds)
        if (kind.find(name) >= 0) {
            Result_Real(result, kind.type);
            return;
        }
}

// script_name and script_get_name are two names for one binding, so a change to F_ScriptGetName
// reaches both.
const FunctionEntry kScriptFunctions[] = {
    {"script_name", F_ScriptGetName, 1},     {"script_exists", F_ScriptExists, 1},
    {"script_get_name", F_ScriptGetName, 1}, {"script_get_text", F_ScriptGetText, 1},
    {"script_execute", F_ScriptExecute, -1},
};

const FunctionEntry kAssetFunctions[] = {
    {"asset_get_index", F_ResourceGetIndex, 1},
    {"asset_get_type", F_ResourceGetType, 1},
};

// The family's tables in registration order.
void (*const kSteps[])() = {
    InitSpriteFunctions,         InitBackgroundFunctions, InitSoundResourceFunctions, InitFontFunctions,
    InitScriptResourceFunctions, InitPathFunctions,       InitTimeLineFunctions,      InitObjectFunctions,
    InitRoomFunctions,           InitAssetFunctions,
};

}  // namespace

void InitScriptResourceFunctions() { Function_Add_Table(kScriptFunctions); }
void InitAssetFunctions() { Function_Add_Table(kAssetFunctions); }

void InitResourceFunctions()
{
    // Runs the steps from first to last, so the array order is the registration order.
    for (void (*step)() : kSteps) step();
}
