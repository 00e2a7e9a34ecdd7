// Saved games below the built-ins: the layout's live-room slots, a load that replaces the
// run at once and completely, saves cut short or with damaged fields refused without any
// change, the queue's rules, and the writes that must never leave half a save behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/crc.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "gamedata/loader.h"
#include "gamedata/room_table.h"
#include "library/buffer_table.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "runtime/saved_game.h"
#include "script/buffer.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "support/resource_game.h"
#include "support/save_area.h"
#include "support/script_harness.h"

namespace {

// A loaded game of three rooms (id 77); live rooms 0 and 2, room 2 running.
class SavedGames : public testing::Test {
protected:
    void SetUp() override
    {
        ScriptHarness_Init();
        m_area = std::make_unique<TempSaveArea>("saves");
        gamepack::Project p = resfix::Game();
        p.name = "saves";
        p.gameId = 77;
        for (const char* name : {"room1", "room2"}) {
            gamepack::Room r = p.rooms[0];
            r.name = name;
            p.rooms.push_back(r);
        }
        resfix::Load(p);
        ResetScriptState();
        SaveGame_Reset();
        g_Run.game.Run_Room_List.clear();
        g_Run.game.Run_Room_List.resize(3);
        for (int i : {0, 2}) {
            g_Run.game.Run_Room_List[size_t(i)] = std::make_unique<CRunRoom>();
            g_Run.game.Run_Room_List[size_t(i)]->m_width = 100 + i;
        }
        g_RoomTable.room_maxid = 100000;
        g_RoomTable.room_maxtileid = 10000000;
        CRunRoom* other = g_Run.game.Run_Room_List[0].get();
        other->AddInstance(1, 1, -1);  // 100001, in a room that does not run
        Instance_Unregister(other->m_Active.GetFirst());
        g_Run.game.Run_Room_List[2]->SetCaption("Two");
        g_Run.Current_Room = 2;
        g_Run.Run_Room = g_Run.game.Run_Room_List[2].get();
        first = g_Run.Run_Room->AddInstance(10, 20, -1);   // 100002
        second = g_Run.Run_Room->AddInstance(30, 40, -1);  // 100003
        RValue tag = RValue::String("saved");
        second->m_variables.SetVar(Variable_FindName("save_test_tag"), 0, &tag);
        tag.Free();
        RValue g(5);
        Variable_Global_SetVar(Variable_FindName("save_test_global"), 0, &g);
        for (char** caption : {&g_Run.Score_Caption, &g_Run.Lives_Caption, &g_Run.Health_Caption}) {
            MemoryManager::Free(*caption);
            *caption = nullptr;
        }
        g_Run.game.Score = 12;
        g_Run.game.Lives = 3;
        g_Run.Health = 50.5;
        g_Run.New_Room = ROOM_CHANGE_NONE;
    }
    void TearDown() override
    {
        m_area.reset();
        SaveGame_Reset();
        g_Run.Run_Room = nullptr;
        g_Run.game.Run_Room_List.clear();
        g_Run.New_Room = ROOM_CHANGE_NONE;
        g_Run.game.Score = 0;
    }

    // The save as its bytes, made through a script buffer.
    std::vector<uint8_t> Save()
    {
        const int id = CreateBuffer(16, eBuffer_Format_Grow, 1);
        ConsoleCapture quiet;
        EXPECT_TRUE(Command_SaveGame(id));
        IBuffer* b = GetIBuffer(id);
        std::vector<uint8_t> bytes(b->m_pData, b->m_pData + b->m_Position);
        FreeIBuffer(id);
        return bytes;
    }
    // Queues the bytes as a script buffer and applies the load; the console's text.
    std::string Load(const std::vector<uint8_t>& bytes, bool* applied = nullptr)
    {
        const int id = CreateBuffer(int(bytes.size()), eBuffer_Format_Fixed, 1);
        if (!bytes.empty()) std::memcpy(GetIBuffer(id)->m_pData, bytes.data(), bytes.size());
        ConsoleCapture console;
        EXPECT_TRUE(Command_LoadGame(id));
        const bool done = Check_LoadGameState();
        if (applied) *applied = done;
        if (!done) {
            EXPECT_EQ(GetIBuffer(id)->m_Position, 0) << "a refused save leaves its buffer as it was";
        }
        FreeIBuffer(id);
        return console.Text();
    }
    double Global(const char* name)
    {
        RValue out;
        Variable_Global_GetVar(Variable_FindName(name), 0, &out);
        return out.GetReal();
    }

