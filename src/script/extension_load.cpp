// Reading the extension chunk into the package table. Every offset is read
// through the bounds-checked view of the game file; a record that does not
// lie inside the file is a damaged file.
#include <cstring>

#include "foundation/game_file.h"
#include "script/engine_state.h"
#include "script/extension.h"

namespace {

// The text whose offset is stored at `at`. An offset of 0 is a position too:
// the text that starts at the file's first byte (its container tag).
const char* RecordText(const GameFileView& file, uint32_t at)
{
    const uint32_t offset = file.u32(at);
    if (offset != 0) return file.String(offset);
    if (!file.data() || !std::memchr(file.data(), 0, file.length())) {
        file.Fault("text offset 0 has no terminator in the file");
        return nullptr;
    }
    return reinterpret_cast<const char*>(file.data());
}

// Record layouts: words from the start of each record.
constexpr uint32_t kPackageFolder = 0, kPackageName = 4, kPackageFiles = 8;
constexpr uint32_t kFileName = 0, kFileFinal = 4, kFileInit = 8, kFileKind = 12, kFileFunctions = 16;
constexpr uint32_t kFunctionName = 0, kFunctionId = 4, kFunctionKind = 8, kFunctionReturn = 12, kFunctionExternal = 16,
                   kFunctionArgCount = 20, kFunctionArgTypes = 24;
// The largest function id a record may give (the call tables stay within 256 MB).
constexpr int kLargestFunctionId = (1 << 24) - 1;

// A {count, offsets} list inside a record, checked against the whole file.
bool OpenList(const GameFileView& file, uint32_t at, KVOffsetList& list)
{
    if (!file.Contains(at, 4)) return file.Fault("a record's list at offset %u lies outside the file", at);
    return KVOffsetList::Open(file, at, file.length() - at, list);
}

bool LoadFunction(const GameFileView& file, uint32_t record, CExtensionFunction* f)
{
    if (!file.Contains(record, kFunctionArgTypes))
        return file.Fault("extension function record at offset %u lies outside the file", record);
    f->SetName(RecordText(file, record + kFunctionName));
    // Ids index the call tables, which are as long as the largest id: an id they could
    // not hold marks a damaged record.
    const int id = file.s32(record + kFunctionId);
    if (id > kLargestFunctionId)
        return file.Fault("extension function at offset %u: the id %d is beyond %d", record, id, kLargestFunctionId);
    f->SetId(id);
    f->SetKind(file.s32(record + kFunctionKind));
    f->SetReturnType(file.s32(record + kFunctionReturn));
    f->SetExternalName(RecordText(file, record + kFunctionExternal));
    const int count = file.s32(record + kFunctionArgCount);
    f->SetArgCount(count);
    if (count > 0 && !file.Contains(record + kFunctionArgTypes, uint64_t(count) * 4))
        return file.Fault("extension function at offset %u: %d argument types run past the file", record, count);
    // Types past the sixteenth are not kept; the count stays as stored.
    for (int l = 0; l < count && l < EXTENSION_MAX_ARGUMENT_TYPES; ++l)
        f->SetArgType(l, file.s32(record + kFunctionArgTypes + 4 * uint32_t(l)));
    return !file.Failed();
}

bool LoadFile(const GameFileView& file, uint32_t record, CExtensionFile* x)
{
    if (!file.Contains(record, kFileFunctions + 4))
        return file.Fault("extension file record at offset %u lies outside the file", record);
    x->SetFilename(RecordText(file, record + kFileName));
    x->SetFinalFunction(RecordText(file, record + kFileFinal));
    x->SetInitFunction(RecordText(file, record + kFileInit));
    x->SetKind(file.s32(record + kFileKind));
    KVOffsetList functions;
    if (!OpenList(file, record + kFileFunctions, functions)) return false;
    x->SetFunctionsCount(int(functions.Count()));
    for (uint32_t k = 0; k < functions.Count(); ++k) {
        if (functions.At(k) == 0)
            return file.Fault("extension file record at offset %u: function %u has no record", record, k);
        if (!LoadFunction(file, functions.At(k), x->GetFunction(int(k)))) return false;
    }
    return !file.Failed();
}

bool LoadPackage(const GameFileView& file, uint32_t record, CExtensionPackage* package)
{
    if (!file.Contains(record, kPackageFiles + 4))
        return file.Fault("extension package record at offset %u lies outside the file", record);
    package->SetFolder(RecordText(file, record + kPackageFolder));
    package->SetName(RecordText(file, record + kPackageName));
    KVOffsetList files;
    if (!OpenList(file, record + kPackageFiles, files)) return false;
    package->SetIncludesCount(int(files.Count()));
    // A file slot of offset 0 keeps its new empty file.
    for (uint32_t j = 0; j < files.Count(); ++j)
        if (files.At(j) != 0 && !LoadFile(file, files.At(j), package->GetIncludes(int(j)))) return false;
    return !file.Failed();
}

}  // namespace

bool Extension_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    KVOffsetList packages;
    if (!KVOffsetList::Open(file, body, size, packages)) return false;
    Extension_Reset();
    const int n = int(packages.Count());
    g_ScriptEngine.extensions.Extension_Main_packages = static_cast<CExtensionPackage**>(
        MemoryManager::Alloc(sizeof(CExtensionPackage*) * size_t(n), __FILE__, __LINE__));
    g_ScriptEngine.extensions.Extension_Main_number = n;
    for (int i = 0; i < n; ++i) {
        const uint32_t record = packages.At(uint32_t(i));
        if (record == 0) continue;
        g_ScriptEngine.extensions.Extension_Main_packages[i] = new CExtensionPackage();
        if (!LoadPackage(file, record, g_ScriptEngine.extensions.Extension_Main_packages[i])) return false;
    }
    return true;
}
