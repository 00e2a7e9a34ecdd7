// Start-up, the step's callbacks and shutdown of the Steam layer.
#include "network/steam/steam_session.h"

#include <cstdio>

#include "foundation/console.h"
#include "foundation/file_names.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "gamedata/loader.h"
#include "network/steam/steam_remote_storage.h"
#include "network/steam/steam_state.h"
#include "network/steam/steam_user_stats.h"

namespace {

constexpr int kAppIdPathSize = 1024;

// Steam reads the id of the game it runs for from this file beside the executable.
void WriteAppIdFile(int32_t appId)
{
    char* folder = ExtractFilePath(GetExeName());
    char path[kAppIdPathSize];
    const int n = std::snprintf(path, sizeof path, "%s/steam_appid.txt", folder);
    MemoryManager::Free(folder);
    log_csol->Output("steamfile:%s\n", path);
    std::FILE* file = n > 0 && n < kAppIdPathSize ? std::fopen(path, "wb") : nullptr;
    if (file == nullptr) {
        dbg_csol->Output("Failed to open %s\n", path);
        return;
    }
    std::fprintf(file, "%d", appId);
    std::fclose(file);
}

}  // namespace

void Steam_Init()
{
    Steam_Reset();
    // The header word is signed: a negative id starts Steam without the id file.
    const int32_t appId = static_cast<int32_t>(g_SteamAppId);
    if (appId == 0) return;
    if (appId > 0) WriteAppIdFile(appId);
    log_csol->Output("Steam_Init\n");
    if (!LoadSteamLib()) return;
    if (!g_Steam.api.SteamAPI_Init()) {
        dbg_csol->Output("SteamAPI_Init() failed\n");
        return;
    }
    if (ISteamClient* client = Steam_Client()) client->SetWarningMessageHook(SteamAPIDebugTextHook);
    Steam_UserStats_Init();
    Steam_RemoteStorage_Init();
    Steam_Screenshots_Init();
    g_Steam.initialised = true;
}

void Steam_Process()
{
    if (!g_Steam.initialised) return;
    g_Steam.api.SteamAPI_RunCallbacks();
    Steam_SweepCalls();
    Steam_UserStats_Process();
}

void Steam_Shutdown()
{
    if (!g_Steam.initialised) return;
    log_csol->Output("Steam_Shutdown\n");
    Steam_UserStats_Shutdown();
    Steam_RemoteStorage_Shutdown();
    Steam_Screenshots_Shutdown();
    // Calls still in flight unregister before the interface goes.
    g_Steam.calls.clear();
    g_Steam.api.SteamAPI_Shutdown();
    g_Steam.initialised = false;
    UnloadSteamLib();
}

bool Steam_IsInitialised() { return g_Steam.initialised; }

void SteamAPIDebugTextHook(int, const char* text)
{
    if (text) dbg_csol->Output("%s", Steam_BoundedText(text, 4096).c_str());
}
