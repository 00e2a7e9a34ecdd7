// The Steam family: the 38 steam_ built-ins, registered after the networking family.
#pragma once

// Starts the Steam session (Steam_Init), then registers the built-ins in their order.
void InitSteamFunctions();
