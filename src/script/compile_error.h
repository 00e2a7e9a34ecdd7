// Compile errors of a code block: the first error of a phase is recorded with
// its line and position in the block's text (error.h words the report).
#pragma once

#include "script/error.h"

class CCode;

// What the compile running now keeps of its errors. Each phase (the lexer, the
// name conversion, the parser, the optimiser) starts clear and stops at its
// first error; only that one is recorded.
struct CompileState {
    bool errorOccurred = false;  // the phase recorded its error
};
extern CompileState g_Compile;

// A phase starts: its first error is still to come.
inline void Code_BeginPhase() { g_Compile.errorOccurred = false; }

// Records `message` at byte `position` of the block's text in
// Code_Error_String, unless an error of this phase was recorded already.
void Code_Report_Error(CCode* code, int position, const char* message);
