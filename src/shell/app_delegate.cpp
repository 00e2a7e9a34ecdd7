// The application delegate: launching, finding the game file, and the engine's state
// machine, stepped on the main thread once per tick.
#include "shell/app_delegate.h"

#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/save_area.h"
#include "foundation/timing.h"
#include "foundation/user_defaults.h"
#include "gamedata/game_paths.h"
#include "graphics/graphics.h"
#include "runtime/command_line.h"
#include "runtime/high_score.h"
#include "runtime/main_loop.h"
#include "runtime/run_state.h"
#include "runtime/startup.h"
#include "shell/debug_window.h"
#include "shell/main_window.h"
#include "shell/message.h"
#include "shell/platform/game_view.h"
#include "shell/platform/gamepad_devices.h"
#include "shell/platform/input_capture.h"
#include "shell/platform/stop_signals.h"
#include "shell/platform/window.h"
#include "shell/platform/window_fit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

RunnerAppDelegate* g_RunnerDelegate = nullptr;

namespace {

namespace fs = std::filesystem;

// Outside the running state nothing paces the steps but the timer's period; a tick that
// moved the start-up on to its next state is followed by the next one at once.
constexpr int64_t kTimerMicroseconds = 1000000 / 60;
// A download that fails is tried again after a second, this many times in all.
constexpr int kDownloadAttempts = 3;

// The shell's own lines go to the runner's log, when it is shown.
template <class... Args>
void SystemLog(const char* format, Args... args)
{
    log_csol->Output(format, args...);
}

bool IsFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::path(path), error);
}

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(fs::path(path), error);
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

void RunnerAppDelegate::applicationDidFinishLaunching(const std::vector<std::string>& arguments)
{
    g_RunnerDelegate = this;
    EnumerateGamepads();
    g_CommandLine.g_ProcessArguments = arguments;
    SystemLog("Command Line = %s\n", JoinedArguments(arguments).c_str());
    ProcessCommandLine(arguments);
    // The save folder is named after the game, so it is known (and logged) once the game
    // is loaded.
    startGame();
    bDoGameEngineStep = false;
}

void RunnerAppDelegate::startGame()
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
        if (IsFolder(candidate))
            dbg_csol->Output("The game %s is a folder: -game names a game file (a project folder is packed into "
                             "one with gamepack)\n",
                             candidate.c_str());
        else
            dbg_csol->Output("Cannot find the game file %s\n", candidate.c_str());
        g_ExitStatus = 1;
        enterState(ENGINE_QUITTING);
    } else {
        dbg_csol->Output("No game was named (-game FILE) and there is no %s: the game is downloaded (runner "
                         "--help says more)\n",
                         candidate.c_str());
        enterState(ENGINE_NO_GAME);
    }
}

void RunnerAppDelegate::takeGameFile(const std::string& path)
{
    std::error_code error;
    fs::path full = fs::absolute(fs::path(path), error);
    const std::string text = error ? path : full.lexically_normal().string();
    g_requestedExecutableFile = text;
    SetGameName(text);
    enterState(ENGINE_GAME_KNOWN);
}

bool RunnerAppDelegate::timerFunc()
{
    if (!DesktopMinimised() && engineState != ENGINE_ENDING) bDoGameEngineStep = true;
    return engineState != ENGINE_QUITTING;
}

void RunnerAppDelegate::enterState(int state)
{
    engineState = state;
    dateStateEntered = Timing_Time();
}

bool RunnerAppDelegate::beenInStateForSecs(float seconds) const
{
    return static_cast<double>(Timing_Time() - dateStateEntered) >= seconds * 1e6;
}

void RunnerAppDelegate::windowWillClose()
{
    g_Run.Run_Running = false;
    enterState(ENGINE_ENDING);
}

void RunnerAppDelegate::giveUp(const std::string& why)
{
    dbg_csol->Output("%s\n", why.c_str());
    m_Download.Cancel();
    g_ExitStatus = 1;
    enterState(ENGINE_QUITTING);
}

