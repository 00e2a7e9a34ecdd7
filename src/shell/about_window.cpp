// The About panel over the game's name, version and copyright.
#include "shell/about_window.h"

#include "gamedata/loader.h"
#include "gamedata/options.h"
#include "graphics/game_name.h"
#include "shell/message.h"

#include <cstdio>

namespace {

// Each candidate must be non-null and non-empty to win, so a title of "" falls through to the next
// source, and the literal at the end keeps the result from ever being empty.
std::string GameName()
{
    if (g_pWindowTitle != nullptr && g_pWindowTitle[0] != '\0') return g_pWindowTitle;
    if (g_Loader.g_pKVHeader != nullptr && g_Loader.g_pKVHeader->pDisplayName != nullptr &&
        g_Loader.g_pKVHeader->pDisplayName[0] != '\0')
        return g_Loader.g_pKVHeader->pDisplayName;
    if (g_Loader.g_pGameProjectName != nullptr && g_Loader.g_pGameProjectName[0] != '\0')
        return g_Loader.g_pGameProjectName;
    return "runner";
}

}  // namespace

std::string AboutText()
{
    std::string text = GameName() + "\nVersion " + std::to_string(g_Options.ini.g_MajorVersion) + "." +
                       std::to_string(g_Options.ini.g_MinorVersion) + "." +
                       std::to_string(g_Options.ini.g_BuildVersion);
    if (g_pCopyright != nullptr && g_pCopyright[0] != '\0') text += std::string("\n") + g_pCopyright;
    return text;
}

std::string AboutTitle() { return "About " + GameName(); }

void ShowAboutWindow()
{
    static const char* const kOK[] = {"OK"};
    const std::string text = AboutText();
    if (!Shell_Unattended()) {
        // The temporary title lives until the call returns, so its pointer stays valid throughout.
        ShowButtonBoxM(AboutTitle().c_str(), text.c_str(), kOK, 1);
        return;
    }
    std::printf("Dialog about: %s\n  answered: OK\n", text.c_str());
    // Flushed at once, since redirected output may otherwise sit in the buffer.
    std::fflush(stdout);
}
