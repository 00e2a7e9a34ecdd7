// The external_* built-ins: defining native library functions and calling
// them through the external-call layer.
#include "script/external_builtins.h"

#include "script/builtin_args.h"
#include "script/error.h"
#include "script/external.h"
#include "script/function_registry.h"

namespace {

const char* const kDefineFailed = "Error defining an external function.";

// A kind argument names a string when its integer is 1; anything else is a real.
int KindArg(int argc, const RValue* args, int i) { return Arg_Round(argc, args, i) == DLL_KIND_STRING ? 1 : 0; }

void Define(RValue& result, int argc, const RValue* args, int convention, int count, const int* flags, int resultFlag)
{
    int handle = DLL_Define(Arg_Text(argc, args, 0), Arg_Text(argc, args, 1), convention, count, flags, resultFlag);
    Result_Real(result, handle);
    if (handle == -1) Error_Show_Action(kDefineFailed, false);
}

// external_define(library, name, convention, result kind, k, kind 1 .. kind k)
BUILTIN(F_ExternalDefine)
{
    if (argc < 5 || argc != Arg_Round(argc, args, 4) + 5) {
        Error_Show_Action("Wrong number of arguments to external_define()", false);
        return;
    }
    const int k = Arg_Round(argc, args, 4);
    if (k > DLL_MAX_ARGUMENTS) {
        Error_Show_Action("DLL functions can have at most 16 arguments", false);
        return;
    }
    if (k > 4) {
        for (int i = 0; i < k; ++i) {
            if (Arg_Round(argc, args, 5 + i) != 0) {
                Error_Show_Action("DLL functions with more than 4 arguments cannot have string arguments", false);
                return;
            }
        }
    }
    int flags[DLL_ARGUMENT_BLOCK] = {};
    for (int i = 0; i < k; ++i) flags[i] = KindArg(argc, args, 5 + i);
    Define(result, argc, args, Arg_Round(argc, args, 2), k, flags, KindArg(argc, args, 3));
}

// external_defineN: library, name, then (up to four arguments) each argument's
// kind, then the result kind; from five arguments on every argument is a real.
template <int N>
BUILTIN(F_ExternalDefineN)
{
    constexpr int kinds = N <= 4 ? N : 0;
    if (argc < kinds + 3) return;  // game-file code is not held to the registered count
    int flags[DLL_ARGUMENT_BLOCK] = {};
    for (int i = 0; i < kinds; ++i) flags[i] = KindArg(argc, args, 2 + i);
    Define(result, argc, args, DLL_CDECL, N, flags, KindArg(argc, args, 2 + kinds));
}

// external_call(handle, arguments...): the arguments are passed as they are.
BUILTIN(F_ExternalCall)
{
    if (argc < 1) return;
    RValue block[DLL_ARGUMENT_BLOCK];
    const int n = argc - 1;
    // A call of more arguments than any definition has matches none; the block is never overrun.
    for (int i = 0; i < n && i < DLL_ARGUMENT_BLOCK; ++i) block[i] = args[1 + i];
    RValue value;
    DLL_Call(Arg_Round(argc, args, 0), n, block, &value);
    result.Free();
    result = value;
}

// external_callN(handle, N arguments): the call gets its own copies of them.
template <int N>
BUILTIN(F_ExternalCallN)
{
    if (argc < N + 1) return;
    RValue copies[N > 0 ? N : 1];
    for (int i = 0; i < N; ++i) copies[i].CopyFrom(args[1 + i]);
    RValue value;
    DLL_Call(Arg_Round(argc, args, 0), N, copies, &value);
    result.Free();
    result = value;
    for (RValue& copy : copies) copy.Free();
}

BUILTIN(F_ExternalFree)
{
    if (argc < 1) return;
    DLL_Free(Arg_Text(argc, args, 0));
}

const FunctionEntry kExternalFunctions[] = {
    {"external_define", F_ExternalDefine, -1}, {"external_call", F_ExternalCall, -1},
    {"external_free", F_ExternalFree, 1},      {"external_define0", F_ExternalDefineN<0>, 3},
    {"external_call0", F_ExternalCallN<0>, 1}, {"external_define1", F_ExternalDefineN<1>, 4},
    {"external_call1", F_ExternalCallN<1>, 2}, {"external_define2", F_ExternalDefineN<2>, 5},
    {"external_call2", F_ExternalCallN<2>, 3}, {"external_define3", F_ExternalDefineN<3>, 6},
    {"external_call3", F_ExternalCallN<3>, 4}, {"external_define4", F_ExternalDefineN<4>, 7},
    {"external_call4", F_ExternalCallN<4>, 5}, {"external_define5", F_ExternalDefineN<5>, 3},
    {"external_call5", F_ExternalCallN<5>, 6}, {"external_define6", F_ExternalDefineN<6>, 3},
    {"external_call6", F_ExternalCallN<6>, 7}, {"external_define7", F_ExternalDefineN<7>, 3},
    {"external_call7", F_ExternalCallN<7>, 8}, {"external_define8", F_ExternalDefineN<8>, 3},
    {"external_call8", F_ExternalCallN<8>, 9},
};

}  // namespace

void InitExternalFunctions() { Function_Add_Table(kExternalFunctions); }
