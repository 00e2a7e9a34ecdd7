// The debug-information file beside the game file: its string table, the per-block
// debug tables and the scripts' source texts. A damaged file is dropped whole.
#include "foundation/console.h"
#include "gamedata/code_tables.h"
#include "gamedata/game_format.h"
#include "gamedata/loader.h"

#include <cstring>
#include <vector>

namespace {

// The tables live in g_Loader.debug.
std::vector<const char*>& s_strings = g_Loader.debug.s_strings;
std::vector<const char*>& s_scripts = g_Loader.debug.s_scripts;
// Entries point straight into the buffer given to LoadDebugInfo, so that buffer must outlive the
// tables. A null entry is a gap in the list.
std::vector<const int32_t*>& s_tables = g_Loader.debug.s_tables;

// Each offset leads to a length word, so the text starts 4 bytes further on.
bool ReadDebugStrings(GameFileView& file, const KVOffsetList& list)
{
    s_strings.assign(list.Count(), nullptr);
    for (uint32_t i = 0; i < list.Count(); ++i)
        if (list.At(i)) s_strings[i] = file.String(list.At(i) + 4);
    return !file.Failed();
}

// A debug table is a count, then that many {bytecode offset, source offset} pairs.
bool ReadDebugTables(GameFileView& file, const KVOffsetList& list)
{
    s_tables.assign(list.Count(), nullptr);
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const uint32_t at = list.At(i);
        if (!at) continue;
        const uint32_t pairs = file.u32(at);
        // The product is widened to 64 bits because 0x20000000 pairs times 8 would wrap to 0 in 32
        // bits and pass the check. Alignment matters because the table is read through an int32_t
        // pointer.
        if (at % 4 != 0 || !file.Contains(at + 4, uint64_t(pairs) * 8))
            return file.Fault("debug table %u at offset %u: %u pairs do not fit the file", i, at, pairs);
        // Keeps the address of the count word, not of the first pair, because Loader_CodeBlock
        // reads table[0] as the count.
        s_tables[i] = reinterpret_cast<const int32_t*>(file.data() + at);
    }
    return !file.Failed();
}

// Goes through StringAt where ReadDebugStrings uses String: the listed offset leads to a word that
// itself holds the text's offset.
bool ReadDebugScripts(GameFileView& file, const KVOffsetList& list)
{
    s_scripts.assign(list.Count(), nullptr);
    for (uint32_t i = 0; i < list.Count(); ++i)
        if (list.At(i)) s_scripts[i] = file.StringAt(list.At(i));
    return !file.Failed();
}

}  // namespace

// Assigns into the existing state object, so the references bound above stay valid.
void DebugInfo_Reset() { g_Loader.debug = DebugInfoState{}; }

// Returns true on each path, so absent or damaged debug data does not stop the game from loading.
bool LoadDebugInfo(uint8_t* buffer, int length)
{
    DebugInfo_Reset();
    GameFileView file(buffer, uint32_t(length));
    // The second header word must hold the length without the first 8 bytes: 992 for a 1000-byte
    // file. On a mismatch the tables just stay empty.
    if (length <= int(gamefile::kContainerHeader) || file.u32(4) != uint32_t(length) - 8) return true;
    for (uint32_t at = gamefile::kContainerHeader; at < file.length() && !file.Failed();) {
        const uint32_t tag = file.u32(at), size = file.u32(at + 4), body = at + 8;
        char t[5] = {};
        std::memcpy(t, &tag, 4);
        log_csol->Output("Process Chunk: %s   %d\n", t, int(size));
        if (file.Failed() || !file.Contains(body, size)) {
            file.Fault("debug chunk %s at offset %u runs past the end of the file", t, at);
            break;
        }
        // Moves on before the chunk is handled, so the continue below cannot visit the same chunk
        // again.
        at = body + size;
        const bool strings = tag == gamefile::Tag("STRG"), tables = tag == gamefile::Tag("DBGI"),
                   scripts = tag == gamefile::Tag("SCPT");
        if (size == 0 || !(strings || tables || scripts)) continue;
        KVOffsetList list;
        if (!KVOffsetList::Open(file, body, size, list)) break;
        if (strings) ReadDebugStrings(file, list);
        if (tables) ReadDebugTables(file, list);
        if (scripts) ReadDebugScripts(file, list);
    }
    // Chunks read before the fault have already filled their vectors, so the reset drops those
    // too.
    if (file.Failed()) {
        dbg_csol->Output("Debug information file is damaged and is not used: %s\n", file.FaultText().c_str());
        DebugInfo_Reset();
        return true;
    }
    // The raw pointers are taken after the whole walk, since a repeated chunk assigns its vector
    // again and may move the storage.
    g_ppDebugString = s_strings.data();
    g_DebugStringCount = int(s_strings.size());
    g_ppDebugInfo = s_tables.data();
    g_DebugInfoCount = int(s_tables.size());
    g_ppDebugScript = s_scripts.data();
    g_DebugScriptCount = int(s_scripts.size());
    return true;
}
