// Cloud files: writes, reads and queries through the remote-storage interface, sharing,
// and the workshop publish, which shares the file (and its preview) before publishing.
#include "network/steam/steam_remote_storage.h"

#include <algorithm>
#include <vector>

#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "foundation/resource_files.h"
#include "network/steam/steam_callbacks.h"
#include "network/steam/steam_session.h"
#include "network/steam/steam_state.h"
#include "script/builtin_args.h"

namespace {

// The largest cloud file read back: Steam keeps no larger one.
constexpr int32_t kCloudFileMax = 100 * 1024 * 1024;

// Fetched anew for each operation rather than cached; it is null while the library is not loaded,
// so callers test it before use.
ISteamRemoteStorage* Storage() { return Steam_RemoteStorageInterface(); }

// The listener of the workshop publish result.
class RemoteStorageCallbacks final : public SteamListener {
public:
    // Last stage of a workshop publish, reached from OnFileShareWorkshop once the outstanding
    // shares are done and none failed. It reads the names and texts that
    // Steam_RemoteStorage_PublishWorkshopFile saved in g_Steam, since that function's own
    // arguments may be gone by then.
    void Publish()
    {
        ISteamRemoteStorage* storage = Storage();
        const SteamParamStringArray_t noTags{nullptr, 0};
        const SteamAPICall_t call =
            storage ? storage->PublishWorkshopFile(g_Steam.wsFilename.c_str(), g_Steam.wsPreview.c_str(),
                                                   Steam_Utils_AppId(), g_Steam.wsTitle.c_str(), g_Steam.wsDesc.c_str(),
                                                   kWorkshopVisibilityPublic, &noTags, kWorkshopFileTypeCommunity)
                    : 0;
        // A publish that could not be started is passed to the result handler as an I/O failure
        // with a zeroed result. Without that, publishInProgress would stay set and block later
        // publishes.
        if (!m_publish.Set(call, this, &RemoteStorageCallbacks::OnWorkshopPublish)) {
            RemoteStoragePublishFileResult_t none{};
            OnWorkshopPublish(&none, true);
        }
    }

    void OnWorkshopPublish(RemoteStoragePublishFileResult_t* p, bool ioFailure)
    {
        if (p->m_eResult == kSteamResultOK && !ioFailure)
            dbg_csol->Output("workshop publish success\n");
        else
            dbg_csol->Output("Error publishing to workshop - error code %d\n", p->m_eResult);
        // Cleared on success and failure alike, which allows the next publish.
        g_Steam.publishInProgress = false;
    }

private:
    CCallResult<RemoteStorageCallbacks, RemoteStoragePublishFileResult_t> m_publish;
};

// One share in flight: a plain one, or one of the shares a workshop publish waits for.
class CFileShareResultHandler final : public SteamListener {
public:
    explicit CFileShareResultHandler(bool workshop) : m_workshop(workshop) {}

    // False when Steam refused the share at once (a workshop share then counts as failed).
    bool Start(const char* name)
    {
        // Without the interface the call is 0 and goes the same way as a refused share.
        ISteamRemoteStorage* storage = Storage();
        const SteamAPICall_t call = storage ? storage->FileShare(name) : 0;
        if (m_result.Set(call, this, &CFileShareResultHandler::OnResult)) return true;
        RemoteStorageFileShareResult_t none{};
        // The handler runs inside Start here, so for a workshop share the counter, and possibly
        // the publish itself, is dealt with before Start returns.
        OnResult(&none, true);
        return false;
    }

private:
    void OnResult(RemoteStorageFileShareResult_t* p, bool ioFailure)
    {
        // Only marks the object. Steam_SweepCalls deletes it after the callbacks have run, so the
        // handler is not destroyed while its own member function is still executing.
        finished = true;
        if (m_workshop)
            OnFileShareWorkshop(p, ioFailure);
        else
            OnFileShare(p, ioFailure);
    }

    void OnFileShare(RemoteStorageFileShareResult_t* p, bool ioFailure)
    {
        if (ioFailure)
            dbg_csol->Output("File share failed : IO Failure\n");
        else if (p->m_eResult == kSteamResultOK)
            dbg_csol->Output("File share success\n");
        else
            dbg_csol->Output("File share failed with error: %d\n", p->m_eResult);
    }

