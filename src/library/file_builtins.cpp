// The file handle built-ins: binary files byte by byte, text files by
// strings, numbers and lines, the older one-file text interface, and the
// file-level built-ins. Reads look in the save area first, then in the
// bundle; every write lands in the save area.
#include "library/file_builtins.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/console.h"
#include "foundation/file_names.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "foundation/save_area.h"
#include "library/builtin_text.h"
#include "library/file_paths.h"
#include "library/filename_builtins.h"
#include "library/find_builtins.h"
#include "library/ini_builtins.h"
#include "library/registry_builtins.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/rvalue.h"

namespace {

// Script calls work on two tables of slots, one for binary and one for text files, each with a
// parallel status array. Opening takes the lowest free slot, marks its status only once the file
// is open, and returns its index; later calls check range and status before they turn that handle
// back into a slot. An open slot holds either a file in memory or a stdio stream. Text slot 0 lies
// outside the handle range and serves the older interface, which takes no handle.
constexpr int kFileSlots = 32;  // handles 1..31; slot 0 is never a handle
// Caps one read in the functions that use it. A longer line comes back in pieces, each call going
// on where the last one stopped.
constexpr int kMaxLineLength = 32767;
constexpr const char* kNoFreeSlot = "Cannot open another file (maximum exceeded).";

// unique_ptr never calls its deleter for null, so fclose needs no test here.
struct StdioClose {
    void operator()(FILE* file) const { std::fclose(file); }
};
// Also ends the files that MemoryFileOf builds, so those must be laid out as LoadSave::fclose
// expects.
struct MemoryClose {
    void operator()(_KVFILE* file) const { LoadSave::fclose(file); }
};
using StdioFile = std::unique_ptr<FILE, StdioClose>;
using MemoryFile = std::unique_ptr<_KVFILE, MemoryClose>;

// ---- binary files ------------------------------------------------------------

struct BinarySlot {
    std::string name;        // the resolved path of the open file
    std::string scriptName;  // the name the script gave, for a rewrite
    // 0 reads, 1 writes, 2 does both. Another value opens a stream as 2 does, but the byte calls
    // then neither read nor write.
    int mode = 0;
    MemoryFile memory;   // mode 0: the whole file, read at opening
    StdioFile stream;    // every other mode
    bool wrote = false;  // the stream's last access was a write

    // Leaves mode and the status byte alone: opening sets the mode again, and whoever ends a
    // handle clears its status.
    void Close()
    {
        memory.reset();
        stream.reset();
        name.clear();
        scriptName.clear();
        wrote = false;
    }
    // A stdio stream must be repositioned between a write and a read.
    void Turn(bool writing)
    {
        // Moving by 0 from the current position satisfies stdio without changing the position.
        // Runs of reads or of writes skip it.
        if (stream && wrote != writing) std::fseek(stream.get(), 0, SEEK_CUR);
        wrote = writing;
    }
};

// ---- text files --------------------------------------------------------------

enum TextStatus : int32_t { kTextClosed = 0, kTextReading = 1, kTextWriting = 2 };

// An open slot uses just one of the two members; the status beside it tells whether it may be read
// or written.
struct TextSlot {
    std::string name;
    MemoryFile memory;  // reading
    StdioFile stream;   // writing, and every state of the older interface's slot 0

