// The asset download: with no game file, the game's archive is fetched from the host and
// port kept in the user defaults, and accepted only when its SHA-256 matches the digest
// kept beside them (the archive holds a game, that is code). The transfer runs on the HTTP
// client's worker thread; the engine asks how it goes once per step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class HttpClient;

// The section of the user defaults that holds the keys below.
constexpr const char* kAssetSection = "defaults";
// The user-defaults keys of the download source, and what an empty host or port becomes.
constexpr const char* kAssetHostKey = "host_ip_address_preference";
constexpr const char* kAssetPortKey = "host_port_preference";
constexpr const char* kAssetDigestKey = "host_archive_sha256_preference";
constexpr const char* kAssetDefaultHost = "127.0.0.1";
constexpr const char* kAssetDefaultPort = "51268";
constexpr const char* kAssetArchiveName = "GameAssetsMac.zip";

struct AssetSource {
    std::string host, port;
    std::string digest;  // 64 hexadecimal digits, lower case
};

// The source as the user defaults name it.
AssetSource ReadAssetSource();
// What is wrong with the source (a host, port or digest that cannot be used), or empty.
std::string AssetSourceProblem(const AssetSource& source);
// "http://HOST:PORT/GameAssetsMac.zip".
std::string AssetURL(const AssetSource& source);

// The SHA-256 of the file as 64 lower-case hexadecimal digits; empty when it cannot be read.
std::string FileSHA256(const std::string& path);

class AssetDownload {
public:
    AssetDownload();
    ~AssetDownload();  // cancels a transfer in flight
    AssetDownload(const AssetDownload&) = delete;
    AssetDownload& operator=(const AssetDownload&) = delete;

    // Starts fetching the URL into the file (replacing it).
    void Start(const std::string& url, const std::string& path);
    // True once the transfer ended; *error then says why it failed, empty when it did not.
    bool Finished(std::string* error);
    // How much has arrived: 0-100, or -1 while the size is not known.
    int PercentDone() const;
    void Cancel();

private:
    struct Shared;
    std::shared_ptr<Shared> m_Shared;
    std::unique_ptr<HttpClient> m_Client;
    uint64_t m_Handle = 0;
};
