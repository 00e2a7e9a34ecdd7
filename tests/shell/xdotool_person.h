// A person at the test's own window, played by xdotool from a thread of the test while a
// box drawn in the window blocks the test's own thread.
#pragma once

#include "support/graphics_device.h"
#include "support/private_display.h"

#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace xperson {

// The test's own window, as X knows it.
inline std::string OurWindow()
{
    const std::string found =
        ShellOutput("xdotool search --sync --onlyvisible --pid " + std::to_string(getpid()) + " 2>/dev/null");
    return found.substr(0, found.find('\n'));
}

inline bool HaveXdotool() { return !ShellOutput("command -v xdotool").empty(); }

// Opens the drawing device on an X server of the test's own (unless this program opened
// it already), under a UTF-8 locale: typed text other than ASCII arrives as UTF-8 only
// then, and the display connection takes the locale when it opens.
inline bool OpenDevice()
{
    setenv("LC_ALL", "C.UTF-8", 1);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        static PrivateDisplay display;
        if (!display.Name().empty()) setenv("DISPLAY", display.Name().c_str(), 1);
    }
    if (!testgfx::OpenDevice()) return false;
    testgfx::BeginFrame();
    testgfx::EndFrame();
    return true;
}

// Runs the actions (a shell command; WINDOW stands for the window's id) once the box has
// drawn a few frames, and again every 0.2 s while `repeat` and the test goes on. Should
// a box still be up 10 s later, the window is closed, so a fault fails the test instead
// of hanging it.
class Person {
public:
    explicit Person(std::string actions, bool repeat = false)
        : m_Thread([this, actions = std::move(actions), repeat] {
              std::this_thread::sleep_for(std::chrono::milliseconds(400));
              const std::string window = OurWindow();
              std::string command = actions;
              for (size_t at; (at = command.find("WINDOW")) != std::string::npos;) command.replace(at, 6, window);
              for (int waited = 0; waited < 50 && !m_Done; ++waited) {
                  if (waited == 0 || repeat) ShellOutput(command + " 2>/dev/null");
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
              }
              if (!m_Done) {
                  SDL_Event quit{};
                  quit.type = SDL_QUIT;
                  SDL_PushEvent(&quit);
              }
          })
    {}
    ~Person()
    {
        m_Done = true;
        m_Thread.join();
    }
    Person(const Person&) = delete;
    Person& operator=(const Person&) = delete;

private:
    std::atomic<bool> m_Done{false};
    std::thread m_Thread;
};

}  // namespace xperson