    // What a refused load must leave exactly as it was.
    struct Snapshot {
        CRoom* room;
        CInstance *first, *second;
        int score, lives, maxid, maxtileid, current;
        double health, global;
        size_t slots;
    };
    Snapshot Take()
    {
        return {g_Run.Run_Room,   Instance_Find(100002),      Instance_Find(100003),          g_Run.game.Score,
                g_Run.game.Lives, g_RoomTable.room_maxid,     g_RoomTable.room_maxtileid,     g_Run.Current_Room,
                g_Run.Health,     Global("save_test_global"), g_Run.game.Run_Room_List.size()};
    }
    void ExpectUnchanged(const Snapshot& s, const std::string& what)
    {
        EXPECT_EQ(g_Run.Run_Room, s.room) << what;
        EXPECT_EQ(Instance_Find(100002), s.first) << what;
        EXPECT_EQ(Instance_Find(100003), s.second) << what;
        EXPECT_EQ(g_Run.Run_Room->m_Active.GetCount(), 2) << what;
        EXPECT_EQ(g_Run.game.Score, s.score) << what;
        EXPECT_EQ(g_Run.game.Lives, s.lives) << what;
        EXPECT_EQ(g_Run.Health, s.health) << what;
        EXPECT_EQ(g_RoomTable.room_maxid, s.maxid) << what;
        EXPECT_EQ(g_RoomTable.room_maxtileid, s.maxtileid) << what;
        EXPECT_EQ(g_Run.Current_Room, s.current) << what;
        EXPECT_EQ(g_Run.game.Run_Room_List.size(), s.slots) << what;
        EXPECT_EQ(Global("save_test_global"), s.global) << what;
    }

    std::unique_ptr<TempSaveArea> m_area;
    CInstance* first = nullptr;
    CInstance* second = nullptr;
};

// The field layout: 18 header fields, the global scope, the room count and id counters,
// then one presence word per live-room slot, each 1 followed by that room's record.
TEST_F(SavedGames, EveryLiveRoomSlotHasAPresenceWord)
{
    g_Run.game.Run_Room_List.resize(5);
    g_Run.game.Run_Room_List[0]->ClearInstances();
    g_Run.game.Run_Room_List[1] = std::move(g_Run.game.Run_Room_List[0]);
    g_Run.game.Run_Room_List[3] = std::move(g_Run.game.Run_Room_List[2]);
    g_Run.Current_Room = 3;
    const std::vector<uint8_t> bytes = Save();
    Buffer_Standard globals(16, eBuffer_Format_Grow, 1);
    Variable_Global_Serialise(&globals);
    // version .. draw automatic: 14 words, one double and three absent texts (2 bytes each)
    const size_t rooms = 14 * 4 + 8 + 3 * 2 + size_t(globals.m_Position);
    auto word = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    };
    ASSERT_GT(bytes.size(), rooms + 12);
    EXPECT_EQ(word(0), SAVE_GAME_VERSION);
    EXPECT_EQ(word(4), 77) << "the game id";
    EXPECT_EQ(word(8), 3) << "the current room";
    EXPECT_EQ(word(rooms), 5);
    EXPECT_EQ(word(rooms + 4), g_RoomTable.room_maxid);
    EXPECT_EQ(word(rooms + 8), g_RoomTable.room_maxtileid);
    size_t at = rooms + 12;
    for (int slot = 0; slot < 5; ++slot) {
        const bool present = slot == 1 || slot == 3;
        ASSERT_EQ(word(at), present ? 1 : 0) << "slot " << slot;
        at += 4;
        if (!present) continue;
        Buffer_Standard record(16, eBuffer_Format_Grow, 1);
        g_Run.game.Run_Room_List[size_t(slot)]->Serialise(&record);
        ASSERT_LE(at + size_t(record.m_Position), bytes.size());
        EXPECT_EQ(std::memcmp(&bytes[at], record.m_pData, size_t(record.m_Position)), 0) << "room " << slot;
        at += size_t(record.m_Position);
    }
    // Then the digest: its tag, the save's length and the CRC-32 of the save's bytes.
    ASSERT_EQ(at + 12, bytes.size());
    EXPECT_EQ(std::string(bytes.begin() + long(at), bytes.begin() + long(at) + 4), "GSUM");
    EXPECT_EQ(size_t(word(at + 4)), at);
    EXPECT_EQ(uint32_t(word(at + 8)), ~CalcCRC(bytes.data(), int(at)));
}

