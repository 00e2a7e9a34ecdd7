// The Steam run-time library: loaded once from the runner's own folder, with the entry
// points the Steam layer calls it through, and the guards on what it answers.
#pragma once

#include <cstddef>
#include <string>

#include "network/steam/steam_api.h"

constexpr const char* kSteamLibraryName = "libsteam_api.so";

// The fourteen entry points, resolved by name in this order.
struct SteamEntryPoints {
    PFN_SteamAPI_Init SteamAPI_Init = nullptr;
    PFN_SteamAPI_RunCallbacks SteamAPI_RunCallbacks = nullptr;
    PFN_SteamAPI_Shutdown SteamAPI_Shutdown = nullptr;
    PFN_SteamClient SteamClient = nullptr;
    PFN_SteamFriends SteamFriends = nullptr;
    PFN_SteamRemoteStorage SteamRemoteStorage = nullptr;
    PFN_SteamScreenshots SteamScreenshots = nullptr;
    PFN_SteamUser SteamUser = nullptr;
    PFN_SteamUserStats SteamUserStats = nullptr;
    PFN_SteamUtils SteamUtils = nullptr;
    PFN_SteamAPI_RegisterCallback SteamAPI_RegisterCallback = nullptr;
    PFN_SteamAPI_UnregisterCallback SteamAPI_UnregisterCallback = nullptr;
    PFN_SteamAPI_RegisterCallResult SteamAPI_RegisterCallResult = nullptr;
    PFN_SteamAPI_UnregisterCallResult SteamAPI_UnregisterCallResult = nullptr;
};

// Loads the library from the folder of the runner's executable (never from beside the
// game file, which may have come from anywhere) and resolves every entry point; false,
// after printing why, when the file does not load or an entry point is missing.
bool LoadSteamLib();
// The library stays mapped until the process ends.
void UnloadSteamLib();
// The symbol's address, or null after printing that it is missing.
void* GetFunc(const char* name);
// Resolves the entry points; false when any is missing.
bool InitFunctions();

// The interfaces of the loaded library; null when the library is not loaded or has none.
ISteamClient* Steam_Client();
ISteamFriends* Steam_FriendsInterface();
ISteamRemoteStorage* Steam_RemoteStorageInterface();
ISteamScreenshots* Steam_ScreenshotsInterface();
ISteamUser* Steam_UserInterface();
ISteamUserStats* Steam_UserStatsInterface();
ISteamUtils* Steam_UtilsInterface();

// Registrations, which do nothing without the library.
void Steam_RegisterCallback(CCallbackBase* callback, int number);
void Steam_UnregisterCallback(CCallbackBase* callback);
void Steam_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
void Steam_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);

// Texts from the library, taken as outside input: null reads as the fallback, and a text
// is cut after at most `limit` bytes, never inside a UTF-8 sequence.
std::string Steam_BoundedText(const char* text, size_t limit, const char* fallback = "");
// The same for a fixed field of `size` bytes that need not end with a NUL.
std::string Steam_FieldText(const char* field, size_t size);
