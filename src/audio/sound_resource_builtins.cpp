// The sound members of the resource family: existence, name, kind and preload queries,
// discard and restore, and the run-time add, replace and delete of the older system.
// These test only whether the audio engine is selected, not whether audio is on.
#include "audio/audio_state.h"
#include "audio/sound_builtins.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

namespace {

// Gives scripts access to the older system's sounds, with a table at the end tying script names to
// handlers. Apart from adding, the handlers take a sound index as their first argument. The
// queries answer under either engine, while the handlers that change a sound return at once when
// g_UseNewAudio is set and leave `result` untouched.
CSound* Sound(int argc, const RValue* args) { return Sound_Data(Arg_Round(argc, args, 0)); }

BUILTIN(F_SoundExists)
{
    const int index = Arg_Round(argc, args, 0);
    // Either system may own the index when the new engine is selected; otherwise Audio_Exists is
    // not asked.
    Result_Bool(result, (g_UseNewAudio && Audio_Exists(index)) || Sound_Exists(index));
}

BUILTIN(F_SoundGetName) { Result_Text(result, Sound_Name(Arg_Round(argc, args, 0))); }

BUILTIN(F_SoundGetKind)
{
    const CSound* sound = Sound(argc, args);
    Result_Real(result, sound ? sound->m_kind : -1);
}

BUILTIN(F_SoundGetPreload)
{
    const CSound* sound = Sound(argc, args);
    // Three answers: 1 for preloaded, 0 for not preloaded, -1 when there is no such sound.
    Result_Real(result, sound ? (sound->m_preload ? 1 : 0) : -1);
}

BUILTIN(F_SoundDiscard)
{
    if (g_UseNewAudio) return;
    if (CSound* sound = Sound(argc, args)) sound->Discard();
}

BUILTIN(F_SoundRestore)
{
    if (g_UseNewAudio) return;
    if (CSound* sound = Sound(argc, args)) sound->Restore();
}

BUILTIN(F_SoundAdd)
{
    if (g_UseNewAudio) return;
    Result_Real(result, Sound_Add(Arg_Text(argc, args, 0), Arg_Round(argc, args, 1), Arg_Flag(argc, args, 2)));
}

BUILTIN(F_SoundReplace)
{
    if (g_UseNewAudio) return;
    const int index = Arg_Round(argc, args, 0);
    // Tested before the other arguments are read; a missing index shows the message and sets no
    // result.
    if (!Sound_Exists(index)) {
        Error_Show_Action("Trying to replace non-existing sound.", false);
        return;
    }
    Result_Bool(result,
                Sound_Replace(index, Arg_Text(argc, args, 1), Arg_Round(argc, args, 2), Arg_Flag(argc, args, 3)));
}

BUILTIN(F_SoundDelete)
{
    if (g_UseNewAudio) return;
    const int index = Arg_Round(argc, args, 0);
    if (!Sound_Exists(index)) {
        Error_Show_Action("Trying to delete non-existing sound.", false);
        return;
    }
    Result_Bool(result, Sound_Delete(index));
}

// The number is the argument count and must cover the highest index its handler reads:
// sound_replace reads 0 to 3, so 4. Two names share F_SoundGetName.
const FunctionEntry kSoundResourceFunctions[] = {
    {"sound_name", F_SoundGetName, 1},           {"sound_exists", F_SoundExists, 1},
    {"sound_get_name", F_SoundGetName, 1},       {"sound_get_kind", F_SoundGetKind, 1},
    {"sound_get_preload", F_SoundGetPreload, 1}, {"sound_discard", F_SoundDiscard, 1},
    {"sound_restore", F_SoundRestore, 1},        {"sound_add", F_SoundAdd, 3},
    {"sound_replace", F_SoundReplace, 4},        {"sound_delete", F_SoundDelete, 1},
};

}  // namespace

void InitSoundResourceFunctions() { Function_Add_Table(kSoundResourceFunctions); }
