// The table of defined native functions and the call through it: script values
// become a block of reals and a block of texts, the entry point is called in
// the shape its record gives, and its result becomes a script value.
#include "script/external.h"
#include "script/engine_state.h"

#include "foundation/memory_manager.h"

bool g_SteamWorkshop = false;

DLL_RFunction::~DLL_RFunction()
{
    MemoryManager::Free(m_pLibraryName);
    MemoryManager::Free(m_pFunctionName);
}

int DLL_AddFunction(DLL_RFunction* record)
{
    g_ScriptEngine.extensions.function_loaded.setLength(g_ScriptEngine.extensions.function_number + 1);
    g_ScriptEngine.extensions.function_loaded[g_ScriptEngine.extensions.function_number] = record;
    return g_ScriptEngine.extensions.function_number++;
}

void DLL_ClearFunctions()
{
    g_ScriptEngine.extensions.function_loaded.setLength(0);
    g_ScriptEngine.extensions.function_number = 0;
}

namespace {

const DLL_RFunction* Record(int handle)
{
    if (handle < 0 || handle >= g_ScriptEngine.extensions.function_number) return nullptr;
    return g_ScriptEngine.extensions.function_loaded[handle];
}

// The result of a call of the record's kind: a real, or a managed copy of the
// returned text (a null text leaves a string without text).
void TakeReal(RValue* result, double value) { result->SetReal(value); }
void TakeText(RValue* result, const char* text) { result->SetString(text); }

// Calls an entry point of up to four arguments, each a real or a text as the
// record's kinds say: every combination of kinds is one instantiation.
template <typename R, typename... Args>
R CallShape(void* proc, const DLL_RFunction& f, const double* reals, char* const* texts, Args... done)
{
    constexpr int position = int(sizeof...(Args));
    if constexpr (position < 4) {
        if (position < f.m_argumentCount) {
            if (f.m_argumentKinds[position] == DLL_KIND_REAL)
                return CallShape<R>(proc, f, reals, texts, done..., reals[position]);
            return CallShape<R>(proc, f, reals, texts, done..., static_cast<const char*>(texts[position]));
        }
    }
    return reinterpret_cast<R (*)(Args...)>(proc)(done...);
}

template <typename R>
R CallSixteenReals(void* proc, const double* r)
{
    typedef R (*Sixteen)(double, double, double, double, double, double, double, double, double, double, double, double,
                         double, double, double, double);
    return reinterpret_cast<Sixteen>(proc)(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11],
                                           r[12], r[13], r[14], r[15]);
}

// The steps every marshalling routine shares: nothing while extensions are
// disabled; the result takes the record's kind, then the entry point's value.
template <typename Invoke>
void Marshal(int handle, RValue* result, Invoke invoke)
{
    if (g_ScriptEngine.extensions.ExtDisabled) return;
    const DLL_RFunction* f = Record(handle);
    if (!f) return;
    result->Free();
    if (f->m_resultKind == DLL_KIND_STRING) result->SetStringRef(nullptr);
    if (f->m_pProc) invoke(*f, result);
}

void NormalCall(int handle, const double* reals, char* const* texts, RValue* result)
{
    Marshal(handle, result, [&](const DLL_RFunction& f, RValue* out) {
        if (f.m_argumentCount > 4) return;
        if (f.m_resultKind == DLL_KIND_STRING)
            TakeText(out, CallShape<const char*>(f.m_pProc, f, reals, texts));
        else
            TakeReal(out, CallShape<double>(f.m_pProc, f, reals, texts));
    });
}

void RealCall(int handle, const double* reals, RValue* result)
{
    Marshal(handle, result, [&](const DLL_RFunction& f, RValue* out) {
        if (f.m_argumentCount < 5 || f.m_argumentCount > DLL_MAX_ARGUMENTS) return;
        if (f.m_resultKind == DLL_KIND_STRING)
            TakeText(out, CallSixteenReals<const char*>(f.m_pProc, reals));
        else
            TakeReal(out, CallSixteenReals<double>(f.m_pProc, reals));
    });
}

}  // namespace

void Call_Normal(int handle, const double* reals, char* const* texts, RValue* result)
{
    NormalCall(handle, reals, texts, result);
}

void Call_Normal_std(int handle, const double* reals, char* const* texts, RValue* result)
{
    NormalCall(handle, reals, texts, result);
}

void Call_Real(int handle, const double* reals, RValue* result) { RealCall(handle, reals, result); }

void Call_Real_std(int handle, const double* reals, RValue* result) { RealCall(handle, reals, result); }

void DLL_Call(int handle, int n, const RValue* arguments, RValue* result)
{
    result->Free();
    const DLL_RFunction* f = Record(handle);
    if (!f || f->m_argumentCount != n || !f->m_pHandle) return;
    double reals[DLL_ARGUMENT_BLOCK] = {};
    char* texts[DLL_ARGUMENT_BLOCK] = {};
    // Each argument gives both fields whatever its kind: a string read as a
    // real is 0, a real read as a text is null.
    for (int i = 0; i < n; ++i) {
        reals[i] = arguments[i].GetReal();
        texts[i] = const_cast<char*>(arguments[i].GetString());
    }
    if (f->m_convention == DLL_STDCALL) {
        if (n < 5)
            Call_Normal_std(handle, reals, texts, result);
        else
            Call_Real_std(handle, reals, result);
    } else {
        if (n < 5)
            Call_Normal(handle, reals, texts, result);
        else
            Call_Real(handle, reals, result);
    }
}
