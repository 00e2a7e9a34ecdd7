// Terminate and interrupt signals, taken by the main loop between steps and by the
// interpreter between instructions.
#include "shell/platform/stop_signals.h"

#include <SDL.h>

#include <csignal>

#include "script/vm.h"

namespace {

volatile std::sig_atomic_t g_stopPending = 0;

void OnStopSignal(int signal)
{
    if (g_stopPending) {
        // Still not taken: something other than game code holds the main thread.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_stopPending = 1;
    VM_RequestStop();
}

}  // namespace

void InstallStopSignals()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TakeStopSignal()
{
    if (!g_stopPending) return false;
    VM_ClearStop();
    g_stopPending = 0;
    return true;
}
