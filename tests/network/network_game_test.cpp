// Packed games that use the network, played by the real runner beside Python peers: a
// server and a client of one game, the packet framing against a peer, HTTP requests
// against a local server, and the debugger link, each packed as bytecode and as source.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "game_packings.h"
#include "peer.h"
#include "support/game_run.h"

namespace {

using Lines = std::vector<std::string>;

using nettest::kPackings;
using nettest::Packing;
using nettest::PackingName;

class NetworkGame : public testing::TestWithParam<Packing> {
protected:
    std::string Packed(const std::string& project)
    {
        const std::string file = m_Folder.Path() + "/" + project + ".ios";
        const std::string failure = gamerun::Pack(gamerun::GameProject(project), file, GetParam().extra);
        EXPECT_EQ(failure, "");
        return file;
    }

    static gamerun::RunOptions Options(std::vector<std::string> environment, std::vector<std::string> arguments = {})
    {
        gamerun::RunOptions options;
        options.environment = std::move(environment);
        // Errors are printed and the game goes on, so a game can show the ones it provokes.
        options.arguments = {"-noerrors"};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        options.timeoutSeconds = 90;
        return options;
    }

    gamerun::TempFolder m_Folder;
};

// The lines whose start is (or is not) the prefix.
Lines Only(const Lines& lines, const std::string& prefix, bool keep)
{
    Lines out;
    for (const std::string& l : lines)
        if ((l.rfind(prefix, 0) == 0) == keep) out.push_back(l);
    return out;
}

bool Printed(const gamerun::Run& run, const std::string& text) { return run.output.find(text) != std::string::npos; }

using NetworkLoopback = NetworkGame;

TEST_P(NetworkLoopback, AServerAndAClientOfOneGameConnectAndExchangePackets)
{
    const std::string game = Packed("network_loopback");
    const gamerun::Run run = gamerun::Play(game, Options({"NET_PORT=" + std::to_string(nettest::FreePort()),
                                                          "NET_PORT2=" + std::to_string(nettest::FreePort())}));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const Lines expected = {
        "server 0",
        "client 1",
        // The server's accept and the client's handshake happen inside network_connect.
        "event 1 id 1 socket 2 ip [127.0.0.1]",
        "connect 0",
        "async_load after connect -1",
        "sent 22",
        "send past the buffer -1",
        "send negative size -1",
        "send raw past the buffer -1",
        "send on a free slot -1",
        "connect a free slot -1",
        "connect slot 99 -1",
        "connect a server slot -1",
        "resolve localhost 127.0.0.1",
        "resolve dotted 10.1.2.3",
        "resolve unknown []",
        "too many clients -1",
        "the most clients 3",
        "data at 2 size 10 ip 127.0.0.1 ABCDEFGHIJ",
        "echo 22",
        "data at 1 size 10 ip 127.0.0.1 ABCDEFGHIJ",
        "client destroyed in its event",
        // The server sees its client go; the released slot has no address any more.
        "event 2 id 1 socket 2 ip []",
        "server destroyed in its event",
        "events 4",
        "buffer after its event -1",
        "new socket 0",
        "destroy -1",
        "sockets until the pool is full 63",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
    EXPECT_TRUE(Printed(run, "Illegal number of clients for server"));
    EXPECT_TRUE(Printed(run, "Client(2) Conected: 127.0.0.1"));
    EXPECT_TRUE(Printed(run, "Client(2) Disconnected: 127.0.0.1"));
}

INSTANTIATE_TEST_SUITE_P(Packings, NetworkLoopback, testing::ValuesIn(kPackings), PackingName);

using NetworkFraming = NetworkGame;

TEST_P(NetworkFraming, APeerSeesTheHandshakeAndEveryRowOfTheFramingTable)
{
    const std::string game = Packed("network_framing");
    const int tcp = nettest::FreePort(), udp = nettest::FreePort(true), plain = nettest::FreePort(),
              silent = nettest::FreePort();
    nettest::Peer peer(nettest::PeerScript("framing_peer.py"),
                       {std::to_string(tcp), std::to_string(udp), std::to_string(plain), std::to_string(silent)});
    const gamerun::Run run = gamerun::Play(
        game, Options({"NET_PORT=" + std::to_string(tcp), "NET_UDP_PORT=" + std::to_string(udp),
                       "NET_PLAIN_PORT=" + std::to_string(plain), "NET_SILENT_PORT=" + std::to_string(silent)}));
    EXPECT_EQ(peer.Wait(30), 0) << peer.Output();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const Lines server = {
        "servers 1 1",
        // The first connection's reply was wrong: no event for it.
        "connect",
        "data 3 one",
        "data 3 two",
        "data 12 split-packet",
        "data 9 raw bytes",
        "data 11 after-empty",
        "data 256000 0..255",
        "data 4 ping",
        "udp 10 udp-framed",
        "udp 7 udp-raw",
        "udp 15 <222><192><173><222><12><0><0><0><9><0><0><0>cut",
        "data 3 end",
    };
    EXPECT_EQ(Only(run.GameLog(), "plain", false), server) << run.output << peer.Output();
    // A server that does not greet is reached all the same; its first message is not data.
    // One that greets and then says nothing is given up; sends to a peer that has gone
    // fail, and the game goes on.
    const Lines plainServer = {"plain connect", "plain silent handshake -1", "plain data 11 from-python",
                               "plain data 100000 121..121", "plain send to a closed peer -1"};
    EXPECT_EQ(Only(run.GameLog(), "plain", true), plainServer) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Packings, NetworkFraming, testing::ValuesIn(kPackings), PackingName);

using HttpRequests = NetworkGame;

TEST_P(HttpRequests, AnswersAndFailuresArriveAsTheirEvents)
{
    const std::string game = Packed("network_http");
    const int port = nettest::FreePort();
    nettest::Peer server(nettest::PeerScript("http_server.py"),
                         {std::to_string(port), gamerun::GameProject("drawing") + "/blue.png"});
    ASSERT_TRUE(nettest::WaitForListener(port, 20)) << server.Output();
    const gamerun::Run run = gamerun::Play(
        game, Options({"HTTP_PORT=" + std::to_string(port), "CLOSED_PORT=" + std::to_string(nettest::FreePort())}));
    server.Stop();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const Lines log = run.GameLog();
    ASSERT_GE(log.size(), 8u) << run.output;
    const Lines start = {
        "capitals -1",
        "a real -1",
        "ftp -1",
        "post to a file -1",
        "ids 0 1",
        // Both finished before the same step: the newer request is delivered first.
        "http missing url 1 [not here] 404 -1 keys 5",
        "http hello url 1 [hello world] 200 0 keys 5",
        "sprite frames before 0",
    };
    EXPECT_EQ(Lines(log.begin(), log.begin() + 8), start) << run.output;
    // The rest arrive as their transfers end, in any order.
    std::set<std::string> rest(log.begin() + 8, log.end());
    const std::set<std::string> expected = {
        "http echo url 1 [posted:a=1&b=two as application/x-www-form-urlencoded] 200 0 keys 5",
        // A refused connection has no status code; the result describes the failure.
        "http refused url 1 [<1>] 0 -1 keys 5",
        // Redirects stop after five, and never lead to another scheme.
        "http loop url 1 [<1>] 302 -1 keys 5",
        "http to-file url 1 [<1>] 302 -1 keys 5",
        "http nul url 1 [before] 200 0 keys 5",
        "http empty url 1 [] 200 0 keys 5",
        "image 1 0 status 0 frames 1 width 40",
        "image 0 1 status -1 frames 0 width 1",
        "done",
    };
    EXPECT_EQ(rest, expected) << run.output;
    EXPECT_EQ(log.back(), "done");
}

INSTANTIATE_TEST_SUITE_P(Packings, HttpRequests, testing::ValuesIn(kPackings), PackingName);

using DebuggerLink = NetworkGame;

// The runner's listening addresses, collected while the game runs.
class ListenWatch {
public:
    explicit ListenWatch(const std::string& marker)
        : m_Thread([this, marker] {
              while (!m_Stop) {
                  for (const std::string& a : nettest::ListeningAddressesOf(marker)) Add(a);
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          })
    {}
    ~ListenWatch() { Stop(); }
    void Stop()
    {
        m_Stop = true;
        if (m_Thread.joinable()) m_Thread.join();
    }
    std::set<std::string> Seen()
    {
        Stop();
        return m_Seen;
    }

private:
    void Add(const std::string& a)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Seen.insert(a);
    }
    std::atomic<bool> m_Stop{false};
    std::mutex m_Lock;
    std::set<std::string> m_Seen;
    std::thread m_Thread;
};

TEST_P(DebuggerLink, SwitchedOnItServesTheEnvironmentOnLoopbackOnly)
{
    const std::string game = Packed("network_debugger");
    const int port = nettest::FreePort();
    nettest::Peer peer(nettest::PeerScript("debugger_peer.py"), {std::to_string(port)});
    ListenWatch watch(game);
    // The peer's last watch ends the game long before this many steps.
    const gamerun::Run run = gamerun::Play(game, Options({"NET_STEPS=5000"}, {"-debugger", std::to_string(port)}));
    EXPECT_EQ(peer.Wait(30), 0) << peer.Output();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(run.GameLog(), Lines{}) << run.output;
    EXPECT_TRUE(Printed(run, "Debugger link listening on 127.0.0.1 port " + std::to_string(port)));
    EXPECT_EQ(watch.Seen(), std::set<std::string>{"127.0.0.1:" + std::to_string(port)});
}

TEST_P(DebuggerLink, SwitchedOffNothingListens)
{
    const std::string game = Packed("network_debugger");
    ListenWatch watch(game);
    const gamerun::Run run = gamerun::Play(game, Options({"NET_STEPS=60"}));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(run.GameLog(), Lines{"steps 60"});
    EXPECT_EQ(watch.Seen(), std::set<std::string>{});
    // A port the link cannot use is refused with the command line: the game does not start.
    ListenWatch again(game);
    const gamerun::Run refused = gamerun::Play(game, Options({"NET_STEPS=60"}, {"-debugger", "70000"}));
    EXPECT_EQ(refused.exitStatus, 2) << refused.output;
    EXPECT_EQ(refused.GameLog(), Lines{}) << refused.output;
    EXPECT_EQ(again.Seen(), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Packings, DebuggerLink, testing::ValuesIn(kPackings), PackingName);

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class HostilePeers : public NetworkGame {
protected:
    // The game's server against the peer in this mode, on a port of their own; the peer
    // ends the game.
    gamerun::Run PlayAgainst(const std::string& mode)
    {
        const std::string game = Packed("network_hostile");
        const int port = nettest::FreePort();
        m_Peer = std::make_unique<nettest::Peer>(nettest::PeerScript("hostile_peer.py"),
                                                 std::vector<std::string>{mode, std::to_string(port)});
        gamerun::RunOptions options = Options({"NET_PORT=" + std::to_string(port)});
        options.timeoutSeconds = 120;
        return gamerun::Play(game, options);
    }

    std::unique_ptr<nettest::Peer> m_Peer;
};

TEST_P(HostilePeers, ClientsThatNeverFinishTheirPacketsAreDroppedBeyondTheBudget)
{
    const gamerun::Run run = PlayAgainst("budget");
    EXPECT_EQ(m_Peer->Wait(30), 0) << m_Peer->Output();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // Sixteen of the twenty went, each with its disconnect event; the four kept finished
    // their packets, and the game served a client after them.
    const Lines expected = {"server 1",        "data 16777216", "data 16777216", "data 16777216", "data 16777216",
                            "data echo:after", "data end",      "connects 21",   "disconnects 16"};
    EXPECT_EQ(run.GameLog(), expected) << run.output;
    EXPECT_EQ(Count(run.output, "dropped: no room for its unfinished packet (all connections keep at most 64 MiB"), 16u)
        << run.output;
}

TEST_P(HostilePeers, AStormOfConnectionsIsTakenInAndAProperClientServedDuringIt)
{
    const gamerun::Run run = PlayAgainst("storm");
    EXPECT_EQ(m_Peer->Wait(30), 0) << m_Peer->Output();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    // Only the proper client made the handshake; the storm's connections came and went.
    const Lines log = run.GameLog();
    const Lines start = {"server 1", "data echo:proper", "data end", "connects 1"};
    ASSERT_EQ(log.size(), 5u) << run.output;
    EXPECT_EQ(Lines(log.begin(), log.begin() + 4), start);
}

TEST_P(HostilePeers, ADebuggerLinkThatDoesNotReadIsDroppedAndHoldsNothingUp)
{
    const std::string game = Packed("network_debugger");
    const int port = nettest::FreePort();
    nettest::Peer peer(nettest::PeerScript("debugger_flood_peer.py"), {std::to_string(port)});
    // The peer's last watch ends the game long before this many steps.
    const gamerun::Run run = gamerun::Play(game, Options({"NET_STEPS=5000"}, {"-debugger", std::to_string(port)}));
    EXPECT_EQ(peer.Wait(30), 0) << peer.Output();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(run.GameLog(), Lines{}) << run.output;
    EXPECT_EQ(Count(run.output, "Debugger link dropped: it left 16 MiB of answers unread"), 1u) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Packings, HostilePeers, testing::ValuesIn(kPackings), PackingName);

}  // namespace
