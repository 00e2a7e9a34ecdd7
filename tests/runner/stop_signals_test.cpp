// A terminate or interrupt signal ends the runner within two seconds wherever the game is
// (running code, a long built-in, a physics world filling, a message box, a network wait,
// its own ending), with a person there and without: the high-score table and the INI
// document are written as at a normal end, and no process the runner started outlives it.
// Each game is packed as bytecode and as source text.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "support/game_run.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A TCP server on the loopback address that takes connections and never says a word.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_fd, 8) != 0 || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (m_fd >= 0) close(m_fd);
    }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

struct Place {
    const char* what;
    std::string create;   // after the files are opened and "| ready" is printed
    std::string gameEnd;  // the game end event, after "| game end"
    bool physics;         // the room runs a physics world
    std::string signalAfter;
    int delayMs;
};

// (packed as source, a person there)
class RunnerStopSignals : public testing::TestWithParam<std::tuple<bool, bool>> {
protected:
    // Writes and packs the game, plays it and signals it once it printed the place's line.
    gamerun::Run Play(const Place& place, int signal)
    {
        const std::string project = m_folder.Path() + "/project", game = m_folder.Path() + "/game.ios";
        std::filesystem::create_directories(project);
        const std::string create = "ini_open(\"settings.ini\"); ini_write_real(\"run\", \"steps\", 1); "
                                   "highscore_add(\"signalled\", 4242); show_debug_message(\"| ready\"); " +
                                   place.create;
        std::string json = "{ \"name\": \"stops\", \"objects\": { "
                           "\"obj_main\": { \"events\": { \"create\": { \"code\": " +
                           gamerun::JsonString(create) + " }, \"game_end\": { \"code\": " +
                           gamerun::JsonString("show_debug_message(\"| game end\"); " + place.gameEnd) +
                           " } } }, \"obj_body\": { \"events\": { \"create\": { \"code\": " +
                           gamerun::JsonString("var f; f = physics_fixture_create(); physics_fixture_set_circle_shape(f, 4); "
                                  "physics_fixture_set_density(f, 1); physics_fixture_bind(f, id); "
                                  "physics_fixture_delete(f);") +
                           " } } } }, \"rooms\": [ { \"name\": \"room0\", \"width\": 2000, \"height\": 2000, "
                           "\"speed\": 30, ";
        if (place.physics) json += "\"physics\": { \"gravity_x\": 0, \"gravity_y\": 10, \"scale\": 0.1 }, ";
        json += "\"instances\": [ { \"object\": \"obj_main\", \"x\": 0, \"y\": 0 } ] } ] }";
        std::ofstream(project + "/game.json") << json;
        std::vector<std::string> extra;
        if (std::get<0>(GetParam())) extra.push_back("--source");
        EXPECT_EQ(gamerun::Pack(project, game, extra), "");
        std::filesystem::remove_all(m_folder.Path() + "/data");
        gamerun::RunOptions options;
        options.environment.push_back("XDG_DATA_HOME=" + m_folder.Path() + "/data");
        if (std::get<1>(GetParam())) options.environment.push_back("RUNNER_UNATTENDED=0");
        options.signal = signal;
        options.signalAfter = place.signalAfter;
        options.signalDelayMs = place.delayMs;
        options.timeoutSeconds = 90;
        return gamerun::Play(game, options);
    }
    std::string SaveFile(const std::string& file) const { return ReadFile(m_folder.Path() + "/data/stops/" + file); }

    gamerun::TempFolder m_folder;
};

TEST_P(RunnerStopSignals, EndTheRunnerWithinTwoSecondsWhereverItIs)
{
    SilentServer server;
    ASSERT_NE(server.Port(), 0);
    const std::string bodies = "var i; for (i = 0; i < 100000; i += 1) { instance_create(random(2000), random(2000), "
                               "obj_body); if (i mod 10000 == 0) show_debug_message(\"| made \" + string(i)); }";
    const Place places[] = {
        {"running code", "while (true) { x += 1; }", "", false, "| ready", 200},
        {"a long built-in", "sleep(60000);", "", false, "| ready", 300},
        {"a physics world filling", bodies, "", true, "| made 50000", 0},
        {"a message box", "show_message(\"Stop me\"); while (true) { x += 1; }", "", false, "| ready", 800},
        {"a network wait",
         "var s; s = network_create_socket(0); network_set_timeout(s, 60000, 60000); network_connect(s, "
         "\"127.0.0.1\", " +
             std::to_string(server.Port()) + ");",
         "", false, "| ready", 300},
        {"its own ending", "while (true) { x += 1; }", "while (true) { x += 1; }", false, "| ready", 200},
    };
    int signal = SIGTERM;
    for (const Place& place : places) {
        signal = signal == SIGTERM ? SIGINT : SIGTERM;
        const gamerun::Run run = Play(place, signal);
        ASSERT_FALSE(run.timedOut) << place.what << "\n" << run.output;
        EXPECT_EQ(run.signal, 0) << place.what << "\n" << run.output << run.errors;
        EXPECT_EQ(run.exitStatus, 0) << place.what << "\n" << run.output << run.errors;
        EXPECT_GE(run.stopMs, 0) << place.what;
        EXPECT_LT(run.stopMs, 2000) << place.what << "\n" << run.output;
        EXPECT_FALSE(run.leftProcesses) << place.what;
        const std::string scores = SaveFile("hiscore.dat");
        EXPECT_NE(scores.find("signalled"), std::string::npos) << place.what << "\n" << run.output;
        EXPECT_NE(SaveFile("settings.ini").find("steps"), std::string::npos) << place.what << "\n" << run.output;
    }
}

std::string Naming(const testing::TestParamInfo<std::tuple<bool, bool>>& info)
{
    return std::string(std::get<0>(info.param) ? "Source" : "Bytecode") +
           (std::get<1>(info.param) ? "Attended" : "Unattended");
}
INSTANTIATE_TEST_SUITE_P(Packed, RunnerStopSignals, testing::Combine(testing::Bool(), testing::Bool()), Naming);

}  // namespace