void RunnerAppDelegate::startDownload()
{
    m_Source = ReadAssetSource();
    if (m_Source.host.empty() || m_Source.port.empty()) {
        // The source is named by the person who runs the runner: until then the loopback
        // address and the usual port stand in, and the next step downloads from them.
        if (m_Source.host.empty()) UserDefaults_Set(kAssetSection, kAssetHostKey, kAssetDefaultHost);
        if (m_Source.port.empty()) UserDefaults_Set(kAssetSection, kAssetPortKey, kAssetDefaultPort);
        dbg_csol->Output("No download source was set: the user defaults (%s) now name host %s, port %s\n",
                         UserDefaults_Path().c_str(), m_Source.host.empty() ? kAssetDefaultHost : m_Source.host.c_str(),
                         m_Source.port.empty() ? kAssetDefaultPort : m_Source.port.c_str());
        const AssetSource written = ReadAssetSource();
        if (written.host.empty() || written.port.empty())
            giveUp("No game to play: the user defaults cannot be written");
        return;
    }
    const std::string url = AssetURL(m_Source);
    if (const std::string problem = AssetSourceProblem(m_Source); !problem.empty()) {
        giveUp("The game is not downloaded from " + url + ": " + problem);
        return;
    }
    const std::string folder = std::string(GetSavePrePend()) + "game";
    m_DownloadPath = folder + "/" + kAssetArchiveName + ".part";
    // Made here as a regular file of the save area: the transfer writes into it.
    FILE* file = SaveArea::Open(m_DownloadPath, "wb");
    if (file == nullptr) {
        giveUp("No game to play: the download cannot be written to " + m_DownloadPath);
        return;
    }
    std::fclose(file);
    dbg_csol->Output("Download from %s port %s: Connecting...\n", m_Source.host.c_str(), m_Source.port.c_str());
    m_ShownPercent = -1;
    ++m_DownloadAttempts;
    m_Download.Start(url, m_DownloadPath);
    enterState(ENGINE_DOWNLOADING);
}

void RunnerAppDelegate::followDownload()
{
    std::string error;
    if (!m_Download.Finished(&error)) {
        const int percent = m_Download.PercentDone();
        if (percent >= 0 && percent / 25 != m_ShownPercent / 25) {
            m_ShownPercent = percent;
            dbg_csol->Output("Downloading: %d%%\n", percent);
        }
        return;
    }
    if (!error.empty()) {
        dbg_csol->Output("Download Error : %s\n", error.c_str());
        SaveArea::Remove(m_DownloadPath);
        enterState(ENGINE_DOWNLOAD_FAILED);
        return;
    }
    enterState(ENGINE_DOWNLOADED);
}

void RunnerAppDelegate::retryDownload()
{
    if (m_DownloadAttempts >= kDownloadAttempts) {
        giveUp("No game to play: it could not be downloaded from " + AssetURL(m_Source) + " in " +
               std::to_string(kDownloadAttempts) + " attempts");
        return;
    }
    if (beenInStateForSecs(1.0f)) enterState(ENGINE_NO_GAME);
}

void RunnerAppDelegate::checkDownload()
{
    dbg_csol->Output("Downloaded: Expanding...\n");
    const std::string digest = FileSHA256(m_DownloadPath);
    if (digest != m_Source.digest) {
        SaveArea::Remove(m_DownloadPath);
        giveUp("The downloaded archive is refused: its SHA-256 is " + (digest.empty() ? "unreadable" : digest) +
               ", but the user defaults (" + UserDefaults_Path() + ") expect " + m_Source.digest);
        return;
    }
    const std::string archive = std::string(GetSavePrePend()) + "game/" + kAssetArchiveName;
    if (!SaveArea::Rename(m_DownloadPath, archive)) {
        giveUp("No game to play: the downloaded archive cannot be kept as " + archive);
        return;
    }
    enterState(ENGINE_EXPANDING);
}

void RunnerAppDelegate::expandArchive()
{
    const std::string folder = std::string(GetSavePrePend()) + "game";
    const std::string archive = g_pGameName ? std::string(g_pGameName) : folder + "/" + kAssetArchiveName;
    SystemLog("game name - %s\n", archive.c_str());
    SystemLog("game dir name - %s\n", folder.c_str());
    SystemLog("assets dir name - %s\n", (folder + "/assets").c_str());
    // An archive with an entry that would leave the folder, or a link, is refused whole:
    // none of it lands.
    std::string refused, why;
    if (!ZipEntriesAreSafe(archive.c_str(), &refused, &why) && LoadSave::_FileExists(archive.c_str()) &&
        !why.empty()) {
        giveUp("The archive " + archive + " is refused: its entry \"" + refused + "\" " + why);
        return;
    }
    // What an earlier archive left there is not played in place of this one (a link there
    // is removed itself, never what it points to).
    std::error_code error;
    fs::remove_all(fs::path(folder + "/assets"), error);
    SaveArea::MakeFolder(folder + "/assets");
    int failed = 0;
    if (LoadSave::_ExpandCompressedFile(folder.c_str(), archive.c_str(), nullptr, 0, 0, &failed) < 1) {
        giveUp("Error on Expand: " + archive);
        return;
    }
    // A game with a file missing is not played.
    if (failed > 0) {
        giveUp("The archive " + archive + " is refused: " + std::to_string(failed) + " of its entries could not be written");
        return;
    }
    const std::string game = folder + "/assets/game.ios";
    if (!IsFile(game)) {
        giveUp("Not an iOS package: " + archive + " holds no assets/game.ios");
        return;
    }
    takeGameFile(game);
}

