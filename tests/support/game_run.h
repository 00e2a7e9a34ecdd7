// Whole-game runs for tests: a game project (tests/games/<name>/ or any folder) packed by
// the gamepack command, played by the real runner binary on the suite's display with
// nobody there, and what it printed, its exit status and, when asked, a PNG of its window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gamerun {

// One thing a person does to the running game's window: once the runner has printed a line
// holding `after` (searched from where the previous action's match began, so that several
// actions may follow one line) and delayMs more
// have passed, xdotool runs with these words, "%WINDOW%" standing for the runner's window;
// or, when set, the probe is called with the window (to look at it).
struct WindowInput {
    std::string after;
    int delayMs = 0;
    std::vector<std::string> xdotool;
    std::function<void(unsigned long window)> probe = nullptr;
};

struct RunOptions {
    std::string runner;                    // the runner to play with (empty: the one built)
    std::vector<std::string> environment;  // extra NAME=value entries for the runner
    std::vector<std::string> arguments;    // put before "-game FILE" (or instead, see gameArgument)
    bool gameArgument = true;              // pass "-game FILE"
    std::string capturePath;               // save the window of this presented frame as a PNG
    int captureFrame = 1;
    // Or of each of these frames, to CapturedFrame(capturePath, frame, captureFrames).
    std::vector<int> captureFrames;
    // Resize the runner's window to this size once the runner has printed resizeAfter, as a
    // person would (0: leave it as the runner made it). A game that fits its window to its
    // room in its first frames prints its own line once they are past.
    int windowWidth = 0, windowHeight = 0;
    std::string resizeAfter = "Entering main loop.";
    // Close the runner's window this many milliseconds after the game began running, as
    // its close button does (negative: never).
    int closeWindowAfterMs = -1;
    // Give the runner's window the input focus and take it away once the runner has printed
    // this (empty: never).
    std::string focusAwayAfter;
    std::vector<WindowInput> input;  // in order, each once
    // Send this signal (0: none) to the runner once it has printed signalAfter, as a
    // terminal's interrupt or a session's end would.
    int signal = 0;
    std::string signalAfter = "Entering main loop.";
    int signalDelayMs = 0;     // and this many milliseconds more
    int timeoutSeconds = 120;  // the runner is killed after this (a test failure, not a wait)
    // Ask for the runner's own log (start-up, loading, the frame rate at the end). It is
    // asked for anyway when something is done to the window: that waits for the log's
    // "Entering main loop.", which marks the game running.
    bool startupLog = false;
};

struct Run {
    int exitStatus = -1;  // -1 when it did not exit by itself
    int signal = 0;       // the signal that ended it, if one did
    bool timedOut = false;
    std::string output;     // standard output
    std::string errors;     // standard error
    long peakMemoryKB = 0;  // the most memory the runner held at once (resident, in KiB)
    int stopMs = -1;        // from the signal sent to the runner's exit (-1: no signal, or no exit)
    // Whether a process the runner started (in its process group) outlived it; the test
    // ends them.
    bool leftProcesses = false;
    std::vector<std::string> Lines() const;
    // The game's own log: the lines the test games print through scr_log ("| " + text),
    // without the marker.
    std::vector<std::string> GameLog() const;
};

// A fresh folder under /tmp, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// tests/games/<name>
std::string GameProject(const std::string& name);
// Packs the project into the file with the gamepack command (extra arguments after it);
// the command's output when it fails, else an empty text.
std::string Pack(const std::string& project, const std::string& file, const std::vector<std::string>& extra = {});
// Runs the runner on the game file.
Run Play(const std::string& gameFile, const RunOptions& options = {});

// The text as a JSON string, for game projects written by a test.
std::string JsonString(const std::string& text);

// True when the lines appear in this order among the output lines (others may come between).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected, std::string* missing);

// A decoded PNG file: pixels as words with bytes R, G, B, A; empty when it does not decode.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Whether any pixel of the box (corners included) is other than black.
    bool AnyLit(int x0, int x1, int y0, int y1) const
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if ((At(x, y) & 0xFFFFFFu) != 0) return true;
        return false;
    }
};
Picture ReadPicture(const std::string& path);
// The PNG file a frame of RunOptions::captureFrames was saved to.
std::string CapturedFrame(const std::string& capturePath, int frame, const std::vector<int>& frames);

}  // namespace gamerun
