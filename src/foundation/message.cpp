// The blocking error window: the message box the shell handed down, or a printed
// copy when there is none or nobody is there to close it.
#include "foundation/message.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
MessageBoxHook g_MessageBox = nullptr;
}  // namespace

bool Shell_Unattended()
{
    const char* value = std::getenv("RUNNER_UNATTENDED");
    return value && std::strcmp(value, "1") == 0;
}

MessageBoxHook Message_SetBox(MessageBoxHook box)
{
    MessageBoxHook previous = g_MessageBox;
    g_MessageBox = box;
    return previous;
}

bool Message_ShowBox(const char* title, const char* text)
{
    return !Shell_Unattended() && g_MessageBox != nullptr && g_MessageBox(title, text);
}

void ShowMessage(const char* text, const char* title)
{
    if (!text) text = "";
    if (!title || !*title) title = "Error";
    if (!Message_ShowBox(title, text)) {
        std::fputs(text, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    std::fprintf(stderr, "Tessellon: %s\n", text);
}
