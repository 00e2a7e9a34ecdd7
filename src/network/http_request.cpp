// The request list and the HTTP bridge. The list is shared with the HTTP client's worker
// thread: every link, unlink and result store holds the list's lock, and no lock is
// held while a completion, an event or a cleanup runs.
#include "network/http_request.h"

#include <cstdlib>
#include <cstring>

#include "foundation/memory_manager.h"
#include "library/ds_map.h"
#include "network/network_state.h"
#include "network/platform/http_client.h"
#include "runtime/event_dispatch.h"

namespace {

// Holds the lock for a scope, so the early returns below release it too. A copy would unlock
// twice, hence no copying.
class ListLock {
public:
    ListLock() { g_Network.httpListMutex.Lock(); }
    ~ListLock() { g_Network.httpListMutex.Unlock(); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
};

// The callback captures the id, not the record: httpResult looks the id up under the lock and does
// nothing if the record has gone.
void StartTransfer(int id, HttpTransfer transfer)
{
    transfer.done = [id](HttpOutcome& o) {
        // An empty body may have a null data pointer, which httpResult takes as no data; this byte
        // gives it a valid address to go with length 0.
        static const uint8_t kNothing = 0;
        // Without an answer the event carries the description of what went wrong; an
        // empty body is data all the same.
        if (o.error.empty())
            httpResult(o.body.empty() ? &kNothing : o.body.data(), static_cast<int>(o.body.size()), int(o.status), id,
                       o.failed);
        else
            httpResult(reinterpret_cast<const uint8_t*>(o.error.data()), static_cast<int>(o.error.size()),
                       int(o.status), id, true);
    };
    Network_HttpClient().Start(std::move(transfer));
}

}  // namespace

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url, int bufferSize, PFUNC_async completion, PFUNC_cleanup cleanup,
                                   void* userData)
    : m_pCompletion(completion), m_pCleanup(cleanup), m_pUserData(userData)
{
    if (bufferSize > 0) {
        m_pData = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bufferSize)));
        if (m_pData) std::memset(m_pData, 0xFF, static_cast<size_t>(bufferSize));
    }
    m_Capacity = m_pData ? bufferSize : 0;
    {
        ListLock lock;
        // Numbering and linking share one hold of the lock, so no two records get the same id and
        // the list runs from newest to oldest.
        m_ID = g_Network.httpId++;
        m_pNext = g_Network.httpHead;
        g_Network.httpHead = this;
    }
    if (url) {
        const size_t n = std::strlen(url) + 1;
        m_pURL = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
        std::memcpy(m_pURL, url, n);
    }
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT()
{
    // The data comes from malloc, here and in httpResult, and the URL from MemoryManager, so each
    // has its own release. The user data is left to the cleanup, which must run before the delete.
    std::free(m_pData);
    MemoryManager::Free(m_pURL);
}

// The unnamed int has no effect, whatever the caller passes.
void LoadSave::HTTP_Get(const char* url, int, PFUNC_async completion, PFUNC_cleanup cleanup, void* userData)
{
    // The record is in the list before the transfer starts, so even an immediate answer finds its
    // id.
    HTTP_REQ_CONTEXT* record = new HTTP_REQ_CONTEXT(url, kHttpReceiveSize, completion, cleanup, userData);
    httpGet(url, record->m_ID);
}

void LoadSave::HTTP_Post(const char* url, const char* body, PFUNC_async completion, PFUNC_cleanup cleanup,
                         void* userData)
{
    HTTP_REQ_CONTEXT* record = new HTTP_REQ_CONTEXT(url, kHttpReceiveSize, completion, cleanup, userData);
    httpPost(url, body, record->m_ID);
}

void httpGet(const char* url, int id)
{
    HttpTransfer transfer;
    transfer.url = url ? url : "";
    StartTransfer(id, std::move(transfer));
}

void httpPost(const char* url, const char* body, int id)
{
    HttpTransfer transfer;
    transfer.url = url ? url : "";
    transfer.post = true;
    transfer.body = body ? body : "";
    StartTransfer(id, std::move(transfer));
}

