// An X server of a test's own (Xvfb on a free display number, 1280 x 1024), so that no
// other test's window takes the pointer or the keyboard focus while a test drives them
// with xdotool. While it lives, DISPLAY names it for this process and everything it starts.
#pragma once

#include <sys/types.h>

#include <string>

class PrivateDisplay {
public:
    // Starts the server and waits until it accepts clients; Name() is empty when it failed.
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    // ":N", for DISPLAY; empty when the server did not start.
    const std::string& Name() const { return m_Name; }

private:
    pid_t m_Pid = -1;
    std::string m_Name, m_Previous;
    bool m_HadPrevious = false;
};

// The output of a shell command.
std::string ShellOutput(const std::string& command);
