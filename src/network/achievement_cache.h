// The achievement cache: achievements and scores waiting to be posted to the online
// service, kept in memory and mirrored to "achievementcache.dat" in the save folder, and
// the once-a-step state machine that posts the oldest one. The file is outside input:
// one too large is not read, a damaged record ends the reading, and a write goes beside
// the file and replaces it only when complete.
#pragma once

#include <cstdint>

class HTTP_REQ_CONTEXT;

constexpr const char* kAchievementCacheFile = "achievementcache.dat";
// The cache refuses new entries once it holds this many.
constexpr int kAchievementCacheMost = 2049;
// A cache file larger than this is not read (no 2049 entries of sensible names come near).
constexpr int kAchievementCacheFileLargest = 1 << 20;
// Steps the machine waits after a failed post or an invalid entry.
constexpr int kAchievementRetrySteps = 600;
// Entry types.
constexpr int kCacheScore = 1, kCacheAchievement = 2, kCacheAchievementAlt = 3, kCacheScoreAlt = 4;

// Reads the file into the cache when the cache is empty (at start-up).
void UpdateCache();
// Reads the file when the cache is empty, then adds the entry.
void CacheAchievement(int type, const char* name, uint32_t value);
// Appends an entry and writes the file; refused (false) when the cache is full.
bool AddAchievementCacheBlock(int type, const char* name, uint32_t value);
// Writes the whole cache to the file. A failed write is reported on the console and
// leaves the old file as it was; false then.
bool FlushAchievementCache();
// At quit: writes the file if it has not taken the cache's last change.
void QuitAchievementCache();

// One step of the posting state machine.
void UpdateAchievementCache();
// For a service on any thread: the current post succeeded (2) or failed (3).
void Threaded_UpdateComsState(int state);

void Set_AchievementSystem(bool available);
bool Get_AchievementSystem();

// The completion of a finished cloud request: the map of event 67; returns 67.
constexpr int kCloudEvent = 67;
int CloudFuncAsync(HTTP_REQ_CONTEXT* record, void* userData, int* mapId);
