// The libcurl worker: a multi handle driven by one thread, fed through a queue that the
// engine thread fills. Curl handles and files are owned by RAII wrappers.
#include "network/platform/http_client.h"

#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Runs HTTP transfers with curl on one worker thread. Start queues a transfer under the lock and
// wakes the worker, which configures it, drives it and hands the outcome to its done function. The
// queue, the cancelled list, the stop flag and the handle counter are guarded by the lock, while
// the running map is left to the worker alone. Destruction sets the flag and joins the thread
// before the multi handle is freed.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using FileHandle = std::unique_ptr<FILE, FileCloser>;

void InitCurlOnce()
{
    // Global setup must precede other curl use; a second client skips it, or waits while the first
    // is still in it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One transfer while the worker runs it.
struct Running {
    uint64_t handle = 0;
    HttpTransfer transfer;
    EasyHandle easy;
    FileHandle file;
    HttpOutcome outcome;
    int64_t received = 0;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};
};

// Curl calls this for each piece of the body, and returning fewer bytes than given fails the
// transfer. The limit is tested before anything is stored: with maxBytes 100 and 90 received, a
// piece of 20 is refused whole, while a piece of 10 just fits.
size_t Receive(char* data, size_t size, size_t count, void* user)
{
    Running* r = static_cast<Running*>(user);
    const size_t n = size * count;
    if (r->received + int64_t(n) > r->transfer.maxBytes) {
        r->tooLarge = true;
        return 0;  // curl stops the transfer with a write error
    }
    r->received += int64_t(n);
    if (r->file) return std::fwrite(data, 1, n, r->file.get());
    r->outcome.body.insert(r->outcome.body.end(), data, data + n);
    return n;
}

int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    Running* r = static_cast<Running*>(user);
    if (r->transfer.progress) r->transfer.progress(int64_t(now), int64_t(total));
    return 0;
}

// Curl keeps pointers to r and its error buffer, so r must stay at one address while its easy
// handle lives; moving the unique_ptr that owns it does not disturb that. False means no handle or
// no output file, and Add then reports a failure.
bool Configure(Running& r)
{
    r.easy.reset(curl_easy_init());
    if (!r.easy) return false;
    CURL* e = r.easy.get();
    const HttpTransfer& t = r.transfer;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(t.maxRedirects));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, t.connectTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, t.stallSeconds);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, t.totalTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "runner");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r.error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
    if (t.progress) {
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &r);
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    }
    if (t.post) {
        // Copied, with the form content type curl gives a posted string.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, long(t.body.size()));
        // The size is set first because curl copies that many bytes; without it the copy would end
        // at the first NUL in the body.
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t.body.c_str());
    }
    if (!t.destinationPath.empty()) {
        r.file.reset(std::fopen(t.destinationPath.c_str(), "wb"));
        if (!r.file) return false;
    }
    return true;
}

// An exchange that completes with status 404 counts as failed but keeps its body and has no error
// text. A curl failure clears the body and fills in the error.
void Finish(Running& r, CURLcode code)
{
    HttpOutcome& o = r.outcome;
    long status = 0;
    if (r.easy) curl_easy_getinfo(r.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    o.status = status;
    if (r.file) {
        // Buffered bytes may fail to reach the file only now, which turns a successful transfer
        // into a write error.
        if (std::fflush(r.file.get()) != 0 && code == CURLE_OK) code = CURLE_WRITE_ERROR;
        r.file.reset();
    }
    if (code != CURLE_OK) {
        o.failed = true;
        o.error = r.tooLarge ? "the answer is too large" : r.error[0] ? r.error : curl_easy_strerror(code);
        o.body.clear();
    } else {
        o.failed = status >= 400 || status == 0;
    }
}

}  // namespace

