// The blocking error window: a platform message box, or a printed copy when
// nobody is there to close it.
#include "shell/message.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool Shell_Unattended()
{
    const char* value = std::getenv("RUNNER_UNATTENDED");
    return value && std::strcmp(value, "1") == 0;
}

void ShowMessage(const char* text, const char* title)
{
    if (!text) text = "";
    if (!title || !*title) title = "Error";
    if (Shell_Unattended() || !ShowMessageBoxM(title, text)) {
        std::fputs(text, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    std::fprintf(stderr, "Tessellon: %s\n", text);
}