    void Close()
    {
        memory.reset();
        stream.reset();
        name.clear();
    }
};

// Every file handle; FileHandleState{} has none open.
struct FileHandleState {
    BinarySlot g_BinFiles[kFileSlots];
    // Bit 0 means open. Opening, closing and testing a handle touch that bit alone.
    uint8_t g_BinFileStatus[kFileSlots] = {};
    TextSlot g_TextFiles[kFileSlots];
    int32_t g_TextFileStatus[kFileSlots] = {};
};
// Keeping all tables in one object lets File_Reset replace them with a single assignment.
FileHandleState g_FileHandles;

// These references let the code below name the tables directly. They stay valid across a reset,
// which changes the contents and not the storage.
BinarySlot (&g_BinFiles)[kFileSlots] = g_FileHandles.g_BinFiles;
uint8_t (&g_BinFileStatus)[kFileSlots] = g_FileHandles.g_BinFileStatus;
TextSlot (&g_TextFiles)[kFileSlots] = g_FileHandles.g_TextFiles;
int32_t (&g_TextFileStatus)[kFileSlots] = g_FileHandles.g_TextFileStatus;

// ---- helpers -----------------------------------------------------------------

int HandleArg(int argc, const RValue* args) { return argc > 0 ? Arg_Round(argc, args, 0) : -1; }

// Handle 0 is refused because text slot 0 belongs to the older interface. The -1 of a failed
// opening or a missing argument is refused as well.
bool InRange(int handle) { return handle >= 1 && handle < kFileSlots; }

// The predicate lets both tables share the search: with 1 and 3 open it returns 2. It reserves
// nothing, so the caller must mark the status itself once the file is open.
template <typename Open>
int LowestFree(Open isOpen)
{
    for (int i = 1; i < kFileSlots; ++i) {
        if (!isOpen(i)) return i;
    }
    Error_Show_Action(kNoFreeSlot, false);
    return -1;
}

// An in-memory file over a copy of the text (what file_text_open_from_string reads).
_KVFILE* MemoryFileOf(const char* text)
{
    int n = static_cast<int>(std::strlen(text));
    auto* file = static_cast<_KVFILE*>(MemoryManager::Alloc(sizeof(_KVFILE), __FILE__, __LINE__, true));
    file->data = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, true));
    std::memcpy(file->data, text, n);
    // The size leaves out the extra byte allocated after the text, so the file ends right after
    // the last character.
    file->size = n;
    file->position = 0;
    return file;
}

// Opens a stream on a save-area path, creating its folders first; never through a link.
FILE* OpenForWriting(const std::string& path, const char* mode)
{
    // An empty path counts as a failed opening, so callers have one result to test.
    if (path.empty()) return nullptr;
    return SaveArea::Open(path, mode);
}

// A read and write file starts from the bundle's copy when only the bundle
// has it: the copy is made in the save area, which alone is ever written.
void CopyBundleFileToSaveArea(const char* name)
{
    // A file already in the save area stays as it is, since copying over it would lose what was
    // written there. When neither place has the file, the later opening creates it.
    if (LoadSave::SaveFileExists(name) || !LoadSave::BundleFileExists(name)) return;
    int size = 0;
    char* bytes = LoadSave::ReadBundleFile(name, &size);
    // Nothing is written when the bundle read fails, so no empty file appears in the save area.
    if (bytes) LoadSave::WriteFile(name, bytes, size);
    MemoryManager::Free(bytes);
}

