// Compile-error records, run-time error reports with their context, the
// in-memory error console and the error window.
#include "script/error.h"
#include "script/engine_state.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/memory_manager.h"
#include "foundation/message.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"

// Turns a byte offset in source text, or a failure in running code, into a worded report kept in
// one shared record. Code_Report_Error only fills that record. Error_Show_Action asks the
// installed hooks and provider for the surroundings, builds its report in a memory console and
// passes it to Error_Show, which stores and prints it. Once Error_Show has set aborterror, both
// run-time functions return at once until Error_Reset. The hooks and the provider sit outside the
// record, so a reset leaves them installed.
ErrorState g_Errors;
Code_Error* ErrorForm = nullptr;

namespace {

ErrorCodeContextProvider g_contextProvider = nullptr;
ErrorGameHooks g_gameHooks;

const std::string kHashLine = std::string(92, '#') + "\n";
const std::string kDashLine = std::string(92, '-') + "\n";

// Replaces a managed string by a copy of the text (null frees it), reusing
// the block when it is large enough.
void StoreManaged(char*& target, const char* text)
{
    if (!text) {
        MemoryManager::Free(target);
        target = nullptr;
        return;
    }
    // The terminator counts too: "abc" needs a block of 4 bytes.
    size_t n = std::strlen(text) + 1;
    if (!target || static_cast<size_t>(MemoryManager::GetSize(target)) < n) {
        MemoryManager::Free(target);
        target = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    }
    std::memcpy(target, text, n);
}

}  // namespace

void Error_Reset()
{
    // Both texts are freed first because the assignment below overwrites the only pointers to
    // them. It also clears aborterror and g_fSuppressErrors.
    MemoryManager::Free(g_Errors.Display_Error_Message);
    MemoryManager::Free(g_Errors.Code_Error_String);
    g_Errors = ErrorState{};
}

// ---- error window ---------------------------------------------------------

Code_Error::~Code_Error() { MemoryManager::Free(m_pText); }

int Code_Error::Show()
{
    // The report reaches the console once, on Error_Show's line after the window, so the
    // window only shows it: with nobody there it is closed at once without a copy.
    Message_ShowBox("Error", m_pText);
    return 1;
}

// Turns line breaks into "\r\n" and tabs into 7 spaces, then hands the window its own copy. text
// must not be null; Error_Show passes "" instead.
bool ShowForm(const char* text, bool flag)
{
    size_t length = std::strlen(text);
    // Bounds the laid-out text, terminator included: 10 characters of input give 276, so at most
    // 275 characters are kept, 47 of them the ruled line on top.
    size_t capacity = 2 * length + 256;
    std::string out = "\r\n" + std::string(43, '_') + "\r\n";
    std::string line;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out += line;
            out += "\r\n";
            line.clear();
            // Two break characters in a row count as one break, so "\r\n" is not doubled and the
            // three "\n" before a run-time message become two breaks. Reading text[i + 1] at the
            // last character meets the terminator.
            if (text[i + 1] == '\r' || text[i + 1] == '\n') ++i;
        } else if (c == '\t') {
            line.append(7, ' ');
        } else {
            line += c;
        }
    }
    // The last line has no break after it, so the loop has not added it yet.
    out += line;
    if (out.size() > capacity - 1) out.resize(capacity - 1);
    // One window object is made at the first error and used again for later ones.
    if (!ErrorForm) ErrorForm = new Code_Error();
    StoreManaged(ErrorForm->m_pText, out.c_str());
    ErrorForm->m_flag = flag;
    ErrorForm->Show();
    return true;
}

// ---- in-memory console ----------------------------------------------------

TErrStreamConsole::TErrStreamConsole() : m_capacity(102400)
{
    // Output finds the end of the text with strlen, so the block has to start with a zero byte
    // before the first call.
    m_pText = static_cast<char*>(MemoryManager::Alloc(m_capacity, __FILE__, __LINE__, true));
}

