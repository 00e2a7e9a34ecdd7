// Compile errors of a code block: the first error of a phase is recorded with
// its line and position in the block's text (error.h words the report).
#pragma once

#include "script/engine_state.h"
#include "script/error.h"

class CCode;

// A phase starts: its first error is still to come.
inline void Code_BeginPhase() { g_ScriptEngine.compiler.errorOccurred = false; }
// The phase running now recorded its error (and stops).
inline bool Code_ErrorRecorded() { return g_ScriptEngine.compiler.errorOccurred; }

// Records `message` at byte `position` of the block's text in
// Code_Error_String, unless an error of this phase was recorded already.
void Code_Report_Error(CCode* code, int position, const char* message);
