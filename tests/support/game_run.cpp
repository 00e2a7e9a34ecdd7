// Whole-game runs: packing with the gamepack command and playing with the runner binary.
#include "support/game_run.h"

#include "shell/app_delegate.h"
#include "support/desktop_window.h"

#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

namespace gamerun {
namespace {

struct Spawned {
    int status = -1;
    int signal = 0;
    bool timedOut = false;
    std::string out, err;
    long peakMemoryKB = 0;
    int stopMs = -1;
    bool leftProcesses = false;
};

// What is done to the runner's window once the game runs: a new size (0 x 0: none) and
// a close after some time (negative: never).
struct WindowActions {
    int width = 0, height = 0;
    std::string resizeAfter;
    int closeAfterMs = -1;
    std::string focusAwayAfter;
    int signal = 0;  // sent once the output holds signalAfter, and signalDelayMs after it
    std::string signalAfter;
    int signalDelayMs = 0;
    std::vector<WindowInput> input;
};

// Runs xdotool on the window and waits for it.
void RunXdotool(const std::vector<std::string>& words, unsigned long window)
{
    std::vector<std::string> argv = {"xdotool"};
    for (const std::string& word : words) argv.push_back(word == "%WINDOW%" ? std::to_string(window) : word);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execvp("xdotool", args.data());
        _exit(127);
    }
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
}

// Whether the text holds the pattern from *from on; *from moves on to where a later
// search must start (the pattern may begin in text not yet read).
bool Appears(const std::string& text, const std::string& pattern, size_t* from)
{
    if (text.find(pattern, *from) != std::string::npos) return true;
    if (text.size() >= pattern.size()) *from = text.size() - pattern.size() + 1;
    return false;
}

// Runs the program with the arguments and extra environment entries, collecting both
// output streams until it exits or the time is up; resizes its window when asked.
Spawned Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int timeoutSeconds,
              WindowActions window = {})
{
    Spawned result;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return result;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        close(out[1]);
        close(err[1]);
        // A group of its own, so that a kill on time-out reaches nothing else.
        setpgid(0, 0);
        for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    bool resizePending = window.width > 0 && window.height > 0;
    bool closePending = window.closeAfterMs >= 0;
    bool focusPending = !window.focusAwayAfter.empty();
    bool signalPending = window.signal != 0;
    std::chrono::steady_clock::time_point signalSeen{}, signalSent{}, exited{};
    std::chrono::steady_clock::time_point running{};    // when the game's main loop began
    static const std::string kRunning = "Entering main loop.";
    size_t runningFrom = 0;                             // where the search for it goes on
    size_t nextInput = 0, inputFrom = 0;                // the next input action, where its search starts
    std::chrono::steady_clock::time_point inputSeen{};  // when its line was printed
    while (open > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(-child, SIGKILL);
            break;
        }
        // Only once the game runs: start-up fits the window to the game's size. The output
        // is searched from where the last search ended, so a game that prints much (and no
        // log) costs no search of all it printed at every read.
        if (running == std::chrono::steady_clock::time_point{} && Appears(result.out, kRunning, &runningFrom))
            running = std::chrono::steady_clock::now();
        const bool started = running != std::chrono::steady_clock::time_point{};
        if (started && resizePending && result.out.find(window.resizeAfter) != std::string::npos)
            resizePending = !ResizeWindowOf(child, window.width, window.height);
        if (started && closePending &&
            std::chrono::steady_clock::now() - running >= std::chrono::milliseconds(window.closeAfterMs))
            closePending = !CloseWindowOf(child);
        if (started && focusPending && result.out.find(window.focusAwayAfter) != std::string::npos)
            focusPending = !FocusAwayFrom(child);
        if (signalPending && signalSeen == std::chrono::steady_clock::time_point{} &&
            result.out.find(window.signalAfter) != std::string::npos)
            signalSeen = std::chrono::steady_clock::now();
        if (signalPending && signalSeen != std::chrono::steady_clock::time_point{} &&
            std::chrono::steady_clock::now() - signalSeen >= std::chrono::milliseconds(window.signalDelayMs)) {
            kill(child, window.signal);
            signalSent = std::chrono::steady_clock::now();
            signalPending = false;
        }
        // The runner's end, seen without reaping it; a process it left holding its output
        // open is given a moment and then counted as left behind.
        siginfo_t ended{};
        if (exited == std::chrono::steady_clock::time_point{} &&
            waitid(P_PID, id_t(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == child)
            exited = std::chrono::steady_clock::now();
        if (exited != std::chrono::steady_clock::time_point{} &&
            std::chrono::steady_clock::now() - exited > std::chrono::milliseconds(500))
            break;
        if (nextInput < window.input.size()) {
            const WindowInput& action = window.input[nextInput];
            if (inputSeen == std::chrono::steady_clock::time_point{}) {
                const size_t at = result.out.find(action.after, inputFrom);
                if (at != std::string::npos) {
                    inputSeen = std::chrono::steady_clock::now();
                    inputFrom = at;
                }
            }
            if (inputSeen != std::chrono::steady_clock::time_point{} &&
                std::chrono::steady_clock::now() - inputSeen >= std::chrono::milliseconds(action.delayMs)) {
                if (const unsigned long id = WindowOf(child)) {
                    if (action.probe)
                        action.probe(id);
                    else
                        RunXdotool(action.xdotool, id);
                    ++nextInput;
                    inputSeen = {};
                }
            }
        }
        // While something is still to be done to the window, look again every 5 to 20 ms.
        const bool inputPending = nextInput < window.input.size();
        const bool watching =
            signalSent != std::chrono::steady_clock::time_point{} || exited != std::chrono::steady_clock::time_point{};
        const bool pending = resizePending || closePending || focusPending || signalPending || inputPending || watching;
        const int wait = pending ? std::min<int>(inputPending ? 5 : 20, static_cast<int>(left.count()))
                                 : static_cast<int>(left.count());
        if (poll(fds, 2, wait) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    // Its output closed with it.
    if (!result.timedOut && exited == std::chrono::steady_clock::time_point{})
        exited = std::chrono::steady_clock::now();
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    result.peakMemoryKB = usage.ru_maxrss;
    if (signalSent != std::chrono::steady_clock::time_point{} && exited != std::chrono::steady_clock::time_point{})
        result.stopMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(exited - signalSent).count());
    // The runner's process group outlives it only through a process it started (one that
    // died with it may take a moment to be reaped).
    const auto reaped = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!result.timedOut && kill(-child, 0) == 0 && std::chrono::steady_clock::now() < reaped)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (kill(-child, 0) == 0) {
        result.leftProcesses = !result.timedOut;
        kill(-child, SIGKILL);
    }
    if (!result.timedOut && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (!result.timedOut && WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::vector<std::string> Run::Lines() const { return SplitLines(output); }

std::vector<std::string> Run::GameLog() const
{
    std::vector<std::string> log;
    for (const std::string& line : Lines())
        if (line.rfind("| ", 0) == 0) log.push_back(line.substr(2));
    return log;
}

TempFolder::TempFolder()
{
    char pattern[] = "/tmp/runner_game_XXXXXX";
    if (const char* made = mkdtemp(pattern)) m_Path = made;
}

TempFolder::~TempFolder()
{
    std::error_code error;
    if (!m_Path.empty()) std::filesystem::remove_all(m_Path, error);
}

std::string GameProject(const std::string& name) { return std::string(RUNNER_SOURCE_DIR) + "/tests/games/" + name; }

std::string Pack(const std::string& project, const std::string& file, const std::vector<std::string>& extra)
{
    std::vector<std::string> argv = {std::string(RUNNER_BINARY_DIR) + "/gamepack", project, "-o", file};
    argv.insert(argv.end(), extra.begin(), extra.end());
    Spawned run = Spawn(argv, {}, 120);
    if (run.status == 0) return "";
    return "gamepack failed (" + std::to_string(run.status) + "): " + run.out + run.err;
}

Run Play(const std::string& gameFile, const RunOptions& options)
{
    std::vector<std::string> argv = {options.runner.empty() ? std::string(RUNNER_BINARY_DIR) + "/runner"
                                                            : options.runner};
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    if (options.gameArgument) {
        argv.push_back("-game");
        argv.push_back(gameFile);
    }
    std::vector<std::string> environment = {"RUNNER_UNATTENDED=1", "ALSOFT_DRIVERS=null"};
    const bool windowActions = (options.windowWidth > 0 && options.windowHeight > 0) ||
                               options.closeWindowAfterMs >= 0 || !options.focusAwayAfter.empty() ||
                               options.signal != 0 || !options.input.empty();
    if (options.startupLog || windowActions) environment.push_back("RUNNER_LOG=1");
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    if (!options.capturePath.empty()) {
        environment.push_back("RUNNER_CAPTURE=" + options.capturePath);
        std::string frames = std::to_string(options.captureFrame);
        if (!options.captureFrames.empty()) {
            frames.clear();
            for (int frame : options.captureFrames) frames += (frames.empty() ? "" : ",") + std::to_string(frame);
        }
        environment.push_back("RUNNER_CAPTURE_FRAME=" + frames);
    }
    Spawned spawned =
        Spawn(argv, environment, options.timeoutSeconds,
              {options.windowWidth, options.windowHeight, options.resizeAfter, options.closeWindowAfterMs,
               options.focusAwayAfter, options.signal, options.signalAfter, options.signalDelayMs, options.input});
    Run run;
    run.exitStatus = spawned.status;
    run.timedOut = spawned.timedOut;
    run.signal = spawned.signal;
    run.output = std::move(spawned.out);
    run.errors = std::move(spawned.err);
    run.peakMemoryKB = spawned.peakMemoryKB;
    run.stopMs = spawned.stopMs;
    run.leftProcesses = spawned.leftProcesses;
    return run;
}

std::string CapturedFrame(const std::string& capturePath, int frame, const std::vector<int>& frames)
{
    return CaptureFile(capturePath, frame, frames);
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out + "\"";
}

bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected, std::string* missing)
{
    size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at] != want) ++at;
        if (at == lines.size()) {
            if (missing) *missing = want;
            return false;
        }
        ++at;
    }
    return true;
}

Picture ReadPicture(const std::string& path)
{
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGBA;
    picture.pixels.resize(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        picture.pixels.clear();
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

}  // namespace gamerun
