// The misc family of built-ins: events, execute_string / execute_file, the
// debug message and variables by name (with the external_*, date_* and desktop
// families registered alongside).
#pragma once

// Set by "-steam": execute_string, execute_file and external_* are not registered.
extern bool g_SteamWorkshop;

// Registers the family's 95 built-ins (72 under g_SteamWorkshop) in their fixed order.
void InitMiscFunctions();

// show_debug_message for natively compiled game code.
void KVTSL_show_debug_message(const char* text);
