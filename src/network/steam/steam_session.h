// The Steam session: start-up from the game's application id, the callbacks of each
// step, shutdown, and the thin wrappers over the friends, utilities, user and screenshot
// interfaces that the steam_ built-ins call.
#pragma once

#include <string>

#include "network/steam/steam_api.h"

// Writes steam_appid.txt beside the runner for a positive id, loads the library and
// starts the interface and its modules; with id 0 or any failure Steam stays off.
void Steam_Init();
// Runs the library's callbacks and the statistics module; only while the interface is up.
void Steam_Process();
// Stops the modules and the interface; only while it is up.
void Steam_Shutdown();
bool Steam_IsInitialised();
// The library's warning messages, printed to the debug console.
void SteamAPIDebugTextHook(int severity, const char* text);

double Steam_Friends_ActivateGameOverlay(int index);
// The persona names of the user and of another user ("Unknown" without the friends
// interface), cut to the longest a persona name may be.
std::string Steam_Friends_GetPersonaName();
std::string Steam_Friends_GetFriendPersonaName(SteamId_t user);
double Steam_Utils_IsOverlayEnabled();
double Steam_User_IsLoggedOn();
double Steam_User_GetSteamID();
// The running app id as the utilities interface reports it, else the game's own.
unsigned Steam_Utils_AppId();
bool Steam_User_LoggedOn();

void Steam_Screenshots_Init();
void Steam_Screenshots_Shutdown();
double Steam_Screenshots_IsScreenshotRequested();
double Steam_Screenshots_SendScreenshotToSteam(const char* file, double width, double height);
