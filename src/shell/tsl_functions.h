// The registration pass of the built-in functions: every family's registration routine
// in a fixed order, which fixes each built-in's index.
#pragma once

#include <vector>

void InitTSLFunctions();

// One family as the registration pass met it: its label ("Game..") and the index of its
// first function (the next family's first ends it). Filled by InitTSLFunctions, for the
// generated reference of the built-ins.
struct TSLFamily {
    const char* label;
    int first;
};
const std::vector<TSLFamily>& TSLFunction_Families();