bool IsFolder(const std::string& path)
{
    // stat follows links, so a link to a folder counts as a folder.
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ---- in-memory text reading --------------------------------------------------

bool AtLineEnd(const _KVFILE* file) { return LoadSave::kvfeoln(file); }

// The line end is tested before each character is taken, so it stays unread. With ab and cd on two
// lines, a second call at once returns an empty string; ReadLineWithEnd must first step over the
// line end.
std::string ReadToLineEnd(_KVFILE* file)
{
    std::string out;
    while (!AtLineEnd(file)) out += static_cast<char>(LoadSave::fgetc(file));
    return out;
}

std::string ReadLineWithEnd(_KVFILE* file)
{
    std::string out;
    // The result keeps its \n, and a \r before it. The last line may lack one and then stops at
    // the end of the file.
    while (!LoadSave::kvfeof(file) && out.size() < kMaxLineLength) {
        char c = static_cast<char>(LoadSave::fgetc(file));
        out += c;
        if (c == '\n') break;
    }
    return out;
}

// ---- stdio text reading (the older interface) --------------------------------

std::string StreamReadString(FILE* file)
{
    std::string out;
    // An int, because EOF must stay distinct from the byte 0xFF.
    int c;
    // The length is tested before fgetc, so a character beyond the limit stays in the stream for
    // the next call.
    while (out.size() < kMaxLineLength && (c = std::fgetc(file)) != EOF) {
        // One call consumes one end character: for ab\r\n the first returns ab and the second,
        // meeting \n at once, returns an empty string.
        if (c == '\r' || c == '\n') break;  // consumed, not returned
        out += static_cast<char>(c);
    }
    return out;
}

std::string StreamReadLine(FILE* file)
{
    std::string out;
    int c;
    // Unlike StreamReadString, this returns the \n and treats \r as ordinary text.
    while (out.size() < kMaxLineLength && (c = std::fgetc(file)) != EOF) {
        out += static_cast<char>(c);
        if (c == '\n') break;
    }
    return out;
}

// ---- binary file built-ins ---------------------------------------------------

// The slot of an open binary handle, or null after reporting the message.
BinarySlot* OpenBinary(int argc, const RValue* args, const char* message)
{
    int handle = HandleArg(argc, args);
    // The range test must come first, because the handle indexes the status array.
    if (!InRange(handle) || !(g_BinFileStatus[handle] & 1)) {
        Error_Show_Action(message, false);
        return nullptr;
    }
    return &g_BinFiles[handle];
}

BUILTIN(F_FILE_Bin_Open)
{
    // Set at the start so that each early return below reports failure to the script.
    Result_Real(result, -1);
    int handle = LowestFree([](int i) { return (g_BinFileStatus[i] & 1) != 0; });
    if (handle < 0) return;
    BinarySlot& slot = g_BinFiles[handle];
    slot.Close();
    const char* name = Arg_Text(argc, args, 0);
    int mode = argc > 1 ? Arg_Round(argc, args, 1) : 0;
    if (name) {
        if (mode == 0) {
            // The file is read into memory here, so the handle does not see later changes to it on
            // disk.
            slot.name = ReadPath(name);
            if (!slot.name.empty()) slot.memory.reset(LoadSave::fopen(slot.name.c_str(), "rb"));
        } else {
            // Writes never open the bundle's copy of a file: that would change the shipped game.
            if (mode != 1) CopyBundleFileToSaveArea(name);
            slot.name = SavePath(name);
            // r+b keeps the existing bytes but needs the file to exist, while w+b creates a file
            // but would empty an existing one. The test must follow the bundle copy, or a file
            // just copied would not be found.
            const char* stdioMode = mode == 1 ? "wb" : (LoadSave::_FileExists(slot.name.c_str()) ? "r+b" : "w+b");
            slot.stream.reset(OpenForWriting(slot.name, stdioMode));
        }
    }
    // A missing name, a missing file and a failed opening all end here with neither member set.
    // The status bit was not touched, so the slot stays free.
    if (!slot.memory && !slot.stream) {
        dbg_csol->Output("Error opening binary file %s\n", name ? name : "");
        slot.Close();
        return;
    }
    // The name cannot be null here, because both members are filled only when there is one.
    slot.scriptName = name;
    slot.mode = mode;
    g_BinFileStatus[handle] |= 1;
    Result_Real(result, handle);
}

// Reopens the handle's own file in the save area, emptied, for writing; the
// earlier file is closed first.
BUILTIN(F_FILE_Bin_Rewrite)
{
    BinarySlot* slot = OpenBinary(argc, args, "Trying to rewrite unopened file.");
    if (!slot) return;
    std::string scriptName = slot->scriptName;
    slot->memory.reset();
    // Closing flushes, so the old stream's buffered bytes must reach the file before it is
    // emptied, not after.
    slot->stream.reset();
    // The path is worked out again from the script's name, because slot->name may point into the
    // bundle when the file was opened for reading.
    std::string path = SavePath(scriptName.c_str());
    slot->stream.reset(OpenForWriting(path, "wb"));
    if (!slot->stream) {
        dbg_csol->Output("Error opening binary file %s\n", scriptName.c_str());
        slot->Close();
        // A failed rewrite ends the handle: later calls report it as unopened and the slot can be
        // taken again.
        g_BinFileStatus[HandleArg(argc, args)] &= ~1;
        return;
    }
    slot->name = path;
    // From here on the handle only writes; reading a byte reports an error even if it was opened
    // with mode 0 or 2.
    slot->mode = 1;
    slot->wrote = true;
}

BUILTIN(F_FILE_Bin_Close)
{
    BinarySlot* slot = OpenBinary(argc, args, "Trying to close unopened file.");
    if (!slot) return;
    slot->Close();
    // OpenBinary has already shown that this handle is in range.
    g_BinFileStatus[HandleArg(argc, args)] &= ~1;
}

BUILTIN(F_FILE_Bin_Position)
{
    BinarySlot* slot = OpenBinary(argc, args, "File is not opened.");
    if (!slot) return;
    // An open slot without a memory file has a stream, so the second branch never gets null.
    Result_Real(result, slot->memory ? LoadSave::ftell(slot->memory.get()) : std::ftell(slot->stream.get()));
}

BUILTIN(F_FILE_Bin_Size)
{
    BinarySlot* slot = OpenBinary(argc, args, "File is not opened.");
    if (!slot) return;
    if (slot->memory) {
        Result_Real(result, slot->memory->size);
        return;
    }
    FILE* file = slot->stream.get();
    // The size is found by moving to the end and asking for the position, which counts bytes still
    // buffered. The old position is put back so that the next access goes on where it was.
    long position = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, position, SEEK_SET);
    Result_Real(result, static_cast<double>(size));
}

