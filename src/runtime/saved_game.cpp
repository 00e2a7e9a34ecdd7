// Saved games: the save layout (version 850), the save and load entry points and the
// deferred load. A load is read whole into a staging area first and checked (its
// version, that it belongs to this game, every count and room record, the running room
// it names, the digest that follows it); only then does it replace the run, so a refused
// save leaves the game as it was.
#include "runtime/saved_game.h"

#include "foundation/console.h"
#include "foundation/crc.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "gamedata/loader.h"
#include "gamedata/room_table.h"
#include "library/buffer_table.h"
#include "runtime/input.h"
#include "runtime/instance_lists.h"
#include "runtime/live_room.h"
#include "runtime/room_draw.h"
#include "runtime/run_state.h"
#include "script/buffer.h"
#include "script/builtin_args.h"
#include "script/variable_registry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kFileBufferSize = 0x20000;

// The digest written after every save: the tag, the save's length and the CRC-32 of its
// bytes. Readers that know nothing of it stop before it; a save without one (written
// before it was added) still loads.
constexpr char kDigestTag[4] = {'G', 'S', 'U', 'M'};
constexpr int kDigestBytes = 12;

// At most one load waits: a script buffer (by id, looked up when the load is applied, so
// a buffer deleted in between is noticed) or the bytes of a file.
struct LoadQueue {
    int buffer = -1;                // the script buffer queued, -1 for none
    std::unique_ptr<IBuffer> file;  // the bytes of a queued file load
    std::string fileName;           // for the messages
    int version = 0;                // read by the last load attempt
};
LoadQueue s_queue;

// ---- writing

void PutNumber(IBuffer* b, eBuffer_Type type, double v)
{
    b->m_Temp.SetReal(v);
    b->Write(type, &b->m_Temp);
}
void PutInt(IBuffer* b, int v) { PutNumber(b, eBuffer_S32, v); }
void PutBool(IBuffer* b, bool v) { PutNumber(b, eBuffer_S32, v ? 1 : 0); }

// Fields 1 to 22, then each live-room slot's presence and, when present, its record.
void WriteGame(IBuffer* b)
{
    log_csol->Output("#! GAME_SAVE\n");
    PutInt(b, SAVE_GAME_VERSION);
    PutInt(b, g_Loader.Game_Id);
    PutInt(b, g_Run.Current_Room);
    PutInt(b, g_Run.New_Room);
    PutInt(b, g_Run.game.Transition_Kind);
    PutInt(b, g_Run.game.Score);
    PutBool(b, g_Run.Score_ShowCaption);
    PutBool(b, g_Run.Score_ShowCaptionSet);
    b->Write(g_Run.Score_Caption);
    PutInt(b, g_Run.game.Lives);
    PutBool(b, g_Run.Lives_ShowCaption);
    b->Write(g_Run.Lives_Caption);
    PutNumber(b, eBuffer_F64, g_Run.Health);
    PutBool(b, g_Run.Health_ShowCaption);
    b->Write(g_Run.Health_Caption);
    PutInt(b, g_Run.game.Cursor_Sprite);
    PutInt(b, g_Run.game.Cursor_Subimage);
    PutBool(b, g_Run.Draw_Automatic);
    Variable_Global_Serialise(b);
    PutInt(b, int(g_Run.game.Run_Room_List.size()));
    PutInt(b, g_RoomTable.room_maxid);
    PutInt(b, g_RoomTable.room_maxtileid);
    for (const std::unique_ptr<CRunRoom>& room : g_Run.game.Run_Room_List) {
        PutBool(b, room != nullptr);
        if (room) room->Serialise(b);
    }
}

