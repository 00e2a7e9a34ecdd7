// The two file areas: the bundle (the read-only folder that holds the game
// file) and the save area (the game's own writable folder under
// $XDG_DATA_HOME). LoadSave maps plain game file names into either area, reads
// and writes whole files, answers existence questions, gives read-only
// in-memory files to the file built-ins and expands zip archives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class IniFile;
class HTTP_REQ_CONTEXT;

// What a finished asynchronous request calls: the completion builds the event's map
// (its id through the last argument) and returns the event number to raise; the
// cleanup frees the user data.
typedef int (*PFUNC_async)(HTTP_REQ_CONTEXT* record, void* userData, int* mapId);
typedef void (*PFUNC_cleanup)(HTTP_REQ_CONTEXT* record);

// An in-memory read-only file: the whole file in a managed block.
struct _KVFILE {
    char* data;
    int size;
    int position;
};

// Every mapped path is built in a buffer of this size.
constexpr int kFileNameBufferSize = 2048;

class LoadSave {
public:
    // Name mapping into a caller's buffer of `length` bytes; the result is
    // empty when the name lies outside the area (or does not fit). Every '\'
    // of a name counts as '/'.
    static void _GetSaveFileName(char* buffer, int length, const char* name);
    // The bundle path, looked up exactly first and then in the lower-cased
    // form (spaces turned into '_') of the part below the game's folder.
    static void _GetBundleFileName(char* buffer, int length, const char* name);

    // Whole files: a managed block (one byte for an empty file) the caller frees, or null.
    // A file of the save area is never read through a symbolic link. A file longer than
    // `limit` bytes is not read: null, with its length in *length (which is -1 when the
    // file does not open).
    static char* _ReadFile(const char* path, int* size, int64_t limit = kWholeFileLimit, int64_t* length = nullptr);
    static char* ReadSaveFile(const char* name, int* size, int64_t limit = kWholeFileLimit, int64_t* length = nullptr);
    static char* ReadBundleFile(const char* name, int* size);
    // A stream for reading the file at the path (an fopen mode starting with 'r'); in the
    // save area, never through a symbolic link.
    static FILE* _OpenForReading(const char* path, const char* mode = "rb");
    // What a whole-file read takes at most: a managed block holds up to INT_MAX bytes.
    static constexpr int64_t kWholeFileLimit = INT32_MAX - 1;
    // The file ReadBundleFile reads for the name: a full path that exists as it stands,
    // else the bundle's file of that name.
    static void BundleReadPath(char* path, int length, const char* name);
    // Writes the whole file into the save area, creating missing folders;
    // false when any byte could not be written.
    static bool WriteFile(const char* name, const void* data, int size);
    static bool _WriteFile(const char* path, const void* data, int size);
    // The same, written to a new file beside it that then replaces it, so that a failed
    // write leaves the old file whole.
    static bool WriteFileReplacing(const char* name, const void* data, int size);
    // The same at a save-area path; false for a path outside the save area.
    static bool _WriteFileReplacing(const char* path, const void* data, int size);

    static bool SaveFileExists(const char* name);
    static bool BundleFileExists(const char* name);
    static bool _FileExists(const char* path);
    // The byte size of the file at the path, -1 when it does not open.
    static int _GetSize(const char* path);
    static int GetSaveFileSize(const char* name);
    static int GetBundleFileSize(const char* name);

    // Asynchronous HTTP requests (made by the networking unit): a pending record joins
    // the request list and the transfer starts; the int argument has no effect.
    static void HTTP_Get(const char* url, int, PFUNC_async completion, PFUNC_cleanup cleanup, void* userData);
    static void HTTP_Post(const char* url, const char* body, PFUNC_async completion, PFUNC_cleanup cleanup,
                          void* userData);

    static void SaveData() {}
    static int LoadData() { return 0; }
    static void SetUp(IniFile* options) {}

    // In-memory files, looked up in the bundle first, then in the save area.
    // A mode holding 't' skips a UTF-8 byte-order mark.
    static _KVFILE* fopen(const char* name, const char* mode);
    static void fclose(_KVFILE* file);
    static int ftell(const _KVFILE* file);
    // 0 on success; -1, leaving the position, for a position outside the file.
    static int fseek(_KVFILE* file, int offset, int origin);
    static bool kvfeof(const _KVFILE* file);
    static bool kvfeoln(const _KVFILE* file);
    // The next byte as 0..255, or -1 at the end; the position advances in both cases.
    static int fgetc(_KVFILE* file);
    static void freadreal(_KVFILE* file, double* out);
    static int fread(void* buffer, int size, int count, _KVFILE* file);

    // Expands the archive into the folder (inside the save area); entry names
    // are copied into the table (slots of `stride` bytes) while fewer than
    // maxNames. Entries that would land outside the folder, and symbolic links, are
    // refused. Returns the archive's entry count, 0 when it cannot be opened; *failed
    // counts the entries refused or not written.
    static int _ExpandCompressedFile(const char* folder, const char* archive, char* names, int stride, int maxNames,
                                     int* failed = nullptr);
};

// Where the file areas are; FileAreaState{} is before any game names them.
struct FileAreaState {
    std::string g_SaveFolderName = "runner";  // the save folder's own name
    std::string g_DataPath;                   // the save folder's path, as last returned
    // Prefixes: the game file's folder with its trailing '/', and the save folder
    // with a trailing '/'; computed on first use, again after the flag is cleared.
    std::string g_FilePrePend;
    std::string g_SavePrePend;
    bool g_InitFilePathBuffer = false;
};
extern FileAreaState g_FileAreas;

// The game file's name or path (a managed string, null until set; SetGameName in
// src/gamedata/game_paths.h names it).
extern char* g_pGameName;
// The game file's folder without a trailing separator, which the bundle maps names
// below; null until the game is loaded.
extern char* g_pWorkingDirectory;
// The save folder back to "runner" and the prefixes to be computed again.
void FileAreas_Reset();
const char* GetFilePrePend();
const char* GetSavePrePend();
// Names the save folder after the game (from its header); until then it is
// "runner". A name that could leave $XDG_DATA_HOME is made safe.
void SetSaveFolderName(const char* gameName);
// The save folder's path (not created until something is written).
const char* pathForDataFile();
// The folder that holds every game's save folder: $XDG_DATA_HOME, else ~/.local/share.
std::string DataHomeFolder();

// A relative name is appended to the file prefix; the result is standardised
// ('~' expanded, '.', '..' and doubled separators removed) and cut to length - 1.
void GetFullPathName(const char* name, char* buffer, int length);
char* GetCurrentDir();
const char* GetExeName();
// No parameters reach the game: 0, and a null out string.
int ParamCount();
void ParamStr(char** out, int index);

// In the save area first, then in the bundle.
bool FileExists(const char* name);
// Whether a text begins with "http://" or "https://", exactly as written: an address
// that the file built-ins hand to the asynchronous requests instead of the file areas.
bool HTTP_IsAddress(const char* text);

// True when every entry of the archive would land inside the folder it is expanded into,
// and none is a symbolic link; otherwise (or when the archive does not open) false, with
// the first refused name and what is wrong with it.
bool ZipEntriesAreSafe(const char* archive, std::string* refused, std::string* why);

int OSX_ExpandCompressedFile(const char* folder, const char* archive, char* names, int stride, int maxNames);
void OSX_GetSaveFileName(char* buffer, int length, const char* name);
