// The misc family of built-ins: events, execute_string / execute_file, the
// debug message and variables by name (with the external_*, date_* and desktop
// families registered alongside).
#pragma once

// Registers the family's 95 built-ins in their fixed order; under the workshop
// flag (g_SteamWorkshop, run_state.h) external_*, execute_string and
// execute_file are left out (72 remain).
void InitMiscFunctions();
