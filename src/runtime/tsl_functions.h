// The registration pass of the built-in functions: every family's registration routine
// in a fixed order, which fixes each built-in's index.
#pragma once

void InitTSLFunctions();
