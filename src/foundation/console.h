// The debug console: every diagnostic line of the runner goes through
// dbg_csol->Output, which prints to standard output.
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
