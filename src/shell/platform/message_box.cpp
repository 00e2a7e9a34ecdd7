// SDL half of the error window and the dialogs' button boxes. On X11, SDL shows a box in a
// process it forks and waits for that process, deaf to signals: while a box is up, a
// helper thread ends the box's process once a stop signal comes, so the runner goes on to
// end, and the box's process is made to die with the runner whatever ends it.
#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "shell/message.h"
#include "shell/platform/stop_signals.h"

namespace {

// The box being shown: the thread that shows it, the runner's process id and the pipe on
// which the box's process (when SDL forks one) sends its own id.
struct ShownBox {
    std::atomic<bool> active{false};
    pthread_t thread{};
    pid_t runner = 0;
    int pipe[2] = {-1, -1};
};
ShownBox g_Box;

// In a child of fork: when it is the box's (forked by the thread that shows the box), it
// dies with the runner, takes the signals' own actions and sends its id. Only
// async-signal-safe calls here.
void OnForkChild()
{
    if (!g_Box.active.load(std::memory_order_relaxed) || !pthread_equal(pthread_self(), g_Box.thread)) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_Box.runner) _exit(1);  // the runner is gone already
    DefaultStopSignals();
    const pid_t self = getpid();
    if (write(g_Box.pipe[1], &self, sizeof self) != sizeof self) _exit(1);
}

// Shows one box while watching for a stop signal; the box answers as closed when the
// stop ends it, or at once when the runner is ending already.
class BoxWatch {
public:
    BoxWatch()
    {
        static std::once_flag registered;
        std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, OnForkChild); });
        if (StopSignalled() || pipe2(g_Box.pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        g_Box.thread = pthread_self();
        g_Box.runner = getpid();
        g_Box.active = true;
        m_watcher = std::thread([this] { Watch(); });
    }
    ~BoxWatch()
    {
        if (!m_watcher.joinable()) return;
        m_shown = true;
        m_watcher.join();
        g_Box.active = false;
        for (int& fd : g_Box.pipe) {
            close(fd);
            fd = -1;
        }
    }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;
    // False when no box may be shown: the runner is ending.
    bool Allowed() const { return m_watcher.joinable(); }

private:
    void Watch()
    {
        pid_t box = 0;
        while (!m_shown) {
            pollfd wait = {g_Box.pipe[0], POLLIN, 0};
            if (poll(&wait, 1, 20) > 0 && box == 0 && read(g_Box.pipe[0], &box, sizeof box) != sizeof box) box = 0;
            if (box > 0 && StopSignalled()) {
                kill(box, SIGKILL);
                return;
            }
        }
    }
    std::atomic<bool> m_shown{false};
    std::thread m_watcher;
};

}  // namespace

bool ShowMessageBoxM(const char* title, const char* text)
{
    BoxWatch watch;
    return watch.Allowed() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) == 0;
}

int ShowButtonBoxM(const char* title, const char* text, const char* const* labels, int count)
{
    SDL_MessageBoxButtonData buttons[3] = {};
    if (count < 1 || count > 3) return -1;
    for (int i = 0; i < count; ++i) {
        buttons[i].buttonid = i;
        buttons[i].text = labels[i];
    }
    buttons[0].flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, nullptr, title, text, count, buttons, nullptr};
    BoxWatch watch;
    int chosen = -1;
    if (!watch.Allowed() || SDL_ShowMessageBox(&box, &chosen) != 0) return -1;
    return chosen;
}
