// Our declarations of the Steam run-time library (libsteam_api.so): the entry points the
// runner resolves by name, the interfaces it calls, the base of the objects the library
// calls back, and the records of the notifications and call results it delivers. The
// runner and the test double both build from this header.
#pragma once

#include <cstdint>

using SteamAPICall_t = uint64_t;  // 0: no call
using SteamLeaderboard_t = uint64_t;
using SteamLeaderboardEntries_t = uint64_t;
using UGCHandle_t = uint64_t;
using PublishedFileId_t = uint64_t;
using ScreenshotHandle = uint32_t;
using AppId_t = uint32_t;
using SteamId_t = uint64_t;

// Success is 1 and not 0, so compare a result with this constant: a plain truth test would also
// accept kSteamResultInvalidParam, which is 8.
constexpr int32_t kSteamResultOK = 1;
constexpr int32_t kSteamResultInvalidParam = 8;  // some statistics failed to validate

// Leaderboard requests, sorting, display and upload methods.
constexpr int kLeaderboardRequestGlobal = 0;
// The range is then counted from the user's own entry: first -4 and last 5 ask for up to ten
// entries, four of them above the user.
constexpr int kLeaderboardRequestAroundUser = 1;
constexpr int kLeaderboardRequestFriends = 2;
// A worse score leaves the stored one alone, and the upload's record then has m_bScoreChanged at
// 0.
constexpr int kLeaderboardUploadKeepBest = 1;
// The longest name is therefore 127 bytes.
constexpr int kLeaderboardNameMax = 128;  // bytes with the terminating NUL

// In two's complement -1 has all 32 bits set.
constexpr int kRemoteStoragePlatformAll = -1;  // every platform bit
constexpr int kWorkshopVisibilityPublic = 0;
constexpr int kWorkshopFileTypeCommunity = 0;

// The notification and call-result numbers.
constexpr int kUserStatsReceived = 1101;
constexpr int kUserStatsStored = 1102;
constexpr int kUserAchievementStored = 1103;
// From here to 1309 the numbers belong to call results, each answering one SteamAPICall_t; 2302 is
// a notification again.
constexpr int kLeaderboardFindResult = 1104;
constexpr int kLeaderboardScoresDownloaded = 1105;
constexpr int kLeaderboardScoreUploaded = 1106;
constexpr int kRemoteStorageFileShareResult = 1307;
constexpr int kRemoteStoragePublishFileResult = 1309;
constexpr int kScreenshotRequested = 2302;

#pragma pack(push, 4)
// The 4-byte packing decides this layout: 8 + 4 + 8 = 20 bytes, with the user at offset 12.
// Natural alignment on a 64-bit build would move the user to offset 16 and make the record 24
// bytes, so the library's data would be misread.
struct UserStatsReceived_t {
    // Being static, the number takes no room in the record; it ties the type to its registration
    // number at compile time.
    static constexpr int k_iCallback = kUserStatsReceived;
    // Steam can deliver statistics notifications for another game, so compare this with the
    // running application before using the rest.
    uint64_t m_nGameID;
    int32_t m_eResult;
    SteamId_t m_steamIDUser;
};
struct UserStatsStored_t {
    static constexpr int k_iCallback = kUserStatsStored;
    uint64_t m_nGameID;
    int32_t m_eResult;
};
// The fields before the counters take 8 + 1 + 128 = 137 bytes, padded to 140 so that the two
// counters are aligned; the total is 148.
struct UserAchievementStored_t {
    static constexpr int k_iCallback = kUserAchievementStored;
    uint64_t m_nGameID;
    bool m_bGroupAchievement;
    char m_rgchAchievementName[128];
    // Progress and maximum are both 0 when the achievement has been unlocked outright, so do not
    // divide by the maximum unchecked.
    uint32_t m_nCurProgress;
    uint32_t m_nMaxProgress;
};
// It carries no data: its arrival is the message. C++ still gives an empty struct a size of 1.
struct ScreenshotRequested_t {
    static constexpr int k_iCallback = kScreenshotRequested;
};
struct LeaderboardFindResult_t {
    static constexpr int k_iCallback = kLeaderboardFindResult;
    SteamLeaderboard_t m_hSteamLeaderboard;
    // A call can complete normally and still find no board, so check this flag as well as the
    // failure flag given to Run before keeping the handle.
    uint8_t m_bLeaderboardFound;
};
struct LeaderboardScoresDownloaded_t {
    static constexpr int k_iCallback = kLeaderboardScoresDownloaded;
    SteamLeaderboard_t m_hSteamLeaderboard;
    // Pass this to GetDownloadedLeaderboardEntry with indexes from 0 to m_cEntryCount - 1.
    SteamLeaderboardEntries_t m_hSteamLeaderboardEntries;
    int32_t m_cEntryCount;
};
// Packing puts the board at offset 4, right after the padded success byte, and the total is 28
// bytes; natural 8-byte alignment would give 32.
struct LeaderboardScoreUploaded_t {
    static constexpr int k_iCallback = kLeaderboardScoreUploaded;
    uint8_t m_bSuccess;
    SteamLeaderboard_t m_hSteamLeaderboard;
    int32_t m_nScore;
    uint8_t m_bScoreChanged;
    int32_t m_nGlobalRankNew;
    // 0 when the user had no entry on the board before.
    int32_t m_nGlobalRankPrevious;
};
struct RemoteStorageFileShareResult_t {
    static constexpr int k_iCallback = kRemoteStorageFileShareResult;
    int32_t m_eResult;
    // At offset 4 because of the packing. Use it only when m_eResult is kSteamResultOK.
    UGCHandle_t m_hFile;
};
struct RemoteStoragePublishFileResult_t {
    static constexpr int k_iCallback = kRemoteStoragePublishFileResult;
    int32_t m_eResult;
    PublishedFileId_t m_nPublishedFileId;
};
// One downloaded leaderboard entry.
struct LeaderboardEntry_t {
    SteamId_t m_steamIDUser;
    int32_t m_nGlobalRank;
    int32_t m_nScore;
    // How many detail numbers were stored with the entry; the numbers themselves go to the
    // separate array of GetDownloadedLeaderboardEntry.
    int32_t m_cDetails;
    UGCHandle_t m_hUGC;
};
#pragma pack(pop)