uint32_t Word(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint32_t SaveDigest(const uint8_t* bytes, int length) { return ~CalcCRC(bytes, length); }

// A whole save in a buffer of its own (a growing one from 0): the fields, then its digest.
void WriteSave(IBuffer* b)
{
    WriteGame(b);
    const int length = b->m_Position;
    const uint32_t digest = SaveDigest(b->m_pData, length);
    for (char c : kDigestTag) PutNumber(b, eBuffer_U8, uint8_t(c));
    PutNumber(b, eBuffer_U32, uint32_t(length));
    PutNumber(b, eBuffer_U32, digest);
}

// ---- reading into the staging area

// A managed text owned by the staging area until it is applied.
struct OwnedText {
    char* text = nullptr;
    ~OwnedText() { MemoryManager::Free(text); }
    // Hands the text to a global, releasing the global's old one.
    void MoveTo(char*& target)
    {
        MemoryManager::Free(target);
        target = text;
        text = nullptr;
    }
};

struct SavedGame {
    int gameId = 0, currentRoom = 0, newRoom = 0, transitionKind = 0, score = 0, lives = 0;
    bool showScore = false, showScoreSet = false, showLives = false, showHealth = false, drawAutomatic = true;
    OwnedText scoreCaption, livesCaption, healthCaption;
    double health = 0;
    int cursorSprite = 0, cursorSubimage = 0;
    SavedGlobalScope globals;
    int maxId = 0, maxTileId = 0;
    std::vector<std::unique_ptr<CRunRoom>> rooms;
};

// Typed reads that note a read past the end of the buffer instead of taking a zero.
class SaveReader {
public:
    explicit SaveReader(IBuffer* buffer) : b(buffer) {}
    int Int() { return Trunc_Int32(Number(eBuffer_S32, 4)); }
    bool Bool() { return Number(eBuffer_S32, 4) != 0; }
    double Double() { return Number(eBuffer_F64, 8); }
    void Text(OwnedText& into)
    {
        if (b->Remaining() < 1) ok = false;
        if (ok) into.text = b->ReadString();
    }
    IBuffer* b;
    bool ok = true;

private:
    double Number(eBuffer_Type type, int width)
    {
        if (b->Remaining() < width) ok = false;
        if (!ok) return 0;
        b->Read(type, &b->m_Temp);
        return b->m_Temp.GetReal();
    }
};

// Why a load was refused, for the message; empty when it was not.
std::string ReadGame(IBuffer* buffer, SavedGame& g)
{
    SaveReader r(buffer);
    s_queue.version = r.Int();
    if (!r.ok) return "it is empty";
    if (s_queue.version != SAVE_GAME_VERSION)
        return "it has version " + std::to_string(s_queue.version) + ", not " + std::to_string(SAVE_GAME_VERSION);
    g.gameId = r.Int();
    if (r.ok && g.gameId != g_Loader.Game_Id)
        return "it belongs to another game (id " + std::to_string(g.gameId) + ", this game " +
               std::to_string(g_Loader.Game_Id) + ")";
    g.currentRoom = r.Int();
    g.newRoom = r.Int();
    g.transitionKind = r.Int();
    g.score = r.Int();
    g.showScore = r.Bool();
    g.showScoreSet = r.Bool();
    r.Text(g.scoreCaption);
    g.lives = r.Int();
    g.showLives = r.Bool();
    r.Text(g.livesCaption);
    g.health = r.Double();
    g.showHealth = r.Bool();
    r.Text(g.healthCaption);
    g.cursorSprite = r.Int();
    g.cursorSubimage = r.Int();
    g.drawAutomatic = r.Bool();
    if (!r.ok) return "it is cut short";
    if (!Variable_Global_Read(buffer, &g.globals)) return "its global variables are damaged";
    const int rooms = r.Int();
    g.maxId = r.Int();
    g.maxTileId = r.Int();
    if (!r.ok || rooms < 0 || int64_t(rooms) * 4 > buffer->Remaining())
        return "its room count " + std::to_string(rooms) + " does not fit it";
    if (g.currentRoom < 0 || g.currentRoom >= rooms)
        return "its current room " + std::to_string(g.currentRoom) + " is not one of its " + std::to_string(rooms);
    const bool changeKnown = g.newRoom == ROOM_CHANGE_NONE || g.newRoom == ROOM_CHANGE_END ||
                             g.newRoom == ROOM_CHANGE_RESTART || g.newRoom == ROOM_CHANGE_ABORT ||
                             Room_Exists(g.newRoom);
    if (!changeKnown) return "its pending room change " + std::to_string(g.newRoom) + " names no room";
    g.rooms.resize(size_t(rooms));
    for (int i = 0; i < rooms; ++i) {
        const bool present = r.Bool();
        if (!r.ok) return "it is cut short in its rooms";
        if (!present) continue;
        g.rooms[size_t(i)] = std::make_unique<CRunRoom>();
        if (!g.rooms[size_t(i)]->DeSerialise(buffer)) return "the record of room " + std::to_string(i) + " is damaged";
    }
    CRunRoom* running = g.rooms[size_t(g.currentRoom)].get();
    if (!running) return "it holds no record of its current room " + std::to_string(g.currentRoom);
    if (running->m_width <= 0 || running->m_height <= 0 || running->m_speed <= 0)
        return "its current room has a size or speed of 0 or less";
    // Ids of the room that runs name one instance each.
    std::unordered_set<int> ids;
    auto unique = [&](const CInstance* in) { return in->i_id >= INSTANCE_ID_BASE && ids.insert(in->i_id).second; };
    for (const CInstance* in = running->m_Active.GetFirst(); in; in = CInstanceList::NextOf(in))
        if (!unique(in)) return "its instance id " + std::to_string(in->i_id) + " is not a valid, single id";
    for (const CInstance* in = running->m_Deactive.GetFirst(); in; in = CInstanceChain::NextOf(in))
        if (!unique(in)) return "its instance id " + std::to_string(in->i_id) + " is not a valid, single id";
    return "";
}

// The id counters stay above every restored id, so new instances and tiles never take one.
void RaiseCounters(const SavedGame& g)
{
    g_RoomTable.room_maxid = g.maxId;
    g_RoomTable.room_maxtileid = g.maxTileId;
    for (const std::unique_ptr<CRunRoom>& room : g.rooms) {
        if (!room) continue;
        for (const CInstance* in = room->m_Active.GetFirst(); in; in = CInstanceList::NextOf(in))
            if (in->i_id > g_RoomTable.room_maxid) g_RoomTable.room_maxid = in->i_id;
        for (const CInstance* in = room->m_Deactive.GetFirst(); in; in = CInstanceChain::NextOf(in))
            if (in->i_id > g_RoomTable.room_maxid) g_RoomTable.room_maxid = in->i_id;
        for (int t = 0; t < room->GetTileCount(); ++t)
            if (room->GetTile(t)->id > g_RoomTable.room_maxtileid) g_RoomTable.room_maxtileid = room->GetTile(t)->id;
    }
}

// The checked save replaces the run. The instances of the rooms that do not run stay
// out of their objects' lists and the id table, as those of a persistent room that was
// left; the running room's join them.
void ApplyGame(SavedGame& g)
{
    g_Run.Current_Room = g.currentRoom;
    g_Run.New_Room = g.newRoom;
    g_Run.game.Transition_Kind = g.transitionKind;
    g_Run.game.Score = g.score;
    g_Run.Score_ShowCaption = g.showScore;
    g_Run.Score_ShowCaptionSet = g.showScoreSet;
    g.scoreCaption.MoveTo(g_Run.Score_Caption);
    g_Run.game.Lives = g.lives;
    g_Run.Lives_ShowCaption = g.showLives;
    g.livesCaption.MoveTo(g_Run.Lives_Caption);
    g_Run.Health = g.health;
    g_Run.Health_ShowCaption = g.showHealth;
    g.healthCaption.MoveTo(g_Run.Health_Caption);
    g_Run.game.Cursor_Sprite = g.cursorSprite;
    g_Run.game.Cursor_Subimage = g.cursorSubimage;
    g_Run.Draw_Automatic = g.drawAutomatic;
    Variable_Global_Apply(&g.globals);

    // The change lists name instances that are about to go.
    g_MainLoop.g_InstanceChangeArray.clear();
    g_MainLoop.g_InstanceChangeDepth.clear();
    g_MainLoop.g_InstanceActivateDeactive.clear();
    if (g_Run.Run_Room) {
        g_Run.Run_Room->ClearInstances();
        g_Run.Run_Room->ClearDeactiveInstances();
    }
    g_Run.Run_Room = nullptr;
    g_Run.game.Run_Room_List = std::move(g.rooms);
    RaiseCounters(g);
    Run_Room_Set(g_Run.game.Run_Room_List[size_t(g_Run.Current_Room)].get());
    g_Run.Run_Room->JoinInstances();
    Draw_Room_SetSize();
    IO_Clear();
}

// What follows a save of `length` bytes: why it is refused, or empty. Bytes that do not
// start with the digest's tag belong to whatever the save was kept with.
std::string CheckDigest(const uint8_t* save, int length, int remaining, int* digestLength)
{
    *digestLength = 0;
    const uint8_t* after = save + length;
    if (remaining <= 0 || std::memcmp(after, kDigestTag, size_t(std::min(remaining, 4))) != 0) return "";
    if (remaining < kDigestBytes) return "its digest is cut short";
    if (Word(after + 4) != uint32_t(length) || Word(after + 8) != SaveDigest(save, length))
        return "its digest does not match its bytes: it is damaged";
    *digestLength = kDigestBytes;
    return "";
}

// Reads the save that starts at the buffer's position from a plain view of the bytes
// (whatever the buffer's format); a save that loads moves the position past itself and
// its digest, a refused one leaves the buffer as it was. A file holds one save, so a
// digest at its very end is checked before anything is read: a damaged byte that would
// lead the reading astray is found too.
std::string ReadFromBuffer(IBuffer* source, SavedGame& g, bool wholeFile)
{
    const int start = source->m_Position < 0 ? 0 : source->m_Position;
    const int length = source->m_Size > start ? source->m_Size - start : 0;
    const uint8_t* bytes = source->m_pData + start;
    const uint8_t* tail = wholeFile && length >= kDigestBytes ? bytes + length - kDigestBytes : nullptr;
    const bool digestAtEnd = tail && std::memcmp(tail, kDigestTag, sizeof kDigestTag) == 0 &&
                             Word(tail + 4) == uint32_t(length - kDigestBytes);
    if (digestAtEnd && Word(tail + 8) != SaveDigest(bytes, length - kDigestBytes))
        return "its digest does not match its bytes: it is damaged";
    Buffer_Standard copy(source->m_pData + start, length, eBuffer_Format_Fixed, 1, false);
    std::string refused = ReadGame(&copy, g);
    if (!refused.empty()) return refused;
    if (digestAtEnd && copy.m_Position != length - kDigestBytes) return "it does not end where its digest says";
    int digestLength = 0;
    refused = CheckDigest(bytes, copy.m_Position, length - copy.m_Position, &digestLength);
    if (refused.empty()) source->m_Position = start + copy.m_Position + digestLength;
    return refused;
}

bool Refuse(const std::string& reason)
{
    dbg_csol->Output("Load game failed: the saved game is refused: %s\n", reason.c_str());
    return false;
}

}  // namespace

