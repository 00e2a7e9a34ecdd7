// Terminate and interrupt signals, taken by the main loop between steps and by the
// interpreter between instructions, with a watchdog for when neither comes round in time.
#include "shell/platform/stop_signals.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "foundation/console.h"
#include "script/vm.h"

namespace {

// How long the main thread has to end the game itself once a signal came; what is left of
// the two seconds a stop may take goes to the watchdog's own ending.
constexpr auto kStopGrace = std::chrono::milliseconds(1500);

volatile std::sig_atomic_t g_stopPending = 0;
std::atomic<bool> g_stopSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from signal handlers");
int g_wake[2] = {-1, -1};  // the handler writes a byte, the watchdog waits for it
int (*g_overdue)() = nullptr;

void OnStopSignal(int signal)
{
    if (g_stopPending) {
        // Still not taken: something other than game code holds the main thread.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    const int saved = errno;
    g_stopPending = 1;
    g_stopSignalled.store(true, std::memory_order_relaxed);
    VM_RequestStop();
    const char byte = 1;
    if (g_wake[1] >= 0 && write(g_wake[1], &byte, 1) < 0) {
        // A full pipe already holds a wake-up.
    }
    errno = saved;
}

// Waits for the first signal, then gives the main thread its grace. A runner still alive
// after it is held up in native work (a long call, a blocking wait): the hook writes what
// a normal end writes, and the process ends here.
void Watchdog()
{
    char byte = 0;
    while (read(g_wake[0], &byte, 1) < 0 && errno == EINTR) {}
    std::this_thread::sleep_for(kStopGrace);
    dbg_csol->Output("The runner did not end within %lld ms of the signal: it writes its files and ends now\n",
                     static_cast<long long>(kStopGrace.count()));
    const int status = g_overdue ? g_overdue() : 0;
    std::fflush(stdout);
    _exit(status);
}

}  // namespace

void InstallStopSignals(int (*overdue)())
{
    g_overdue = overdue;
    if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC) == 0) std::thread(Watchdog).detach();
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

bool StopSignalled() { return g_stopSignalled.load(std::memory_order_relaxed); }

void DefaultStopSignals()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}
