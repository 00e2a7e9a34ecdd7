// The high-score table: its entries and settings, insertion, the hiscore.dat file and
// the drawing of the table.
#include "runtime/high_score.h"

#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "gamedata/text.h"
#include "script/builtin_args.h"

#include <atomic>
#include <cstdio>
#include <cstring>

// Keeps ten ranked names and scores in one global table and converts it to and from a small tagged
// binary file. INITIALIZE_Score must run before HighScore_InitLoad, because the placeholders it
// sets are what remains wherever the file gives no entry. The load then sets a flag, and
// FINALIZE_Score saves only when that flag is set, before it frees the names. The table owns its
// name strings, so insertion moves pointers between entries and replacing a name frees the old
// copy.
HighScoreTable g_hiScores;

namespace {

const char kFileName[] = "hiscore.dat";  // g_pHiScoreFilename
// Also becomes true when no file existed or it was refused: it says that the load has run, not
// that entries came from disk.
std::atomic<bool> s_loaded{false};       // the file was read (the stop watchdog asks)
// The longest table file: the header and ten entries with names of the longest length read.
constexpr int kMostFileBytes = 8 + HIGHSCORE_ENTRIES * (4 + HIGHSCORE_NAME_LIMIT + 4);

// Frees the old string before it reads the new one, so text must not point into the block target
// already holds.
void SetText(char*& target, const char* text)
{
    MemoryManager::Free(target);
    target = nullptr;
    if (!text) return;
    const size_t n = std::strlen(text);
    // The copy below moves n bytes without the terminator, so the extra last byte has to come
    // zeroed from this allocation.
    target = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, true));
    std::memcpy(target, text, n);
}

// Turns the 1-based place into an array slot: 10 gives entries[9], while 0 and 11 give null, which
// callers must check.
HighScoreEntry* Entry(int index)
{
    return index >= 1 && index <= HIGHSCORE_ENTRIES ? &g_hiScores.entries[index - 1] : nullptr;
}

uint32_t Address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Writes the low byte first whatever the host's byte order: 258 becomes 02 01 00 00.
void PutWord(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The caller must have checked that four bytes exist at this offset. The cast to uint8_t stops a
// byte of 0x80 or more from sign-extending over the others.
int32_t WordAt(const char* data, int at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(data[at + i])) << (8 * i);
    return int32_t(v);
}

// Replaces the entries from the file's records, entry 1 first, until one is damaged;
// the entry where the reading stops and those after it keep what they held.
void ReadEntries(const char* data, int length)
{
    // The records start after the four-byte tag and the four-byte file length.
    int at = 8;
    for (HighScoreEntry& entry : g_hiScores.entries) {
        log_csol->Output("Free previous name = %08x\n", Address(entry.name));
        if (at + 4 > length) break;
        const int32_t n = WordAt(data, at);
        // Tested before anything is freed, so a damaged record leaves its entry whole. At offset
        // 8, a 5-byte name needs 8 + 4 + 5 + 4 = 21 bytes in the file.
        if (n < 0 || n > HIGHSCORE_NAME_LIMIT || int64_t(at) + 4 + n + 4 > length) break;
        at += 4;
        MemoryManager::Free(entry.name);
        entry.name = nullptr;
        if (n > 0) {
            log_csol->Output("Alloc new name = %d\n", n + 1);
            entry.name = static_cast<char*>(MemoryManager::Alloc(size_t(n) + 1, __FILE__, __LINE__, true));
            std::memcpy(entry.name, data + at, size_t(n));
            log_csol->Output("name is = %s\n", entry.name);
        }
        at += n;
        entry.score = WordAt(data, at);
        at += 4;
    }
}

}  // namespace

void INITIALIZE_Score()
{
    g_hiScores.background = -1;
    g_hiScores.backColor = 15793151;
    g_hiScores.color1 = 255;
    g_hiScores.color2 = 0;
    SetText(g_hiScores.fontName, "Times New Roman");
    g_hiScores.fontSize = 12;
    g_hiScores.border = true;
    SetText(g_hiScores.caption, "Top Ten Players");
    SetText(g_hiScores.nobody, "<nobody>");
    SetText(g_hiScores.escape, "press <Escape> to close");
    // Runs after the placeholder text is set, because each entry gets its own copy of it.
    for (int i = 1; i <= HIGHSCORE_ENTRIES; ++i) SetAll(i, g_hiScores.nobody, 0);
}

void HighScore_InitLoad()
{
    char path[kFileNameBufferSize];
    LoadSave::_GetSaveFileName(path, sizeof path, kFileName);
    log_csol->Output("filename = %s\n", path);
    log_csol->Output("Reading highscore file\n");
    int length = 0;
    int64_t fileLength = -1;
    char* data = LoadSave::SaveFileExists(kFileName)
                     ? LoadSave::ReadSaveFile(kFileName, &length, kMostFileBytes, &fileLength)
                     : nullptr;
    // Without data, fileLength tells a refused file from an absent one, which leaves it at -1. The
    // limit is 8 + 10 * (4 + 256 + 4) = 2648 bytes.
    if (!data && fileLength > kMostFileBytes)
        dbg_csol->Output("%s is refused: it is %lld bytes, more than the %d a high-score table takes\n", kFileName,
                         static_cast<long long>(fileLength), kMostFileBytes);
    log_csol->Output("Finished reading highscore file = %08x\n", Address(data));
    // Only a file with its tag whose recorded length it really has.
    if (data && length >= 8 && std::memcmp(data, "HISC", 4) == 0 && WordAt(data, 4) <= length) {
        // The recorded length may be smaller than the real one; reading is bounded by the real
        // one.
        ReadEntries(data, length);
    }
    MemoryManager::Free(data);
    log_csol->Output("finished reading HighScores!!\n");
    // Set last, so a thread that sees true does so after the entries were replaced.
    s_loaded = true;
}

