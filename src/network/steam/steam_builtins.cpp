// The steam_ built-ins. Every binding but steam_initialised answers -1 (the text ones an
// empty string) when its arguments are of the wrong number or kind or Steam is not up.
#include "network/steam/steam_builtins.h"

#include <string>

#include "network/steam/steam_remote_storage.h"
#include "network/steam/steam_session.h"
#include "network/steam/steam_user_stats.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// The checks every binding but steam_initialised makes: true when the binding may go on.
bool SteamCall(int argc, RValue* args, const char* kinds)
{
    // The argument check runs first, so bad arguments are examined even while Steam is down. The
    // kinds string holds one letter per argument: s for a text, r for a number, and an empty
    // string for a call without arguments.
    return Arg_CheckKinds(argc, args, kinds) && Steam_IsInitialised();
}

// The same over the preset result: -1, or for the text bindings the empty string.
bool SteamReal(RValue& result, int argc, RValue* args, const char* kinds)
{
    // The failure answer goes in before the checks, so a binding can simply stop when this returns
    // false. A binding that goes on overwrites it with what its wrapper answers.
    Result_Real(result, -1);
    return SteamCall(argc, args, kinds);
}

// The counterpart of SteamReal for bindings that answer text. A script then gets a text back even
// when the call fails, never the number -1.
bool SteamText(RValue& result, int argc, RValue* args, const char* kinds)
{
    // Set ahead of the checks, so that each way out leaves a text in the result.
    Result_Text(result, "");
    return SteamCall(argc, args, kinds);
}

// Shorthands that keep the bindings below to a line or two. They are used after the kinds were
// checked, so the index is within the arguments given.
const char* Text(int argc, RValue* args, int i) { return Arg_TextOrEmpty(argc, args, i); }
double Rounded(int argc, RValue* args, int i) { return Arg_Round(argc, args, i); }

// The bindings that only pass their arguments on: none, a name, or a name and two
// rounded numbers (one or two).
template <double (*Wrapper)()>
BUILTIN(F_Steam_Question)
{
    // The wrapper is a template argument, so each instantiation is a plain function of its own
    // that fits the table. The wrapper's own failure value replaces the preset -1.
    if (SteamReal(result, argc, args, "")) Result_Real(result, Wrapper());
}

template <double (*Wrapper)(const char*)>
BUILTIN(F_Steam_Named)
{
    // One text argument, handed to the wrapper as a C string.
    if (SteamReal(result, argc, args, "s")) Result_Real(result, Wrapper(Text(argc, args, 0)));
}

// For wrappers that want a whole number but take it as a double. The rounding happens here, so a
// wrapper that truncates later loses nothing: 10.7 arrives as 11, where truncation alone would
// make it 10.
template <double (*Wrapper)(const char*, double)>
BUILTIN(F_Steam_NamedRounded)
{
    if (SteamReal(result, argc, args, "sr")) Result_Real(result, Wrapper(Text(argc, args, 0), Rounded(argc, args, 1)));
}

template <double (*Wrapper)(const char*, double, double)>
BUILTIN(F_Steam_NamedRange)
{
    // Both numbers are rounded separately and keep their script order. The wrapper gives them
    // their meaning, such as first and last for a score download or sort and display for a new
    // leaderboard.
    if (SteamReal(result, argc, args, "srr"))
        Result_Real(result, Wrapper(Text(argc, args, 0), Rounded(argc, args, 1), Rounded(argc, args, 2)));
}

BUILTIN(F_Steam_ActivateOverlay)
{
    // This number is truncated, not rounded as in the templates above: 1.9 selects 1, not 2.
    if (SteamReal(result, argc, args, "r"))
        Result_Real(result, Steam_Friends_ActivateGameOverlay(Arg_Trunc(argc, args, 0)));
}

// Names one instantiation of the template as a constant function pointer, so that the table below
// reads like a list of ordinary bindings. The other constants of this form do the same.
constexpr auto F_Steam_OverlayEnabled = F_Steam_Question<Steam_Utils_IsOverlayEnabled>;

BUILTIN(F_Steam_GetPersonalName)
{
    if (SteamText(result, argc, args, "")) Result_Text(result, Steam_Friends_GetPersonaName());
}

// Goes through neither SteamReal nor the argument check, because it has to give a usable answer
// while Steam is down: false, not -1.
BUILTIN(F_Steam_Initialised) { Result_Bool(result, Steam_IsInitialised()); }

