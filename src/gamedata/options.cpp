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
#include "script/constants.h"
#include "script/engine_state.h"
#include "script/vm.h"

#include <cstdlib>
#include <cstring>

// Keeps the game's options in one global record, filled from the options chunk and from
// options.ini. Option_ResetChunk restores the defaults but carries the ini values over,
// Option_Load decodes the chunk's fixed words and its constants, and Code_Constant_Prepare then
// registers those constants. Platform_Setup applies the ini keys that are present. The record owns
// its constant strings and server URL as managed memory, so they are freed before being replaced.
// The switches live apart from it and survive both resets.
OptionState g_Options;
OptionSwitches g_OptionSwitches;

namespace {

// The caller owns the copy and frees it through MemoryManager. Null stays null, and the length
// counts the terminator: "abc" takes 4 bytes.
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
    // Only entries below the count are freed, so the count must not run ahead of the filled pairs.
    for (int i = 0; i < g_Options.option_const_numb; ++i) {
        MemoryManager::Free(g_Options.option_const_name[i]);
        MemoryManager::Free(g_Options.option_const_val[i]);
    }
    MemoryManager::Free(g_Options.option_const_name);
    MemoryManager::Free(g_Options.option_const_val);
    g_Options.option_const_name = g_Options.option_const_val = nullptr;
    g_Options.option_const_numb = 0;
}

}  // namespace

void Option_Reset()
{
    // The strings go first, because the assignment below overwrites the pointers to them.
    FreeConstants();
    MemoryManager::Free(g_Options.ini.g_pIAPServerURL);
    g_Options = OptionState{};
    g_Options.option_displayerrors = !g_OptionSwitches.g_fNoErrors;
}

void Option_ResetChunk()
{
    FreeConstants();
    // options.ini is read before the chunk walk, and the creation order outlives a walk;
    // "-noerrors" was parsed before the game loads.
    OptionState fresh;
    fresh.option_CreationEventOrder = g_Options.option_CreationEventOrder;
    // The server URL travels along with the ini values, so unlike in Option_Reset it must not be
    // freed here.
    fresh.ini = g_Options.ini;
    fresh.option_displayerrors = !g_OptionSwitches.g_fNoErrors;
    g_Options = fresh;
}

bool Option_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    using namespace gamefile;
    // This has to come before the first word is read, and it keeps the subtraction in the next
    // check from wrapping below zero.
    if (size < 4 * kOptConstants)
        return file.Fault("options chunk of %u bytes is shorter than its %u words", size, kOptConstants);
    auto word = [&](uint32_t w) { return file.u32(body + 4 * w); };
    auto flag = [&](uint32_t w) { return word(w) != 0; };
    const uint32_t constants = word(kOptConstantCount);
    // Each constant takes two words, 8 bytes. The product is taken in 64 bits: 0x20000000
    // constants would give 0 in 32 bits and pass.
    if (uint64_t(constants) * 8 > size - 4 * kOptConstants)
        return file.Fault("options chunk: %u constants do not fit its %u bytes", constants, size);

    // The windowed switch wins over the chunk's fullscreen word.
    g_Options.option_fullscreen = flag(kOptFullscreen) && !g_OptionSwitches.g_fInAWindow;
    g_Options.option_interpolate = flag(kOptInterpolate);
    g_UseNewAudio = flag(kOptUseNewAudio);
    g_Options.option_noborder = flag(kOptNoBorder);
    g_Options.option_showcursor = flag(kOptShowCursor);
    g_Options.option_scale = int(word(kOptScale));
    g_Options.option_sizeable = flag(kOptSizeable);
    g_Options.option_stayontop = flag(kOptStayOnTop);
    g_Options.option_windowcolor = word(kOptWindowColor);
    g_Options.option_changeresolution = flag(kOptChangeResolution);
    g_Options.option_colordepth = int(word(kOptColorDepth));
    g_Options.option_resolution = int(word(kOptResolution));
    g_Options.option_frequency = int(word(kOptFrequency));
    g_Options.option_nobuttons = flag(kOptNoButtons);
    g_Options.option_sync_vertex = int(word(kOptSyncVertex));
    g_Options.option_screenkey = flag(kOptScreenKey);
    g_Options.option_helpkey = flag(kOptHelpKey);
    g_Options.option_quitkey = flag(kOptQuitKey);
    g_Options.option_savekey = flag(kOptSaveKey);
    g_Options.option_screenshotkey = flag(kOptScreenshotKey);
    g_Options.option_closeesc = flag(kOptCloseEsc);
    g_Options.option_priority = int(word(kOptPriority));
    g_Options.option_freeze = flag(kOptFreeze);
    g_Options.option_showprogress = flag(kOptShowProgress);
    if (g_Options.option_showprogress) g_Options.option_backimage = g_Options.option_frontimage = nullptr;
    g_Options.option_loadimage = nullptr;
    g_Options.option_WADloadimage = word(kOptLoadImage);
    g_Options.option_loadtransparent = flag(kOptLoadTransparent);
    g_Options.option_loadalpha = flag(kOptLoadAlpha) ? 1 : 0;
    g_Options.option_scaleprogress = flag(kOptScaleProgress);
    g_Options.option_writeerrors = flag(kOptWriteErrors);
    g_Options.option_aborterrors = flag(kOptAbortErrors);
    g_Options.option_variableerrors = flag(kOptVariableErrors);
    // For versions below 5 the word is not used, and the order keeps the value it had before.
    if (g_Loader.g_wadVersion >= 5) g_Options.option_CreationEventOrder = flag(kOptCreationEventOrder);

    // Frees the constants of an earlier load before their arrays are replaced; with no constants
    // the arrays stay null.
    FreeConstants();
    if (constants) {
        g_Options.option_const_name =
            static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * constants, __FILE__, __LINE__));
        g_Options.option_const_val =
            static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * constants, __FILE__, __LINE__));
    }
    for (uint32_t i = 0; i < constants; ++i) {
        // The pairs follow the fixed words, name then value: for i = 1 they are words
        // kOptConstants + 2 and + 3.
        const char* name = file.StringAt(body + 4 * (kOptConstants + 2 * i));
        const char* value = file.StringAt(body + 4 * (kOptConstants + 2 * i + 1));
        if (file.Failed()) return false;
        g_Options.option_const_name[i] = ManagedCopy(name);
        g_Options.option_const_val[i] = ManagedCopy(value);
        // Raised only once both strings are stored. If the third pair cannot be read, the count is
        // 2 and FreeConstants releases exactly the two complete pairs.
        g_Options.option_const_numb = int(i + 1);
        // A null name is no version constant (nothing to compare).
        if (name && value && std::strcmp(name, "VersionMajor") == 0) g_Options.g_GameVersionMajor = std::atoi(value);
        if (name && value && std::strcmp(name, "VersionMinor") == 0) g_Options.g_GameVersionMinor = std::atoi(value);
    }
    // Also catches a failed read among the fixed words when there are no constants, since the
    // loop's own check then does not run.
    return !file.Failed();
}

