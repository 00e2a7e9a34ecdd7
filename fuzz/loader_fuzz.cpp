// The game-file loader: each input is a whole game file, run through the header pass and
// the chunk walk.
#include "fuzz_target.h"
#include "gamedata/loader.h"
#include "script/function_registry.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24)) return 0;
    Loader_Reset();
    FINALIZE_Code_Function();
    uint8_t* block = static_cast<uint8_t*>(MemoryManager::Alloc(size + 1));
    if (size) std::memcpy(block, data, size);
    g_pGameFileBuffer = block;
    g_GameFileLength = int(size);
    if (GetResolution(g_pGameFileBuffer, g_GameFileLength)) RunnerLoadWad();
    return 0;
}
