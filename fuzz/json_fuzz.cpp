// json_decode: each input is the text a game decodes; what it makes is encoded again.
#include "fuzz_target.h"
#include "library/ds_ids.h"
#include "library/json_builtins.h"
#include "script/function_registry.h"
#include "script/rvalue.h"

namespace {

// Looks the routine up by its script name, so it finds only what has already been registered; an
// unknown name gives null.
TRoutine Builtin(const char* name)
{
    int index = -1;
    if (!Code_Function_Find(name, &index)) return nullptr;
    const char* found = nullptr;
    TRoutine routine = nullptr;
    int argc = 0;
    Code_Function_GET_the_function(index, &found, &routine, &argc);
    return routine;
}

TRoutine g_Decode = nullptr, g_Encode = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInit();
    // Must come before the two lookups below, which search the function registry.
    InitJsonFunctions();
    g_Decode = Builtin("json_decode");
    g_Encode = Builtin("json_encode");
    return g_Decode && g_Encode ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Cut at the first zero byte: the bytes of [1], a zero and x decode as [1].
    const std::string text = FuzzText(data, size);
    RValue argument = RValue::String(text.c_str()), map, encoded;
    g_Decode(map, nullptr, nullptr, 1, &argument);
    g_Encode(encoded, nullptr, nullptr, 1, &map);
    argument.Free();
    encoded.Free();
    // Comes after the encoding, which still needs the structures the decoding made; dropping them
    // keeps one input's structures out of the next.
    DS_DestroyAll();
    return 0;
}
