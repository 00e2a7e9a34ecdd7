// The command line: the process arguments taken whole, and the switches they set.
#include "runtime/command_line.h"

#include "audio/sound.h"
#include "foundation/memory_manager.h"
#include "gamedata/options.h"
#include "graphics/graphics_perf.h"
#include "runtime/game_paths.h"
#include "runtime/input.h"
#include "runtime/run_state.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/external.h"
#include "script/vm.h"

#include <cstdlib>
#include <cstring>

CommandLineState g_CommandLine;

namespace {

void SetManaged(char*& target, const std::string& text)
{
    MemoryManager::Free(target);
    target = static_cast<char*>(MemoryManager::Alloc(text.size() + 1, __FILE__, __LINE__, true));
    std::memcpy(target, text.data(), text.size());
}

enum class eSwitch {
    Debug,
    Trace,
    Ext,
    NoErrors,
    OldExec,
    NoAudio,
    InAWindow,
    Game,
    Record,
    Playback,
    Steam,
    Debugger
};

struct SwitchRow {
    const char* name;
    eSwitch which;
    bool takesFile;
};

const SwitchRow kSwitches[] = {
    {"-debug", eSwitch::Debug, false},
    {"-trace", eSwitch::Trace, false},
    {"-ext", eSwitch::Ext, false},
    {"-noerrors", eSwitch::NoErrors, false},
    {"-oldexec", eSwitch::OldExec, false},
    {"-noaudio", eSwitch::NoAudio, false},
    {"-inawindow", eSwitch::InAWindow, false},
    {"-game", eSwitch::Game, true},
    {"-record", eSwitch::Record, true},
    {"-playback", eSwitch::Playback, true},
    {"-steam", eSwitch::Steam, false},
    {"-debugger", eSwitch::Debugger, true},
};

void Apply(eSwitch which, const std::string& file)
{
    switch (which) {
    case eSwitch::Debug:
        DebugMode = true;
        GraphicsPerf::ms_DisplayFlags = 2;
        break;
    case eSwitch::Trace: g_ScriptEngine.vm.g_fVMTrace = true; break;
    case eSwitch::Ext: g_ScriptEngine.extensions.ExtDisabled = true; break;
    case eSwitch::NoErrors:
        option_displayerrors = false;
        // The options applied when the game loads would turn the display back on; the
        // loader keeps it off for the whole run when this is set.
        g_fNoErrors = true;
        break;
    case eSwitch::OldExec: g_ScriptEngine.compiler.g_fVMUse = false; break;
    case eSwitch::NoAudio: g_fNoAudio = true; break;
    case eSwitch::InAWindow: g_fInAWindow = true; break;
    case eSwitch::Game:
        if (g_pGameName == nullptr) SetGameName(file);
        break;
    case eSwitch::Record:
        g_IO_Record = true;
        SetManaged(g_pIO_RecordFileName, file);
        break;
    case eSwitch::Playback:
        g_IO_Playback = true;
        SetManaged(g_pIO_RecordFileName, file);
        break;
    case eSwitch::Steam: g_SteamWorkshop = true; break;
    case eSwitch::Debugger: {
        // A port the link cannot use keeps it closed.
        const long port = std::strtol(file.c_str(), nullptr, 10);
        g_DebuggerPort = port > 0 && port <= 65535 ? int(port) : 0;
        break;
    }
    }
}

}  // namespace

void ProcessCommandLine(const std::vector<std::string>& arguments)
{
    DebugMode = false;
    g_DebuggerPort = 0;
    g_ScriptEngine.extensions.ExtDisabled = false;
    g_IO_Record = false;
    g_IO_Playback = false;
    g_fNoAudio = false;
    g_fInAWindow = false;
    g_ScriptEngine.compiler.g_fVMUse = true;
    GraphicsPerf::ms_DisplayFlags = 0;

    for (size_t i = 0; i < arguments.size(); ++i) {
        for (const SwitchRow& row : kSwitches) {
            if (arguments[i] != row.name) continue;
            std::string file;
            if (row.takesFile && i + 1 < arguments.size()) file = arguments[++i];
            Apply(row.which, file);
            break;
        }
    }
}

void BuildRunnerCommandLine(const std::string& requestedFile)
{
    g_CommandLineArguments.clear();
    if (g_ProcessArguments.size() > 1)
        g_CommandLineArguments.assign(g_ProcessArguments.begin() + 1, g_ProcessArguments.end());
    g_CommandLineArguments.push_back("-game");
    g_CommandLineArguments.push_back(requestedFile);
    g_pCommandLine.clear();
    for (const std::string& argument : g_CommandLineArguments) {
        if (!g_pCommandLine.empty()) g_pCommandLine += ' ';
        g_pCommandLine += argument;
    }
}
