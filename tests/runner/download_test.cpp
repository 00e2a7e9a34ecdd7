// With no game file the runner downloads the game's archive from the host and port in the
// user defaults (a Python http.server on 127.0.0.1 here), checks its SHA-256 against the
// digest kept beside them, expands it into the save folder and plays it; every way the
// download can go wrong is reported and nothing runs.
#include "support/game_run.h"

#include "foundation/sha256.h"
#include "support/local_ports.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

using gamerun::Play;
using gamerun::RunOptions;

namespace {

namespace fs = std::filesystem;

// python3 -m http.server serving a folder on 127.0.0.1, stopped with the object.
class HttpServer {
public:
    // Forks: the child becomes the Python server, while the parent waits on the port first, so a
    // test can start the runner as soon as the object is built.
    HttpServer(const std::string& folder, int port) : m_Port(port)
    {
        // Built before the fork, so the child has nothing left to do but exec.
        const std::string portText = std::to_string(port);
        m_Pid = fork();
        if (m_Pid == 0) {
            execlp("python3", "python3", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1", "--directory",
                   folder.c_str(), static_cast<char*>(nullptr));
            // Reached only when execlp fails. _exit skips the exit handlers and buffered output
            // the child inherited from the test process; 127 is the shell's status for a command
            // that was not found.
            _exit(127);
        }
        localports::WaitForListener(port, 20);
    }
    ~HttpServer()
    {
        // A failed fork leaves -1 here, and kill(-1, ...) would signal every process the user may
        // signal.
        if (m_Pid <= 0) return;
        kill(m_Pid, SIGTERM);
        // Reaps the child, so no zombie is left and the server has ended before the destructor
        // returns.
        waitpid(m_Pid, nullptr, 0);
    }
    // A copy would signal and wait for the same process a second time.
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    int Port() const { return m_Port; }

private:
    pid_t m_Pid = -1;
    int m_Port;
};

// All bytes of a file. One that cannot be opened gives an empty string, so comparing the result
// with expected bytes also fails when the file is missing.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Digest(const std::string& bytes)
{
    SHA256Context context;
    SHA256Init(&context);
    SHA256Update(&context, bytes.data(), bytes.size());
    SHA256Final(&context);
    // 64 hexadecimal digits and the closing null.
    char text[65];
    SHA256DigestText(&context, text);
    return text;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// A zip archive of the entries (name, bytes); those named in links are archived as
// symbolic links (their bytes what the link leads to), as zip does with a link.
void WriteZip(const std::string& path, const Entries& entries, const std::vector<std::string>& links = {})
{
    int error = 0;
    // ZIP_TRUNCATE drops what an earlier archive at this path held; without it a second call would
    // add its entries to the old ones.
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : entries) {
        // The 0 leaves the bytes owned by the caller. libzip reads them only in zip_close, so they
        // must live until then; the loop binds by reference, so they are those of the caller's
        // vector and not of a copy gone after each round.
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name;
        if (std::find(links.begin(), links.end(), name) != links.end()) {
            // A Unix mode sits in the upper 16 bits of the external attributes: S_IFLNK | 0777 is
            // 0xA1FF, stored as 0xA1FF0000.
            ASSERT_EQ(zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                       zip_uint32_t(S_IFLNK | 0777) << 16),
                      0);
        }
    }
    ASSERT_EQ(zip_close(zip), 0);
}