constexpr auto F_Steam_IsCloudEnabledForApp = F_Steam_Question<Steam_RemoteStorage_IsCloudEnabledForApp>;
constexpr auto F_Steam_IsCloudEnabledForAccount = F_Steam_Question<Steam_RemoteStorage_IsCloudEnabledForAccount>;
constexpr auto F_Steam_FilePersisted = F_Steam_Named<Steam_RemoteStorage_FilePersisted>;
constexpr auto F_Steam_GetQuotaTotal = F_Steam_Question<Steam_RemoteStorage_GetQuotaTotal>;
constexpr auto F_Steam_GetQuotaFree = F_Steam_Question<Steam_RemoteStorage_GetQuotaFree>;

BUILTIN(F_Steam_FileWrite)
{
    // The second text is passed with its length, so the wrapper need not measure it. The third
    // script argument is a separate, rounded number and is not that length.
    if (SteamReal(result, argc, args, "ssr"))
        Result_Real(result, Steam_RemoteStorage_FileWrite(Text(argc, args, 0), Text(argc, args, 1),
                                                          Arg_TextLength(argc, args, 1), Rounded(argc, args, 2)));
}

BUILTIN(F_Steam_FileWriteFile)
{
    // Takes two texts and no length, unlike steam_file_write.
    if (SteamReal(result, argc, args, "ss"))
        Result_Real(result, Steam_RemoteStorage_FileWriteFile(Text(argc, args, 0), Text(argc, args, 1)));
}

BUILTIN(F_Steam_FileRead)
{
    if (!SteamText(result, argc, args, "s")) return;
    std::string text;
    // A failed read leaves the preset empty string, so a script can't tell it from a file that is
    // empty.
    if (Steam_RemoteStorage_FileRead(Text(argc, args, 0), &text)) Result_Text(result, text);
}

constexpr auto F_Steam_FileDelete = F_Steam_Named<Steam_RemoteStorage_FileDelete>;
constexpr auto F_Steam_FileExists = F_Steam_Named<Steam_RemoteStorage_FileExists>;
constexpr auto F_Steam_FileSize = F_Steam_Named<Steam_RemoteStorage_FileSize>;
constexpr auto F_Steam_FileShare = F_Steam_Named<Steam_RemoteStorage_FileShare>;

BUILTIN(F_Steam_PublishWorkshopFile)
{
    // The four texts go on in the order the script gave them.
    if (SteamReal(result, argc, args, "ssss"))
        Result_Real(result, Steam_RemoteStorage_PublishWorkshopFile(Text(argc, args, 0), Text(argc, args, 1),
                                                                    Text(argc, args, 2), Text(argc, args, 3)));
}

constexpr auto F_Steam_IsScreenshotRequested = F_Steam_Question<Steam_Screenshots_IsScreenshotRequested>;
constexpr auto F_Steam_SendScreenshotToSteam = F_Steam_NamedRange<Steam_Screenshots_SendScreenshotToSteam>;
constexpr auto F_Steam_IsLoggedOn = F_Steam_Question<Steam_User_IsLoggedOn>;
constexpr auto F_Steam_GetSteamID = F_Steam_Question<Steam_User_GetSteamID>;
constexpr auto F_Steam_SetAchievement = F_Steam_Named<Steam_UserStats_SetAchievement>;
constexpr auto F_Steam_GetAchievement = F_Steam_Named<Steam_UserStats_GetAchievement>;
constexpr auto F_Steam_ClearAchievement = F_Steam_Named<Steam_UserStats_ClearAchievement>;

// The integer form rounds its value before the wrapper sees it, so 2.7 is set as 3.
constexpr auto F_Steam_SetStatInt = F_Steam_NamedRounded<Steam_UserStats_SetStatInt>;

BUILTIN(F_Steam_SetStatFloat)
{
    // Uses Arg_Real where the integer form rounds, so the fraction survives: 2.7 stays 2.7.
    if (SteamReal(result, argc, args, "sr"))
        Result_Real(result, Steam_UserStats_SetStatFloat(Text(argc, args, 0), Arg_Real(argc, args, 1)));
}

BUILTIN(F_Steam_SetStatAvgRate)
{
    // Both numbers keep their fractions, which is why the F_Steam_NamedRange template, with its
    // rounding, does not serve here.
    if (SteamReal(result, argc, args, "srr"))
        Result_Real(result, Steam_UserStats_SetStatAvgRate(Text(argc, args, 0), Arg_Real(argc, args, 1),
                                                           Arg_Real(argc, args, 2)));
}