// A load replaces the whole run at once: the saved rooms, the running room's instances
// live again under their ids, the others out of the id table, the counters as saved.
TEST_F(SavedGames, ALoadReplacesTheRun)
{
    const std::vector<uint8_t> bytes = Save();
    const int savedMaxId = g_RoomTable.room_maxid;
    g_Run.game.Score = 99;
    g_Run.Current_Room = 0;
    CRoom* const before = g_Run.Run_Room;
    g_Run.Run_Room->AddInstance(0, 0, -1);
    RValue g(6);
    Variable_Global_SetVar(Variable_FindName("save_test_global"), 0, &g);

    bool applied = false;
    const std::string console = Load(bytes, &applied);
    ASSERT_TRUE(applied) << console;
    EXPECT_NE(console.find("#! GAME_LOAD"), std::string::npos);
    EXPECT_EQ(g_Run.game.Score, 12);
    EXPECT_EQ(g_Run.game.Lives, 3);
    EXPECT_EQ(g_Run.Health, 50.5);
    EXPECT_EQ(Global("save_test_global"), 5);
    EXPECT_EQ(g_Run.Current_Room, 2);
    ASSERT_EQ(g_Run.Run_Room, g_Run.game.Run_Room_List[2].get());
    EXPECT_NE(g_Run.Run_Room, before);
    EXPECT_STREQ(g_Run.Run_Room->GetCaption(), "Two");
    EXPECT_EQ(g_Run.Run_Room->m_Active.GetCount(), 2);
    CInstance* restored = Instance_Find(100003);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->i_x, 30);
    RValue tag;
    ASSERT_TRUE(restored->m_variables.GetVar(Variable_FindName("save_test_tag"), 0, &tag));
    EXPECT_STREQ(tag.GetString(), "saved");
    tag.Free();
    EXPECT_EQ(Instance_Find(100001), nullptr) << "a room that does not run keeps its instances out of the table";
    EXPECT_EQ(g_Run.game.Run_Room_List[0]->m_Active.GetCount(), 1);
    EXPECT_EQ(g_Run.game.Run_Room_List[1], nullptr);
    EXPECT_EQ(g_RoomTable.room_maxid, savedMaxId);
    EXPECT_EQ(g_Run.Run_Room->AddInstance(0, 0, -1)->i_id, savedMaxId + 1) << "the next id follows the saved counter";
}

// A save cut anywhere, its digest included, is refused and changes nothing; the whole
// one loads, and so does one without its digest, as saves were written before it.
TEST_F(SavedGames, ASaveCutShortIsRefusedWithoutAChange)
{
    const std::vector<uint8_t> bytes = Save();
    std::vector<uint8_t> whole = bytes;
    Buffer_Standard view(whole.data(), int(whole.size()), eBuffer_Format_Fixed, 1, false);
    ASSERT_TRUE(SaveGame_Check(&view));
    const size_t digest = bytes.size() - 12;
    std::vector<uint8_t> undigested(bytes.begin(), bytes.begin() + long(digest));
    Buffer_Standard old(undigested.data(), int(undigested.size()), eBuffer_Format_Fixed, 1, false);
    EXPECT_TRUE(SaveGame_Check(&old));
    std::vector<size_t> cuts;
    for (size_t n = 0; n < 100; ++n) cuts.push_back(n);
    for (size_t n = 100; n < bytes.size(); n += 211) cuts.push_back(n);
    for (size_t n = bytes.size() - 300; n < bytes.size(); ++n)
        if (n != digest) cuts.push_back(n);
    const Snapshot s = Take();
    for (size_t cut : cuts) {
        bool applied = true;
        const std::string console = Load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)), &applied);
        EXPECT_FALSE(applied) << "cut at " << cut;
        EXPECT_NE(console.find("Load game failed"), std::string::npos) << "cut at " << cut;
        ExpectUnchanged(s, "cut at " + std::to_string(cut));
        if (HasFailure()) break;
    }
}

