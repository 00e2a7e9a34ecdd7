#include "support/private_display.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

PrivateDisplay::PrivateDisplay()
{
    int ready[2];
    if (pipe(ready) != 0) return;
    m_Pid = fork();
    if (m_Pid == 0) {
        // The server writes its display number to descriptor 3 once it is ready.
        dup2(ready[1], 3);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    char digits[16] = {};
    size_t got = 0;
    while (got < sizeof digits - 1 && read(ready[0], digits + got, 1) == 1 && digits[got] != '\n') ++got;
    close(ready[0]);
    digits[got] = '\0';
    if (got > 0) m_Name = std::string(":") + digits;
}

PrivateDisplay::~PrivateDisplay()
{
    if (m_Pid <= 0) return;
    kill(m_Pid, SIGTERM);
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
