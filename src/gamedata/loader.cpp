// The game-file loader: reading the file, the header pre-pass, the chunk walk and the
// header itself.
#include "gamedata/loader.h"

#include "foundation/console.h"
#include "foundation/ini_file.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "gamedata/code_tables.h"
#include "gamedata/game_format.h"
#include "gamedata/game_paths.h"
#include "gamedata/loader_chunks.h"
#include "gamedata/options.h"
#include "script/engine_state.h"
#include "script/external.h"

#include <cstdio>
#include <cstring>

using namespace gamefile;

// Takes a game file already held in memory through two passes over its chunks. GetResolution is
// the early pass: it decodes the header, runs the built-in registration and loads the code, string
// and variable tables. LoadGameData then empties the resource tables and sends each chunk to its
// loader through kRoutes. Both step with ChunkWalk and share DecodeHeader, whose result ends up in
// g_Loader.header. Damage is recorded as a fault on the file view, which each pass tests after its
// walk and reports.
LoaderState g_Loader;

namespace {

// The header read last.
KVHeader& s_header = g_Loader.header;

// Lives outside g_Loader, so Loader_Reset leaves it installed. While it is null the pre-pass skips
// the call and still succeeds.
LoaderFunctionRegistration s_registration = nullptr;

// Null stays null. Otherwise the caller owns the copy and must release it with
// MemoryManager::Free.
char* ManagedCopy(const char* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    std::memcpy(copy, text, n);
    return copy;
}

// Copying the word's bytes gives reading order on a little-endian machine, since a tag keeps its
// first character in the low byte.
void TagText(uint32_t tag, char out[5])
{
    std::memcpy(out, &tag, 4);
    out[4] = 0;
}

// The container is sound enough to walk: longer than 8 bytes, and its length word
// agrees with the block's length.
bool ContainerIsWellFormed(const GameFileView& file)
{
    return file.length() > kContainerHeader && file.u32(4) == file.length() - kContainerHeader;
}

// Steps from chunk to chunk, checking that each header and body lies inside the file.
class ChunkWalk {
public:
    explicit ChunkWalk(GameFileView& file) : m_file(file) {}

    // False at the end of the file or at a chunk that does not fit (a fault says so).
    bool Next(uint32_t& tag, uint32_t& body, uint32_t& size)
    {
        // A file that ends exactly where its last chunk ends stops here without a fault.
        if (m_at >= m_file.length()) return false;
        if (!m_file.Contains(m_at, kChunkHeader))
            return m_file.Fault("%u bytes at offset %u are too few for a chunk header", m_file.length() - m_at, m_at);
        tag = m_file.u32(m_at);
        size = m_file.u32(m_at + 4);
        body = m_at + kChunkHeader;
        m_header = m_at;
        if (!m_file.Contains(body, size)) {
            char t[5];
            TagText(tag, t);
            // m_at stays on this chunk, so the caller must call Check before the next Next, or the
            // same chunk would come back again and again.
            m_bad = true;
            return true;  // the caller prints the chunk line, then calls Check
        }
        m_bad = false;
        // Chunks lie back to back: a header at offset 8 with size 100 has its body at 16 and the
        // next header at 116.
        m_at = body + size;
        return true;
    }

