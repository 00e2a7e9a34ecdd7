// Code blocks of the loaded game file, read from the loader's side tables and
// checked against the file's block before a code block views them.
#include "gamedata/code_tables.h"

#include "gamedata/loader.h"
#include "script/vm_gamefile.h"

namespace {

// Measures the room left as end - b instead of adding bytes to the pointer, so a huge size cannot
// wrap past the end. In a 100-byte block, a range at offset 96 may hold 4 bytes but not 8, and an
// empty range exactly at the end passes.
bool Inside(const void* p, uint64_t bytes, const uint8_t* begin, const uint8_t* end)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    if (!begin || !end) return true;  // no block recorded: the tables were made by hand
    return b >= begin && b <= end && bytes <= static_cast<uint64_t>(end - b);
}

}  // namespace

// Resets out before any test, so a caller that gets false holds a default block.
bool Loader_CodeBlock(int index, GameFileCodeBlock* out)
{
    *out = GameFileCodeBlock();
    if (index < 0 || index >= g_Loader.code.g_nKVCode || !g_Loader.code.g_ppKVCode || !g_Loader.code.g_ppKVCode[index])
        return false;
    const KVCode& code = *g_Loader.code.g_ppKVCode[index];
    if (code.length < 0 || !code.pCode || reinterpret_cast<uintptr_t>(code.pCode) % 4 != 0) return false;
    // Rounds down to whole instruction words, so 10 bytes become 8; the sign was tested above.
    const int length = code.length & ~3;
    if (!Inside(code.pCode, static_cast<uint64_t>(length), g_Loader.g_pWADBaseAddress, g_Loader.g_pWADEndAddress))
        return false;
    out->name = code.pName;
    out->length = length;
    out->words = code.pCode;
    if (g_Loader.debug.g_ppDebugScript && index < g_Loader.debug.g_DebugScriptCount)
        out->source = g_Loader.debug.g_ppDebugScript[index];
    if (g_Loader.debug.g_ppDebugInfo && index < g_Loader.debug.g_DebugInfoCount &&
        g_Loader.debug.g_ppDebugInfo[index]) {
        const int32_t* table = g_Loader.debug.g_ppDebugInfo[index];
        // With no debug file recorded both ends are null, and Inside then accepts the table
        // without a range check.
        const uint8_t* debugBegin = g_Loader.g_pDebugFile;
        const uint8_t* debugEnd = g_Loader.g_pDebugFile ? g_Loader.g_pDebugFile + g_Loader.g_DebugFileLength : nullptr;
        if (table[0] >= 0 && reinterpret_cast<uintptr_t>(table) % 4 == 0 &&
            Inside(table, 4 + 8 * static_cast<uint64_t>(table[0]), debugBegin, debugEnd)) {
            out->debugCount = table[0];
            // Steps over the count word, so debugPairs starts at the first pair.
            out->debugPairs = reinterpret_cast<uint32_t*>(const_cast<int32_t*>(table + 1));
        }
    }
    return true;
}
