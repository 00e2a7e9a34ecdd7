// The wrappers over the friends, utilities, user and screenshot interfaces.
#include <cstring>

#include "foundation/console.h"
#include "foundation/resource_files.h"
#include "gamedata/loader.h"
#include "network/steam/steam_callbacks.h"
#include "network/steam/steam_session.h"
#include "network/steam/steam_state.h"
#include "script/builtin_args.h"

namespace {

// Gives scripts plain numbers and strings in place of Steam's interface pointers, with a fixed
// answer when an interface is absent. The functions fetch their interface on each call and keep no
// pointer to it. Screenshots alone carry state between calls: the listener sets a flag in g_Steam
// while callbacks run, and a later poll takes it. Steam_Screenshots_Init has to run before
// requests can arrive. The order of the names is part of the contract, since callers choose an
// overlay page by index.
const char* const s_pszOverlayNames[] = {"Friends",  "Community",         "Players",
                                         "Settings", "OfficialGameGroup", "Achievements"};

// Persona names are at most this many bytes; a longer answer is cut.
constexpr size_t kPersonaNameMax = 128;

// The listener of the screenshot requests of the Steam overlay.
class ScreenshotCallbacks final : public SteamListener {
public:
    // Runs while Steam_Process pumps the callbacks, so it only sets the flag and leaves the
    // capture to whoever polls it.
    void OnScreenshotRequest(ScreenshotRequested_t*) { g_Steam.screenshotRequested = true; }

private:
    CCallback<ScreenshotCallbacks, ScreenshotRequested_t> m_request{this, &ScreenshotCallbacks::OnScreenshotRequest};
};

}  // namespace

double Steam_Friends_ActivateGameOverlay(int index)
{
    ISteamFriends* friends = Steam_FriendsInterface();
    // The unsigned cast rejects negatives with the same comparison: -1 becomes 4294967295, which
    // is above 5. Valid indices are 0 to 5, and 2 opens "Players".
    if (friends == nullptr || static_cast<unsigned>(index) > 5) return 0;
    friends->ActivateGameOverlay(s_pszOverlayNames[index]);
    return 1;
}

std::string Steam_Friends_GetPersonaName()
{
    ISteamFriends* friends = Steam_FriendsInterface();
    // "Unknown" stands for a missing interface only; a null name from Steam comes back as an empty
    // string.
    return friends ? Steam_BoundedText(friends->GetPersonaName(), kPersonaNameMax) : "Unknown";
}

std::string Steam_Friends_GetFriendPersonaName(SteamId_t user)
{
    ISteamFriends* friends = Steam_FriendsInterface();
    return friends ? Steam_BoundedText(friends->GetFriendPersonaName(user), kPersonaNameMax) : "Unknown";
}

double Steam_Utils_IsOverlayEnabled()
{
    ISteamUtils* utils = Steam_UtilsInterface();
    return utils && utils->IsOverlayEnabled() ? 1 : 0;
}

unsigned Steam_Utils_AppId()
{
    ISteamUtils* utils = Steam_UtilsInterface();
    return utils ? utils->GetAppID() : g_Loader.g_SteamAppId;
}

bool Steam_User_LoggedOn()
{
    ISteamUser* user = Steam_UserInterface();
    return user && user->BLoggedOn();
}

double Steam_User_IsLoggedOn() { return Steam_User_LoggedOn() ? 1 : 0; }

double Steam_User_GetSteamID()
{
    ISteamUser* user = Steam_UserInterface();
    return user ? static_cast<double>(user->GetSteamID()) : 0;
}

void Steam_Screenshots_Init()
{
    g_Steam.screenshotRequested = false;
    // Created before the hook is switched on, so that a request has a listener from the start.
    g_Steam.screenshotListener = std::make_unique<ScreenshotCallbacks>();
    // With the hook on, Steam leaves taking the picture to the game and sends a request instead.
    if (ISteamScreenshots* screenshots = Steam_ScreenshotsInterface()) screenshots->HookScreenshots(true);
}

void Steam_Screenshots_Shutdown() { g_Steam.screenshotListener.reset(); }

double Steam_Screenshots_IsScreenshotRequested()
{
    if (!g_Steam.screenshotRequested) return 0;
    // Reading consumes the request, so one request yields a single 1, and several arriving between
    // two polls count as one.
    g_Steam.screenshotRequested = false;
    return 1;
}

double Steam_Screenshots_SendScreenshotToSteam(const char* file, double width, double height)
{
    char path[kResolvedNameSize];
    if (!Resource_ResolveFile(file, path)) {
        dbg_csol->Output("steam_send_screenshot: failed to find file %s\n", file);
        // -1 marks a failure before Steam was asked; otherwise the result is the handle Steam
        // returned.
        return -1;
    }
    ISteamScreenshots* screenshots = Steam_ScreenshotsInterface();
    if (screenshots == nullptr) return -1;
    const ScreenshotHandle handle =
        screenshots->AddScreenshotToLibrary(path, nullptr, Trunc_Int32(width), Trunc_Int32(height));
    return static_cast<double>(handle);
}
