// Compile errors of a code block: the first error of a phase is recorded with
// its line and position in the block's text (error.h words the report).
#pragma once

#include "script/error.h"

class CCode;

// Records `message` at byte `position` of the block's text, unless an error
// of this phase was recorded already.
void Code_Report_Error(CCode* code, int position, const char* message);
