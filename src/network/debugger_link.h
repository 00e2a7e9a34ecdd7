// The debugger link: a TCP server on the loopback address, opened only when the command
// line asks for it ("-debugger PORT"), through which a development environment reads the
// game's structure, pauses, steps, sets breakpoints and evaluates watch expressions.
#pragma once

#include <cstdint>

class kvSocket;
class IBuffer;

// At start-up: opens the server when a port was asked for.
void Debug_InitRemoteInterface();
// Closes the server and its links.
void Debug_CloseRemoteInterface();
// At the end of every frame: one poll of the server, on code without breakpoint words.
void TickDebugger();

// A whole command from a link (its length already checked against what arrived).
void Debug_HandleCommand(kvSocket* link, const uint8_t* command, int size);
// A link has gone: no breakpoints are left and the game runs.
void Debug_LinkLost();

void Debug_StartStopTarget(bool paused);
void Debug_DoSingleStep(bool byLine);
void Debug_SetBreakPoint(uint32_t position, bool set);
void Debug_DeleteALLBreakPoints();
void Debug_DoPing(kvSocket* link);
void Debug_SendGameStructure(kvSocket* link);
void Debug_GetWatches(kvSocket* link, const uint8_t* command, int length);
