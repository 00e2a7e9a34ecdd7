// The built-ins of other platforms' services (advertising, reward and rating prompts,
// clickable buttons, OpenFeint, Facebook, analytics, Windows Phone tiles, the cryptwell
// saves, haptics and the Windows 8 family). This platform offers none of them: each checks
// its arguments as its counterparts elsewhere do, reports the same errors and answers a
// fixed default. All but the Windows 8 names sit in the online-service family's table.
#pragma once

#include "script/builtin_args.h"

// Checks nothing and answers 0, or the empty text.
BUILTIN(F_Service_Nothing);
BUILTIN(F_Service_NoText);
// Exactly N arguments of any kind ("Illegal argument count"), then 0 or the empty text.
template <int N>
BUILTIN(F_Service_Count);
BUILTIN(F_Service_CountNoText);

// Advertising and ratings.
BUILTIN(F_Kavo_EnableAds);  // five reals
BUILTIN(F_Ads_Enable);      // three reals
BUILTIN(F_Ads_Slot);        // one real, an ad slot 0 to 4: ads_disable, the display sizes
BUILTIN(F_Ads_Move);        // three reals, the third an ad slot
BUILTIN(F_Ads_Event);
BUILTIN(F_Kavo_LeaveRating);  // four texts

// OpenFeint and Facebook.
BUILTIN(F_OF_AddLeaderboard);  // two or three arguments
BUILTIN(F_Facebook_Status);    // "IDLE"

// Analytics.
BUILTIN(F_Analytics_Event);
BUILTIN(F_Analytics_Event_Ext);

// Windows Phone tiles: each single-argument tile function by its place in the tile table
// (winphone_tile_title first, see service_builtins.cpp).
template <int Tile>
BUILTIN(F_Winphone_Tile);
BUILTIN(F_Winphone_Tile_Wide_Content);
BUILTIN(F_Winphone_Tile_Cycle_Images);

BUILTIN(F_Immersion_Play_Effect);

// Registers the Windows 8 names, each printing that the platform has no such functions.
void InitMetroFunctions();