// These stop the build when a changed field or a lost packing alters a record's size. They do not
// notice two fields of equal size changing places.
static_assert(sizeof(UserStatsReceived_t) == 20);
static_assert(sizeof(UserStatsStored_t) == 12);
static_assert(sizeof(UserAchievementStored_t) == 148);
static_assert(sizeof(ScreenshotRequested_t) == 1);
static_assert(sizeof(LeaderboardFindResult_t) == 12);
static_assert(sizeof(LeaderboardScoresDownloaded_t) == 20);
static_assert(sizeof(LeaderboardScoreUploaded_t) == 28);
static_assert(sizeof(RemoteStorageFileShareResult_t) == 12);
static_assert(sizeof(RemoteStoragePublishFileResult_t) == 12);
static_assert(sizeof(LeaderboardEntry_t) == 28);

// What the library calls back: a notification (Run with the record) or the result of
// one call (Run with the record, whether input or output failed, and the call).
class CCallbackBase {
public:
    // The library calls these through the virtual table, so their order and signatures are part of
    // the binary interface and must not be rearranged.
    virtual void Run(void* param) = 0;
    virtual void Run(void* param, bool ioFailure, SteamAPICall_t call) = 0;
    virtual int GetCallbackSizeBytes() = 0;

    uint8_t m_nCallbackFlags = 0;
    // The library reads the data members directly, so their order and types are fixed as well.
    int m_iCallback = 0;  // the notification or call-result number

protected:
    // Not virtual, so it adds no entry to the virtual table; protected, so nobody can delete an
    // object through this base.
    ~CCallbackBase() = default;
};

using SteamAPIWarningMessageHook_t = void (*)(int severity, const char* text);

class ISteamClient {
public:
    // The hook is a plain function pointer with no context argument, so a handler has to reach its
    // state through globals.
    virtual void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) = 0;

protected:
    ~ISteamClient() = default;
};

class ISteamFriends {
public:
    virtual const char* GetPersonaName() = 0;
    virtual const char* GetFriendPersonaName(SteamId_t user) = 0;
    virtual void ActivateGameOverlay(const char* dialog) = 0;

protected:
    ~ISteamFriends() = default;
};

class ISteamUtils {
public:
    virtual AppId_t GetAppID() = 0;
    virtual bool IsOverlayEnabled() = 0;

protected:
    ~ISteamUtils() = default;
};

class ISteamUser {
public:
    virtual bool BLoggedOn() = 0;
    virtual SteamId_t GetSteamID() = 0;

protected:
    ~ISteamUser() = default;
};

class ISteamScreenshots {
public:
    // While hooked, the overlay takes no picture itself: it sends ScreenshotRequested_t, and the
    // game must add one of its own.
    virtual void HookScreenshots(bool hook) = 0;
    virtual ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int width, int height) = 0;

