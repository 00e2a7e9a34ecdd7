// The Steam layer's state and its one reset.
#include "network/steam/steam_state.h"

#include <algorithm>

#include "network/steam/steam_session.h"

SteamState g_Steam;

void Steam_Reset()
{
    Steam_Shutdown();
    // Whatever is still registered goes while the entry points can unregister it; the
    // library itself stays mapped (a new load finds it again).
    g_Steam.calls.clear();
    g_Steam.screenshotListener.reset();
    g_Steam.userStatListener.reset();
    g_Steam.remoteStorageListener.reset();
    g_Steam = SteamState();
}

void Steam_SweepCalls()
{
    auto& calls = g_Steam.calls;
    calls.erase(std::remove_if(calls.begin(), calls.end(), [](const auto& call) { return call->finished; }),
                calls.end());
}
