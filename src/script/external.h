// Calls into native libraries: the table of defined functions, the binder that
// fills it (the platform half), and the call that turns script values into
// native arguments and the native result back into a script value.
#pragma once

#include "foundation/arrays.h"
#include "script/rvalue.h"

// The most arguments a native function takes; the argument blocks hold one more.
constexpr int DLL_MAX_ARGUMENTS = 16;
constexpr int DLL_ARGUMENT_BLOCK = DLL_MAX_ARGUMENTS + 1;

// Argument and result kinds of a record.
constexpr int DLL_KIND_REAL = 0;
constexpr int DLL_KIND_STRING = 1;
// Conventions as scripts name them (dll_cdecl, dll_stdcall).
constexpr int DLL_CDECL = 0;
constexpr int DLL_STDCALL = 1;

// Set by "-steam" before start-up (and by the game file's window flags): the workshop
// build leaves out the external-call constants and built-ins.
extern bool g_SteamWorkshop;

// One defined native function.
struct DLL_RFunction {
    char* m_pLibraryName = nullptr;                // managed; what DLL_Free is given
    void* m_pHandle = nullptr;                     // the loaded library; null: never called
    char* m_pFunctionName = nullptr;               // managed; the entry point's name
    void* m_pProc = nullptr;                       // the entry point
    int m_convention = DLL_CDECL;                  // 1 stdcall, anything else cdecl
    int m_argumentCount = 0;                       // 0..16
    int m_argumentKinds[DLL_ARGUMENT_BLOCK] = {};  // 0 real, 1 string; 0 past the count
    int m_resultKind = DLL_KIND_REAL;

    DLL_RFunction() = default;
    ~DLL_RFunction();
    DLL_RFunction(const DLL_RFunction&) = delete;
    DLL_RFunction& operator=(const DLL_RFunction&) = delete;
};

// The defined functions are g_ScriptEngine.extensions.function_loaded: a handle
// is an index, valid from 0 to function_number - 1; with ExtDisabled ("-ext")
// no native function is called.

// The binder (platform half): defines the library's entry point with the given
// convention, argument count, argument flags (17 entries, 1 = string) and
// result flag (1 = string). The handle, or -1 when it cannot be defined. This
// platform loads no native code from a game: it always answers -1.
int DLL_Define(const char* library, const char* function, int convention, int argc, const int* argumentFlags,
               int resultFlag);
// Releases a library the binder loaded; nothing on this platform.
void DLL_Free(const char* library);

// Enters a function a binder has bound (the table takes the record); returns its handle.
int DLL_AddFunction(DLL_RFunction* record);
// Destroys every record (the table is empty again).
void DLL_ClearFunctions();

// Calls the function of the handle with n arguments. The result is always
// written: the real 0 when no call is made.
void DLL_Call(int handle, int n, const RValue* arguments, RValue* result);

// The marshalling routines DLL_Call chooses from: 0..4 arguments, each real or
// string, and 5..16 real arguments (the entry point then receives 16 reals).
// The stdcall members lay out and call exactly as the cdecl ones here.
void Call_Normal(int handle, const double* reals, char* const* texts, RValue* result);
void Call_Normal_std(int handle, const double* reals, char* const* texts, RValue* result);
void Call_Real(int handle, const double* reals, RValue* result);
void Call_Real_std(int handle, const double* reals, RValue* result);
