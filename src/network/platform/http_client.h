// The HTTP client: transfers over libcurl on one worker thread of its own, so the engine
// never waits for the network. Only http and https are spoken (redirects included),
// redirects are bounded, TLS peers are verified, and a stalled transfer fails.
// Each transfer reports once, on the worker thread, through its done function.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct HttpOutcome {
    bool failed = true;         // no answer, a transfer error, or a status of 400 or more
    long status = 0;            // the answer's status code; 0 when none arrived
    std::string error;          // what went wrong, when it failed without an answer
    std::vector<uint8_t> body;  // the answer's body (empty when written to a file)
};

struct HttpTransfer {
    std::string url;
    bool post = false;
    std::string body;                        // posted as a form-encoded string
    std::string destinationPath;             // when set, the body goes into this file
    int64_t maxBytes = 256ll * 1024 * 1024;  // a larger body fails the transfer
    long connectTimeoutSeconds = 30;
    long stallSeconds = 60;        // fails when under one byte a second arrives for this long
    long totalTimeoutSeconds = 0;  // 0: no limit beyond the stall
    int maxRedirects = 5;
    // Both run on the worker thread; done runs exactly once unless the transfer is cancelled.
    std::function<void(int64_t received, int64_t total)> progress;
    std::function<void(HttpOutcome&)> done;
};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();  // cancels what is in flight and joins the worker
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues the transfer and returns its handle at once (never 0).
    uint64_t Start(HttpTransfer transfer);
    // Drops the transfer: one that has not finished yet reports nothing. Unknown
    // handles are ignored.
    void Cancel(uint64_t handle);

    struct Worker;

private:
    std::unique_ptr<Worker> m_Worker;
};
