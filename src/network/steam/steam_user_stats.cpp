// The user's statistics and achievements: fetched once when Steam starts, set and read by
// the game once they have arrived, and stored back to Steam on the next step (again on
// each step while Steam refuses).
#include "network/steam/steam_user_stats.h"

#include "foundation/console.h"
#include "network/steam/steam_callbacks.h"
#include "network/steam/steam_session.h"
#include "network/steam/steam_state.h"
#include "script/builtin_args.h"

namespace {

// Steam's answers arrive as callbacks on one listener, and two flags in g_Steam link them to the
// calls the game makes. Init registers the listener and requests the statistics; the received
// callback raises statsReady, without which ReadyStats hands out no interface and the setters and
// getters answer 0. An accepted change or a reset raises storeStats, and Process sends the changes
// while that flag stands. ForThisGame compares a callback's game id with the running app's id,
// widened to the same 64 bits, so that the handlers pass over answers about another game.
bool ForThisGame(uint64_t gameId) { return gameId == static_cast<uint64_t>(Steam_Utils_AppId()); }

class UserStatCallbacks final : public SteamListener {
public:
    void OnUserStatsStored(UserStatsStored_t* p)
    {
        if (!ForThisGame(p->m_nGameID)) return;
        if (p->m_eResult == kSteamResultOK)
            dbg_csol->Output("StoreStats - success\n");
        else if (p->m_eResult == kSteamResultInvalidParam)
            dbg_csol->Output("StoreStats - some failed to validate\n");
        else
            dbg_csol->Output("Error storing stats\n");
    }
    void OnAchievementStored(UserAchievementStored_t* p)
    {
        if (ForThisGame(p->m_nGameID)) dbg_csol->Output("achievement store SUCCESS\n");
    }
    void OnUserStatsReceived(UserStatsReceived_t* p)
    {
        if (!ForThisGame(p->m_nGameID)) return;
        if (p->m_eResult == kSteamResultOK) {
            dbg_csol->Output("Received stats and achievements from Steam\n");
            // Opens the gate that ReadyStats checks. A failed answer leaves the flag as it was,
            // which is false after Init.
            g_Steam.statsReady = true;
        } else {
            dbg_csol->Output("RequestStats - failed: %d\n", p->m_eResult);
        }
    }

private:
    // Each CCallback registers its handler with Steam on construction and unregisters it on
    // destruction, so the callbacks come for as long as the listener lives.
    CCallback<UserStatCallbacks, UserStatsStored_t> m_stored{this, &UserStatCallbacks::OnUserStatsStored};
    CCallback<UserStatCallbacks, UserAchievementStored_t> m_achievement{this, &UserStatCallbacks::OnAchievementStored};
    CCallback<UserStatCallbacks, UserStatsReceived_t> m_received{this, &UserStatCallbacks::OnUserStatsReceived};
};

// The statistics interface once the statistics have arrived, else null.
ISteamUserStats* ReadyStats() { return g_Steam.statsReady ? Steam_UserStatsInterface() : nullptr; }

// A change Steam accepted waits to be stored.
double Changed(bool accepted)
{
    // A refused change leaves storeStats as it is, so an earlier accepted change still gets
    // stored.
    if (!accepted) return 0;
    g_Steam.storeStats = true;
    return 1;
}

// Raises the flag directly instead of through Changed, since the result of ResetAllStats is not
// looked at: 1 means that the reset was asked for.
double Reset(bool achievementsToo)
{
    ISteamUserStats* stats = ReadyStats();
    if (stats == nullptr) return 0;
    stats->ResetAllStats(achievementsToo);
    g_Steam.storeStats = true;
    return 1;
}

}  // namespace

void Steam_UserStats_Init()
{
    // Registered before the request goes out, so that the answer finds a handler.
    g_Steam.userStatListener = std::make_unique<UserStatCallbacks>();
    g_Steam.statsReady = false;
    g_Steam.storeStats = false;
    if (ISteamUserStats* stats = Steam_UserStatsInterface()) stats->RequestCurrentStats();
}

void Steam_UserStats_Process()
{
    ISteamUserStats* stats = ReadyStats();
    if (stats == nullptr || !g_Steam.storeStats) return;
    dbg_csol->Output("StoreStats called\n");
    // True means only that Steam took the request; OnUserStatsStored reports later how it ended.
    g_Steam.storeStats = !stats->StoreStats();
}

void Steam_UserStats_Shutdown()
{
    g_Steam.userStatListener.reset();
    g_Steam.lbQueue.clear();
}

double Steam_UserStats_StatsReady() { return g_Steam.statsReady ? 1 : 0; }

double Steam_UserStats_SetAchievement(const char* name)
{
    ISteamUserStats* stats = ReadyStats();
    return stats ? Changed(stats->SetAchievement(name)) : 0;
}

double Steam_UserStats_ClearAchievement(const char* name)
{
    ISteamUserStats* stats = ReadyStats();
    return stats ? Changed(stats->ClearAchievement(name)) : 0;
}

double Steam_UserStats_GetAchievement(const char* name)
{
    ISteamUserStats* stats = ReadyStats();
    bool achieved = false;
    // The whole && chain is the condition of ?:, so 1 needs a ready interface, a successful read
    // and an unlocked achievement; a failed read gives 0.
    return stats && stats->GetAchievement(name, &achieved) && achieved ? 1 : 0;
}

double Steam_UserStats_SetStatInt(const char* name, double value)
{
    ISteamUserStats* stats = ReadyStats();
    return stats ? Changed(stats->SetStat(name, Trunc_Int32(value))) : 0;
}

double Steam_UserStats_SetStatFloat(const char* name, double value)
{
    ISteamUserStats* stats = ReadyStats();
    // SetStat is overloaded for int32 and float, so a plain double would be ambiguous; the cast
    // picks the float statistic.
    return stats ? Changed(stats->SetStat(name, static_cast<float>(value))) : 0;
}

double Steam_UserStats_SetStatAvgRate(const char* name, double count, double length)
{
    ISteamUserStats* stats = ReadyStats();
    return stats ? Changed(stats->UpdateAvgRateStat(name, static_cast<float>(count), length)) : 0;
}

double Steam_UserStats_GetStatInt(const char* name)
{
    ISteamUserStats* stats = ReadyStats();
    int32_t value = 0;
    // The pointer's type picks the integer overload of GetStat. A failed read answers 0, which the
    // caller cannot tell from a stored 0.
    return stats && stats->GetStat(name, &value) ? value : 0;
}

double Steam_UserStats_GetStatFloat(const char* name)
{
    ISteamUserStats* stats = ReadyStats();
    float value = 0;
    return stats && stats->GetStat(name, &value) ? value : 0;
}

// Steam keeps the averaged rate as a float, so the float getter reads it.
double Steam_UserStats_GetStatAvgRate(const char* name) { return Steam_UserStats_GetStatFloat(name); }

double Steam_UserStats_ResetAllStats() { return Reset(false); }
double Steam_UserStats_ResetAllStatsAndAchievements() { return Reset(true); }
