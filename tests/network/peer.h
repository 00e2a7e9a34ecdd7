// Test peers for the networking tests: a Python program run beside the runner (a
// packet peer, an HTTP server), free ports for both to use, and the runner's own
// listening sockets.
#pragma once

#include <string>
#include <vector>

namespace nettest {

// A port on 127.0.0.1 that nothing uses at the moment (TCP, or UDP when asked).
int FreePort(bool udp = false);

// tests/network/peers/<name>
std::string PeerScript(const std::string& name);

// python3 SCRIPT ARGS..., its output kept in a file until Wait.
class Peer {
public:
    Peer(const std::string& script, const std::vector<std::string>& arguments);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    // Waits for the peer to end (killing it after the time-out): its exit status, or -1.
    int Wait(int timeoutSeconds);
    // Stops it now.
    void Stop();
    std::string Output() const;

private:
    int m_Pid = -1;
    int m_Status = -1;
    std::string m_OutputPath;
};

// Waits until something accepts TCP connections on 127.0.0.1:port (false after the time-out).
bool WaitForListener(int port, int timeoutSeconds);

// Where processes whose command line holds `marker` listen for TCP ("127.0.0.1:5000").
std::vector<std::string> ListeningAddressesOf(const std::string& marker);

}  // namespace nettest