void RunnerAppDelegate::performGameStep()
{
    const int state = engineState;
    KVGLView* view = GameView();
    // The game's size changes between frames: the target is never replaced mid-frame.
    if (view && (static_cast<int>(view->renderWidth()) != g_Display.g_WindowWidth ||
                 static_cast<int>(view->renderHeight()) != g_Display.g_WindowHeight))
        UpdateRoomSize();
    g_Device.g_fFlip = true;
    if (view) view->beginRender(false);
    int contentWidth = 0, contentHeight = 0;
    switch (state) {
    case ENGINE_NO_GAME: startDownload(); break;
    case ENGINE_DOWNLOADING: followDownload(); break;
    case ENGINE_DOWNLOADED: checkDownload(); break;
    case ENGINE_EXPANDING: expandArchive(); break;
    case ENGINE_DOWNLOAD_FAILED: retryDownload(); break;
    case ENGINE_GAME_KNOWN: enterState(ENGINE_SETTLING); break;
    // The desktop's events are pumped once between settling and starting; nothing else
    // needs to settle before the game's window opens.
    case ENGINE_SETTLING: enterState(ENGINE_STARTING); break;
    case ENGINE_STARTING:
        enterState(ENGINE_RUNNING);
        if (view) view->endRender(0, 0, true);
        m_StartedUp = true;
        Runner_Startup();
        UpdateRoomSize();
        view = GameView();
        if (view) view->beginRender(false);
        break;
    case ENGINE_RUNNING: {
        g_Device.g_fFlip = false;
        // A single step runs one step of a paused game, which is paused again after it;
        // otherwise the pause stays as the step left it (the debugger link may change it).
        const bool stepping = singleStep && g_Run.Run_Paused;
        if (stepping) g_Run.Run_Paused = false;
        UpdateInputEvents();
        Runner_Process();
        if (!g_Run.Run_Running) {
            Runner_End();
            enterState(ENGINE_QUITTING);
        }
        // A paused game shows its last frame again under the debug window, which is drawn
        // over every frame shown.
        if (!g_Device.g_fFlip && g_Run.Run_Paused && g_DebugWindow.open) g_Device.g_fFlip = true;
        GetDesktopDrawableSize(&contentWidth, &contentHeight);
        singleStep = false;
        if (stepping) g_Run.Run_Paused = true;
        break;
    }
    case ENGINE_ENDING:
        if (!m_EndingDone) {
            m_EndingDone = true;
            Runner_End();
            bDoGameEngineStep = false;
        }
        // The window is gone: the application ends at once.
        enterState(ENGINE_QUITTING);
        break;
    default: break;
    }
    if (view) {
        if (state == ENGINE_RUNNING && g_Device.g_fFlip && !capturePath.empty()) {
            ++presentedFrames;
            for (int frame : captureFrames)
                if (frame == presentedFrames) view->captureNextFrame(CaptureFile(capturePath, frame, captureFrames));
        }
        // A running game's frame is made at once and shown when it is due.
        view->endRender(contentWidth, contentHeight, g_Device.g_fFlip,
                        state == ENGINE_RUNNING ? MainLoop_WaitToPresent : nullptr);
        if (state == ENGINE_RUNNING && g_Device.g_fFlip) MainLoop_FramePresented();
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

namespace {
// The stop watchdog's ending: what the end of a game writes, once its high-score table
// was read (before, the table written would replace the file with placeholders).
int WriteEndFiles()
{
    if (HighScore_Loaded()) EndOfGame_WriteFiles();
    return g_ExitStatus;
}
}  // namespace

int RunApplication(int argc, char** argv)
{
    Message_SetBox(ShowMessageBoxM);  // the error window's box, for every layer
    // The command line is checked before anything is opened or written.
    const std::vector<std::string> arguments(argv, argv + argc);
    const ArgumentCheck check = CheckProcessArguments(arguments);
    if (check.outcome == ArgumentCheck::USAGE) {
        std::fputs(RunnerUsage().c_str(), stdout);
        return 0;
    }
    if (check.outcome == ArgumentCheck::REFUSED) {
        std::fprintf(stderr, "runner: %s (runner --help lists the switches)\n", check.problem.c_str());
        return 2;
    }
    if (const char* log = std::getenv("RUNNER_LOG"); log && std::strcmp(log, "1") == 0) Console_ShowLog(true);
    RunnerAppDelegate delegate;
    if (const char* path = std::getenv("RUNNER_CAPTURE")) delegate.capturePath = path;
    if (const char* frames = std::getenv("RUNNER_CAPTURE_FRAME")) delegate.captureFrames = CaptureFrames(frames);
    InstallStopSignals(WriteEndFiles);
    delegate.applicationDidFinishLaunching(arguments);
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
    g_RunnerDelegate = nullptr;
    return g_ExitStatus;
}