protected:
    ~ISteamScreenshots() = default;
};

class ISteamUserStats {
public:
    // True means only that the request went out. The values arrive later with UserStatsReceived_t,
    // and reading or setting statistics before then fails.
    virtual bool RequestCurrentStats() = 0;
    virtual bool GetStat(const char* name, int32_t* value) = 0;
    virtual bool GetStat(const char* name, float* value) = 0;
    virtual bool SetStat(const char* name, int32_t value) = 0;
    // The type of the value picks the overload and must match the statistic's own type. A double
    // is ambiguous between the two and does not compile, so cast it to float first.
    virtual bool SetStat(const char* name, float value) = 0;
    // Both numbers cover just the time since the last update, not running totals; the library
    // works out the average.
    virtual bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    // Changes the local copy only; StoreStats sends it to the server.
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    virtual bool StoreStats() = 0;
    virtual bool ResetAllStats(bool achievementsToo) = 0;
    // Fails for a name that does not exist, where FindOrCreateLeaderboard makes the board. Both
    // deliver the handle through LeaderboardFindResult_t.
    virtual SteamAPICall_t FindLeaderboard(const char* name) = 0;
    virtual SteamAPICall_t FindOrCreateLeaderboard(const char* name, int sortMethod, int displayType) = 0;
    virtual const char* GetLeaderboardName(SteamLeaderboard_t board) = 0;
    // Both ends are included and global ranks start at 1, so 1 to 10 asks for ten entries. A
    // friends request ignores the range.
    virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t board, int request, int first, int last) = 0;
    virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int index, LeaderboardEntry_t* entry,
                                               int32_t* details, int detailsMax) = 0;
    virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t board, int method, int32_t score,
                                                  const int32_t* details, int detailsCount) = 0;

protected:
    ~ISteamUserStats() = default;
};

// Workshop tags: none are passed.
struct SteamParamStringArray_t {
    // This struct comes after the packing has been restored, so it has natural alignment: 16 bytes
    // on a 64-bit build, the last 4 of them padding.
    const char** m_ppStrings;
    int32_t m_nNumStrings;
};

class ISteamRemoteStorage {
public:
    virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
    // Returns the number of bytes read; GetFileSize tells how large the buffer has to be.
    virtual int32_t FileRead(const char* name, void* data, int32_t size) = 0;
    virtual bool FileDelete(const char* name) = 0;
    virtual SteamAPICall_t FileShare(const char* name) = 0;
    virtual bool SetSyncPlatforms(const char* name, int platforms) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual bool FilePersisted(const char* name) = 0;
    virtual int32_t GetFileSize(const char* name) = 0;
    virtual bool GetQuota(int32_t* total, int32_t* available) = 0;
    // Files are synchronised only when this and IsCloudEnabledForApp are both true, as the user
    // can switch off either.
    virtual bool IsCloudEnabledForAccount() = 0;
    virtual bool IsCloudEnabledForApp() = 0;
    // Both file names refer to remote storage, so the files must have been written there first.
    // The new identifier arrives in RemoteStoragePublishFileResult_t.
    virtual SteamAPICall_t PublishWorkshopFile(const char* file, const char* preview, AppId_t consumer,
                                               const char* title, const char* description, int visibility,
                                               const SteamParamStringArray_t* tags, int fileType) = 0;

protected:
    ~ISteamRemoteStorage() = default;
};

// The entry points, as the runner resolves them.
extern "C" {
using PFN_SteamAPI_Init = bool (*)();
using PFN_SteamAPI_RunCallbacks = void (*)();
using PFN_SteamAPI_Shutdown = void (*)();
using PFN_SteamClient = ISteamClient* (*)();
using PFN_SteamFriends = ISteamFriends* (*)();
using PFN_SteamRemoteStorage = ISteamRemoteStorage* (*)();
using PFN_SteamScreenshots = ISteamScreenshots* (*)();
using PFN_SteamUser = ISteamUser* (*)();
using PFN_SteamUserStats = ISteamUserStats* (*)();
using PFN_SteamUtils = ISteamUtils* (*)();
using PFN_SteamAPI_RegisterCallback = void (*)(CCallbackBase* callback, int number);
using PFN_SteamAPI_UnregisterCallback = void (*)(CCallbackBase* callback);
// A registered call result runs once, after the library has forgotten the registration.
using PFN_SteamAPI_RegisterCallResult = void (*)(CCallbackBase* callback, SteamAPICall_t call);
using PFN_SteamAPI_UnregisterCallResult = void (*)(CCallbackBase* callback, SteamAPICall_t call);
}
