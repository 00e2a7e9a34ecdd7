// Loading the Steam library with the dynamic loader and resolving its entry points; the
// interface accessors and registrations the rest of the layer calls it through.
#include "network/steam/steam_library.h"

#include <dlfcn.h>

#include <cstring>

#include "foundation/console.h"
#include "foundation/load_save.h"
#include "network/steam/steam_state.h"

namespace {

// Opens the Steam library, fills the table of entry points in g_Steam.api by name, and puts
// null-tolerant wrappers in front of them. LoadSteamLib has to run first: it stores the handle
// that GetFunc reads, and InitFunctions then asks GetFunc for one symbol after another. The table
// is all or nothing, since one missing symbol clears it, after which the wrappers return null or
// do nothing. The text helpers at the end are independent of the loading and bound how far strings
// are read.
constexpr size_t kLibraryPathSize = 2048;

template <class Pointer>
void*& Slot(Pointer& pointer)
{
    // Lets dlsym's void* be stored straight into a typed function pointer; this relies on both
    // having the same size and representation.
    return reinterpret_cast<void*&>(pointer);
}

// The library's file name in the folder of the path (the name alone when the path has no
// folder); empty when it does not fit.
std::string BesidePath(const char* path)
{
    std::string beside = path ? path : "";
    // The slash itself is kept, so "/opt/game/runner" gives "/opt/game/" plus the library name.
    const size_t slash = beside.rfind('/');
    beside = (slash == std::string::npos ? std::string() : beside.substr(0, slash + 1)) + kSteamLibraryName;
    return beside.size() < kLibraryPathSize ? beside : std::string();
}

}  // namespace

bool LoadSteamLib()
{
    // Only the runner's own folder: a library beside the game file would be native code
    // that came with a downloaded game.
    const std::string path = BesidePath(GetExeName());
    void* handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        dbg_csol->Output("Error: Failed to load %s: %s\n", kSteamLibraryName, error ? error : path.c_str());
        return false;
    }
    // Must be set before InitFunctions, because GetFunc looks symbols up through this handle.
    g_Steam.library = handle;
    if (InitFunctions()) return true;
    // Drops the entry points that did resolve, so that no wrapper works from a half-filled table;
    // the handle stays.
    g_Steam.api = SteamEntryPoints();
    return false;
}

// Unmapping here would leave dangling pointers in g_Steam.api: Steam_Reset shuts down first and
// only then destroys the remaining listeners, which may still unregister through that table.
void UnloadSteamLib() {}

void* GetFunc(const char* name)
{
    if (g_Steam.library == nullptr) return nullptr;
    // Clears any older error, so the dlerror call after dlsym reports on this lookup alone.
    dlerror();
    void* address = dlsym(g_Steam.library, name);
    const char* error = dlerror();
    if (error != nullptr || address == nullptr) {
        dbg_csol->Output("ERROR: Failed to find function %s :error %s\n", name, error ? error : "null symbol");
        return nullptr;
    }
    return address;
}

bool InitFunctions()
{
    SteamEntryPoints& api = g_Steam.api;
    struct Entry {
        const char* name;
        // A reference, so assigning through the const table below writes into g_Steam.api itself.
        void*& slot;
    };
    const Entry entries[] = {
        {"SteamAPI_Init", Slot(api.SteamAPI_Init)},
        {"SteamAPI_RunCallbacks", Slot(api.SteamAPI_RunCallbacks)},
        {"SteamAPI_Shutdown", Slot(api.SteamAPI_Shutdown)},
        {"SteamClient", Slot(api.SteamClient)},
        {"SteamFriends", Slot(api.SteamFriends)},
        {"SteamRemoteStorage", Slot(api.SteamRemoteStorage)},
        {"SteamScreenshots", Slot(api.SteamScreenshots)},
        {"SteamUser", Slot(api.SteamUser)},
        {"SteamUserStats", Slot(api.SteamUserStats)},
        {"SteamUtils", Slot(api.SteamUtils)},
        {"SteamAPI_RegisterCallback", Slot(api.SteamAPI_RegisterCallback)},
        {"SteamAPI_UnregisterCallback", Slot(api.SteamAPI_UnregisterCallback)},
        {"SteamAPI_RegisterCallResult", Slot(api.SteamAPI_RegisterCallResult)},
        {"SteamAPI_UnregisterCallResult", Slot(api.SteamAPI_UnregisterCallResult)},
    };
    bool all = true;
    for (const Entry& entry : entries) {
        entry.slot = GetFunc(entry.name);
        // The loop goes on after a failure, so one run prints each missing symbol.
        all = all && entry.slot != nullptr;
    }
    return all;
}

ISteamClient* Steam_Client() { return g_Steam.api.SteamClient ? g_Steam.api.SteamClient() : nullptr; }
ISteamFriends* Steam_FriendsInterface() { return g_Steam.api.SteamFriends ? g_Steam.api.SteamFriends() : nullptr; }
ISteamRemoteStorage* Steam_RemoteStorageInterface()
{
    return g_Steam.api.SteamRemoteStorage ? g_Steam.api.SteamRemoteStorage() : nullptr;
}
ISteamScreenshots* Steam_ScreenshotsInterface()
{
    return g_Steam.api.SteamScreenshots ? g_Steam.api.SteamScreenshots() : nullptr;
}
ISteamUser* Steam_UserInterface() { return g_Steam.api.SteamUser ? g_Steam.api.SteamUser() : nullptr; }
ISteamUserStats* Steam_UserStatsInterface()
{
    return g_Steam.api.SteamUserStats ? g_Steam.api.SteamUserStats() : nullptr;
}
ISteamUtils* Steam_UtilsInterface() { return g_Steam.api.SteamUtils ? g_Steam.api.SteamUtils() : nullptr; }

void Steam_RegisterCallback(CCallbackBase* callback, int number)
{
    if (g_Steam.api.SteamAPI_RegisterCallback) g_Steam.api.SteamAPI_RegisterCallback(callback, number);
}

// The null test also matters at process exit: ~SteamState empties the table before its listeners
// are destroyed, which turns late calls into no-ops.
void Steam_UnregisterCallback(CCallbackBase* callback)
{
    if (g_Steam.api.SteamAPI_UnregisterCallback) g_Steam.api.SteamAPI_UnregisterCallback(callback);
}

void Steam_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    if (g_Steam.api.SteamAPI_RegisterCallResult) g_Steam.api.SteamAPI_RegisterCallResult(callback, call);
}

void Steam_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    if (g_Steam.api.SteamAPI_UnregisterCallResult) g_Steam.api.SteamAPI_UnregisterCallResult(callback, call);
}

std::string Steam_BoundedText(const char* text, size_t limit, const char* fallback)
{
    if (text == nullptr) return fallback ? fallback : "";
    // Looks one byte past the limit to tell a text that just fits from one that must be cut. With
    // limit 4 and the bytes 61 62 63 C3 A9, n is 5 and becomes 4; text[4] is a continuation byte,
    // so n drops to 3 and "abc" is returned.
    size_t n = strnlen(text, limit + 1);
    if (n > limit) {
        n = limit;
        // Back to the start of a character: continuation bytes are 10xxxxxx.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    return std::string(text, n);
}

std::string Steam_FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }
