// How the runner is put together: the layers below the shell reach the ones above them
// only through hooks, which this fills in.
#pragma once

// Hands the loader the registration of the built-in families in their order
// (InitTSLFunctions, shell/tsl_functions.h) and fills the runtime's hooks of the game's
// life (runtime/runtime_hooks.h) with the work of physics, networking and the window.
// Every program that registers built-ins or runs a game calls it first: the runner, the
// test programs, the game-file writer and the reference tool, the fuzz targets and the
// benchmarks. Calling it again changes nothing.
void Runner_Compose();