// Positions are clamped to the file (an in-memory file) or to 0 (a stream,
// which may be written beyond its end).
BUILTIN(F_FILE_Bin_Seek)
{
    BinarySlot* slot = OpenBinary(argc, args, "File is not opened.");
    if (!slot) return;
    int position = argc > 1 ? Arg_Round(argc, args, 1) : 0;
    if (position < 0) position = 0;
    if (slot->memory) {
        // The size itself is a valid position: in a 10-byte file 15 becomes 10, and the next read
        // finds the end.
        if (position > slot->memory->size) position = slot->memory->size;
        LoadSave::fseek(slot->memory.get(), position, 0);
    } else {
        std::fseek(slot->stream.get(), position, SEEK_SET);
    }
}

BUILTIN(F_FILE_Bin_Read_Byte)
{
    BinarySlot* slot = OpenBinary(argc, args, "File is not opened.");
    if (!slot) return;
    // Stays -1 when the mode does not allow reading or the file is at its end, so those cases
    // share one report and leave the result unset.
    int c = -1;
    if (slot->mode == 0 && slot->memory && !LoadSave::kvfeof(slot->memory.get())) {
        c = LoadSave::fgetc(slot->memory.get());
    } else if (slot->mode == 2 && slot->stream) {
        slot->Turn(false);
        c = std::fgetc(slot->stream.get());
    }
    if (c < 0) {
        Error_Show_Action("Error reading byte.", false);
        return;
    }
    Result_Real(result, c);
}

BUILTIN(F_FILE_Bin_Write_Byte)
{
    BinarySlot* slot = OpenBinary(argc, args, "File is not opened.");
    // An unopened handle is reported by OpenBinary, while a handle opened for reading ignores the
    // write silently.
    if (!slot || (slot->mode != 1 && slot->mode != 2) || !slot->stream) return;
    slot->Turn(true);
    // Only the low 8 bits are written: 256 becomes 0, 257 becomes 1 and -1 becomes 255.
    std::fputc(Round_Int32(argc > 1 ? Arg_Real(argc, args, 1) : 0.0) & 0xFF, slot->stream.get());
}

// ---- text file built-ins -----------------------------------------------------

bool TextSlotOpen(int i) { return g_TextFileStatus[i] != kTextClosed; }

// The slot of a text handle with the wanted status, or null after reporting.
TextSlot* TextWithStatus(int argc, const RValue* args, int32_t status, const char* message)
{
    int handle = HandleArg(argc, args);
    // A bad number, a closed handle and one opened the other way all get the same message.
    if (!InRange(handle) || g_TextFileStatus[handle] != status) {
        Error_Show_Action(message, false);
        return nullptr;
    }
    return &g_TextFiles[handle];
}

// A null return means the error has been reported, so callers just stop.
_KVFILE* Reading(int argc, const RValue* args)
{
    TextSlot* slot = TextWithStatus(argc, args, kTextReading, "File is not opened for reading.");
    return slot ? slot->memory.get() : nullptr;
}