    // Counts down the shares of one publish and acts on the last answer, in whatever order they
    // arrive. With a preview the count starts at 2: if the file's share fails, publishFailed is
    // set and the count becomes 1; when the preview then succeeds, the count reaches 0 and the
    // publish is dropped.
    void OnFileShareWorkshop(RemoteStorageFileShareResult_t* p, bool ioFailure)
    {
        if (ioFailure) {
            dbg_csol->Output("File share failed: IO Failure\n");
            // Remembered in g_Steam because this handler knows only its own share, while the last
            // one to answer has to know about both.
            g_Steam.publishFailed = true;
        } else if (p->m_eResult != kSteamResultOK) {
            dbg_csol->Output("File share failed with error: %d\n", p->m_eResult);
            g_Steam.publishFailed = true;
        } else {
            dbg_csol->Output("File share success\n");
        }
        // Failures must be counted too, so this comes after the branches above; otherwise a failed
        // share would leave the publish waiting for ever.
        if (--g_Steam.fileShareCount > 0) return;
        if (g_Steam.publishFailed)
            g_Steam.publishInProgress = false;
        else if (auto* listener = static_cast<RemoteStorageCallbacks*>(g_Steam.remoteStorageListener.get()))
            listener->Publish();
    }

    bool m_workshop;
    CCallResult<CFileShareResultHandler, RemoteStorageFileShareResult_t> m_result;
};

bool Share(const char* name, bool workshop)
{
    // g_Steam.calls owns the handler before the share starts, so it outlives this function while
    // the answer is pending. The returned pointer stays valid when that vector grows, because only
    // the owning pointers move.
    return Steam_KeepCall(std::make_unique<CFileShareResultHandler>(workshop))->Start(name);
}

bool Exists(const char* name)
{
    ISteamRemoteStorage* storage = Storage();
    return storage && storage->FileExists(name);
}

// The answer of a yes-or-no question as 1 or 0.
double Answer(bool (ISteamRemoteStorage::*question)(const char*), const char* name)
{
    ISteamRemoteStorage* storage = Storage();
    return storage && (storage->*question)(name) ? 1 : 0;
}

void Quota(int32_t* total, int32_t* available)
{
    *total = *available = 0;
    ISteamRemoteStorage* storage = Storage();
    // Zeroes both again in case a failed query had already written one of them.
    if (storage && !storage->GetQuota(total, available)) *total = *available = 0;
}

}  // namespace

void Steam_RemoteStorage_Init()
{
    // The listener has to exist before a workshop publish can finish, since the last share looks
    // it up here.
    g_Steam.remoteStorageListener = std::make_unique<RemoteStorageCallbacks>();
    g_Steam.publishInProgress = false;
}

void Steam_RemoteStorage_Shutdown()
{
    // Destroys the publish call result along with the listener. Steam_Shutdown calls this before
    // it clears the calls in flight and stops the interface.
    g_Steam.remoteStorageListener.reset();
    g_Steam.wsFilename.clear();
    g_Steam.wsPreview.clear();
    g_Steam.wsTitle.clear();
    g_Steam.wsDesc.clear();
}

double Steam_RemoteStorage_IsCloudEnabledForApp()
{
    ISteamRemoteStorage* storage = Storage();
    return storage && storage->IsCloudEnabledForApp() ? 1 : 0;
}

double Steam_RemoteStorage_IsCloudEnabledForAccount()
{
    ISteamRemoteStorage* storage = Storage();
    return storage && storage->IsCloudEnabledForAccount() ? 1 : 0;
}

double Steam_RemoteStorage_FilePersisted(const char* name) { return Answer(&ISteamRemoteStorage::FilePersisted, name); }
double Steam_RemoteStorage_FileExists(const char* name) { return Answer(&ISteamRemoteStorage::FileExists, name); }
double Steam_RemoteStorage_FileDelete(const char* name) { return Answer(&ISteamRemoteStorage::FileDelete, name); }

double Steam_RemoteStorage_FileSize(const char* name)
{
    ISteamRemoteStorage* storage = Storage();
    return storage ? storage->GetFileSize(name) : 0;
}

double Steam_RemoteStorage_GetQuotaTotal()
{
    // Left uninitialised because Quota sets both on each path, to 0 when there is no interface or
    // the query fails.
    int32_t total, available;
    Quota(&total, &available);
    return total;
}

double Steam_RemoteStorage_GetQuotaFree()
{
    int32_t total, available;
    Quota(&total, &available);
    return available;
}