    // After the chunk line: false (with a fault) when the chunk's size runs past the file.
    bool Check(uint32_t tag, uint32_t size)
    {
        if (!m_bad) return true;
        char t[5];
        TagText(tag, t);
        // The remainder is counted from the body: a header at offset 100 in a 150-byte file leaves
        // 42 bytes.
        m_file.Fault("chunk %s at offset %u claims %u bytes but only %u remain", t, m_header, size,
                     m_file.length() - m_header - kChunkHeader);
        // Moving to the end makes any further call of Next return false.
        m_at = m_file.length();
        return false;
    }

private:
    GameFileView& m_file;
    uint32_t m_at = kContainerHeader;
    uint32_t m_header = 0;
    bool m_bad = false;
};

// Decodes the header words every version has, and the ones of its version.
bool DecodeHeader(GameFileView& file, uint32_t body, uint32_t size, KVHeader& h)
{
    // Clearing first leaves the display name null and the Steam id 0 for versions that lack those
    // words.
    std::memset(&h, 0, sizeof h);
    h.bodyOffset = body;
    h.bodySize = size;
    // Turns a word index into a file offset: word 10 is at body + 40.
    auto word = [&](uint32_t w) { return body + 4 * w; };
    if (size < 4) return file.Fault("header of %u bytes is too short", size);
    h.buildFlags = file.u8(body);
    h.version = file.u8(body + 1);
    // The room order lies behind every field its version has, so one check that its count fits
    // also covers the field reads below. Version 8 starts the order at word 25, byte 100, and so
    // needs a body of at least 104 bytes.
    const uint32_t order = word(RoomOrderWord(h.version));
    // Everything up to and including the room order's count must be in the body.
    if (uint64_t(order) + 4 > uint64_t(body) + size)
        return file.Fault("header of version %d needs %u bytes, the chunk has %u", h.version, order + 4 - body, size);
    // The count comes from the file, so the test below multiplies in 64 bits: 0x40000000 rooms
    // times 4 would wrap to 0 in 32 bits. A version 8 body of 112 bytes has room for two indices
    // after the count.
    const uint32_t orderCount = file.u32(order);
    if (uint64_t(orderCount) * 4 + 4 > uint64_t(body) + size - order)
        return file.Fault("room order of %u rooms does not fit the header chunk", orderCount);
    h.roomOrderOffset = order;
    h.pName = file.StringAt(word(kHdrString));
    h.pConfigName = file.StringAt(word(kHdrConfigName));
    h.lastInstanceId = file.s32(word(kHdrLastInstanceId));
    h.lastTileId = file.s32(word(kHdrLastTileId));
    h.gameId = file.s32(word(kHdrGameId));
    if (const uint8_t* guid = file.Bytes(word(kHdrGuid), 16)) std::memcpy(h.guid, guid, 16);
    h.pProjectName = file.StringAt(word(kHdrProjectName));
    if (h.version >= kVersionDisplayName) h.pDisplayName = file.StringAt(word(kHdrDisplayName));
    if (h.version >= kVersionSteamId) h.steamAppId = file.u32(word(kHdrSteamAppId));
    // A fault raised by any read above fails the whole decode.
    return !file.Failed();
}

// Expects a header that DecodeHeader accepted, which is what guarantees that words 15 to 17 are in
// the body. For versions below 8 the globals keep the values they hold.
void TakeWindowWords(GameFileView& file, const KVHeader& h)
{
    if (h.version < kVersionWindow) return;
    g_Loader.g_InitialScreenWidth = file.s32(h.bodyOffset + 4 * kHdrWindowWidth);
    g_Loader.g_InitialScreenHeight = file.s32(h.bodyOffset + 4 * kHdrWindowHeight);
    g_Loader.g_InitialScreenFlags = file.u32(h.bodyOffset + 4 * kHdrWindowFlags);
}

// The pre-pass part of the header: names, ids and the window, then every built-in.
bool PrePassHeader(GameFileView& file, uint32_t body, uint32_t size)
{
    log_csol->Output("Get Header Information\n");
    if (!DecodeHeader(file, body, size, s_header)) return false;
    g_Loader.g_pKVHeader = &s_header;
    MemoryManager::Free(g_Loader.g_pGameProjectName);
    g_Loader.g_pGameProjectName = ManagedCopy(s_header.pProjectName);
    // Files of the game that the registration pass reads (its high scores, its achievement
    // cache) are under its name.
    SetSaveFolderName(g_Loader.g_pGameProjectName);
    g_Loader.g_pKavoConfig = s_header.pConfigName;
    g_Loader.Game_Id = s_header.gameId;
    // Bit 12 is mask 0x1000. A clear bit does not switch the flag off here; Loader_Reset does
    // that.
    if (s_header.version >= kVersionWindow && (file.u32(body + 4 * kHdrWindowFlags) & (1u << 12)))
        g_SteamWorkshop = true;
    // A missing name leaves the current display name in place.
    if (s_header.version >= kVersionDisplayName && s_header.pDisplayName)
        g_Loader.g_pGameDisplayName = s_header.pDisplayName;
    if (s_header.version >= kVersionSteamId) g_Loader.g_SteamAppId = s_header.steamAppId;
    TakeWindowWords(file, s_header);
    // Set for all three header tags, so the registration runs with 800 even for GEN7 and GENL;
    // those get 700 later, from LoadGen7 in the chunk walk.
    g_Loader.g_fileVersion = 800;
    log_csol->Output("InitTSLFunctions\n");
    if (s_registration) s_registration();
    return true;
}

// One row of the chunk walk's table. A row with patchList set and a null load, such as DAFL, has
// its list checked and nothing more.
struct ChunkRoute {
    uint32_t tag;
    bool patchList;          // the body starts with a {count, offsets} list to check
    ChunkLoadFunction load;  // null: nothing more to do
};

// The version is set first, so that whatever Header_Load calls already sees 700.
bool LoadGen7(GameFileView& file, uint32_t body, uint32_t size)
{
    g_Loader.g_fileVersion = 700;
    return Header_Load(file, body, size);
}

// The flag is read when the chunk is reached. It must not change between SOND and AUDO, because
// LoadWaves chooses by it again and the two have to land on the same side.
bool LoadSounds(GameFileView& file, uint32_t body, uint32_t size)
{
    return g_UseNewAudio ? Audio_Load(file, body, size) : Sound_Load(file, body, size);
}

bool LoadWaves(GameFileView& file, uint32_t body, uint32_t size)
{
    return g_UseNewAudio ? Audio_WAVs(file, body, size) : Sound_WAVs(file, body, size);
}

bool KeepTexturePages(GameFileView& file, uint32_t body, uint32_t size) { return TPAG_Load(file, body, size); }

// Chunks load in file order, so the order of rows does not matter. STRG and VARI have no loader
// because the pre-pass has read them, and CODE goes to Code_Patch because Code_Load ran there. The
// null rows must stay: a tag without a row makes LoadGameData return false.
const ChunkRoute kRoutes[] = {
    {Tag("GEN8"), false, Header_Load},  {Tag("GEN7"), false, LoadGen7},        {Tag("GENL"), false, LoadGen7},
    {Tag("OPTN"), false, Option_Load},  {Tag("EXTN"), true, Extension_Load},   {Tag("SOND"), true, LoadSounds},
    {Tag("AUDO"), true, LoadWaves},     {Tag("SPRT"), true, Sprite_Load},      {Tag("BGND"), true, Background_Load},
    {Tag("PATH"), true, Path_Load},     {Tag("SCPT"), true, Script_Load},      {Tag("FONT"), true, Font_Load},
    {Tag("TMLN"), true, TimeLine_Load}, {Tag("OBJT"), true, Object_Load},      {Tag("ROOM"), true, Room_Load},
    {Tag("DAFL"), true, nullptr},       {Tag("TPAG"), true, KeepTexturePages}, {Tag("TXTR"), true, Texture_Load},
    {Tag("CODE"), false, Code_Patch},   {Tag("FUNC"), false, FUNC_Load},       {Tag("STRG"), false, nullptr},
    {Tag("VARI"), false, nullptr},      {Tag("HELP"), false, nullptr},         {Tag("GLOB"), false, GLOB_Load},
};

}  // namespace

