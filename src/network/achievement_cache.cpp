// The achievement cache, its file and its posting state machine, and the map of the
// cloud event.
#include "network/achievement_cache.h"

#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "library/ds_map.h"
#include "library/file_paths.h"
#include "network/http_request.h"
#include "network/network_state.h"
#include "network/platform/achievement_service.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Queues scores and achievements in a list mirrored to a file, and posts them one at a time.
// UpdateAchievementCache is the step function: from idle it posts the front entry, then waits
// until Threaded_UpdateComsState reports the outcome. A posted entry is deleted; a failed one
// moves to the back and a pause follows. Changes to the list mark it dirty until a flush succeeds.
// The last function is separate: it turns a finished cloud request into the map of its event.
AchievementState& State() { return g_Network.achievements; }

// The file beside the cache file that a write fills before it replaces the file.
constexpr const char* kAchievementCacheNewFile = "achievementcache.dat.new";

// Lowest byte first on every machine: 0x01020304 is written as 04 03 02 01. GetU32 reads the same
// order and needs four readable bytes.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Appends without writing the file.
bool AddEntry(int type, const char* name, uint32_t value)
{
    AchievementState& a = State();
    if (static_cast<int>(a.cache.size()) >= kAchievementCacheMost) return false;
    a.cache.push_back(SAchivementCache{type, name != nullptr ? name : "", value});
    a.dirty = true;
    return true;
}

// The records of the file in order; reading ends at a record the data does not hold
// whole.
void ReadRecords(const uint8_t* data, size_t size)
{
    // Moves only past whole records, so after a break it is the offset where the damaged record
    // starts. A record named "ab" takes 4 + 3 + 4 = 11 bytes.
    size_t at = 0;
    int added = 0;
    while (at < size) {
        if (size - at < 4) break;
        const int type = static_cast<int32_t>(GetU32(data + at));
        const uint8_t* name = data + at + 4;
        // The search is limited to the bytes left, so a name without its zero ends the reading
        // instead of running past the data.
        const void* end = std::memchr(name, 0, size - at - 4);
        if (end == nullptr) break;
        const size_t next = static_cast<const uint8_t*>(end) - data + 1;
        if (size - next < 4) break;
        // A record refused because the cache is full is still stepped over, but not counted.
        if (AddEntry(type, reinterpret_cast<const char*>(name), GetU32(data + next))) ++added;
        at = next + 4;
    }
    if (at < size)
        dbg_csol->Output("%s is damaged at byte %zu: %d entries read, the rest is left in the file\n",
                         kAchievementCacheFile, at, added);
}

// The iterator is invalid afterwards, so callers clear hasPosting first. Writing the file at once
// keeps an entry already dealt with from being loaded again in a later run.
void DeleteEntry(std::list<SAchivementCache>::iterator entry)
{
    State().cache.erase(entry);
    State().dirty = true;
    FlushAchievementCache();
}

}  // namespace

void UpdateCache()
{
    AchievementState& a = State();
    // Loads only into an empty cache; otherwise entries already held would be added twice.
    if (!a.cache.empty() || !LoadSave::SaveFileExists(kAchievementCacheFile)) return;
    const int size = LoadSave::_GetSize(SavePath(kAchievementCacheFile).c_str());
    if (size < 0) return;
    if (size > kAchievementCacheFileLargest) {
        dbg_csol->Output("%s is %d bytes, more than %d: not read\n", kAchievementCacheFile, size,
                         kAchievementCacheFileLargest);
        return;
    }
    int read = 0;
    std::unique_ptr<char, void (*)(void*)> data(LoadSave::ReadSaveFile(kAchievementCacheFile, &read),
                                                MemoryManager::Free);
    if (!data) return;
    ReadRecords(reinterpret_cast<const uint8_t*>(data.get()), static_cast<size_t>(read));
    // The file holds what was read (and whatever could not be): nothing to write.
    a.dirty = false;
}

void CacheAchievement(int type, const char* name, uint32_t value)
{
    // The file is loaded before the new entry is added, because the flush rewrites the whole file
    // and would wipe out entries not yet in memory.
    if (State().cache.empty()) UpdateCache();
    AddAchievementCacheBlock(type, name, value);
}

// False means the cache is full. A failed write still gives true: the entry stays in memory and
// dirty remains set for a later flush.
bool AddAchievementCacheBlock(int type, const char* name, uint32_t value)
{
    if (!AddEntry(type, name, value)) return false;
    FlushAchievementCache();
    return true;
}

bool FlushAchievementCache()
{
    AchievementState& a = State();
    std::vector<uint8_t> bytes;
    // Names carry no length, only a closing zero. They come from C strings, so none holds a zero
    // that would split its record.
    for (const SAchivementCache& e : a.cache) {
        PutU32(bytes, static_cast<uint32_t>(e.type));
        bytes.insert(bytes.end(), e.name.begin(), e.name.end());
        bytes.push_back(0);
        PutU32(bytes, e.value);
    }
    const std::string target = SavePath(kAchievementCacheFile), beside = SavePath(kAchievementCacheNewFile);
    bool written = !target.empty() && !beside.empty() &&
                   LoadSave::WriteFile(kAchievementCacheNewFile, bytes.data(), static_cast<int>(bytes.size()));
    // The rename swaps in the complete new file in one step, so a write that fails halfway leaves
    // the old file as it was.
    if (written && std::rename(beside.c_str(), target.c_str()) != 0) {
        dbg_csol->Output("%s: %s\n", kAchievementCacheFile, std::strerror(errno));
        written = false;
    }
    if (!written) {
        // unlink never takes a folder of that name away.
        if (!beside.empty()) unlink(beside.c_str());
        dbg_csol->Output("Failed to write %s: it keeps what it held before\n", kAchievementCacheFile);
        return false;
    }
    a.dirty = false;
    return true;
}