// Gives each test its own temporary folder, with the served files and the runner's data and
// configuration side by side in it. A test puts an archive in the served folder, writes defaults
// that point to it, plays, then looks at the output and at what landed under Expanded().
class AssetDownload : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string game = m_Folder.Path() + "/game.ios";
        ASSERT_EQ(gamerun::Pack(gamerun::GameProject("startup"), game), "");
        // Kept in memory to be put into archives and to be compared with the file the runner
        // expands.
        m_GameBytes = Read(game);
        fs::create_directories(Served());
    }

    std::string Served() const { return m_Folder.Path() + "/served"; }
    std::string Data() const { return m_Folder.Path() + "/data"; }
    std::string Config() const { return m_Folder.Path() + "/config"; }
    std::string Defaults() const { return Config() + "/runner/defaults.ini"; }
    // Two levels below Data(), so an entry named "../../x" would land directly in Data().
    std::string Expanded() const { return Data() + "/runner/game"; }

    // Serves the archive of the entries; returns its digest.
    std::string Serve(const Entries& entries)
    {
        // The name the runner asks the host for. Each call replaces the archive, so a digest
        // returned earlier no longer fits.
        const std::string archive = Served() + "/GameAssetsMac.zip";
        WriteZip(archive, entries);
        return Digest(Read(archive));
    }
    Entries Game() const { return {{"assets/game.ios", m_GameBytes}}; }

    void WriteDefaults(const std::string& text)
    {
        fs::create_directories(Config() + "/runner");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the runner starts. It replaces the whole file: no key of an earlier case stays behind.
        std::ofstream(Defaults()) << text;
    }
    void WriteDefaults(int port, const std::string& digest)
    {
        WriteDefaults("[defaults]\nhost_ip_address_preference=127.0.0.1\nhost_port_preference=" + std::to_string(port) +
                      "\nhost_archive_sha256_preference=" + digest + "\n");
    }

    // The runner without a game file.
    gamerun::Run PlayDownload()
    {
        RunOptions options;
        options.gameArgument = false;
        // Both folders are redirected, so the defaults and saves of whoever runs the tests are
        // neither read nor changed.
        options.environment = {"XDG_DATA_HOME=" + Data(), "XDG_CONFIG_HOME=" + Config()};
        options.timeoutSeconds = 60;
        options.startupLog = true;
        return Play("", options);
    }

    gamerun::TempFolder m_Folder;
    std::string m_GameBytes;
};

// Searches the standard output only. A text ending in a newline also checks that the message ends
// there.
bool Has(const gamerun::Run& run, const std::string& text) { return run.output.find(text) != std::string::npos; }

TEST_F(AssetDownload, TheArchiveIsDownloadedCheckedExpandedAndPlayed)
{
    // The server looks in its folder at each request, so the archive can be written after it has
    // started.
    HttpServer server(Served(), localports::FreePort());
    // A digest may be written in capitals.
    std::string digest = Serve(Game());
    // toupper leaves the digits 0 to 9 as they are; the cast is there because a negative char
    // would be undefined for it.
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    WriteDefaults(server.Port(), digest);
    gamerun::Run run = PlayDownload();
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_TRUE(Has(run, "Download from 127.0.0.1 port " + std::to_string(server.Port()) + ": Connecting...\n"))
        << run.output;
    EXPECT_TRUE(Has(run, "Downloaded: Expanding...\n"));
    EXPECT_TRUE(Has(run, "Loaded File " + Expanded() + "/assets/game.ios\n")) << run.output;
    EXPECT_EQ(run.GameLog(), std::vector<std::string>{"created"});
    EXPECT_EQ(Read(Expanded() + "/assets/game.ios"), m_GameBytes);
    // No partly downloaded file may stay once the archive has been expanded.
    EXPECT_FALSE(fs::exists(Expanded() + "/GameAssetsMac.zip.part"));
}

TEST_F(AssetDownload, WithoutASourceTheDefaultsAreWrittenAndNothingIsFetchedWithoutADigest)
{
    gamerun::Run run = PlayDownload();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_TRUE(Has(run, "No download source was set: the user defaults (" + Defaults() +
                             ") now name host 127.0.0.1, port 51268\n"))
        << run.output;
    EXPECT_TRUE(Has(run, "The game is not downloaded from http://127.0.0.1:51268/GameAssetsMac.zip: no SHA-256 "
                         "digest of the archive is set: put the archive's digest under "
                         "host_archive_sha256_preference in the user defaults (" +
                             Defaults() + ")\n"))
        << run.output;
    const std::string defaults = Read(Defaults());
    EXPECT_NE(defaults.find("host_ip_address_preference=127.0.0.1"), std::string::npos) << defaults;
    EXPECT_NE(defaults.find("host_port_preference=51268"), std::string::npos) << defaults;
    // The refusal comes before any connection, so this test needs no server.
    EXPECT_FALSE(Has(run, "Connecting..."));
}