// Saves whose fields say something impossible, or that belong to another game.
TEST_F(SavedGames, DamagedOrForeignSavesAreRefused)
{
    const std::vector<uint8_t> good = Save();
    Buffer_Standard globals(16, eBuffer_Format_Grow, 1);
    Variable_Global_Serialise(&globals);
    const size_t rooms = 14 * 4 + 8 + 3 * 2 + size_t(globals.m_Position);
    const size_t firstRecord = rooms + 12 + 4;  // slot 0's record
    Buffer_Standard room0(16, eBuffer_Format_Grow, 1);
    g_Run.game.Run_Room_List[0]->Serialise(&room0);
    const size_t slot2 = firstRecord + size_t(room0.m_Position) + 4;  // past slot 1's word
    // The running room's record: its caption, six numbers, code text, layers, views,
    // the tile count, the instance count, then the first instance's id.
    const size_t running = slot2 + 4;
    const size_t firstId = running + 4 + 6 * 4 + 2 + kRoomLayers * 13 * 4 + 4 + kRoomViews * 16 * 4 + 4 + 4;
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        const char* message;
    } cases[] = {
        {"another version", 0, 849, "it has version 849, not 850"},
        {"another game", 4, 78, "it belongs to another game (id 78, this game 77)"},
        {"a current room past the slots", 8, 3, "its current room 3 is not one of its 3"},
        {"a current room without a record", 8, 1, "it holds no record of its current room 1"},
        {"a negative current room", 8, -1, "its current room -1 is not one of its 3"},
        {"a pending change to no room", 12, 12345, "its pending room change 12345 names no room"},
        {"a room count beyond the file", rooms, 1 << 28, "its room count 268435456 does not fit it"},
        {"a negative room count", rooms, -2, "its room count -2 does not fit it"},
        {"a room width of 0", running + 4, 0, "its current room has a size or speed of 0 or less"},
        {"an instance id below 100000", firstId, 5, "its instance id 5 is not a valid, single id"},
        {"an instance count beyond the record", firstId - 4, 1000000, "the record of room 2 is damaged"},
        {"two instances of one id", firstId, 100003, "its instance id 100003 is not a valid, single id"},
    };
    int32_t check;
    std::memcpy(&check, &good[firstId], 4);
    ASSERT_EQ(check, 100002) << "the first instance's id is where the case table expects it";
    const Snapshot s = Take();
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[c.at], &c.value, 4);
        bool applied = true;
        const std::string console = Load(bytes, &applied);
        EXPECT_FALSE(applied) << c.what;
        EXPECT_NE(console.find(std::string("Load game failed: the saved game is refused: ") + c.message),
                  std::string::npos)
            << c.what << ": " << console;
        ExpectUnchanged(s, c.what);
    }
}

// A save file with any byte changed is refused by its digest, before its fields are
// read; in a buffer, where other bytes may follow a save, a changed digest is refused.
TEST_F(SavedGames, ADamagedSaveIsRefusedByItsDigest)
{
    const std::vector<uint8_t> good = Save();
    std::vector<size_t> places;
    for (size_t at = 0; at < good.size(); at += at < 64 ? 1 : 37) places.push_back(at);
    for (size_t at = good.size() - 16; at < good.size(); ++at) places.push_back(at);
    for (size_t at : places) {
        const Snapshot s = Take();
        std::vector<uint8_t> bytes = good;
        bytes[at] ^= uint8_t(1u << (at % 8));
        ASSERT_TRUE(LoadSave::WriteFile("damaged.sav", bytes.data(), int(bytes.size())));
        ConsoleCapture console;
        ASSERT_TRUE(Command_LoadGame("damaged.sav"));
        const bool tag = at >= good.size() - 12 && at < good.size() - 8;
        // A changed tag leaves a whole save without a digest, whose bytes are as saved.
        EXPECT_EQ(Check_LoadGameState(), tag) << "byte " << at;
        if (!tag) {
            EXPECT_NE(console.Text().find("Load game failed: the saved game is refused: "), std::string::npos)
                << "byte " << at;
            ExpectUnchanged(s, "byte " + std::to_string(at));
        }
        if (HasFailure()) break;
    }
    std::vector<uint8_t> bytes = good;
    bytes.back() ^= 0x10;
    bytes.push_back(0);  // what a script put after its save
    bool applied = true;
    const std::string console = Load(bytes, &applied);
    EXPECT_FALSE(applied);
    EXPECT_NE(console.find("its digest does not match its bytes: it is damaged"), std::string::npos) << console;
}

// A save file larger than a save may be is refused with a line, and nothing is read.
TEST_F(SavedGames, ASaveFileBeyondItsLimitIsRefused)
{
    char path[kFileNameBufferSize];
    LoadSave::_GetSaveFileName(path, sizeof path, "huge.sav");
    ASSERT_TRUE(LoadSave::WriteFile("huge.sav", "x", 1));
    ASSERT_EQ(truncate(path, off_t(SAVE_GAME_FILE_LIMIT) + 1), 0);
    ConsoleCapture console;
    EXPECT_FALSE(Command_LoadGame("huge.sav"));
    EXPECT_NE(console.Text().find("Load game failed: the saved game \"huge.sav\" is refused: it is 268435457 bytes, "
                                  "more than the 268435456 a save file may hold"),
              std::string::npos)
        << console.Text();
    EXPECT_FALSE(Check_LoadGameState());
}

