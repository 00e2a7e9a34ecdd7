// The asynchronous request list: HTTP requests, images loaded from an address, and every
// other kind of work that finishes later and reaches the game as an asynchronous event.
// Records are made on the engine thread, completed by the HTTP client's worker thread
// (httpResult) and delivered by the asynchronous phase of a step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/load_save.h"

class HTTP_REQ_CONTEXT {
public:
    // A pending record with a receive buffer of bufferSize bytes, linked at the head of
    // the list with the next request id; the url is copied (it may be null).
    HTTP_REQ_CONTEXT(const char* url, int bufferSize, PFUNC_async completion, PFUNC_cleanup cleanup, void* userData);
    // Frees the data and the url; whoever deletes a record has unlinked it.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* m_pNext = nullptr;
    uint8_t m_Active = 1;
    int m_State = 1;  // 1 pending, 7 finished
    PFUNC_async m_pCompletion;
    PFUNC_cleanup m_pCleanup;
    void* m_pUserData;
    char* m_pURL = nullptr;  // managed copy
    int m_ID = -1;
    int m_HttpStatus = 200;
    bool m_Failed = false;       // the transfer failed: the event says so whatever arrived
    uint8_t* m_pData = nullptr;  // C heap: on completion the bytes and one NUL
    int m_Capacity = 0;
    int m_Length = 0;  // bytes of data with the NUL; 0 while nothing arrived
};

constexpr int kHttpReceiveSize = 0x20000;
constexpr int kHttpEvent = 62;

// A result for every record with that id (main entry of the HTTP client). Null bytes
// leave the record without data; a failed result marks the record as failed.
void httpResult(const uint8_t* bytes, int length, int httpStatus, int id, bool failed);
// The HTTP bridge: starts the transfer of a record's request.
void httpGet(const char* url, int id);
void httpPost(const char* url, const char* body, int id);

// Finishes the pending record with that id (state 7) after `fill` has written its results,
// under the list's lock; false when no pending record has the id.
bool HTTP_FinishRecord(int id, const std::function<void(HTTP_REQ_CONTEXT& record)>& fill);

// Takes the newest finished, active record out of the list (null when none); it then
// belongs to the caller, which delivers and deletes it.
HTTP_REQ_CONTEXT* HTTP_TakeFinished();
// Forgets every record (calling each cleanup) and stops the transfers in flight.
void HTTP_ClearRequests();
// The asynchronous phase's pass over the finished requests, newest first: each one's
// completion fills its map and names its event, which runs with the map as async_load;
// the map lives exactly while its event runs.
void HTTP_DispatchFinished();
// The id the next record will take.
int HTTP_PeekNextId();

// The completion of script requests: the event-62 map; returns 62.
int HttpPostAsync(HTTP_REQ_CONTEXT* record, void* userData, int* mapId);