constexpr auto F_Steam_GetStatInt = F_Steam_Named<Steam_UserStats_GetStatInt>;
constexpr auto F_Steam_GetStatFloat = F_Steam_Named<Steam_UserStats_GetStatFloat>;
constexpr auto F_Steam_GetStatAvgRate = F_Steam_Named<Steam_UserStats_GetStatAvgRate>;
constexpr auto F_Steam_ResetAllStats = F_Steam_Question<Steam_UserStats_ResetAllStats>;
constexpr auto F_Steam_ResetAllStatsAchievements = F_Steam_Question<Steam_UserStats_ResetAllStatsAndAchievements>;
constexpr auto F_Steam_StatsReady = F_Steam_Question<Steam_UserStats_StatsReady>;
constexpr auto F_Steam_CreateLeaderboard = F_Steam_NamedRange<Steam_UserStats_CreateLeaderboard>;

constexpr auto F_Steam_UploadScore = F_Steam_NamedRounded<Steam_UserStats_UploadScore>;

constexpr auto F_Steam_DownloadScoresUserRange = F_Steam_NamedRange<Steam_UserStats_DownloadScoresAroundUser>;
constexpr auto F_Steam_DownloadScores = F_Steam_NamedRange<Steam_UserStats_DownloadScores>;
constexpr auto F_Steam_DownloadFriendsScores = F_Steam_NamedRange<Steam_UserStats_DownloadFriendsScores>;

// Each row holds the script name, the binding and its number of arguments. That number has to
// agree with the length of the kinds string the binding checks: steam_file_write has 3 for "ssr".
// Change both together.
const FunctionEntry kSteamFunctions[] = {
    {"steam_activate_overlay", F_Steam_ActivateOverlay, 1},
    {"steam_is_overlay_enabled", F_Steam_OverlayEnabled, 0},
    {"steam_get_persona_name", F_Steam_GetPersonalName, 0},
    {"steam_initialised", F_Steam_Initialised, 0},
    {"steam_is_cloud_enabled_for_app", F_Steam_IsCloudEnabledForApp, 0},
    {"steam_is_cloud_enabled_for_account", F_Steam_IsCloudEnabledForAccount, 0},
    {"steam_file_persisted", F_Steam_FilePersisted, 1},
    {"steam_get_quota_total", F_Steam_GetQuotaTotal, 0},
    {"steam_get_quota_free", F_Steam_GetQuotaFree, 0},
    {"steam_file_write", F_Steam_FileWrite, 3},
    {"steam_file_write_file", F_Steam_FileWriteFile, 2},
    {"steam_file_read", F_Steam_FileRead, 1},
    {"steam_file_delete", F_Steam_FileDelete, 1},
    {"steam_file_exists", F_Steam_FileExists, 1},
    {"steam_file_size", F_Steam_FileSize, 1},
    {"steam_file_share", F_Steam_FileShare, 1},
    {"steam_publish_workshop_file", F_Steam_PublishWorkshopFile, 4},
    {"steam_is_screenshot_requested", F_Steam_IsScreenshotRequested, 0},
    {"steam_send_screenshot", F_Steam_SendScreenshotToSteam, 3},
    {"steam_is_user_logged_on", F_Steam_IsLoggedOn, 0},
    {"steam_get_user_steam_id", F_Steam_GetSteamID, 0},
    {"steam_set_achievement", F_Steam_SetAchievement, 1},
    {"steam_get_achievement", F_Steam_GetAchievement, 1},
    {"steam_clear_achievement", F_Steam_ClearAchievement, 1},
    {"steam_set_stat_int", F_Steam_SetStatInt, 2},
    {"steam_set_stat_float", F_Steam_SetStatFloat, 2},
    {"steam_set_stat_avg_rate", F_Steam_SetStatAvgRate, 3},
    {"steam_get_stat_int", F_Steam_GetStatInt, 1},
    {"steam_get_stat_float", F_Steam_GetStatFloat, 1},
    {"steam_get_stat_avg_rate", F_Steam_GetStatAvgRate, 1},
    {"steam_reset_all_stats", F_Steam_ResetAllStats, 0},
    {"steam_reset_all_stats_achievements", F_Steam_ResetAllStatsAchievements, 0},
    {"steam_stats_ready", F_Steam_StatsReady, 0},
    {"steam_create_leaderboard", F_Steam_CreateLeaderboard, 3},
    {"steam_upload_score", F_Steam_UploadScore, 2},
    {"steam_download_scores_around_user", F_Steam_DownloadScoresUserRange, 3},
    {"steam_download_scores", F_Steam_DownloadScores, 3},
    {"steam_download_friends_scores", F_Steam_DownloadFriendsScores, 3},
};

}  // namespace

void InitSteamFunctions()
{
    // The outcome is not looked at here. The names are registered either way, so a game that uses
    // them still finds them without Steam, and the bindings test for the session at each call.
    Steam_Init();
    Function_Add_Table(kSteamFunctions);
}