TEST_F(SavedGames, TheQueueHoldsOneLoad)
{
    const std::vector<uint8_t> bytes = Save();
    ASSERT_TRUE(LoadSave::WriteFile("queue.sav", bytes.data(), int(bytes.size())));
    ConsoleCapture console;
    EXPECT_FALSE(Command_LoadGame(12345));
    EXPECT_NE(console.Text().find("WARNING: No buffer available for 12345"), std::string::npos);
    EXPECT_FALSE(Command_LoadGame("not_there.sav"));
    EXPECT_NE(console.Text().find("Load game failed: there is no saved game \"not_there.sav\""), std::string::npos);
    EXPECT_FALSE(Check_LoadGameState()) << "a missing file queues nothing";

    // A file load blocks every other load until it is applied.
    EXPECT_TRUE(Command_LoadGame("queue.sav"));
    const int id = CreateBuffer(4, eBuffer_Format_Grow, 1);
    EXPECT_FALSE(Command_LoadGame("queue.sav"));
    EXPECT_FALSE(Command_LoadGame(id));
    EXPECT_NE(console.Text().find("WARNING: Load game being ignored due to load game already queued"),
              std::string::npos);
    g_Run.game.Score = 40;
    EXPECT_TRUE(Check_LoadGameState());
    EXPECT_EQ(g_Run.game.Score, 12);
    EXPECT_FALSE(Check_LoadGameState()) << "applied once";

    // A buffer load may be replaced by another; a buffer deleted before the load is noticed.
    EXPECT_TRUE(Command_LoadGame(id));
    FreeIBuffer(id);
    EXPECT_FALSE(Check_LoadGameState());
    EXPECT_NE(console.Text().find("Load game failed: the saved game is refused: buffer " + std::to_string(id) +
                                  " was deleted before the load"),
              std::string::npos);
}

// A file save that cannot be completed leaves the old file whole; a buffer too small for
// the save is left untouched.
TEST_F(SavedGames, AFailedSaveLeavesTheOldOneWhole)
{
    ConsoleCapture console;
    ASSERT_TRUE(Command_SaveGame("keep.sav"));
    int size = 0;
    char* before = LoadSave::ReadSaveFile("keep.sav", &size);
    ASSERT_NE(before, nullptr);
    const std::string old(before, size_t(size));
    MemoryManager::Free(before);

    char path[kFileNameBufferSize];
    LoadSave::_GetSaveFileName(path, sizeof path, "keep.sav.new");
    ASSERT_EQ(mkdir(path, 0700), 0) << path;  // the new file cannot be made
    g_Run.game.Score = 1234;
    EXPECT_FALSE(Command_SaveGame("keep.sav"));
    EXPECT_NE(console.Text().find("Save game failed: \"keep.sav\" could not be written"), std::string::npos);
    char* after = LoadSave::ReadSaveFile("keep.sav", &size);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(std::string(after, size_t(size)), old);
    MemoryManager::Free(after);
    rmdir(path);

    const int small = CreateBuffer(64, eBuffer_Format_Fixed, 1);
    std::memset(GetIBuffer(small)->m_pData, 0xAB, 64);
    EXPECT_FALSE(Command_SaveGame(small));
    EXPECT_NE(console.Text().find("Save game failed: buffer " + std::to_string(small) + " has no room"),
              std::string::npos);
    EXPECT_EQ(GetIBuffer(small)->m_Position, 0);
    EXPECT_EQ(GetIBuffer(small)->m_pData[63], 0xAB);
    FreeIBuffer(small);
    EXPECT_FALSE(Command_SaveGame(99999));
}

// The built-ins act only on one argument of their kind, and answer -1 whatever happens.
TEST_F(SavedGames, TheBuiltInsTakeOneArgumentOfTheirKind)
{
    struct Case {
        const char* program;
        bool saves;
    } cases[] = {
        {"return game_save(5);", false},
        {"return game_save_buffer('b');", false},
        {"return game_load(5);", false},
        {"return game_save('named.sav');", true},
        {"global.b = buffer_create(16, 1, 1); return game_save_buffer(global.b);", true},
    };
    for (const Case& c : cases) {
        const ScriptRun r = RunProgram(c.program);
        EXPECT_EQ(r.real, -1) << c.program;
        EXPECT_EQ(r.output.find("#! GAME_SAVE") != std::string::npos, c.saves) << c.program << r.output;
    }
    EXPECT_TRUE(LoadSave::SaveFileExists("named.sav"));
    EXPECT_EQ(RunProgram("buffer_seek(global.b, 0, 0); return game_load_buffer(global.b);").real, -1);
    ConsoleCapture quiet;
    EXPECT_TRUE(Check_LoadGameState()) << "the buffer was queued";
}

}  // namespace