// Takes effect at the next header pre-pass, so it has to be called before GetResolution. The
// returned pointer lets a caller put the earlier one back.
LoaderFunctionRegistration Loader_SetFunctionRegistration(LoaderFunctionRegistration registration)
{
    LoaderFunctionRegistration replaced = s_registration;
    s_registration = registration;
    return replaced;
}

// The range is half open: the base address is inside, the end address is not. Without a base
// address the answer is false for every pointer.
bool MemoryInWad(const void* p)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return g_Loader.g_pWADBaseAddress && b >= g_Loader.g_pWADBaseAddress && b < g_Loader.g_pWADEndAddress;
}

void Loader_ReportDamage(const GameFileView& file)
{
    dbg_csol->Output("Game file is damaged: %s\n",
                     file.Failed() ? file.FaultText().c_str() : "a chunk could not be read");
}

bool Header_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    // Decoding into a local keeps the header read before intact when this one turns out to be
    // damaged.
    KVHeader h;
    if (!DecodeHeader(file, body, size, h)) return false;
    s_header = h;
    g_Loader.g_pKVHeader = &s_header;
    g_Loader.g_wadVersion = h.version;
    g_Loader.Game_Id = h.gameId;
    std::memcpy(g_Loader.Game_GUID, h.guid, 16);
    Room_Set_maxid(h.lastInstanceId);
    Room_Set_maxtileid(h.lastTileId);
    TakeWindowWords(file, h);
    return Room_LoadOrder(file, h);
}

bool GetResolution(uint8_t* buffer, int length)
{
    // A local view, apart from g_Loader.g_GameFile, which LoadGameData sets up for itself.
    GameFileView file(buffer, uint32_t(length));
    // A 1000-byte file must hold 992 in its length word. A mismatch is passed over here because
    // LoadGameData makes the same test and reports it.
    if (length <= int(kContainerHeader) || !ContainerIsWellFormed(file)) return true;
    // Only the pre-pass empties these tables. LoadGameData does not, since its chunk loaders work
    // on what was read here.
    Code_ResetTables();
    ChunkWalk walk(file);
    uint32_t tag = 0, body = 0, size = 0;
    while (walk.Next(tag, body, size)) {
        if (!walk.Check(tag, size)) break;
        if (size == 0) continue;
        char t[5];
        TagText(tag, t);
        file.SetContext(std::string("chunk ") + t);
        if (tag == Tag("GEN7") || tag == Tag("GEN8") || tag == Tag("GENL")) {
            if (!PrePassHeader(file, body, size)) break;
        } else if (tag == Tag("CODE")) {
            log_csol->Output("Code_Load()\n");
            g_ScriptEngine.code.g_fCompiledToVM = true;
            if (!Code_Load(file, body, size)) break;
        } else if (tag == Tag("STRG")) {
            log_csol->Output("ID_STRG\n");
            if (!String_Load(file, body, size)) break;
        } else if (tag == Tag("VARI")) {
            log_csol->Output("VARI_Load()\n");
            if (!VARI_Load(file, body, size)) break;
        }
    }
    // The breaks above do not report anything themselves; faults from the walk and from the
    // loaders are both picked up here.
    if (file.Failed()) {
        Loader_ReportDamage(file);
        return false;
    }
    return true;
}

