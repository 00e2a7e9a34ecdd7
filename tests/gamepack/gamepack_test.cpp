// The gamepack command: packing project folders, and its messages for bad projects.
#include "gamedata/loader.h"
#include "support/game_loading.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

struct CommandRun {
    int status;
    std::string output;
};

CommandRun Gamepack(const std::string& args)
{
    const std::string command = std::string(RUNNER_BINARY_DIR) + "/gamepack " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class GamepackCommand : public testing::Test {
protected:
    void SetUp() override
    {
        char folderTemplate[] = "/tmp/gamepack_test_XXXXXX";
        m_dir = mkdtemp(folderTemplate);
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(m_dir + "/" + name) << text; }
    std::string m_dir;
};

TEST_F(GamepackCommand, PacksTheSmallestProjectIntoAFileTheLoaderReads)
{
    const std::string project = std::string(RUNNER_SOURCE_DIR) + "/tests/gamedata/minimal_game";
    CommandRun run = Gamepack(project + " -o " + m_dir + "/game.ios --source --version 9");
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(m_dir + "/game.ios", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GameLoad load = LoadGameBytes(bytes);
    EXPECT_TRUE(load.prepared) << load.console;
    EXPECT_EQ(g_wadVersion, 9);

    // Without --source the code is compiled by the runner's compiler into the code,
    // variable and function chunks.
    ASSERT_EQ(Gamepack(project + " -o " + m_dir + "/compiled.ios").status, 0);
    std::ifstream compiledIn(m_dir + "/compiled.ios", std::ios::binary);
    GameLoad compiled = LoadGameBytes(
        std::vector<uint8_t>((std::istreambuf_iterator<char>(compiledIn)), std::istreambuf_iterator<char>()));
    EXPECT_TRUE(compiled.prepared) << compiled.console;
    EXPECT_TRUE(g_fCompiledToVM);
    EXPECT_EQ(g_nKVCode, 2);  // scr_fib and the create event
    EXPECT_NE(compiled.console.find("Process Chunk: FUNC"), std::string::npos);

    // The same project packs to the same bytes every time.
    ASSERT_EQ(Gamepack(project + " -o " + m_dir + "/again.ios --source --version 9").status, 0);
    std::ifstream again(m_dir + "/again.ios", std::ios::binary);
    EXPECT_EQ(bytes, std::vector<uint8_t>((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()));
}

TEST_F(GamepackCommand, BadProjectsAndCommandLinesSayWhatIsWrong)
{
    struct Case {
        const char* what;
        const char* json;  // null: no game.json at all
        const char* args;  // after the project folder
        int status;
        const char* message;
    } cases[] = {
        {"no output", "{\"name\":\"t\"}", "--source", 2, "usage: gamepack"},
        {"unknown switch", "{\"name\":\"t\"}", "-o x.ios --fast", 2, "usage: gamepack"},
        {"no manifest", nullptr, "-o OUT --source", 1, "game.json"},
        {"not JSON", "{\"name\": ", "-o OUT --source", 1, "game.json"},
        {"no name", "{}", "-o OUT --source", 1, "\"name\" is missing"},
        {"unknown object", "{\"name\":\"t\",\"rooms\":[{\"name\":\"r\",\"instances\":[{\"object\":\"nope\"}]}]}",
         "-o OUT --source", 1, "room r places the unknown object \"nope\""},
        {"unknown event", "{\"name\":\"t\",\"objects\":{\"o\":{\"events\":{\"jump\":{\"code\":\"\"}}}}}",
         "-o OUT --source", 1, "unknown event \"jump\""},
        {"missing code file", "{\"name\":\"t\",\"scripts\":{\"s\":\"s.tsl\"}}", "-o OUT --source", 1,
         "cannot read s.tsl"},
        {"unknown option", "{\"name\":\"t\",\"options\":{\"turbo\":true}}", "-o OUT --source", 1,
         "unknown option \"turbo\""},
        {"extensions not a list", "{\"name\":\"t\",\"extensions\":{}}", "-o OUT --source", 1,
         "\"extensions\" must be a list"},
        {"unknown file kind", "{\"name\":\"t\",\"extensions\":[{\"name\":\"x\",\"files\":[{\"name\":\"f\",\"kind\":\"dll\"}]}]}",
         "-o OUT --source", 1, "extension x: file f: \"kind\" must be"},
        {"argc below the arguments",
         "{\"name\":\"t\",\"extensions\":[{\"name\":\"x\",\"files\":[{\"name\":\"f\",\"functions\":"
         "[{\"name\":\"g\",\"args\":[\"real\",\"string\"],\"argc\":1}]}]}]}",
         "-o OUT --source", 1, "extension x: function g: \"argc\" is smaller"},
        {"missing sprite image", "{\"name\":\"t\",\"sprites\":{\"s\":{\"frames\":[\"a.png\"]}}}", "-o OUT --source", 1,
         "sprite s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove((m_dir + "/game.json").c_str());
        if (c.json) Write("game.json", c.json);
        std::string args = c.args;
        if (size_t at = args.find("OUT"); at != std::string::npos) args.replace(at, 3, m_dir + "/out.ios");
        CommandRun run = Gamepack(m_dir + " " + args);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

}  // namespace
