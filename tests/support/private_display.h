// An X server of a test's own (Xvfb on a free display number), so that no other test's
// window takes the pointer or the keyboard focus while a test drives them with xdotool.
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
    // ":N", for DISPLAY.
    const std::string& Name() const { return m_Name; }

private:
    pid_t m_Pid = -1;
    std::string m_Name;
};

// The output of a shell command.
std::string ShellOutput(const std::string& command);