FILE* Writing(int argc, const RValue* args)
{
    TextSlot* slot = TextWithStatus(argc, args, kTextWriting, "File not opened for writing.");
    return slot ? slot->stream.get() : nullptr;
}

// Empties the slot but leaves its status closed, so an opening that fails later has nothing to
// undo.
int TakeTextSlot()
{
    int handle = LowestFree(TextSlotOpen);
    if (handle >= 0) g_TextFiles[handle].Close();
    return handle;
}

// A slot for a reading handle whose argument must be a string; -1 after the
// logged line when it is not.
int TakeTextSlotForText(int argc, const RValue* args)
{
    int handle = TakeTextSlot();
    // The slot is sought before the type is checked, so a full table is reported first even for a
    // wrong argument.
    if (handle >= 0 && (argc < 1 || !Arg_IsText(argc, args, 0))) {
        dbg_csol->Output("ERROR!!! :: wrong type for filename\n");
        return -1;
    }
    return handle;
}

BUILTIN(F_FILE_Text_Open_From_String)
{
    Result_Real(result, -1);
    int handle = TakeTextSlotForText(argc, args);
    if (handle < 0) return;
    // The text is the file the handle reads.
    const char* text = Arg_Text(argc, args, 0) ? Arg_Text(argc, args, 0) : "";
    TextSlot& slot = g_TextFiles[handle];
    slot.name = text;
    slot.memory.reset(MemoryFileOf(text));
    g_TextFileStatus[handle] = kTextReading;
    Result_Real(result, handle);
}

BUILTIN(F_FILE_Text_Open_Read)
{
    Result_Real(result, -1);
    int handle = TakeTextSlotForText(argc, args);
    if (handle < 0) return;
    const char* name = Arg_Text(argc, args, 0);
    std::string path = ReadPath(name);
    TextSlot& slot = g_TextFiles[handle];
    if (!path.empty()) slot.memory.reset(LoadSave::fopen(path.c_str(), "rt"));
    if (!slot.memory) {
        dbg_csol->Output("ERROR!!! :: Failed to open file: %s\n", name ? name : "");
        // The result is still -1 and the status still closed, so the slot stays free.
        return;
    }
    slot.name = path;
    g_TextFileStatus[handle] = kTextReading;
    Result_Real(result, handle);
}

void OpenTextForWriting(RValue& result, int argc, const RValue* args, const char* mode)
{
    Result_Real(result, -1);
    int handle = TakeTextSlot();
    if (handle < 0) return;
    const char* name = Arg_Text(argc, args, 0);
    // A missing name gives an empty path, which OpenForWriting refuses.
    std::string path = name ? SavePath(name) : std::string();
    TextSlot& slot = g_TextFiles[handle];
    slot.stream.reset(OpenForWriting(path, mode));
    // Unlike opening for reading, a failure here logs no line of its own; the script sees only -1.
    if (!slot.stream) return;
    slot.name = path;
    g_TextFileStatus[handle] = kTextWriting;
    Result_Real(result, handle);
}

BUILTIN(F_FILE_Text_Open_Write) { OpenTextForWriting(result, argc, args, "w"); }

// With a+ every write goes to the end and a missing file is created. The mode would allow reading,
// but the handle's writing status refuses it.
BUILTIN(F_FILE_Text_Open_Append) { OpenTextForWriting(result, argc, args, "a+"); }

BUILTIN(F_FILE_Text_Close)
{
    int handle = HandleArg(argc, args);
    if (!InRange(handle)) {
        Error_Show_Action("Trying to close unexisting text file.", false);
        return;
    }
    // Only the range is checked, so closing a handle that is already closed does nothing and is
    // not reported, unlike the binary close.
    g_TextFiles[handle].Close();
    g_TextFileStatus[handle] = kTextClosed;
}

BUILTIN(F_FILE_Text_Read_String)
{
    if (_KVFILE* file = Reading(argc, args)) Result_Text(result, ReadToLineEnd(file));
}

