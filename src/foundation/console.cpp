// The one printing console of the run, the pointers to it, and the runner's own log.
#include "foundation/console.h"

#include <cstdarg>
#include <cstdio>

int TConsole::Create(const wchar_t*, bool) { return 1; }

void TConsole::Output(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    // Flushed at once so the lines survive a crash and interleave correctly
    // with what the runner's other threads print.
    std::fflush(stdout);
}

namespace {

// The log while it is not shown.
class TSilentConsole : public tagIConsole {
public:
    constexpr TSilentConsole() = default;
    int Create(const wchar_t*, bool) override { return 1; }
    void Output(const char*, ...) override {}
};

// Constant-initialised, so the pointers work before any constructor has run.
constinit TConsole g_Console;
constinit TSilentConsole g_Silent;

}  // namespace

tagIConsole* dbg_csol = &g_Console;
tagIConsole* rel_csol = &g_Console;
tagIConsole* log_csol = &g_Silent;

void Console_ShowLog(bool shown) { log_csol = shown ? static_cast<tagIConsole*>(&g_Console) : &g_Silent; }

bool Console_LogShown() { return log_csol == &g_Console; }
