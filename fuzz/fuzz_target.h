// What every fuzz target shares: the runner set up as for a run with nobody there, its
// console quiet (set FUZZ_VERBOSE=1 to see it), the heap ready and the runner composed.
//
// A target is fuzz/<reader>_fuzz.cpp: it calls FuzzInit from LLVMFuzzerInitialize and
// hands each input to one reader of outside input. fuzz/CMakeLists.txt builds every such
// file; fuzz/seeds.cpp writes its seed inputs with the runner's own writers (a function
// per target, listed in its table); scripts/fuzz.sh runs them all.
#pragma once

#include "foundation/memory_manager.h"
#include "shell/composition.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline void FuzzInit()
{
    setenv("RUNNER_UNATTENDED", "1", 1);
    // The readers print a line per refusal; at fuzzing speed that is noise.
    if (!std::getenv("FUZZ_VERBOSE")) std::freopen("/dev/null", "w", stdout);
    MemoryManager::Init();
    Runner_Compose();
}

// The input as a text: the bytes up to the first zero byte.
inline std::string FuzzText(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    return text.substr(0, text.find('\0'));
}
