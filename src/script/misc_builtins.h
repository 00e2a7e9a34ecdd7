// The misc family of built-ins: execute_string / execute_file, the debug
// message and variables by name (with the external_* and desktop families
// registered alongside, the event rows before them and the date_* family after them).
#pragma once

// Registers 44 of the family's 95 built-ins in their fixed order: the 4 event rows
// (src/runtime/event_builtins.h) come before them and the 47 date rows
// (src/library/date_builtins.h) after them under the family's label
// (src/shell/tsl_functions.cpp puts them there). Under the workshop flag
// (g_SteamWorkshop, script/external.h) external_*, execute_string and execute_file are
// left out (72 of the 95 remain).
void InitMiscFunctions();
