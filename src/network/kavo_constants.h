// The device, system, browser, challenge, leaderboard-type and asset-kind
// constants of the script language.
#pragma once

// Appends the 52 constants to the constant table; the last step of building it.
void InitKavoFunctionConstants();
