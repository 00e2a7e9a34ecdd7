// Compiles and runs source snippets for tests; see script_harness.h.
#include "support/script_harness.h"
#include "support/script_setup.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gamedata/options.h"
#include "runtime/instance.h"
#include "runtime/instance_variables.h"
#include "script/arguments.h"
#include "script/code.h"
#include "script/constants.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/script.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "shell/tsl_functions.h"

// Compiles and runs script snippets inside the test process and collects their results and printed
// text. Run makes sure the engine is registered, redirects the three global consoles to a
// ConsoleCapture, compiles the text and executes it on an instance. The engine state is global, so
// variables and errors carry over between runs until ResetScriptState clears them.
ConsoleCapture::ConsoleCapture() : m_savedDbg(dbg_csol), m_savedRel(rel_csol), m_savedLog(log_csol)
{
    dbg_csol = this;
    rel_csol = this;
    log_csol = this;
}

ConsoleCapture::~ConsoleCapture()
{
    // Puts back the consoles found at construction, so nested captures must end in reverse order,
    // as local objects do.
    dbg_csol = m_savedDbg;
    rel_csol = m_savedRel;
    log_csol = m_savedLog;
}

void ConsoleCapture::Output(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures and uses up its argument list, hence the copy; the second pass
    // formats from the original. For "hi" n is 2, the buffer holds 3 bytes, and the terminator is
    // not appended to the text.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        std::vector<char> piece(static_cast<size_t>(n) + 1);
        std::vsnprintf(piece.data(), piece.size(), format, args);
        m_text.append(piece.data(), static_cast<size_t>(n));
    }
    va_end(args);
}

void ScriptHarness_Init()
{
    // What the engine lacks (all of it at first and after ScriptEngine_Reset; a
    // loaded game's header pass registers the functions alone).
    const ScriptEngineState& engine = g_ScriptEngine;
    // Each group is tested on its own, so a partly filled engine gets just what it lacks and
    // repeated calls register nothing twice.
    if (engine.constants.const_numb == 0) INITIALIZE_Code_Constant();
    int index = -1;
    // This one function stands for the whole built-in set: if it is found, registration is
    // skipped.
    if (!Code_Function_Find("show_debug_message", &index)) {
        ConsoleCapture quiet;  // the registration pass prints its family labels
        // The runner's own registration: a built-in the runner lacks is missing here too.
        InitTSLFunctions();
    }
    if (engine.variables.builtin_numb == 0) INITIALIZE_Variable_BuiltIn();
    if (engine.variables.Variable_Global == nullptr) Variable_Global_Init();
}

CInstance* HarnessInstance()
{
    static CInstance* instance = nullptr;
    if (instance == nullptr) {
        instance = new CInstance(0, 0, 100001, 0, false);
        // Entered in the id map so that lookups by id find it. The instance is created on first
        // use and kept for the rest of the process.
        CInstance::ms_ID2Instance->Add(instance->i_id, instance);
    }
    return instance;
}

void ResetScriptState()
{
    ScriptHarness_Init();
    // Unconditional, unlike the call in ScriptHarness_Init, so existing globals are replaced too.
    Variable_Global_Init();
    HarnessInstance()->m_variables.Clear();
    for (RValue& slot : g_ScriptEngine.arguments.Argument) slot.Free();
    g_ArgumentCount = 0;
    Error_Reset();
    g_Options.option_displayerrors = false;
}

namespace {

// Shared path of RunProgram and RunExpression, which differ only in the expression flag. A compile
// failure fills error and leaves status at its default; a run-time failure leaves compiled true
// and fills runError.
ScriptRun Run(const std::string& source, bool expression, CInstance* self)
{
    ScriptHarness_Init();
    if (self == nullptr) self = HarnessInstance();
    ScriptRun run;
    // Declared before the compile so that compiler messages are collected as well.
    ConsoleCapture capture;
    std::string text = source;  // the block refers to its text for its whole life
    CCode code(text.data(), expression);
    run.compiled = code.Compile("Test");
    if (!run.compiled) {
        run.error = g_Errors.Code_Error_String ? g_Errors.Code_Error_String : "";
    } else {
        RValue value;
        run.status = Code_Execute(self, self, &code, &value);
        if (run.status == ExecStatus::Error)
            run.runError = g_Errors.Code_Error_String ? g_Errors.Code_Error_String : "";
        run.isString = value.IsString();
        run.real = value.GetReal();
        // The text is copied into the result before value.Free releases the value.
        run.text = value.GetString() ? value.GetString() : "";
        value.Free();
    }
    run.output = capture.Text();
    return run;
}

}  // namespace

ScriptRun RunProgram(const std::string& source, CInstance* self) { return Run(source, false, self); }

ScriptRun RunExpression(const std::string& source, CInstance* self) { return Run(source, true, self); }

bool CompileProgram(const std::string& source, std::string* error)
{
    ScriptHarness_Init();
    // Nothing reads this capture; it keeps compiler messages off the real consoles.
    ConsoleCapture capture;
    std::string text = source;
    CCode code(text.data(), false);
    bool ok = code.Compile("Test");
    if (!ok && error != nullptr) *error = g_Errors.Code_Error_String ? g_Errors.Code_Error_String : "";
    return ok;
}

void DefineScripts(std::initializer_list<std::pair<const char*, const char*>> scripts)
{
    ScriptHarness_Init();
    ConsoleCapture capture;
    LoadScriptTexts(std::vector<std::pair<const char*, const char*>>(scripts));
}