TErrStreamConsole::~TErrStreamConsole() { MemoryManager::Free(m_pText); }

void TErrStreamConsole::Output(const char* format, ...)
{
    char piece[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    int used = static_cast<int>(std::strlen(m_pText));
    int add = static_cast<int>(std::strlen(piece));
    // With 102000 characters held and 400 to add, 102402 reaches the capacity of 102400, and the
    // block grows by 1424 to 103824. Growing by the piece plus 1024 is enough at every call, since
    // the old text already fitted.
    if (used + add + 2 >= m_capacity) {
        m_capacity += add + 1024;
        m_pText = static_cast<char*>(MemoryManager::ReAlloc(m_pText, m_capacity, __FILE__, __LINE__, true));
    }
    // Copies the terminator as well, which the next call needs to find the end.
    std::memcpy(m_pText + used, piece, add + 1);
}

// ---- compile errors -------------------------------------------------------

void Code_Report_Error(const char* text, bool isProgram, int position, const char* message)
{
    // Leaving full-screen mode before a report does nothing on this platform.
    MemoryManager::Free(g_Errors.Code_Error_String);
    // StoreManaged looks at the old block to reuse it, so the freed pointer must not remain here.
    g_Errors.Code_Error_String = nullptr;

    if (!text) text = "";
    if (!message) message = "";
    int length = static_cast<int>(std::strlen(text));
    // An offset outside the text is moved to its nearest end, so the scan below stays inside the
    // text.
    if (position < 0) position = 0;
    if (position > length) position = length;
    int line = 1;
    int column = 0;
    int lineStart = 0;
    for (int i = 0; i < position; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
            lineStart = i + 1;
        } else if (text[i] != '\r') {
            ++column;
        }
    }
    int lineEnd = lineStart;
    while (lineEnd < length && text[lineEnd] != '\n') ++lineEnd;
    std::string source(text + lineStart, text + lineEnd);

    g_Errors.Code_Error_Line = line;
    g_Errors.Code_Error_Column = column + 1;
    g_Errors.Code_Error_Reason = message;

    std::string report;
    char head[128];
    if (isProgram) {
        std::snprintf(head, sizeof head, "Error in code at line %d:\n   ", line);
        report = head + source;
        std::snprintf(head, sizeof head, "\n\nat position %d: ", column + 1);
        report += head;
    } else {
        report = std::string("Error in expression: ") + text;
        std::snprintf(head, sizeof head, "\n position %d: ", column + 1);
        report += head;
    }
    // The message is appended to the string and not formatted into head, so the 128 bytes limit
    // only the fixed words and the number.
    report += message;
    StoreManaged(g_Errors.Code_Error_String, report.c_str());
}

// ---- run-time errors ------------------------------------------------------

ErrorCodeContextProvider Error_SetCodeContextProvider(ErrorCodeContextProvider provider)
{
    // The caller gets the old provider back and can reinstall it later. A null provider makes
    // reports treat no code as running.
    ErrorCodeContextProvider previous = g_contextProvider;
    g_contextProvider = provider;
    return previous;
}

ErrorGameHooks Error_SetGameHooks(const ErrorGameHooks& hooks)
{
    ErrorGameHooks previous = g_gameHooks;
    g_gameHooks = hooks;
    return previous;
}

// Without an options hook the defaults apply: display is on, so the first error shown also ends in
// an abort.
ErrorOptions Error_Options() { return g_gameHooks.options ? g_gameHooks.options() : ErrorOptions(); }

