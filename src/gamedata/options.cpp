// The game's options: defaults, the options chunk and options.ini.
#include "gamedata/options.h"

#include "audio/sound.h"
#include "foundation/console.h"
#include "foundation/ini_file.h"
#include "foundation/memory_manager.h"
#include "gamedata/game_format.h"
#include "gamedata/loader.h"
#include "script/vm.h"
#include "shell/game_name.h"

#include <cstdlib>
#include <cstring>

bool option_fullscreen = false;
bool option_interpolate = false;
bool option_noborder = false;
bool option_showcursor = true;
int gMainWindowCursor = 0;
int g_IDE_Version = 0;
int option_scale = 100;
bool option_sizeable = false;
bool option_stayontop = false;
uint32_t option_windowcolor = 0xFFFFFF;
bool option_changeresolution = false;
int option_colordepth = 0;
int option_resolution = 0;
int option_frequency = 0;
bool option_nobuttons = false;
int option_sync_vertex = 0;
bool option_screenkey = true, option_helpkey = true, option_quitkey = true, option_savekey = true,
     option_screenshotkey = true, option_closeesc = true;
int option_priority = 0;
bool option_freeze = false;
bool option_showprogress = true;
void* option_frontimage = nullptr;
void* option_backimage = nullptr;
void* option_loadimage = nullptr;
uint32_t option_WADloadimage = 0;
bool option_loadtransparent = false;
int option_loadalpha = 255;
bool option_scaleprogress = true;
bool option_displayerrors = true;
bool option_writeerrors = false;
bool option_aborterrors = false;
bool option_variableerrors = false;
bool option_CreationEventOrder = false;

int option_const_numb = 0;
char** option_const_name = nullptr;
char** option_const_val = nullptr;

int g_GameVersionMajor = 0, g_GameVersionMinor = 0;
bool g_fInAWindow = false;
bool g_fNoErrors = false;
char* g_pIAPServerURL = nullptr;
int g_MajorVersion = 0, g_MinorVersion = 0, g_BuildVersion = 0;

namespace {

char* ManagedCopy(const char* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    std::memcpy(copy, text, n);
    return copy;
}

void FreeConstants()
{
    for (int i = 0; i < option_const_numb; ++i) {
        MemoryManager::Free(option_const_name[i]);
        MemoryManager::Free(option_const_val[i]);
    }
    MemoryManager::Free(option_const_name);
    MemoryManager::Free(option_const_val);
    option_const_name = option_const_val = nullptr;
    option_const_numb = 0;
}

}  // namespace

void Option_Init()
{
    option_fullscreen = false;
    option_interpolate = false;
    option_noborder = false;
    option_showcursor = true;
    option_scale = 100;
    option_sizeable = false;
    option_stayontop = false;
    option_windowcolor = 0xFFFFFF;
    option_changeresolution = false;
    option_colordepth = option_resolution = option_frequency = 0;
    option_nobuttons = false;
    option_freeze = false;
    option_sync_vertex = 0;
    option_screenkey = option_helpkey = option_quitkey = option_savekey = option_screenshotkey = option_closeesc = true;
    option_priority = 0;
    option_showprogress = true;
    option_frontimage = option_backimage = option_loadimage = nullptr;
    option_WADloadimage = 0;
    option_loadtransparent = false;
    option_loadalpha = 255;
    option_scaleprogress = true;
    // "-noerrors" was parsed before the game loads: keep it.
    option_displayerrors = !g_fNoErrors;
    option_writeerrors = false;
    option_aborterrors = false;
    option_variableerrors = false;
    FreeConstants();
    g_GameVersionMajor = g_GameVersionMinor = 0;
}

