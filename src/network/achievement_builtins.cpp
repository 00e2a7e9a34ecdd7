// The achievement and cloud built-ins over the achievement cache and the online service.
// The posting and cloud-saving calls check that they get exactly their two arguments of
// the right kinds; the cloud calls answer the id the next request would take.
#include "network/achievement_builtins.h"

#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "network/achievement_cache.h"
#include "network/http_request.h"
#include "network/platform/achievement_service.h"

#include <cstring>
#include <memory>
#include <string>

// Passes script calls on to the achievement cache, the platform service and the cloud requests.
// Scores and percentages are reduced to one 32-bit value and handed to the cache instead of being
// posted from here. The cloud calls start a request whose answer CloudFuncAsync later turns into
// an event, and give the script the request id to match that event with.
BUILTIN(F_Kavo_LoginAchievements)
{
    if (Arg_CheckKinds(argc, args, "")) Achievement_Login();
}

BUILTIN(F_Kavo_LogoutAchievements) { Arg_CheckKinds(argc, args, ""); }

BUILTIN(F_Kavo_PostAchievement)
{
    if (!Arg_CheckKinds(argc, args, "sr")) return;
    const float percentage = Arg_Float(argc, args, 1);
    uint32_t bits;
    // Keeps the float's bit pattern instead of rounding it to an integer: 50.0 becomes 0x42480000.
    // UpdateAchievementCache copies the bits back into a float.
    std::memcpy(&bits, &percentage, sizeof bits);
    // While the system is unavailable the achievement is dropped, not kept for later.
    if (Get_AchievementSystem()) Kavo_CacheAchievement(Arg_TextOrEmpty(argc, args, 0), bits);
}

BUILTIN(F_Kavo_PostScore)
{
    if (!Arg_CheckKinds(argc, args, "sr")) return;
    // A negative score survives the unsigned form: -5 is held as 4294967291 and becomes -5 again
    // when posted.
    const uint32_t score = static_cast<uint32_t>(Arg_Trunc(argc, args, 1));
    if (Get_AchievementSystem()) Kavo_ScoreAchievement(Arg_TextOrEmpty(argc, args, 0), score);
}

BUILTIN(F_Kavo_AchievementsAvailable)
{
    if (Arg_CheckKinds(argc, args, "")) Result_Bool(result, Get_AchievementSystem());
}

BUILTIN(F_Kavo_AchievementsShowAchievements) { Achievement_Show_Achievement(); }
BUILTIN(F_Kavo_AchievementsShowLeaderboards) { Achievement_Show_Leaderboard(); }

BUILTIN(F_Kavo_CloudFileSave)
{
    if (!Arg_CheckKinds(argc, args, "ss")) return;
    const char* name = Arg_TextOrEmpty(argc, args, 0);
    char path[kFileNameBufferSize] = "";
    // A save file wins over a bundled file of the same name. If neither exists the path stays
    // empty, and the missing data is reported below.
    if (LoadSave::SaveFileExists(name))
        LoadSave::_GetSaveFileName(path, sizeof path, name);
    else if (LoadSave::BundleFileExists(name))
        LoadSave::_GetBundleFileName(path, sizeof path, name);
    int size = 0;
    std::unique_ptr<char, void (*)(void*)> data(path[0] != '\0' ? LoadSave::_ReadFile(path, &size) : nullptr,
                                                MemoryManager::Free);
    if (!data) {
        dbg_csol->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    // The text ends at the first zero byte or at the file's size, so a file with a zero at offset
    // 10 sends 10 bytes.
    const std::string text(data.get(), strnlen(data.get(), static_cast<size_t>(size)));
    // Must come before the save call: once that request has taken its id, the peek would give a
    // different one.
    Result_Real(result, HTTP_PeekNextId());
    Cloud_String_Save(text.c_str(), Arg_TextOrEmpty(argc, args, 1), CloudFuncAsync);
}

BUILTIN(F_Kavo_CloudStringSave)
{
    if (!Arg_CheckKinds(argc, args, "ss")) return;
    Result_Real(result, HTTP_PeekNextId());
    Cloud_String_Save(Arg_TextOrEmpty(argc, args, 0), Arg_TextOrEmpty(argc, args, 1), CloudFuncAsync);
}

BUILTIN(F_Kavo_CloudSynchronise)
{
    Result_Real(result, HTTP_PeekNextId());
    Cloud_Synchronise(CloudFuncAsync);
}
