// The debug console: every diagnostic line of the runner goes through
// dbg_csol->Output, which prints to standard output. The runner's own log of what it
// does (start-up, loading, textures, the frame rate at the end) goes through
// log_csol->Output, printed only when it was asked for (-log, RUNNER_LOG=1).
#pragma once

class tagIConsole {
public:
    constexpr tagIConsole() = default;
    virtual ~tagIConsole() = default;
    virtual int Create(const wchar_t* title, bool flag) = 0;
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// The console that prints: formats like printf and writes to standard output.
class TConsole : public tagIConsole {
public:
    constexpr TConsole() = default;
    int Create(const wchar_t* title, bool flag) override;
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
};

// Both refer to the one TConsole of the run, usable from any static initialiser.
extern tagIConsole* dbg_csol;
extern tagIConsole* rel_csol;
// The runner's own log: the same console while the log is shown, else one that prints
// nothing.
extern tagIConsole* log_csol;

// Shows the runner's own log from now on (or stops showing it).
void Console_ShowLog(bool shown);
bool Console_LogShown();