void httpResult(const uint8_t* bytes, int length, int httpStatus, int id, bool failed)
{
    ListLock lock;
    for (HTTP_REQ_CONTEXT* r = g_Network.httpHead; r; r = r->m_pNext) {
        if (r->m_ID != id) continue;
        // State 7 means finished. It is set even when no data can be stored, so the request still
        // reaches its completion.
        r->m_State = 7;
        r->m_HttpStatus = httpStatus;
        r->m_Failed = failed;
        if (bytes == nullptr || length < 0) continue;
        uint8_t* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length) + 1));
        if (data == nullptr) continue;
        std::memcpy(data, bytes, static_cast<size_t>(length));
        // The added NUL is counted in m_Length: the body "ok" gives 3 and an empty body 1.
        data[length] = 0;
        std::free(r->m_pData);
        r->m_pData = data;
        r->m_Capacity = r->m_Length = length + 1;
    }
}

bool HTTP_FinishRecord(int id, const std::function<void(HTTP_REQ_CONTEXT& record)>& fill)
{
    ListLock lock;
    for (HTTP_REQ_CONTEXT* r = g_Network.httpHead; r; r = r->m_pNext) {
        // A record already finished is passed over, so a second call for the same id returns false
        // and changes nothing.
        if (r->m_ID != id || r->m_State == 7) continue;
        // Filled before the state changes and under the lock, so HTTP_TakeFinished cannot take a
        // half-filled record.
        fill(*r);
        r->m_State = 7;
        return true;
    }
    return false;
}

HTTP_REQ_CONTEXT* HTTP_TakeFinished()
{
    ListLock lock;
    // Walking the links, not the records, lets the head be unlinked like any other. With ids 5, 4,
    // 3 in the list and 5 and 3 finished, 5 is taken first. The caller owns the result.
    for (HTTP_REQ_CONTEXT** link = &g_Network.httpHead; *link; link = &(*link)->m_pNext) {
        HTTP_REQ_CONTEXT* r = *link;
        if (!r->m_Active || r->m_State != 7) continue;
        *link = r->m_pNext;
        r->m_pNext = nullptr;
        return r;
    }
    return nullptr;
}

void HTTP_ClearRequests()
{
    // The worker goes first, so nothing completes a record while the list is emptied.
    g_Network.httpClient.reset();
    HTTP_REQ_CONTEXT* head;
    {
        ListLock lock;
        // The list is detached under the lock and emptied outside it, so cleanups run unlocked. No
        // completion is called for these records.
        head = g_Network.httpHead;
        g_Network.httpHead = nullptr;
        g_Network.httpId = 0;
    }
    while (head) {
        HTTP_REQ_CONTEXT* next = head->m_pNext;
        if (head->m_pCleanup) head->m_pCleanup(head);
        delete head;
        head = next;
    }
}

int HTTP_PeekNextId()
{
    ListLock lock;
    // The answer holds only until the next record is made, so a caller must start its request
    // straight after.
    return g_Network.httpId;
}

int HttpPostAsync(HTTP_REQ_CONTEXT* record, void*, int* mapId)
{
    // The body as text, up to its first NUL.
    const char* data = reinterpret_cast<const char*>(record->m_pData);
    const std::string text =
        data && record->m_Length > 0 ? std::string(data, strnlen(data, size_t(record->m_Length))) : std::string();
    // An answer with an empty body has length 1 and so status 0; an HTTP error code alone does not
    // make it -1.
    const double status = record->m_Failed || record->m_Length <= 0 ? -1.0 : 0.0;
    const int map =
        CreateDsMap(5, "id", double(record->m_ID), nullptr, "url", 0.0, record->m_pURL ? record->m_pURL : "", "result",
                    0.0, text.c_str(), "http_status", double(record->m_HttpStatus), nullptr, "status", status, nullptr);
    if (mapId) *mapId = map;
    return kHttpEvent;
}

void HTTP_DispatchFinished()
{
    // Each record has left the list before its completion runs, so a completion may start new
    // requests.
    while (HTTP_REQ_CONTEXT* record = HTTP_TakeFinished()) {
        g_HTTP_AsyncLoad = -1;
        if (record->m_pCompletion) {
            const int number = record->m_pCompletion(record, record->m_pUserData, &g_HTTP_AsyncLoad);
            if (number >= 60) HandleWebEvent(number);
        }
        // The map lives only as long as its event, so handlers must copy what they want to keep.
        if (g_HTTP_AsyncLoad >= 0) DestroyDsMap(g_HTTP_AsyncLoad);
        g_HTTP_AsyncLoad = -1;
        // The cleanup comes last because the completion still uses the user data it may delete.
        if (record->m_pCleanup) record->m_pCleanup(record);
        delete record;
    }
}