void Platform_Setup(IniFile* options)
{
    if (!options) return;
    // The null default marks a missing key, which leaves the current URL in place.
    if (const char* url = options->ReadString("Mac", "IAPServerURL", nullptr)) {
        log_csol->Output("Found Purchases Server URL: %s\n", url);
        MemoryManager::Free(g_Options.ini.g_pIAPServerURL);
        g_Options.ini.g_pIAPServerURL = ManagedCopy(url);
    }
    if (const char* name = options->ReadString("Mac", "DisplayName", nullptr)) PropagateGameName(name);
    if (const char* text = options->ReadString("Mac", "Copyright", nullptr)) PropagateCopyright(text);
    // The current number is passed as the default, so a missing key changes nothing.
    g_Options.ini.g_MajorVersion = options->ReadInt("Mac", "MajorVersion", g_Options.ini.g_MajorVersion);
    g_Options.ini.g_MinorVersion = options->ReadInt("Mac", "MinorVersion", g_Options.ini.g_MinorVersion);
    g_Options.ini.g_BuildVersion = options->ReadInt("Mac", "BuildVersion", g_Options.ini.g_BuildVersion);
    // The orientation keys are read and not used on this platform.
    // Debug mode as the "-debug" switch gives it, the overlay's timing bar and frame rate
    // with it; "0" turns debug mode off again.
    if (options->GetKey("Mac", "Debug")) {
        g_OptionSwitches.DebugMode = options->ReadInt("Mac", "Debug", 0) != 0;
        if (g_OptionSwitches.DebugMode) GraphicsPerf::ms_DisplayFlags = 2;
    }
    // As with Debug, a missing key leaves the trace setting as it is.
    if (options->GetKey("Mac", "Trace")) g_ScriptEngine.vm.g_fVMTrace = options->ReadInt("Mac", "Trace", 0) != 0;
}

bool Code_Constant_Prepare()
{
    // Stops at the first constant that is refused, leaving the earlier ones added; with no
    // constants it succeeds. It reads the arrays Option_Load filled, so it has to run after it.
    for (int i = 0; i < g_Options.option_const_numb; ++i)
        if (!Code_Constant_Add(g_Options.option_const_name[i], g_Options.option_const_val[i])) return false;
    return true;
}
