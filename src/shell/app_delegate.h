// The application: finds the game file, then drives the engine's state machine on the
// main thread, one step per tick after pumping the window system's events, until the
// game ends or the window closes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/asset_download.h"

// Engine states (8 is not used).
enum : int {
    ENGINE_NO_GAME = 0,
    ENGINE_DOWNLOADING = 1,
    ENGINE_DOWNLOADED = 2,
    ENGINE_EXPANDING = 3,
    ENGINE_DOWNLOAD_FAILED = 4,
    ENGINE_GAME_KNOWN = 5,
    ENGINE_SETTLING = 6,
    ENGINE_STARTING = 7,
    ENGINE_RUNNING = 9,
    ENGINE_ENDING = 10,
    ENGINE_QUITTING = 11,
};

class RunnerAppDelegate {
public:
    // Parses the process arguments and finds the game file (startGame).
    void applicationDidFinishLaunching(const std::vector<std::string>& arguments);
    void startGame();
    // One tick of the main thread: lets the engine step unless the window is minimised;
    // false once the application is to terminate.
    bool timerFunc();
    // One step of the state machine.
    void performGameStep();
    void enterState(int state);
    // True once the current state has lasted this long (a failed download waits before it
    // is tried again).
    bool beenInStateForSecs(float seconds) const;
    // The window is closing: the run stops and the ending runs once.
    void windowWillClose();

    int engineState = ENGINE_NO_GAME;
    uint64_t dateStateEntered = 0;  // microseconds of the clock
    bool bDoGameEngineStep = false;
    bool bExecutingGameStep = false;
    bool singleStep = false;  // run exactly one step while paused

    // Saves the window as presented in the running game's n-th frame (counted from 1)
    // as a PNG file, for the whole-game tests: RUNNER_CAPTURE=FILE, RUNNER_CAPTURE_FRAME=n.
    // With several frames (n,m,...) each goes to FILE with "-n" before its extension.
    std::string capturePath;
    std::vector<int> captureFrames{1};
    int presentedFrames = 0;

    // Whether the runner's start-up has run (its teardown is then due at exit).
    bool startedUp() const { return m_StartedUp; }

private:
    // The download path: start it from the user defaults' source (state 0), follow it
    // (state 1), check the archive's digest (state 2), and after a failure retry it a few
    // times (state 4) before giving up.
    void startDownload();
    void followDownload();
    void checkDownload();
    void retryDownload();
    // Reports why there is no game to play and ends the application with a failure.
    void giveUp(const std::string& why);
    void expandArchive();
    // The game file was found: the runner will play it.
    void takeGameFile(const std::string& path);
    bool m_EndingDone = false;
    bool m_StartedUp = false;
    AssetDownload m_Download;
    AssetSource m_Source;
    std::string m_DownloadPath;  // where the transfer writes until the digest is checked
    int m_DownloadAttempts = 0;
    int m_ShownPercent = -1;
};

extern RunnerAppDelegate* g_RunnerDelegate;

// The whole application; returns the process's exit status.
// The file the frame is captured to: the path itself when it is the only frame asked for.
std::string CaptureFile(const std::string& path, int frame, const std::vector<int>& frames);

int RunApplication(int argc, char** argv);