// Failure comes in two degrees. A fault ends the walk and is reported as damage, while an unknown
// tag only turns the result false and lets the remaining chunks load.
bool LoadGameData(uint8_t* buffer, int length)
{
    log_csol->Output("initialise everything!\n");
    // Every table is emptied before the first chunk, so a resource kind that this file lacks does
    // not keep entries of an earlier game.
    Sound_Reset();
    Sprite_Reset();
    Background_Reset();
    Path_Reset();
    Script_Reset();
    Extension_Reset();
    Font_Reset();
    TimeLine_Reset();
    Object_Reset();
    Room_Reset();
    Option_ResetChunk();
    TPAG_Reset();

    // Set before any loader runs, so that MemoryInWad already answers for this block during the
    // walk.
    g_Loader.g_pWADBaseAddress = buffer;
    g_Loader.g_pWADEndAddress = buffer + length;
    g_Loader.g_GameFile = GameFileView(buffer, uint32_t(length));
    GameFileView& file = g_Loader.g_GameFile;
    if (length <= int(kContainerHeader) || !ContainerIsWellFormed(file)) {
        // Cleared so that the message reported is the one about the container.
        file.ClearFault();
        file.Fault("the container's length word does not match the file's %d bytes", length);
        Loader_ReportDamage(file);
        return false;
    }

    bool ok = true;
    ChunkWalk walk(file);
    uint32_t tag = 0, body = 0, size = 0;
    while (walk.Next(tag, body, size)) {
        char t[5];
        TagText(tag, t);
        // Printed before Check, so a chunk that runs past the file still shows up in the log.
        log_csol->Output("Process Chunk: %s   %d\n", t, int(size));
        if (!walk.Check(tag, size)) break;
        if (size == 0) continue;
        file.SetContext(std::string("chunk ") + t);
        const ChunkRoute* route = nullptr;
        for (const ChunkRoute& r : kRoutes)
            if (r.tag == tag) route = &r;
        if (!route) {
            dbg_csol->Output("unknown Chunk %s:%d\n", t, int32_t(tag));
            ok = false;
            continue;
        }
        // Opened only as a check and then dropped; the loader opens the list again over the same
        // body.
        KVOffsetList list;
        if (route->patchList && !KVOffsetList::Open(file, body, size, list)) break;
        // A loader may return false without giving a reason. The general fault stands in for it,
        // while a fault the loader did record is kept.
        if (route->load && !route->load(file, body, size) && !file.Failed())
            file.Fault("the chunk could not be loaded");
        if (file.Failed()) break;
    }
    file.SetContext("");
    // Waits until the walk is over, whatever order the chunks came in. It can still raise a fault,
    // which the test below catches.
    if (!file.Failed()) Code_CheckResolved(file);
    if (file.Failed()) {
        Loader_ReportDamage(file);
        return false;
    }
    return ok;
}

// The buffer and its length must be in g_Loader already; a length of 0 is reported as a damaged
// file.
bool RunnerLoadWad()
{
    log_csol->Output("LoadGameData()\n");
    return LoadGameData(g_Loader.g_pGameFileBuffer, g_Loader.g_GameFileLength);
}

// What g_Loader owns through raw pointers must be released before the assignment below, which
// would otherwise lose the pointers.
void Loader_Reset()
{
    TPAG_Reset();
    Option_Reset();
    MemoryManager::Free(g_Loader.g_pGameFileName);
    MemoryManager::Free(g_Loader.g_pGameFileBuffer);
    delete g_Loader.g_pGameINI;
    MemoryManager::Free(g_Loader.g_pGameININame);
    MemoryManager::Free(g_Loader.g_pDebugFile);
    MemoryManager::Free(g_Loader.g_pGameDBGName);
    MemoryManager::Free(g_Loader.g_pGameProjectName);
    // Puts every field back to its default, such as the 800 by 480 window. The object is assigned
    // in place, so s_header goes on referring to its header.
    g_Loader = LoaderState{};
    // This flag and the next lie outside LoaderState, so the assignment above does not reach them.
    g_ScriptEngine.code.g_fCompiledToVM = false;
    g_SteamWorkshop = false;
}

// Releasing the block is left to Loader_Reset.
void FINALIZE_Runner_Form()
{
    // The game file's block stays for the whole run: tables and resources point into it.
}
