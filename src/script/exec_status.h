// How a run of game code ended, as the code that ran it sees it (Code_Execute,
// VM::Exec, Script_Perform).
#pragma once

#include <cstdint>

enum class ExecStatus : uint8_t {
    // It ran to its end (an exit or a return included).
    Ran,
    // A run-time error stopped it while errors were suppressed: nothing was shown,
    // and the message is in Code_Error_String for the caller that shows it. The
    // code around it goes on.
    Error,
    // It stopped, and so does every block that ran it: a run-time error was
    // reported as fatal (the game ends; nothing is to be reported again), or a
    // stop was requested.
    Exit,
};
