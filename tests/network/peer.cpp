// Test peers: Python processes beside the runner, and what the runner listens on.
#include "peer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

// Runs a helper process with its output sent to a temporary file, and asks the kernel which ports
// are free, accepting or listening. A Peer starts its process in the constructor; Wait and Stop
// both reap it and then set m_Pid to -1, which marks that nothing is left to signal or wait for.
// The port functions keep no state: they use short-lived loopback sockets, or match the socket
// inodes of a process against the kernel's TCP tables under /proc.
extern char** environ;

namespace nettest {

// Binds to port 0, which makes the kernel choose a free port, and reads the choice back with
// getsockname. The socket is closed before returning, so the port is not reserved for the caller.
int FreePort(bool udp)
{
    const int s = socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

std::string PeerScript(const std::string& name)
{
    return std::string(RUNNER_SOURCE_DIR) + "/tests/network/peers/" + name;
}

Peer::Peer(const std::string& script, const std::vector<std::string>& arguments)
{
    char path[] = "/tmp/runner_peer_XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    m_OutputPath = path;
    // -u keeps Python from buffering its output, so what a peer printed before being killed is
    // still in the file.
    std::vector<std::string> words = {"python3", "-u", "-B", script};  // -B: no caches in the tree
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers refer into the strings of words, so words must not change or go away before
    // the spawn.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, m_OutputPath.c_str(), O_WRONLY | O_TRUNC, 0600);
    // The order matters: descriptor 1 is opened on the file first, then 2 becomes a copy of it.
    // Both share one file offset, so output and errors follow each other instead of overwriting.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ) == 0) m_Pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

Peer::~Peer()
{
    Stop();
    unlink(m_OutputPath.c_str());
}

int Peer::Wait(int timeoutSeconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (m_Pid > 0) {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the peer still runs, so the loop can check the
        // deadline.
        if (waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
            m_Pid = -1;
            // A peer ended by a signal has no exit status and counts as -1.
            m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > until) {
            // Stop leaves m_Status alone, so a timed-out peer reports the initial -1.
            Stop();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return m_Status;
}

void Peer::Stop()
{
    if (m_Pid <= 0) return;
    kill(m_Pid, SIGKILL);
    // SIGKILL cannot be caught, so this wait is short; it reaps the process so that no zombie
    // remains.
    waitpid(m_Pid, nullptr, 0);
    m_Pid = -1;
}

std::string Peer::Output() const
{
    std::ifstream in(m_OutputPath);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WaitForListener(int port, int timeoutSeconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < until) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // This is a real connection, so a listener that is up sees one client that connects and
        // closes at once.
        const bool up = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        if (up) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Socket inodes of the process's open descriptors.
std::set<std::string> SocketInodes(const std::string& pid)
{
    std::set<std::string> inodes;
    const std::string folder = "/proc/" + pid + "/fd";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return inodes;
    while (dirent* entry = readdir(dir)) {
        char target[256];
        const std::string link = folder + "/" + entry->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        // Entries that are not links, such as "." and "..", fail in readlink and are skipped here.
        if (n <= 0) continue;
        target[n] = 0;
        const std::string t = target;
        // For "socket:[12345]", 14 characters long, this takes 5 characters from position 8:
        // "12345".
        if (t.rfind("socket:[", 0) == 0) inodes.insert(t.substr(8, t.size() - 9));
    }
    closedir(dir);
    return inodes;
}

}  // namespace

std::vector<std::string> ListeningAddressesOf(const std::string& marker)
{
    std::vector<std::string> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // Arguments in cmdline are separated by null bytes, so the marker must lie within a single
        // argument.
        if (ReadAll("/proc/" + pid + "/cmdline").find(marker) == std::string::npos) continue;
        const std::set<std::string> inodes = SocketInodes(pid);
        for (const char* table : {"/net/tcp", "/net/tcp6"}) {
            // This table covers the whole network namespace of the process, not just its own
            // sockets, hence the inode check below.
            std::istringstream lines(ReadAll("/proc/" + pid + table));
            std::string line;
            std::getline(lines, line);  // the heading
            while (std::getline(lines, line)) {
                std::istringstream fields(line);
                std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
                // The queue and timer columns are pairs joined by a colon, so each reads as one
                // word and the tenth word is the inode.
                fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
                if (state != "0A" || !inodes.count(inode)) continue;  // 0A: listening
                const size_t colon = local.find(':');
                // For "0100007F:1388" on a little-endian machine the colon is at 8, the port is
                // 0x1388 = 5000 and the host becomes 127.0.0.1. An IPv6 address has 32 digits
                // before the colon and stays "[v6]".
                const int port = std::stoi(local.substr(colon + 1), nullptr, 16);
                std::string host = "[v6]";
                if (colon == 8) {  // an IPv4 address, as the kernel's word in hexadecimal
                    in_addr a;
                    a.s_addr = static_cast<in_addr_t>(std::stoul(local.substr(0, 8), nullptr, 16));
                    host = inet_ntoa(a);
                }
                found.push_back(host + ":" + std::to_string(port));
            }
        }
    }
    closedir(proc);
    return found;
}

}  // namespace nettest