BUILTIN(F_FILE_Text_Read_Real)
{
    _KVFILE* file = Reading(argc, args);
    if (!file) return;
    // Remains the result if freadreal stores nothing.
    double value = 0.0;
    LoadSave::freadreal(file, &value);
    Result_Real(result, value);
}

BUILTIN(F_FILE_Text_Readln)
{
    if (_KVFILE* file = Reading(argc, args)) Result_Text(result, ReadLineWithEnd(file));
}

BUILTIN(F_FILE_Text_Eof)
{
    if (_KVFILE* file = Reading(argc, args)) Result_Bool(result, LoadSave::kvfeof(file));
}

BUILTIN(F_FILE_Text_Eoln)
{
    if (_KVFILE* file = Reading(argc, args)) Result_Bool(result, AtLineEnd(file));
}

BUILTIN(F_FILE_Text_Write_String)
{
    FILE* file = Writing(argc, args);
    const char* text = Arg_Text(argc, args, 1);
    // fputs writes the text literally, so a percent sign in it is not taken as a format. No line
    // end is added.
    if (file && text) std::fputs(text, file);
}

BUILTIN(F_FILE_Text_Write_Real)
{
    // %g keeps six significant digits, so 1234567 is written as 1.23457e+06. The trailing space
    // separates it from the next number.
    if (FILE* file = Writing(argc, args)) std::fprintf(file, "%g ", argc > 1 ? Arg_Real(argc, args, 1) : 0.0);
}

BUILTIN(F_FILE_Text_Writeln)
{
    if (FILE* file = Writing(argc, args)) std::fputs("\n", file);
}

// ---- the older one-file interface (text slot 0) -------------------------------

TextSlot& g_OneFile = g_TextFiles[0];

// Clears file and status together, so slot 0 never counts as open without a stream.
void CloseOneFile()
{
    g_OneFile.Close();
    g_TextFileStatus[0] = kTextClosed;
}

void OpenOneFile(const std::string& path, const char* mode, int32_t status)
{
    // The earlier file is closed before the new path is tested, so a failed opening leaves no file
    // open rather than the old one.
    CloseOneFile();
    if (path.empty()) return;
    // The status picks the route: writing goes through the save area, reading through the loader.
    g_OneFile.stream.reset(status == kTextWriting ? OpenForWriting(path, mode)
                                                  : LoadSave::_OpenForReading(path.c_str(), mode));
    if (!g_OneFile.stream) return;
    g_OneFile.name = path;
    g_TextFileStatus[0] = status;
}

FILE* OneFile(int32_t status, const char* message)
{
    // The index is fixed at 0, so the status is the only thing to check.
    if (g_TextFileStatus[0] != status) {
        Error_Show_Action(message, false);
        return nullptr;
    }
    return g_OneFile.stream.get();
}

// The name is looked up in the save area and then the bundle, like every
// other read; writes go to the save area like every other write.
BUILTIN(F_FILE_Open_Read)
{
    const char* name = Arg_Text(argc, args, 0);
    OpenOneFile(name ? ReadPath(name) : std::string(), "rt", kTextReading);
}

BUILTIN(F_FILE_Open_Write)
{
    const char* name = Arg_Text(argc, args, 0);
    OpenOneFile(name ? SavePath(name) : std::string(), "w+", kTextWriting);
}

BUILTIN(F_FILE_Open_Append)
{
    const char* name = Arg_Text(argc, args, 0);
    OpenOneFile(name ? SavePath(name) : std::string(), "a+", kTextWriting);
}

BUILTIN(F_FILE_Close)
{
    // Closing with nothing open is silently accepted.
    if (g_TextFileStatus[0] != kTextClosed) CloseOneFile();
}

BUILTIN(F_FILE_Read_String)
{
    if (FILE* file = OneFile(kTextReading, "File not opened for reading.")) Result_Text(result, StreamReadString(file));
}

BUILTIN(F_FILE_Read_Real)
{
    FILE* file = OneFile(kTextReading, "File not opened for reading.");
    if (!file) return;
    double value = 0.0;
    // fscanf skips leading spaces and line ends and stops after the number: 12abc gives 12 and
    // leaves abc. Text that is no number gives 0.
    if (std::fscanf(file, "%lf", &value) != 1) value = 0.0;
    Result_Real(result, value);
}