// "-game" naming an archive: no download, the same expansion and the same refusals: an
// entry outside the folder or a symbolic link refuses the archive before any of it lands,
// and one that cannot be written refuses it after.
TEST_F(AssetDownload, AnArchiveNamedOnTheCommandLineIsExpandedTheSameWay)
{
    const std::string good = m_Folder.Path() + "/good.zip", hostile = m_Folder.Path() + "/hostile.zip";
    WriteZip(good, Game());
    RunOptions options;
    options.environment = {"XDG_DATA_HOME=" + Data(), "XDG_CONFIG_HOME=" + Config()};
    gamerun::Run played = Play(good, options);
    EXPECT_EQ(played.exitStatus, 0) << played.output;
    EXPECT_EQ(played.GameLog(), std::vector<std::string>{"created"});
    EXPECT_FALSE(Has(played, "Connecting...")) << "nothing is downloaded";

    struct Case {
        const char* what;
        Entries entries;
        std::vector<std::string> links;
        std::string message;
    };
    // Each archive also holds the good game, so a run that merely skipped the bad entry would play
    // it and fail the checks below. The last case asks for a file beneath assets/game.ios, which
    // is itself a file by then, so exactly one entry cannot be written.
    const Case cases[] = {
        {"an absolute entry",
         {{"assets/game.ios", m_GameBytes}, {"/tmp/absolute.txt", "x"}},
         {},
         "its entry \"/tmp/absolute.txt\" would land outside the folder it is expanded into"},
        {"a link entry",
         {{"assets/game.ios", m_GameBytes}, {"assets/saves", "/tmp"}},
         {"assets/saves"},
         "its entry \"assets/saves\" is a symbolic link"},
        {"an entry that cannot be written",
         {{"assets/game.ios", m_GameBytes}, {"assets/game.ios/more.txt", "x"}},
         {},
         "1 of its entries could not be written"},
    };
    for (const Case& c : cases) {
        WriteZip(hostile, c.entries, c.links);
        gamerun::Run refused = Play(hostile, options);
        EXPECT_EQ(refused.exitStatus, 1) << c.what << "\n" << refused.output;
        EXPECT_TRUE(Has(refused, "The archive " + hostile + " is refused: " + c.message + "\n"))
            << c.what << "\n" << refused.output;
        // The good archive was expanded into this same data folder, which is not cleared, so this
        // also shows that a refusal does not fall back on a game already there.
        EXPECT_TRUE(refused.GameLog().empty()) << c.what << ": a game was played";
        EXPECT_FALSE(Has(refused, "Kavo Games Mac Runner")) << c.what;
        // is_symlink looks at the link itself, where exists would follow it to /tmp.
        EXPECT_FALSE(fs::is_symlink(Expanded() + "/assets/saves")) << c.what;
    }
}

