// Error reporting: the first compile error of a block, run-time errors of game
// code with where they happened, and the error window. Errors are reported,
// never thrown.
#pragma once

#include <string>
#include <vector>

#include "foundation/console.h"

class CInstance;
class CVariableList;

// What the error reporting holds; ErrorState{} is before any error.
struct ErrorState {
    bool aborterror = false;                // a fatal error was shown: nothing more is
    char* Display_Error_Message = nullptr;  // managed copy of the last error shown
    bool Display_Error_Occurred = false;
    char* Code_Error_String = nullptr;  // managed text of the first compile error (or of a suppressed run-time error)
    bool g_fSuppressErrors = false;     // the debugger evaluates an expression: show nothing
    // Where the first compile error stands in its block's text (line and column from 1),
    // and its message alone, for tools that name the file it came from.
    int Code_Error_Line = 0, Code_Error_Column = 0;
    std::string Code_Error_Reason;
};
extern ErrorState g_Errors;

// No error shown or pending, the texts freed.
void Error_Reset();

// The error window of this platform: shows its text modally; the user can only close it.
class Code_Error {
public:
    char* m_pText = nullptr;  // managed
    bool m_flag = false;      // stored by ShowForm, not read

    ~Code_Error();
    int Create() { return 1; }
    // Passes the text to ShowMessage, which blocks until the window is closed.
    int Show();
};
extern Code_Error* ErrorForm;

// A console that collects its output in memory for error reports.
class TErrStreamConsole : public tagIConsole {
public:
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    int Create(const wchar_t*, bool) override { return 1; }
    // Formats into a 1024-byte piece (longer output cut to 1023 characters) and appends it.
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    const char* Text() const { return m_pText; }

    int m_capacity;
    char* m_pText;  // managed, zero-terminated
};

// Words a compile error into Code_Error_String: a program block gives "Error
// in code at line ..." with its source line, an expression "Error in
// expression: ...". position is a byte offset into text. The compiler keeps
// the first error of a phase only (compile_error.h).
void Code_Report_Error(const char* text, bool isProgram, int position, const char* message);

// A run-time error of game code: adds the object and event (or time line and
// moment), the action, the running code and its chain of script calls, then
// Error_Show; the variables in scope go to the release console.
void Error_Show_Action(const char* message, bool fatal);
// Shows an error text (window when option_displayerrors), remembers and prints
// it; a fatal error ends the game at the end of the step.
void Error_Show(const char* message, bool abort);
// Lays the text out for the error window and shows it; always answers "abort".
bool ShowForm(const char* text, bool flag);

// What a run-time report needs of the running code: the interpreter installs
// a provider that fills it from its innermost frame.
struct ErrorCodeContext {
    const char* name = nullptr;        // the running block's name
    int line = 0;                      // its current line, from 0 (-1: unknown)
    int depth = 0;                     // script calls in progress in the frame
    std::vector<const char*> callers;  // innermost caller first; null where a record has no code
    CVariableList* locals = nullptr;
    CInstance* self = nullptr;
};
// Returns false when no code is running.
typedef bool (*ErrorCodeContextProvider)(ErrorCodeContext* context);
// Installs the provider; returns the one it replaces.
ErrorCodeContextProvider Error_SetCodeContextProvider(ErrorCodeContextProvider provider);

// Where in the game a run-time error happened: an object's event, or a time line's moment.
struct ErrorPlace {
    bool timeline = false;
    int action = 0;                     // the running action, from 0
    int moment = 0;                     // the time line's moment
    const char* event = "";             // the event's name
    const char* owner = "<undefined>";  // the object's or the time line's name
};
// The game's options about errors.
struct ErrorOptions {
    bool display = true;     // errors are shown in the error window
    bool abort = false;      // every error ends the game
    bool variables = false;  // reading a never-written variable is an error
};
// What error reports need of the game around the code and what a shown error does
// to it; the runtime installs them when it starts (src/runtime/run_state.cpp). Until
// then a report names no place, the options are the ones above, and nothing more happens.
struct ErrorGameHooks {
    void (*place)(ErrorPlace* place) = nullptr;
    ErrorOptions (*options)() = nullptr;
    CVariableList* (*instanceVariables)(CInstance* self) = nullptr;  // the "Self Variables" of a report
    void (*shown)() = nullptr;                                       // after every error shown
    void (*abort)() = nullptr;  // an error ends the game (at the end of the step, with status 1)
};
// Installs the hooks; returns the ones they replace.
ErrorGameHooks Error_SetGameHooks(const ErrorGameHooks& hooks);
ErrorOptions Error_Options();