void Error_Show_Action(const char* message, bool fatal)
{
    if (g_Errors.aborterror) return;  // the game is ending through an error: nothing more is shown
    const char* prefix = fatal ? "FATAL " : "";
    if (!message) message = "";
    static char head[32768];
    ErrorPlace place;
    // With no hook the place keeps its defaults, and the report reads "action number 1" for object
    // <undefined>.
    if (g_gameHooks.place) g_gameHooks.place(&place);
    if (place.timeline)
        std::snprintf(head, sizeof head, "%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s",
                      prefix, place.action + 1, place.moment, place.owner, message);
    else
        std::snprintf(head, sizeof head, "%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", prefix,
                      place.action + 1, place.event, place.owner, message);

    ErrorCodeContext context;
    // The context counts only when the provider returns true; otherwise the code line, the stack
    // and the local and self variables are left out.
    bool running = g_contextProvider && g_contextProvider(&context);

    // Lines are counted from 1 in the report, as in compile errors and editors.
    const int line = context.line >= 0 ? context.line + 1 : -1;
    TErrStreamConsole report;
    report.Output("%s", kHashLine.c_str());
    report.Output("%s\n", head);
    if (running && line > 0)
        report.Output("at %s (line %d)\n", context.name ? context.name : "", line);
    else if (running)
        report.Output("at %s\n", context.name ? context.name : "");
    report.Output("%s", kHashLine.c_str());
    if (running && context.depth > 0) {
        report.Output("%s", kDashLine.c_str());
        report.Output("stack frame is\n%s (line %d)\n", context.name ? context.name : "", line);
        // Stops at the smaller of depth and the list's size, so a provider may list fewer callers
        // than the depth it gives.
        for (int i = 0; i < context.depth && i < static_cast<int>(context.callers.size()); ++i) {
            // A caller without a name ends the list; those further out are not printed.
            if (!context.callers[i]) break;
            report.Output("%s\n", context.callers[i]);
        }
    }
    // Error_Show keeps its own copy of the text, so the report may go when this function ends. The
    // hooks it runs must leave the locals and self alive, because they are read afterwards.
    Error_Show(report.Text(), fatal);

    if (running) {
        if (context.locals && context.locals->Count() > 0) {
            rel_csol->Output("%s", kDashLine.c_str());
            rel_csol->Output("Local Variables : \n");
            context.locals->Dump(*rel_csol);
        }
        CVariableList* self =
            context.self && g_gameHooks.instanceVariables ? g_gameHooks.instanceVariables(context.self) : nullptr;
        if (self && self->Count() > 0) {
            rel_csol->Output("%s", kDashLine.c_str());
            rel_csol->Output("Self Variables : \n");
            self->Dump(*rel_csol);
        }
    }
    // Globals do not depend on running code, so they are listed even when no provider answered.
    if (g_ScriptEngine.variables.Variable_Global && g_ScriptEngine.variables.Variable_Global->Count() > 0) {
        rel_csol->Output("%s", kDashLine.c_str());
        rel_csol->Output("Global Variables : \n");
        g_ScriptEngine.variables.Variable_Global->Dump(*rel_csol);
    }
}

void Error_Show(const char* message, bool abort)
{
    if (g_Errors.aborterror) return;
    const ErrorOptions options = Error_Options();
    // The option can only make an error fatal; it never softens a fatal one.
    if (options.abort) abort = true;
    // Leaving full-screen mode and refreshing the debug form do nothing on this platform.
    if (options.display) {
        // The flag is worked out before abort is forced below, so it still tells whether the error
        // was fatal by itself.
        ShowForm(message ? message : "", !abort);
        abort = true;  // the window's only answer is "abort"
    }
    if (g_gameHooks.shown) g_gameHooks.shown();
    // A null message frees the stored text, yet the error still counts as occurred.
    StoreManaged(g_Errors.Display_Error_Message, message);
    if (!g_Errors.g_fSuppressErrors) dbg_csol->Output("ERROR!!! :: %s\n", message ? message : "");
    g_Errors.Display_Error_Occurred = true;
    if (abort) {
        // Set before the hook runs, so an error raised inside the hook is dropped by the check at
        // the top.
        g_Errors.aborterror = true;
        if (g_gameHooks.abort) g_gameHooks.abort();
    }
}
