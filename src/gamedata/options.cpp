// The game's options: defaults, the options chunk and options.ini.
#include "gamedata/options.h"

#include "audio/sound.h"
#include "foundation/console.h"
#include "foundation/ini_file.h"
#include "foundation/memory_manager.h"
#include "gamedata/game_format.h"
#include "gamedata/loader.h"
#include "graphics/game_name.h"
#include "graphics/graphics_perf.h"
#include "script/engine_state.h"
#include "script/vm.h"

#include <cstdlib>
#include <cstring>

OptionState g_Options;
OptionSwitches g_OptionSwitches;
int gMainWindowCursor = 0;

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

void Option_Reset()
{
    FreeConstants();
    MemoryManager::Free(g_pIAPServerURL);
    g_Options = OptionState{};
    option_displayerrors = !g_fNoErrors;
}

void Option_ResetChunk()
{
    FreeConstants();
    // options.ini is read before the chunk walk, and the creation order and the IDE
    // version outlive a walk; "-noerrors" was parsed before the game loads.
    OptionState fresh;
    fresh.option_CreationEventOrder = option_CreationEventOrder;
    fresh.g_IDE_Version = g_IDE_Version;
    fresh.ini = g_Options.ini;
    fresh.option_displayerrors = !g_fNoErrors;
    g_Options = fresh;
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
        log_csol->Output("Found Purchases Server URL: %s\n", url);
        MemoryManager::Free(g_pIAPServerURL);
        g_pIAPServerURL = ManagedCopy(url);
    }
    if (const char* name = options->ReadString("Mac", "DisplayName", nullptr)) PropagateGameName(name);
    if (const char* text = options->ReadString("Mac", "Copyright", nullptr)) PropagateCopyright(text);
    g_MajorVersion = options->ReadInt("Mac", "MajorVersion", g_MajorVersion);
    g_MinorVersion = options->ReadInt("Mac", "MinorVersion", g_MinorVersion);
    g_BuildVersion = options->ReadInt("Mac", "BuildVersion", g_BuildVersion);
    // The orientation keys are read and not used on this platform.
    // Debug mode as the "-debug" switch gives it, the overlay's timing bar and frame rate
    // with it; "0" turns debug mode off again.
    if (options->GetKey("Mac", "Debug")) {
        DebugMode = options->ReadInt("Mac", "Debug", 0) != 0;
        if (DebugMode) GraphicsPerf::ms_DisplayFlags = 2;
    }
    if (options->GetKey("Mac", "Trace")) g_ScriptEngine.vm.g_fVMTrace = options->ReadInt("Mac", "Trace", 0) != 0;
}
