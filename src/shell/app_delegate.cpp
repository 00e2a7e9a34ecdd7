// The application delegate: launching, finding the game file, and the engine's state
// machine, stepped on the main thread once per tick.
#include "shell/app_delegate.h"

#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/save_area.h"
#include "foundation/timing.h"
#include "graphics/graphics.h"
#include "runtime/command_line.h"
#include "runtime/game_paths.h"
#include "runtime/main_loop.h"
#include "runtime/run_state.h"
#include "runtime/startup.h"
#include "shell/main_window.h"
#include "shell/platform/game_view.h"
#include "shell/platform/gamepad_devices.h"
#include "shell/platform/stop_signals.h"
#include "shell/platform/window.h"
#include "shell/platform/window_fit.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

Mac_RunnerAppDelegate* macRunnerDelegate = nullptr;

namespace {

namespace fs = std::filesystem;

// Outside the running state nothing paces the steps but the timer's period; a tick that
// moved the start-up on to its next state is followed by the next one at once.
constexpr int64_t kTimerMicroseconds = 1000000 / 60;

// The shell's own lines go to the system log.
template <class... Args>
void SystemLog(const char* format, Args... args)
{
    std::fprintf(stderr, format, args...);
    std::fflush(stderr);
}

bool IsFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::path(path), error);
}

std::string JoinedArguments(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty()) text += ' ';
        text += argument;
    }
    return text;
}

}  // namespace

void Mac_RunnerAppDelegate::applicationDidFinishLaunching(const std::vector<std::string>& arguments)
{
    macRunnerDelegate = this;
    EnumerateGamepads();
    g_ProcessArguments = arguments;
    SystemLog("Command Line = %s\n", JoinedArguments(arguments).c_str());
    ProcessCommandLine(arguments);
    SystemLog("Data path = <%s>\n", pathForDataFile());
    startGame();
    bDoGameEngineStep = false;
}

void Mac_RunnerAppDelegate::startGame()
{
    g_requestedExecutableFile.clear();
    const bool named = g_pGameName != nullptr;
    std::string candidate;
    if (named) {
        candidate = g_pGameName;
    } else {
        // The folder of the executable stands in for the bundle's resources.
        candidate = fs::path(GetExeName()).parent_path().string() + "/game.ios";
    }
    if (IsFile(candidate)) {
        const fs::path path = fs::path(candidate);
        g_requestedExecutableFile = path.filename().string();
        SystemLog("requested file - %s\n", g_requestedExecutableFile.c_str());
        if (path.extension().string() == ".zip") {
            // g_pGameName keeps naming the archive.
            enterState(ENGINE_EXPANDING);
        } else {
            takeGameFile(candidate);
        }
    } else if (named) {
        // A file named on the command line that is not there is not waited for.
        dbg_csol->Output("Cannot find the game file %s\n", candidate.c_str());
        g_ExitStatus = 1;
        enterState(ENGINE_QUITTING);
    } else {
        enterState(ENGINE_NO_GAME);
    }
}

void Mac_RunnerAppDelegate::takeGameFile(const std::string& path)
{
    std::error_code error;
    fs::path full = fs::absolute(fs::path(path), error);
    const std::string text = error ? path : full.lexically_normal().string();
    g_requestedExecutableFile = text;
    SetGameName(text);
    enterState(ENGINE_GAME_KNOWN);
}

bool Mac_RunnerAppDelegate::timerFunc()
{
    if (!DesktopMinimised() && engineState != ENGINE_ENDING) bDoGameEngineStep = true;
    return engineState != ENGINE_QUITTING;
}

void Mac_RunnerAppDelegate::enterState(int state) { engineState = state; }

void Mac_RunnerAppDelegate::windowWillClose()
{
    Run_Running = false;
    enterState(ENGINE_ENDING);
}

void Mac_RunnerAppDelegate::expandArchive()
{
    const std::string folder = std::string(GetSavePrePend()) + "game";
    const std::string archive = g_pGameName ? std::string(g_pGameName) : folder + "/GameAssetsMac.zip";
    SaveArea::MakeFolder(folder + "/assets");
    SystemLog("game name - %s\n", archive.c_str());
    SystemLog("game dir name - %s\n", folder.c_str());
    SystemLog("assets dir name - %s\n", (folder + "/assets").c_str());
    if (LoadSave::_ExpandCompressedFile(folder.c_str(), archive.c_str(), nullptr, 0, 0) < 1) {
        dbg_csol->Output("Error on Expand: %s\n", archive.c_str());
        g_ExitStatus = 1;
        enterState(ENGINE_QUITTING);
        return;
    }
    const std::string game = folder + "/assets/game.ios";
    if (!IsFile(game)) {
        dbg_csol->Output("Not an iOS package: %s holds no assets/game.ios\n", archive.c_str());
        g_ExitStatus = 1;
        enterState(ENGINE_QUITTING);
        return;
    }
    takeGameFile(game);
}