void QuitAchievementCache()
{
    if (State().dirty) FlushAchievementCache();
}

void UpdateAchievementCache()
{
    AchievementState& a = State();
    if (!a.onlineSystemAvailable || a.cache.empty()) return;
    // The service is called after the lock is released, so one that reports at once
    // through Threaded_UpdateComsState does not wait for itself.
    enum { kNone, kScore, kAchievement } post = kNone;
    // A copy, because the service is called without the lock and must not depend on the list entry
    // staying in place.
    SAchivementCache posting;
    {
        MutexLock lock(a.comsMutex);
        switch (a.comsState) {
        case eComsState_Idle: {
            a.posting = a.cache.begin();
            a.hasPosting = true;
            // Set before the service is called, so an outcome reported during that call is not
            // overwritten.
            a.comsState = eComsState_Posting;
            const int type = a.posting->type;
            if (type == kCacheScore || type == kCacheScoreAlt) {
                post = kScore;
            } else if (type == kCacheAchievement || type == kCacheAchievementAlt) {
                post = kAchievement;
            } else {
                // An entry of unknown type can never be posted. It is deleted so that it does not
                // block the ones behind it.
                a.hasPosting = false;
                DeleteEntry(a.posting);
                a.sleepCount = kAchievementRetrySteps;
                a.comsState = eComsState_Waiting;
            }
            if (post != kNone) posting = *a.posting;
            break;
        }
        case eComsState_Posted:
            // A Posted report that arrives with no entry in flight deletes nothing.
            if (a.hasPosting) {
                a.hasPosting = false;
                DeleteEntry(a.posting);
            }
            a.comsState = eComsState_Idle;
            break;
        case eComsState_Failed:
            a.sleepCount = kAchievementRetrySteps;
            a.comsState = eComsState_Waiting;
            if (a.hasPosting) {
                // The failed entry goes behind the others so that it cannot hold them up: A, B, C
                // becomes B, C, A. Splicing relinks the node, so nothing is copied and the
                // iterator stays valid.
                a.cache.splice(a.cache.end(), a.cache, a.posting);
                a.dirty = true;
                FlushAchievementCache();
                a.hasPosting = false;
            }
            break;
        case eComsState_Waiting:
            // The pause is counted in calls, not in time. With a count of 3, the third waiting
            // call returns to idle and the fourth posts.
            if (a.sleepCount > 0) --a.sleepCount;
            if (a.sleepCount == 0) a.comsState = eComsState_Idle;
            break;
        default: break;  // posting, or a state no one defined: left as it is
        }
    }
    if (post == kScore) {
        Achievement_PostHiScore(posting.type, posting.name.c_str(), static_cast<int32_t>(posting.value));
    } else if (post == kAchievement) {
        float percentage;
        std::memcpy(&percentage, &posting.value, sizeof percentage);
        Achievement_PostAchievement(posting.type, posting.name.c_str(), percentage);
    }
}

// Records only the outcome; the list and the file are left to the next UpdateAchievementCache
// call, so a report from another thread does not touch them.
void Threaded_UpdateComsState(int state)
{
    MutexLock lock(State().comsMutex);
    State().comsState = state;
}

void Set_AchievementSystem(bool available) { State().onlineSystemAvailable = available; }
bool Get_AchievementSystem() { return State().onlineSystemAvailable; }

int CloudFuncAsync(HTTP_REQ_CONTEXT* record, void*, int* mapId)
{
    // The received bytes and two zeros, so that both texts of a status-0 answer end.
    const size_t length = record->m_pData != nullptr && record->m_Length > 0 ? size_t(record->m_Length) : 0;
    std::vector<char> text(length + 2, '\0');
    if (length > 0) std::memcpy(text.data(), record->m_pData, length);
    const int status = record->m_HttpStatus;
    const char* error = nullptr;
    const char* result = nullptr;
    const char* description = nullptr;
    if (status < 0) {
        error = text.data();
    } else if (status == 0) {
        description = text.data();
        // A status-0 answer holds two texts in a row: "saved", a zero, then "data" gives
        // description "saved" and result "data". If only "saved" arrives, the result starts at
        // index 6, the second added zero, and is empty.
        result = text.data() + std::strlen(text.data()) + 1;
    } else {
        result = text.data();
    }
    // The 5 counts the groups that follow, each a key, a number and a text. Texts that do not
    // apply to this status stay null.
    const int map = CreateDsMap(5, "id", double(record->m_ID), nullptr, "errorString", 0.0, error, "resultString", 0.0,
                                result, "status", double(status), nullptr, "description", 0.0, description);
    if (mapId) *mapId = map;
    return kCloudEvent;
}