// The save is made apart and copied into the script buffer whole (bytes as they are,
// whatever the buffer's alignment), so a buffer that cannot take it is left untouched.
bool Command_SaveGame(int buffer)
{
    IBuffer* b = GetIBuffer(buffer);
    if (!b) {
        dbg_csol->Output("Save game failed: no buffer %d\n", buffer);
        return false;
    }
    Buffer_Standard save(kFileBufferSize, eBuffer_Format_Grow, 1);
    WriteSave(&save);
    const int length = save.m_Position;
    const int start = b->m_Position < 0 ? 0 : b->m_Position;
    const int64_t end = int64_t(start) + length;
    if (end > b->m_Size && b->m_Format == eBuffer_Format_Grow && end <= INT32_MAX) b->Resize(int(end));
    const bool wraps = b->m_Format == eBuffer_Format_Wrap && b->m_Size >= length;
    if (end > b->m_Size && !wraps) {
        dbg_csol->Output("Save game failed: buffer %d has no room for the %d bytes of the saved game\n", buffer,
                         length);
        return false;
    }
    for (int i = 0; i < length; ++i) b->m_pData[(int64_t(start) + i) % b->m_Size] = save.m_pData[i];
    b->m_Position = int(wraps ? end % b->m_Size : end);
    return true;
}