void Mac_RunnerAppDelegate::performGameStep()
{
    const int state = engineState;
    KVGLView* view = GameView();
    // The game's size changes between frames: the target is never replaced mid-frame.
    if (view && (static_cast<int>(view->renderWidth()) != g_WindowWidth ||
                 static_cast<int>(view->renderHeight()) != g_WindowHeight))
        UpdateRoomSize();
    g_fFlip = true;
    if (view) view->beginRender(false);
    int contentWidth = 0, contentHeight = 0;
    switch (state) {
    case ENGINE_NO_GAME:
        // The asset download is not available: without a game there is nothing to run.
        dbg_csol->Output("No game to play: name one with -game FILE or put game.ios beside the runner\n");
        g_ExitStatus = 1;
        enterState(ENGINE_QUITTING);
        break;
    case ENGINE_DOWNLOADING: break;
    case ENGINE_DOWNLOADED: enterState(ENGINE_EXPANDING); break;
    case ENGINE_EXPANDING: expandArchive(); break;
    case ENGINE_DOWNLOAD_FAILED: enterState(ENGINE_NO_GAME); break;
    case ENGINE_GAME_KNOWN: enterState(ENGINE_SETTLING); break;
    // The desktop's events are pumped once between settling and starting; nothing else
    // needs to settle before the game's window opens.
    case ENGINE_SETTLING: enterState(ENGINE_STARTING); break;
    case ENGINE_STARTING:
        enterState(ENGINE_RUNNING);
        if (view) view->endRender(0, 0, true);
        m_StartedUp = true;
        Mac_Startup();
        UpdateRoomSize();
        view = GameView();
        if (view) view->beginRender(false);
        break;
    case ENGINE_RUNNING: {
        g_fFlip = false;
        // A single step runs one step of a paused game, which is paused again after it;
        // otherwise the pause stays as the step left it (the debugger link may change it).
        const bool stepping = singleStep && Run_Paused;
        if (stepping) Run_Paused = false;
        Mac_Process();
        if (!Run_Running) {
            Mac_End();
            enterState(ENGINE_QUITTING);
        }
        GetDesktopDrawableSize(&contentWidth, &contentHeight);
        singleStep = false;
        if (stepping) Run_Paused = true;
        break;
    }
    case ENGINE_ENDING:
        if (!m_EndingDone) {
            m_EndingDone = true;
            Mac_End();
            bDoGameEngineStep = false;
        }
        // The window is gone: the application ends at once.
        enterState(ENGINE_QUITTING);
        break;
    default: break;
    }
    if (view) {
        if (state == ENGINE_RUNNING && g_fFlip && !capturePath.empty()) {
            ++presentedFrames;
            for (int frame : captureFrames)
                if (frame == presentedFrames) view->captureNextFrame(CaptureFile(capturePath, frame, captureFrames));
        }
        // A running game's frame is made at once and shown when it is due.
        view->endRender(contentWidth, contentHeight, g_fFlip,
                        state == ENGINE_RUNNING ? MainLoop_WaitUntilDue : nullptr);
        if (state == ENGINE_RUNNING && g_fFlip) MainLoop_FramePresented();
    }
}

namespace {
// "n" or "n,m,...": the frames to capture.
std::vector<int> CaptureFrames(const char* list)
{
    std::vector<int> frames;
    for (const char* at = list; *at != '\0';) {
        char* end = nullptr;
        const long frame = std::strtol(at, &end, 10);
        if (end == at) break;
        frames.push_back(static_cast<int>(frame));
        at = *end == ',' ? end + 1 : end;
    }
    return frames;
}
}  // namespace

std::string CaptureFile(const std::string& path, int frame, const std::vector<int>& frames)
{
    if (frames.size() < 2) return path;
    const size_t dot = path.rfind('.'), slash = path.rfind('/');
    const size_t at = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path.size() : dot;
    return path.substr(0, at) + "-" + std::to_string(frame) + path.substr(at);
}

int RunApplication(int argc, char** argv)
{
    Mac_RunnerAppDelegate delegate;
    if (const char* path = std::getenv("RUNNER_CAPTURE")) delegate.capturePath = path;
    if (const char* frames = std::getenv("RUNNER_CAPTURE_FRAME")) delegate.captureFrames = CaptureFrames(frames);
    InstallStopSignals();
    delegate.applicationDidFinishLaunching(std::vector<std::string>(argv, argv + argc));
    for (;;) {
        const DesktopEvents events = PumpDesktopEvents();
        const bool ending = delegate.engineState == ENGINE_ENDING || delegate.engineState == ENGINE_QUITTING;
        // A terminate or interrupt signal closes the game as its window's close button does.
        const bool signalled = !ending && TakeStopSignal();
        if ((events.closeRequested || signalled) && !ending) delegate.windowWillClose();
        if (!delegate.timerFunc()) break;
        const int stateBefore = delegate.engineState;
        if (delegate.bDoGameEngineStep) {
            delegate.bExecutingGameStep = true;
            delegate.performGameStep();
            delegate.bExecutingGameStep = false;
        }
        if (delegate.engineState != ENGINE_RUNNING && delegate.engineState == stateBefore)
            Timing_Sleep(kTimerMicroseconds);
    }
    if (delegate.startedUp()) Quit();
    GamepadDevices_Reset();
    macRunnerDelegate = nullptr;
    return g_ExitStatus;
}