double Steam_RemoteStorage_FileWrite(const char* name, const char* data, int size, double length)
{
    ISteamRemoteStorage* storage = Storage();
    const int32_t count = Trunc_Int32(length);
    // A negative length is refused before it can reach the interface as a byte count. Zero is
    // passed on.
    if (storage == nullptr || count < 0) return 0;
    // Never more than the data holds. The write replaces the cloud copy only when it
    // succeeds, so nothing is forgotten first: a failed write keeps the old copy.
    if (!storage->FileWrite(name, data, std::min(count, size))) return 0;
    // Set only after a successful write, and its own result does not affect the return value.
    storage->SetSyncPlatforms(name, kRemoteStoragePlatformAll);
    return 1;
}

double Steam_RemoteStorage_FileWriteFile(const char* cloudName, const char* localFile)
{
    char path[kResolvedNameSize];
    if (!Resource_ResolveFile(localFile, path)) {
        dbg_csol->Output("Failed to find local file %s\n", localFile);
        return 0;
    }
    int size = 0;
    char* data = LoadSave::_ReadFile(path, &size);
    if (data == nullptr) {
        dbg_csol->Output("ERROR!!! :: Failed to open file: %s\n", path);
        return 0;
    }
    // The size is passed both as the capacity and as the length, so the whole file is written.
    const double written = Steam_RemoteStorage_FileWrite(cloudName, data, size, size);
    // The buffer from _ReadFile belongs to this function and is released whether or not the write
    // succeeded.
    MemoryManager::Free(data);
    return written;
}

bool Steam_RemoteStorage_FileRead(const char* name, std::string* text)
{
    text->clear();
    ISteamRemoteStorage* storage = Storage();
    if (storage == nullptr) return false;
    if (!storage->FileExists(name)) {
        dbg_csol->Output("File read failed: file does not exist\n");
        return false;
    }
    const int32_t size = storage->GetFileSize(name);
    // An empty cloud file therefore reads as a failure, with the text left empty.
    if (size <= 0) return false;
    if (size > kCloudFileMax) {
        dbg_csol->Output("File read failed: file is larger than %d bytes\n", kCloudFileMax);
        return false;
    }
    // The extra zero byte guarantees a terminator for the assign below, even when the file
    // contains no NUL.
    std::vector<char> bytes(static_cast<size_t>(size) + 1, '\0');
    // A short read counts as a failure, so a truncated text is never returned.
    if (storage->FileRead(name, bytes.data(), size) != size) return false;
    text->assign(bytes.data());
    return true;
}

double Steam_RemoteStorage_FileShare(const char* name)
{
    if (!Steam_User_LoggedOn()) {
        dbg_csol->Output("File share failed: must be logged on\n");
        return 0;
    }
    if (!Exists(name)) {
        dbg_csol->Output("File share failed: \"%s\" does not exist, must write first\n", name);
        return 0;
    }
    dbg_csol->Output("Uploading %s to cloud...\n", name);
    // A 1 means that the share was started; its outcome is printed later by the handler.
    return Share(name, false) ? 1 : 0;
}

double Steam_RemoteStorage_PublishWorkshopFile(const char* file, const char* preview, const char* title,
                                               const char* description)
{
    // One publish at a time: the saved texts, the failure flag and the share counter in g_Steam
    // are single slots that a second publish would overwrite.
    if (g_Steam.publishInProgress) {
        dbg_csol->Output("Workshop publish already in progress...\n");
        return 0;
    }
    const bool withPreview = preview[0] != '\0';
    // Both files are checked before any state changes, so a refusal here leaves no publish marked
    // as in progress. An empty preview name is skipped.
    for (const char* name : {file, preview}) {
        if (name == preview && !withPreview) continue;
        if (Exists(name)) continue;
        dbg_csol->Output("Write file \"%s\" to remote storage first\n", name);
        return 0;
    }
    if (!Steam_User_LoggedOn()) {
        dbg_csol->Output("Workshop publish error - user must be logged on\n");
        return 0;
    }
    dbg_csol->Output("workshop publish - uploading to cloud...\n");
    // All of this is stored before the first Share, because a refused share runs its handler at
    // once and that handler reads and changes these fields.
    g_Steam.publishInProgress = true;
    g_Steam.publishFailed = false;
    g_Steam.wsFilename = file;
    g_Steam.wsPreview = preview;
    g_Steam.wsTitle = title;
    g_Steam.wsDesc = description;
    // Both shares are counted before either starts: a share refused at once answers at once.
    g_Steam.fileShareCount = withPreview ? 2 : 1;
    Share(file, true);
    if (withPreview) Share(preview, true);
    // Returned even if a share was refused, so 1 tells only that the checks passed.
    return 1;
}