bool Command_SaveGame(const char* name)
{
    Buffer_Standard buffer(kFileBufferSize, eBuffer_Format_Grow, 1);
    WriteSave(&buffer);
    // A save the load would refuse is not written over one it would take.
    if (buffer.m_Position > SAVE_GAME_FILE_LIMIT) {
        dbg_csol->Output("Save game failed: the saved game is %d bytes, more than the %d a save file may hold\n",
                         buffer.m_Position, SAVE_GAME_FILE_LIMIT);
        return false;
    }
    if (!name || !LoadSave::WriteFileReplacing(name, buffer.m_pData, buffer.m_Position)) {
        dbg_csol->Output("Save game failed: \"%s\" could not be written\n", name ? name : "");
        return false;
    }
    return true;
}

bool Command_LoadGame(int buffer)
{
    if (s_queue.file) {
        dbg_csol->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    if (!GetIBuffer(buffer)) {
        dbg_csol->Output("WARNING: No buffer available for %d\n", buffer);
        return false;
    }
    s_queue.buffer = buffer;
    return true;
}

bool Command_LoadGame(const char* name)
{
    if (s_queue.file) {
        dbg_csol->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    int size = 0;
    int64_t length = -1;
    char* bytes = name ? LoadSave::ReadSaveFile(name, &size, SAVE_GAME_FILE_LIMIT, &length) : nullptr;
    if (!bytes && length > SAVE_GAME_FILE_LIMIT) {
        dbg_csol->Output("Load game failed: the saved game \"%s\" is refused: it is %lld bytes, more than the %d a "
                         "save file may hold\n",
                         name, static_cast<long long>(length), SAVE_GAME_FILE_LIMIT);
        return false;
    }
    if (!bytes) {
        dbg_csol->Output("Load game failed: there is no saved game \"%s\"\n", name ? name : "");
        return false;
    }
    // The buffer takes the block read: the bytes are never copied.
    s_queue.file = std::make_unique<Buffer_Standard>(bytes, size, eBuffer_Format_Fixed, 1, true);
    s_queue.fileName = name;
    s_queue.buffer = -1;
    return true;
}

bool Check_LoadGameState()
{
    if (!s_queue.file && s_queue.buffer < 0) return false;
    std::unique_ptr<IBuffer> file = std::move(s_queue.file);
    const int id = s_queue.buffer;
    s_queue.buffer = -1;
    log_csol->Output("#! GAME_LOAD\n");
    IBuffer* source = file ? file.get() : GetIBuffer(id);
    if (!source) return Refuse("buffer " + std::to_string(id) + " was deleted before the load");
    SavedGame game;
    const std::string refused = ReadFromBuffer(source, game, file != nullptr);
    if (!refused.empty()) return Refuse(refused);
    ApplyGame(game);
    return true;
}

bool SaveGame_Check(IBuffer* buffer, bool asFile)
{
    SavedGame game;
    return ReadFromBuffer(buffer, game, asFile).empty();
}

void SaveGame_Reset() { s_queue = LoadQueue(); }