BUILTIN(F_FILE_Readln)
{
    if (FILE* file = OneFile(kTextReading, "File not opened for reading.")) Result_Text(result, StreamReadLine(file));
}

BUILTIN(F_FILE_Eof)
{
    // feof turns true only after a read has met the end. For a file holding just ab\n it is still
    // false after the first file_readln and true after the second, which returns an empty string.
    if (FILE* file = OneFile(kTextReading, "File is not opened for reading.")) Result_Bool(result, std::feof(file));
}

BUILTIN(F_FILE_Write_String)
{
    FILE* file = OneFile(kTextWriting, "File not opened for writing.");
    const char* text = Arg_Text(argc, args, 0);
    if (file && text) std::fputs(text, file);
}

BUILTIN(F_FILE_Write_Real)
{
    // The number is padded to ten characters with four decimals, so 3.5 becomes four spaces and
    // 3.5000. Longer numbers are not cut.
    if (FILE* file = OneFile(kTextWriting, "File not opened for writing."))
        std::fprintf(file, "%10.4f", argc > 0 ? Arg_Real(argc, args, 0) : 0.0);
}

BUILTIN(F_FILE_Writeln)
{
    if (FILE* file = OneFile(kTextWriting, "File not opened for writing.")) std::fputs("\n", file);
}

// ---- file-level built-ins ----------------------------------------------------

BUILTIN(F_FILE_Exists)
{
    const char* name = Arg_Text(argc, args, 0);
    Result_Bool(result, name && FileExists(name));
}

BUILTIN(F_FILE_Delete)
{
    const char* name = Arg_Text(argc, args, 0);
    // Only the save area's copy is removed. If the bundle has a file of the same name, reads find
    // that one from then on.
    if (name && LoadSave::SaveFileExists(name)) SaveArea::Remove(SavePath(name));
}

BUILTIN(F_FILE_Rename)
{
    const char* from = Arg_Text(argc, args, 0);
    const char* to = Arg_Text(argc, args, 1);
    // A file that exists only in the bundle cannot be renamed; the call then does nothing and sets
    // no result.
    if (!from || !to || !LoadSave::SaveFileExists(from)) return;
    std::string target = SavePath(to);
    if (!target.empty()) SaveArea::Rename(SavePath(from), target);
}

BUILTIN(F_FILE_Copy)
{
    // Stays the answer for each failure below; 0 means copied.
    Result_Real(result, -1);
    const char* from = Arg_Text(argc, args, 0);
    const char* to = Arg_Text(argc, args, 1);
    if (!from || !to) return;
    std::string source = ReadPath(from);
    StdioFile in(source.empty() ? nullptr : LoadSave::_OpenForReading(source.c_str()));
    if (!in) {
        dbg_csol->Output("Unable to open source file %s\n", from);
        return;
    }
    std::string target = SavePath(to);
    // A file copied onto itself is already its copy; opening it for writing would empty it.
    if (target == source) {
        Result_Real(result, 0);
        return;
    }
    // The destination's folder is not made.
    StdioFile out(target.empty() ? nullptr : SaveArea::Open(target, "wb", false));
    if (!out) return;
    char block[4096];
    size_t n;
    // Copying in blocks keeps memory use fixed: 10000 bytes go as 4096, 4096 and 1808.
    while ((n = std::fread(block, 1, sizeof block, in.get())) > 0) {
        // A short write ends the copy with -1, and the bytes written so far stay in the target.
        // Both streams close as the function returns.
        if (std::fwrite(block, 1, n, out.get()) != n) return;
    }
    Result_Real(result, 0);
}

BUILTIN(F_Directory_Exists)
{
    const char* name = Arg_Text(argc, args, 0);
    // A folder in either place is enough, so one that exists only in the bundle also counts.
    Result_Bool(result, name && (IsFolder(SavePath(name)) || IsFolder(BundlePath(name))));
}