struct HttpClient::Worker {
    std::mutex lock;
    std::vector<std::unique_ptr<Running>> queued;
    std::vector<uint64_t> cancelled;
    bool stopping = false;
    uint64_t nextHandle = 1;
    MultiHandle multi;
    std::thread thread;
    std::map<CURL*, std::unique_ptr<Running>> running;

    void Wake()
    {
        if (multi) curl_multi_wakeup(multi.get());
    }

    // Each pass takes the waiting work under the lock and then releases it, so a done function may
    // call Start or Cancel without deadlock.
    void Run()
    {
        for (;;) {
            std::vector<std::unique_ptr<Running>> added;
            std::vector<uint64_t> dropped;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (stopping) break;
                added.swap(queued);
                dropped.swap(cancelled);
            }
            for (auto& r : added) Add(std::move(r));
            for (uint64_t h : dropped) Drop(h);
            int active = 0;
            curl_multi_perform(multi.get(), &active);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                auto it = running.find(message->easy_handle);
                if (it == running.end()) continue;
                std::unique_ptr<Running> r = std::move(it->second);
                running.erase(it);
                curl_multi_remove_handle(multi.get(), r->easy.get());
                Finish(*r, message->data.result);
                Report(*r);
            }
            // Waits up to a second for socket activity. A wake sent since the lists were taken
            // makes this return at once, so new work is not held up.
            curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
        }
        // Easy handles must leave the multi handle before the map frees them. Transfers still here
        // or still queued end without calling done.
        for (auto& entry : running) curl_multi_remove_handle(multi.get(), entry.first);
        running.clear();
    }

    void Add(std::unique_ptr<Running> r)
    {
        if (!Configure(*r)) {
            Finish(*r, CURLE_FAILED_INIT);
            Report(*r);
            return;
        }
        CURL* easy = r->easy.get();
        curl_multi_add_handle(multi.get(), easy);
        running[easy] = std::move(r);
    }

    // Runs on the worker between calls into curl, so no transfer is freed while curl is driving
    // it. A handle that has already finished matches nothing.
    void Drop(uint64_t handle)
    {
        for (auto it = running.begin(); it != running.end(); ++it) {
            if (it->second->handle != handle) continue;
            curl_multi_remove_handle(multi.get(), it->first);
            running.erase(it);
            return;
        }
    }

    void Report(Running& r)
    {
        if (r.transfer.done) r.transfer.done(r.outcome);
    }
};

// The multi handle must exist before the thread starts, since Run uses it at once.
HttpClient::HttpClient() : m_Worker(std::make_unique<Worker>())
{
    InitCurlOnce();
    m_Worker->multi.reset(curl_multi_init());
    m_Worker->thread = std::thread([w = m_Worker.get()] { w->Run(); });
}

HttpClient::~HttpClient()
{
    {
        std::lock_guard<std::mutex> guard(m_Worker->lock);
        m_Worker->stopping = true;
    }
    m_Worker->Wake();
    if (m_Worker->thread.joinable()) m_Worker->thread.join();
}

uint64_t HttpClient::Start(HttpTransfer transfer)
{
    auto r = std::make_unique<Running>();
    r->transfer = std::move(transfer);
    uint64_t handle;
    {
        std::lock_guard<std::mutex> guard(m_Worker->lock);
        handle = m_Worker->nextHandle++;
        r->handle = handle;
        m_Worker->queued.push_back(std::move(r));
    }
    m_Worker->Wake();
    return handle;
}

void HttpClient::Cancel(uint64_t handle)
{
    {
        std::lock_guard<std::mutex> guard(m_Worker->lock);
        for (auto it = m_Worker->queued.begin(); it != m_Worker->queued.end(); ++it) {
            if ((*it)->handle != handle) continue;
            m_Worker->queued.erase(it);
            return;
        }
        // The worker has already taken this transfer, or the handle is unknown. If it was taken
        // but not yet added, the next pass finds it in the running map.
        m_Worker->cancelled.push_back(handle);
    }
    m_Worker->Wake();
}