// Each way of failing: what the runner says, and that no game starts.
TEST_F(AssetDownload, EachFailureIsReportedAndNothingRuns)
{
    HttpServer server(Served(), localports::FreePort());
    const std::string digest = Serve(Game());
    const std::string hostile = m_Folder.Path() + "/hostile";
    // Well formed, so it passes the check for 64 digits and fails only against the downloaded
    // bytes.
    const std::string wrong(64, 'a');
    struct Case {
        const char* what;
        // Run just before the case's own game, since the cases share one served folder and one
        // defaults file. The messages are built earlier, with the array, so they can name only the
        // digest of the first archive.
        std::function<void()> setUp;
        std::vector<std::string> messages;
    };
    const int refusedPort = localports::FreePort();
    const Case cases[] = {
        {"a wrong digest",
         [&] { WriteDefaults(server.Port(), wrong); },
         {"The downloaded archive is refused: its SHA-256 is " + digest + ", but the user defaults (" + Defaults() +
          ") expect " + wrong + "\n"}},
        {"a digest that is no digest",
         [&] { WriteDefaults(server.Port(), "12ab"); },
         {"the digest under host_archive_sha256_preference in the user defaults (" + Defaults() +
          ") is not 64 hexadecimal digits\n"}},
        {"a host that is no host",
         [&] { WriteDefaults("[defaults]\nhost_ip_address_preference=127.0.0.1/x?\nhost_port_preference=80\n"); },
         {"the host \"127.0.0.1/x?\" of the user defaults"}},
        {"an HTTP error status",
         [&] {
             WriteDefaults("[defaults]\nhost_ip_address_preference=127.0.0.1\nhost_port_preference=" +
                           std::to_string(server.Port()) + "\nhost_archive_sha256_preference=" + digest + "\n");
             // The digest is valid, so the run gets as far as the request, and the missing file
             // gives the 404. The order of cases matters: the served name stays empty until a
             // later case calls Serve again.
             fs::rename(Served() + "/GameAssetsMac.zip", Served() + "/elsewhere.zip");
         },
         {"Download Error : the server answered with HTTP status 404\n",
          "No game to play: it could not be downloaded from http://127.0.0.1:" + std::to_string(server.Port()) +
              "/GameAssetsMac.zip in 3 attempts\n"}},
        {"a refused connection",
         [&] { WriteDefaults(refusedPort, digest); },
         {"Download Error : ", "No game to play: it could not be downloaded from http://127.0.0.1:" +
                                   std::to_string(refusedPort) + "/GameAssetsMac.zip in 3 attempts\n"}},
        {"a hostile archive",
         [&] {
             fs::remove(Served() + "/elsewhere.zip");
             // Serve runs first, as an argument, and the defaults get the matching digest. The
             // archive therefore passes the digest check and is refused for its entry.
             WriteDefaults(server.Port(), Serve({{"assets/game.ios", m_GameBytes}, {"../../escaped.txt", "x"}}));
         },
         {"is refused: its entry \"../../escaped.txt\" would land outside the folder it is expanded into\n"}},
        {"an archive without the game",
         [&] {
             WriteDefaults(server.Port(), Serve({{"assets/readme.txt", "no game"}}));
         },
         {"Not an iOS package: " + Expanded() + "/GameAssetsMac.zip holds no assets/game.ios\n"}},
    };
    for (const Case& c : cases) {
        // Removes what an earlier case left, so the file checks below speak of this run alone. The
        // configuration can stay, as each setUp overwrites it.
        fs::remove_all(Data());
        c.setUp();
        gamerun::Run run = PlayDownload();
        ASSERT_FALSE(run.timedOut) << c.what;
        EXPECT_EQ(run.exitStatus, 1) << c.what << "\n" << run.output;
        for (const std::string& message : c.messages) EXPECT_TRUE(Has(run, message)) << c.what << "\n" << run.output;
        EXPECT_FALSE(Has(run, "Entering main loop.")) << c.what;
        EXPECT_FALSE(Has(run, "Kavo Games Mac Runner")) << c.what << ": the runner started";
        // Holds for the hostile archive too, although its first entry is a good game: the entries
        // are checked before any is written.
        EXPECT_FALSE(fs::exists(Expanded() + "/assets/game.ios")) << c.what;
        // From data/runner/game the entry "../../escaped.txt" leads to data/escaped.txt; the
        // second path is one level further up.
        EXPECT_FALSE(fs::exists(Data() + "/escaped.txt") || fs::exists(m_Folder.Path() + "/escaped.txt")) << c.what;
    }
}

}  // namespace
