// Test helper: compiles source text of the script language, runs it and
// reports what it returned and what it printed. Every test program links it.
//
//   ScriptRun r = RunProgram("show_debug_message('hi'); return 1 + 2;");
//   EXPECT_TRUE(r.compiled);  EXPECT_EQ(r.real, 3);  EXPECT_EQ(r.output, "hi\n");
//
// The first call registers every built-in family (InitTSLFunctions), every built-in
// variable (INITIALIZE_Variable_BuiltIn) and the constants once per engine (again after
// ScriptEngine_Reset), through the runner's own routines; ResetScriptState() gives fresh global
// variables, argument slots and error state.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "foundation/console.h"
#include "script/exec_status.h"

class CInstance;

struct ScriptRun {
    bool compiled = false;  // false: `error` holds the compile error
    std::string error;      // the first compile error (the report text)
    bool isString = false;  // the kind of the value the code returned
    double real = 0.0;      // its number (0 for a string)
    std::string text;       // its text (empty for a real)
    ExecStatus status = ExecStatus::Ran;  // how the run ended
    std::string runError;   // the message of a suppressed run-time error that stopped it ("" when none)
    std::string output;     // everything printed to the consoles during compile and run
};

// Compiles `source` as a program and runs it with self and other = `self`
// (the harness instance when null); the value is that of a top-level return.
ScriptRun RunProgram(const std::string& source, CInstance* self = nullptr);
// Compiles `source` as an expression and evaluates it.
ScriptRun RunExpression(const std::string& source, CInstance* self = nullptr);
// Compiles only: true when `source` compiles as a program; else `error` gets
// the compile error.
bool CompileProgram(const std::string& source, std::string* error = nullptr);

// Makes these scripts (name, source) the game's script table, numbered in
// order, replacing the ones defined before. Call before compiling code that
// calls them.
void DefineScripts(std::initializer_list<std::pair<const char*, const char*>> scripts);

// Fresh global variables, globalvar declarations and argument slots.
void ResetScriptState();

// The instance the runs use as self and other (id 100001, object 0).
CInstance* HarnessInstance();

// Registers the built-in functions, variables and constants unless they are registered.
void ScriptHarness_Init();

// Collects everything printed through dbg_csol and rel_csol while alive, and the
// runner's own log (log_csol) as if it were shown.
class ConsoleCapture : public tagIConsole {
public:
    ConsoleCapture();
    ~ConsoleCapture() override;
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
    int Create(const wchar_t*, bool) override { return 1; }
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
    tagIConsole* m_savedDbg;
    tagIConsole* m_savedRel;
    tagIConsole* m_savedLog;
};
