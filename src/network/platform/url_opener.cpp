// The URL opener over posix_spawnp: the address is one argument of xdg-open, so no shell
// ever reads it, and only the schemes a game has reason to open are passed on.
#include "network/platform/url_opener.h"

#include "foundation/console.h"
#include "graphics/display.h"
#include "graphics/window.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

extern char** environ;

namespace {

bool HasScheme(const char* url, const char* scheme)
{
    const size_t n = std::strlen(scheme);
    return strncasecmp(url, scheme, n) == 0 && url[n] == ':';
}

// Bytes that an address never holds as they are.
bool Forbidden(unsigned char c) { return c < 0x21 || c == 0x7F || std::strchr("\"'<>\\^`{|}", c) != nullptr; }

// Full screen hides the browser that the opener starts: leave it as the window's own
// toggle does.
void LeaveFullScreen()
{
    SDL_Window* window = g_Display.desktop.window;
    g_Window.wind_fullscreen = false;
    if (window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0)
        g_Display.desktop.setFullScreen(false);
}

// RAII for the spawn attributes and file actions.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Sockets and servers of the game must not live on in the browser.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        posix_spawnattr_init(&attributes);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

bool URL_IsOpenable(const char* url)
{
    if (url == nullptr) return false;
    if (!HasScheme(url, "http") && !HasScheme(url, "https") && !HasScheme(url, "mailto")) return false;
    for (const char* p = url; *p != '\0'; ++p)
        if (Forbidden(static_cast<unsigned char>(*p))) return false;
    return true;
}

void OpenURL(const char* url, std::vector<int>& started)
{
    if (!URL_IsOpenable(url)) {
        dbg_csol->Output("url_open: refused \"%s\": only http, https and mailto addresses without spaces, quotes or "
                         "control characters are opened\n",
                         url != nullptr ? url : "");
        return;
    }
    LeaveFullScreen();
    SpawnSetup setup;
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(url), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program, &setup.actions, &setup.attributes, argv, environ);
    if (error != 0) {
        dbg_csol->Output("url_open: cannot start xdg-open: %s\n", std::strerror(error));
        return;
    }
    started.push_back(pid);
}

void ReapURLOpeners(std::vector<int>& started)
{
    started.erase(std::remove_if(started.begin(), started.end(),
                                 [](int pid) {
                                     int status = 0;
                                     const pid_t done = waitpid(pid, &status, WNOHANG);
                                     return done == pid || (done < 0 && errno == ECHILD);
                                 }),
                  started.end());
}