bool Option_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    using namespace gamefile;
    if (size < 4 * kOptConstants)
        return file.Fault("options chunk of %u bytes is shorter than its %u words", size, kOptConstants);
    auto word = [&](uint32_t w) { return file.u32(body + 4 * w); };
    auto flag = [&](uint32_t w) { return word(w) != 0; };
    const uint32_t constants = word(kOptConstantCount);
    if (uint64_t(constants) * 8 > size - 4 * kOptConstants)
        return file.Fault("options chunk: %u constants do not fit its %u bytes", constants, size);

    option_fullscreen = flag(kOptFullscreen) && !g_fInAWindow;
    option_interpolate = flag(kOptInterpolate);
    g_UseNewAudio = flag(kOptUseNewAudio);
    option_noborder = flag(kOptNoBorder);
    option_showcursor = flag(kOptShowCursor);
    option_scale = int(word(kOptScale));
    option_sizeable = flag(kOptSizeable);
    option_stayontop = flag(kOptStayOnTop);
    option_windowcolor = word(kOptWindowColor);
    option_changeresolution = flag(kOptChangeResolution);
    option_colordepth = int(word(kOptColorDepth));
    option_resolution = int(word(kOptResolution));
    option_frequency = int(word(kOptFrequency));
    option_nobuttons = flag(kOptNoButtons);
    option_sync_vertex = int(word(kOptSyncVertex));
    option_screenkey = flag(kOptScreenKey);
    option_helpkey = flag(kOptHelpKey);
    option_quitkey = flag(kOptQuitKey);
    option_savekey = flag(kOptSaveKey);
    option_screenshotkey = flag(kOptScreenshotKey);
    option_closeesc = flag(kOptCloseEsc);
    option_priority = int(word(kOptPriority));
    option_freeze = flag(kOptFreeze);
    option_showprogress = flag(kOptShowProgress);
    if (option_showprogress) option_backimage = option_frontimage = nullptr;
    option_loadimage = nullptr;
    option_WADloadimage = word(kOptLoadImage);
    option_loadtransparent = flag(kOptLoadTransparent);
    option_loadalpha = flag(kOptLoadAlpha) ? 1 : 0;
    option_scaleprogress = flag(kOptScaleProgress);
    option_writeerrors = flag(kOptWriteErrors);
    option_aborterrors = flag(kOptAbortErrors);
    option_variableerrors = flag(kOptVariableErrors);
    if (g_wadVersion >= 5) option_CreationEventOrder = flag(kOptCreationEventOrder);

    FreeConstants();
    if (constants) {
        option_const_name = static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * constants, __FILE__, __LINE__));
        option_const_val = static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * constants, __FILE__, __LINE__));
    }
    for (uint32_t i = 0; i < constants; ++i) {
        const char* name = file.StringAt(body + 4 * (kOptConstants + 2 * i));
        const char* value = file.StringAt(body + 4 * (kOptConstants + 2 * i + 1));
        if (file.Failed()) return false;
        option_const_name[i] = ManagedCopy(name);
        option_const_val[i] = ManagedCopy(value);
        option_const_numb = int(i + 1);
        // A null name is no version constant (nothing to compare).
        if (name && value && std::strcmp(name, "VersionMajor") == 0) g_GameVersionMajor = std::atoi(value);
        if (name && value && std::strcmp(name, "VersionMinor") == 0) g_GameVersionMinor = std::atoi(value);
    }
    return !file.Failed();
}

void Platform_Setup(IniFile* options)
{
    if (!options) return;
    if (const char* url = options->ReadString("Mac", "IAPServerURL", nullptr)) {
        dbg_csol->Output("Found Purchases Server URL: %s\n", url);
        MemoryManager::Free(g_pIAPServerURL);
        g_pIAPServerURL = ManagedCopy(url);
    }
    if (const char* name = options->ReadString("Mac", "DisplayName", nullptr)) PropagateGameName(name);
    if (const char* text = options->ReadString("Mac", "Copyright", nullptr)) PropagateCopyright(text);
    g_MajorVersion = options->ReadInt("Mac", "MajorVersion", g_MajorVersion);
    g_MinorVersion = options->ReadInt("Mac", "MinorVersion", g_MinorVersion);
    g_BuildVersion = options->ReadInt("Mac", "BuildVersion", g_BuildVersion);
    // The orientation keys are read and not used on this platform.
    if (options->GetKey("Mac", "Trace")) g_fVMTrace = options->ReadInt("Mac", "Trace", 0) != 0;
}