bool HighScore_Loaded() { return s_loaded; }

std::vector<uint8_t> HighScore_FileBytes()
{
    std::vector<uint8_t> out = {'H', 'I', 'S', 'C'};
    // Holds the place of the file length, which is known only once all records are appended.
    PutWord(out, 0);
    for (const HighScoreEntry& entry : g_hiScores.entries) {
        if (entry.name) {
            const size_t n = std::strlen(entry.name);
            PutWord(out, uint32_t(n));
            out.insert(out.end(), entry.name, entry.name + n);
            PutWord(out, uint32_t(entry.score));
        } else {
            PutWord(out, 0);
            PutWord(out, 0);
        }
    }
    const uint32_t length = uint32_t(out.size());
    // Fills in the reserved word at offset 4. Ten unnamed entries give 8 + 10 * 8 = 88 bytes,
    // stored as 58 00 00 00 in hexadecimal.
    for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = uint8_t(length >> (8 * i));
    return out;
}

void HighScore_Save()
{
    const std::vector<uint8_t> bytes = HighScore_FileBytes();
    LoadSave::WriteFileReplacing(kFileName, bytes.data(), int(bytes.size()));
}

void FINALIZE_Score()
{
    // A table never read (no game was loaded) would replace the file with placeholders.
    if (s_loaded) HighScore_Save();
    // Must follow the save, which reads these names. Resetting each entry also drops its freed
    // pointer, so a later SetText cannot free it again.
    for (HighScoreEntry& entry : g_hiScores.entries) {
        MemoryManager::Free(entry.name);
        entry = HighScoreEntry();
    }
    for (char** text : {&g_hiScores.fontName, &g_hiScores.caption, &g_hiScores.nobody, &g_hiScores.escape}) {
        MemoryManager::Free(*text);
        *text = nullptr;
    }
}

// Writes in place without sorting, so keeping the order is up to the caller. A null name is stored
// as an empty string here, whereas HighScore_Add leaves the entry unnamed.
void SetAll(int index, const char* name, int score)
{
    HighScoreEntry* entry = Entry(index);
    if (!entry) return;
    SetText(entry->name, name ? name : "");
    entry->score = score;
}

void HighScore_Clear()
{
    for (int i = 1; i <= HIGHSCORE_ENTRIES; ++i) SetAll(i, g_hiScores.nobody, 0);
}

void HighScore_Add(const char* name, int score)
{
    HighScoreEntry* entries = g_hiScores.entries;
    int place = 0;
    while (place < HIGHSCORE_ENTRIES && entries[place].score >= score) ++place;
    if (place == HIGHSCORE_ENTRIES) return;
    // The tenth name drops out of the table; it is freed here because the shift, or the reset
    // below, overwrites its pointer.
    MemoryManager::Free(entries[HIGHSCORE_ENTRIES - 1].name);
    // Runs from the bottom up so that each entry is copied before it is overwritten. With 90, 70,
    // 70, 50 and a new 70, place is 3 and the 50 moves to slot 4.
    for (int i = HIGHSCORE_ENTRIES - 1; i > place; --i) entries[i] = entries[i - 1];
    // After the shift this slot still holds the same name pointer as the one below; without the
    // reset, SetText would free a name that is in use.
    entries[place] = HighScoreEntry();
    if (name) SetText(entries[place].name, name);
    entries[place].score = score;
}

int HighScore_Value(int index)
{
    const HighScoreEntry* entry = Entry(index);
    return entry ? entry->score : 0;
}

// The pointer stays the table's property and is good only until that entry is changed. Null means
// either an unnamed entry or a number outside the table.
const char* HighScore_Name(int index)
{
    const HighScoreEntry* entry = Entry(index);
    return entry ? entry->name : nullptr;
}

void HighScore_Show(int) {}

void HighScore_Draw(double x1, double y1, double x2, double y2)
{
    // The row height is rounded once, so rows are evenly spaced: a box from y 100 to 420 gives a
    // step of 32 and rows at 100, 132 and so on to 388.
    const int left = Round_Int32(x1), width = Round_Int32(x2 - x1), step = Round_Int32((y2 - y1) / 10);
    int y = Round_Int32(y1);
    for (int place = 1; place <= HIGHSCORE_ENTRIES; ++place, y += step) {
        const char* name = HighScore_Name(place);
        GR_Text_Draw(float(left), float(y), name ? name : "", -1, -1);
        char score[256];
        std::snprintf(score, sizeof score, "%d", HighScore_Value(place));
        // Subtracting the text width aligns scores on the right: with left 50, width 300 and a
        // score 40 wide, drawing starts at 310.
        GR_Text_Draw(float(left + width - GR_Text_Width(score, -1, -1)), float(y), score, -1, -1);
    }
}
