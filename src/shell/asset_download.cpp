// The download source in the user defaults, the transfer and the archive's digest.
#include "shell/asset_download.h"

#include "foundation/sha256.h"
#include "foundation/user_defaults.h"
#include "network/platform/http_client.h"

#include <cctype>
#include <cstdio>
#include <mutex>

// Vets a download source, builds its URL, fetches the archive and hashes files. The text checks
// take the source as read from the user defaults and return a message for the first problem found,
// so they belong before the URL is built. A transfer reports through a block of state guarded by
// one mutex: the client's callbacks write it and the polling methods read it. Each start makes a
// new block, and the callbacks share ownership of it, so a late callback from an earlier transfer
// cannot alter the current one's state.
struct AssetDownload::Shared {
    std::mutex lock;
    bool finished = false;
    std::string error;
    int64_t received = 0, total = 0;
};

namespace {

std::string Trimmed(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

std::string Lowered(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A host name, an IPv4 address or a bracketed IPv6 address: nothing that could change
// what the URL asks for.
bool UsableHost(const std::string& host)
{
    if (host.empty() || host.size() > 253) return false;
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        // The bounds leave out both brackets: for "[::1]" only indexes 1 to 3 are checked.
        for (size_t i = 1; i + 1 < host.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(host[i])) && host[i] != ':' && host[i] != '.') return false;
        return true;
    }
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    return host.front() != '-' && host.front() != '.';
}

bool UsablePort(const std::string& port)
{
    // At least one and at most five characters, all digits, means std::stol below can neither
    // throw nor overflow. "65536" passes this test and is refused by the range check.
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    const long value = std::stol(port);
    return value >= 1 && value <= 65535;
}

bool Sha256Text(const std::string& digest)
{
    if (digest.size() != 64) return false;
    for (char c : digest)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

AssetSource ReadAssetSource()
{
    AssetSource source;
    source.host = Trimmed(UserDefaults_Get(kAssetSection, kAssetHostKey));
    source.port = Trimmed(UserDefaults_Get(kAssetSection, kAssetPortKey));
    // Lower case matches the form FileSHA256 returns, so the two can be compared as plain text.
    source.digest = Lowered(Trimmed(UserDefaults_Get(kAssetSection, kAssetDigestKey)));
    return source;
}

std::string AssetSourceProblem(const AssetSource& source)
{
    const std::string where = " (" + UserDefaults_Path() + ")";
    if (!UsableHost(source.host))
        return "the host \"" + source.host + "\" of the user defaults" + where + " is no host name or address";
    if (!UsablePort(source.port))
        return "the port \"" + source.port + "\" of the user defaults" + where + " is no port number";
    // An empty digest would also fail Sha256Text; testing it first gives a missing digest its own
    // message.
    if (source.digest.empty())
        return std::string("no SHA-256 digest of the archive is set: put the archive's digest under ") +
               kAssetDigestKey + " in the user defaults" + where;
    if (!Sha256Text(source.digest))
        return std::string("the digest under ") + kAssetDigestKey + " in the user defaults" + where +
               " is not 64 hexadecimal digits";
    return "";
}

std::string AssetURL(const AssetSource& source)
{
    // Nothing is escaped here, so the source must have passed AssetSourceProblem. An IPv6 host
    // keeps its brackets, which separate its colons from the port's.
    return "http://" + source.host + ":" + source.port + "/" + kAssetArchiveName;
}

std::string FileSHA256(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "";
    SHA256Context context;
    SHA256Init(&context);
    unsigned char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) SHA256Update(&context, buffer, n);
    // fread returns 0 at the end of the file and on an error alike. Only ferror tells them apart,
    // and it must be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    SHA256Final(&context);
    if (failed) return "";
    // 64 digits and the terminating zero.
    char text[65];
    SHA256DigestText(&context, text);
    return text;
}

AssetDownload::AssetDownload() : m_Shared(std::make_shared<Shared>()) {}

AssetDownload::~AssetDownload() { Cancel(); }

void AssetDownload::Start(const std::string& url, const std::string& path)
{
    Cancel();
    m_Shared = std::make_shared<Shared>();
    if (!m_Client) m_Client = std::make_unique<HttpClient>();
    HttpTransfer transfer;
    transfer.url = url;
    transfer.destinationPath = path;
    // 2147483648 bytes; the ll suffix matters because the product is one more than a 32-bit int
    // can hold.
    transfer.maxBytes = 2048ll * 1024 * 1024;
    // Both run on the client's worker thread.
    std::shared_ptr<Shared> shared = m_Shared;
    transfer.progress = [shared](int64_t received, int64_t total) {
        std::lock_guard<std::mutex> guard(shared->lock);
        shared->received = received;
        shared->total = total;
    };
    transfer.done = [shared](HttpOutcome& outcome) {
        std::lock_guard<std::mutex> guard(shared->lock);
        shared->finished = true;
        // On success the error stays empty, which is how Finished reports it.
        if (!outcome.failed) return;
        shared->error = !outcome.error.empty() ? outcome.error
                        : outcome.status != 0 ? "the server answered with HTTP status " + std::to_string(outcome.status)
                                              : "the server sent no answer";
    };
    m_Handle = m_Client->Start(std::move(transfer));
}

bool AssetDownload::Finished(std::string* error)
{
    std::lock_guard<std::mutex> guard(m_Shared->lock);
    // While the transfer runs, the caller's string is left untouched.
    if (m_Shared->finished && error != nullptr) *error = m_Shared->error;
    return m_Shared->finished;
}

int AssetDownload::PercentDone() const
{
    std::lock_guard<std::mutex> guard(m_Shared->lock);
    // Also keeps the division below from dividing by zero.
    if (m_Shared->total <= 0) return -1;
    // Multiplying first keeps the fraction: 512 of 2048 bytes gives 51200 / 2048 = 25. The result
    // rounds down, so 999 of 1000 is 99.
    return static_cast<int>(m_Shared->received * 100 / m_Shared->total);
}

void AssetDownload::Cancel()
{
    if (m_Client && m_Handle != 0) m_Client->Cancel(m_Handle);
    // Zero stands for no transfer, so a repeated Cancel does nothing.
    m_Handle = 0;
}
