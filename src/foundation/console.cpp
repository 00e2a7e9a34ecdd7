// The one printing console of the run and the two pointers to it.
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
// Constant-initialised, so the pointers work before any constructor has run.
constinit TConsole g_Console;
}  // namespace

tagIConsole* dbg_csol = &g_Console;
tagIConsole* rel_csol = &g_Console;
