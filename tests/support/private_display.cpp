// Starts Xvfb on a free display number (it writes the number it took to a pipe).
#include "support/private_display.h"

#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Runs an Xvfb child for the object's lifetime and points DISPLAY at it. The constructor forks,
// reads the display number from a pipe, sets DISPLAY and polls until a client can connect; the
// destructor undoes this. ShellOutput runs commands that inherit the changed environment.
PrivateDisplay::PrivateDisplay()
{
    int fds[2];
    if (pipe(fds) != 0) return;
    m_Pid = fork();
    if (m_Pid == 0) {
        close(fds[0]);
        // The descriptor has no close-on-exec flag, so the number passed here is still valid in
        // Xvfb.
        const std::string fd = std::to_string(fds[1]);
        // -noreset: the server stays as it is when its last client (the runner) goes.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        // Reached only if exec failed; _exit skips the parent's exit handlers and buffered output
        // copied by fork.
        _exit(127);
    }
    // With the parent's write end closed, read returns 0 if the child dies, instead of waiting out
    // the deadline.
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    // One 20-second limit covers both the wait for the number and the wait for a connection.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
        if (poll(&wait, 1, 100) <= 0) continue;
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return;
    m_Name = std::string(":").append(number, 0, number.find('\n'));
    if (const char* previous = std::getenv("DISPLAY")) {
        m_Previous = previous;
        m_HadPrevious = true;
    }
    setenv("DISPLAY", m_Name.c_str(), 1);
    // Ready once a client can connect.
    while (std::chrono::steady_clock::now() < until) {
        if (Display* display = XOpenDisplay(m_Name.c_str())) {
            XCloseDisplay(display);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

PrivateDisplay::~PrivateDisplay()
{
    // DISPLAY was changed only if a name was received.
    if (!m_Name.empty()) {
        if (m_HadPrevious)
            setenv("DISPLAY", m_Previous.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    if (m_Pid <= 0) return;
    kill(m_Pid, SIGTERM);
    // Reaps the child so that no zombie remains.
    waitpid(m_Pid, nullptr, 0);
}

std::string ShellOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}