BUILTIN(F_Directory_Create)
{
    const char* name = Arg_Text(argc, args, 0);
    std::string path = name ? SavePath(name) : std::string();
    if (path.empty()) return;
    SaveArea::MakeFolder(path);
}

BUILTIN(F_FILE_Attributes)
{
    const char* name = Arg_Text(argc, args, 0);
    Result_Real(result, KVGetFileAttributes(name, argc > 1 ? Arg_Round(argc, args, 1) : 0));
}

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kFileHandleFunctions[] = {
    {"file_bin_open", F_FILE_Bin_Open, 2},
    {"file_bin_rewrite", F_FILE_Bin_Rewrite, 1},
    {"file_bin_close", F_FILE_Bin_Close, 1},
    {"file_bin_position", F_FILE_Bin_Position, 1},
    {"file_bin_size", F_FILE_Bin_Size, 1},
    {"file_bin_seek", F_FILE_Bin_Seek, 2},
    {"file_bin_read_byte", F_FILE_Bin_Read_Byte, 1},
    {"file_bin_write_byte", F_FILE_Bin_Write_Byte, 2},
    {"file_text_open_from_string", F_FILE_Text_Open_From_String, 1},
    {"file_text_open_read", F_FILE_Text_Open_Read, 1},
    {"file_text_open_write", F_FILE_Text_Open_Write, 1},
    {"file_text_open_append", F_FILE_Text_Open_Append, 1},
    {"file_text_close", F_FILE_Text_Close, 1},
    {"file_text_read_string", F_FILE_Text_Read_String, 1},
    {"file_text_read_real", F_FILE_Text_Read_Real, 1},
    {"file_text_readln", F_FILE_Text_Readln, 1},
    {"file_text_eof", F_FILE_Text_Eof, 1},
    {"file_text_eoln", F_FILE_Text_Eoln, 1},
    {"file_text_write_string", F_FILE_Text_Write_String, 2},
    {"file_text_write_real", F_FILE_Text_Write_Real, 2},
    {"file_text_writeln", F_FILE_Text_Writeln, 1},
    {"file_open_read", F_FILE_Open_Read, 1},
    {"file_open_write", F_FILE_Open_Write, 1},
    {"file_open_append", F_FILE_Open_Append, 1},
    {"file_close", F_FILE_Close, 0},
    {"file_read_string", F_FILE_Read_String, 0},
    {"file_read_real", F_FILE_Read_Real, 0},
    {"file_readln", F_FILE_Readln, 0},
    {"file_eof", F_FILE_Eof, 0},
    {"file_write_string", F_FILE_Write_String, 1},
    {"file_write_real", F_FILE_Write_Real, 1},
    {"file_writeln", F_FILE_Writeln, 0},
    {"file_exists", F_FILE_Exists, 1},
    {"file_delete", F_FILE_Delete, 1},
    {"file_rename", F_FILE_Rename, 2},
    {"file_copy", F_FILE_Copy, 2},
    {"directory_exists", F_Directory_Exists, 1},
    {"directory_create", F_Directory_Create, 1},
};

// A table of its own because InitFindFunctions registers between it and the handle functions, and
// that order settles the indexes.
const FunctionEntry kFileAttributesFunctions[] = {
    {"file_attributes", F_FILE_Attributes, 2},
};

}  // namespace

void InitFileHandleFunctions() { Function_Add_Table(kFileHandleFunctions); }

void InitFileAttributesFunctions() { Function_Add_Table(kFileAttributesFunctions); }

// Assigning a fresh state destroys the old file pointers, which closes every open file and flushes
// pending writes. Handles a script still holds are then refused as unopened until their slots are
// taken again.
void File_Reset() { g_FileHandles = FileHandleState{}; }

void FINALIZE_Function_File() { File_Reset(); }

// The order of these calls counts like the order inside each table: a group moved or inserted
// would shift the indexes of the built-ins after it.
void InitFileFunctions()
{
    InitFileHandleFunctions();
    InitFindFunctions();
    InitFileAttributesFunctions();
    InitFileNameFunctions();
    InitRegistryFunctions();
    InitIniFunctions();
}
