// The binder of native library functions on this platform: a game's packages
// and scripts may name native libraries, but no native code is loaded from a
// game here, so nothing is ever defined and every call yields the real 0.
#include "script/external.h"

int DLL_Define(const char*, const char*, int, int, const int*, int) { return -1; }

void DLL_Free(const char*) {}
