// An X server of the test's own (Xvfb, 1280 x 1024), so that the pointer it moves and the
// focus it gives are not shared with the runners other tests start at the same time.
// While it lives, DISPLAY names it for this process and everything it starts.
#pragma once

#include <string>

#include <sys/types.h>

class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    // ":N", empty when the server did not start.
    const std::string& Name() const { return m_Name; }

private:
    pid_t m_Pid = -1;
    std::string m_Name, m_Previous;
    bool m_HadPrevious = false;
};
