// The room table, the room order and the id counters.
#include "gamedata/room_table.h"

#include "foundation/memory_manager.h"
#include "gamedata/loader.h"
#include "gamedata/room.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/error.h"

#include <cstdio>

// Keeps the room resources in two parallel vectors, items and names, that share one index and grow
// together, with the room order beside them as a list of such indices. Room_Load fills the
// vectors, Room_LoadOrder fills the order, and Room_Prepare then compiles creation code where the
// game still needs it. Rooms that are loaded, added, duplicated or assigned all come from
// s_makeRoom, so a maker installed later does not change the rooms already made. Lookups by index
// pass through Room_Exists, which refuses indices out of range and empty slots alike.
RoomTableState g_RoomTable;

namespace {

std::unique_ptr<CRoom> MakePlainRoom() { return std::make_unique<CRoom>(); }

RoomMaker s_makeRoom = MakePlainRoom;

}  // namespace

RoomMaker Room_SetMaker(RoomMaker maker)
{
    RoomMaker replaced = s_makeRoom;
    // Null puts the plain maker back, so s_makeRoom can be called without a check.
    s_makeRoom = maker ? maker : MakePlainRoom;
    return replaced;
}

void Room_Reset() { g_RoomTable = RoomTableState{}; }

bool Room_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    g_RoomTable.g_RoomItems.clear();
    g_RoomTable.g_RoomNames.clear();
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    // Sized up front so that a position in the file's list is the room index. Offsets 400, 0, 900
    // give rooms 0 and 2, and slot 1 stays null with an empty name.
    g_RoomTable.g_RoomItems.resize(list.Count());
    g_RoomTable.g_RoomNames.resize(list.Count());
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const uint32_t record = list.At(i);
        if (record == 0) continue;
        std::unique_ptr<CRoom> room = s_makeRoom();
        // A failure ends the load with the earlier rooms still in the table and the later slots
        // null.
        if (!room->LoadFromChunk(file, record)) return false;
        g_RoomTable.g_RoomNames[i] = room->GetName() ? room->GetName() : "";
        g_RoomTable.g_RoomItems[i] = std::move(room);
    }
    return true;
}

bool Room_LoadOrder(GameFileView& file, const KVHeader& header)
{
    // The header decoder has checked that the whole order lies inside the header chunk.
    const uint32_t count = file.u32(header.roomOrderOffset);
    g_RoomTable.g_RoomList.assign(count, -1);
    // The count takes the first four bytes and the entries follow it, so entry 2 is read at offset
    // + 12.
    for (uint32_t i = 0; i < count; ++i) g_RoomTable.g_RoomList[i] = file.s32(header.roomOrderOffset + 4 + 4 * i);
    return !file.Failed();
}

void Room_Set_maxid(int id) { g_RoomTable.room_maxid = id; }

void Room_Set_maxtileid(int id) { g_RoomTable.room_maxtileid = id; }

namespace {

bool CompileOrReport(CCode* code, const char* name)
{
    if (code->Compile(name)) return true;
    const char* error = g_Errors.Code_Error_String ? g_Errors.Code_Error_String : "";
    const int n = std::snprintf(nullptr, 0, "COMPILATION ERROR in room script\n%s", error);
    // The first snprintf only measures; its result leaves out the terminator, hence n + 1. The
    // error is shown whole, whatever its length.
    char* message = static_cast<char*>(MemoryManager::Alloc(size_t(n) + 1, __FILE__, __LINE__, false));
    std::snprintf(message, size_t(n) + 1, "COMPILATION ERROR in room script\n%s", error);
    Error_Show(message, false);
    MemoryManager::Free(message);
    return false;
}

}  // namespace

bool Room_Prepare()
{
    if (g_ScriptEngine.code.g_fCompiledToVM) return true;
    char name[512];
    for (const std::unique_ptr<CRoom>& room : g_RoomTable.g_RoomItems) {
        if (!room) continue;
        const char* roomName = room->GetName() ? room->GetName() : "";
        if (room->GetCodeText() && *room->GetCodeText() && room->GetCode()) {
            std::snprintf(name, sizeof name, "Room.%s", roomName);
            if (!CompileOrReport(room->GetCode(), name)) return false;
        }
        if (!room->GetStorage()) continue;
        int j = 0;
        for (const RRoomInstance& in : room->GetStorage()->instances) {
            if (in.code) {
                std::snprintf(name, sizeof name, "Instance.%s.%d", roomName, j);
                if (!CompileOrReport(in.code, name)) return false;
            }
            // Counts instances without code too, so the number in the script name is the position
            // in the stored list.
            ++j;
        }
    }
    return true;
}

int Room_Number() { return int(g_RoomTable.g_RoomItems.size()); }

bool Room_Exists(int index) { return index >= 0 && index < Room_Number() && g_RoomTable.g_RoomItems[size_t(index)]; }

CRoom* Room_Data(int index) { return Room_Exists(index) ? g_RoomTable.g_RoomItems[size_t(index)].get() : nullptr; }

const char* Room_Name(int index)
{
    return Room_Exists(index) ? g_RoomTable.g_RoomNames[size_t(index)].c_str() : "<undefined>";
}

int Room_Find(const char* name)
{
    if (!name) return -1;
    // Names are compared exactly and the lowest index wins among equal ones. Empty slots are
    // skipped, so their empty names never match.
    for (int i = 0; i < Room_Number(); ++i)
        if (g_RoomTable.g_RoomItems[size_t(i)] && g_RoomTable.g_RoomNames[size_t(i)] == name) return i;
    return -1;
}

namespace {

int AppendRoom(std::unique_ptr<CRoom> room)
{
    // Taken before the push, the old size is the new room's index: a table of 12 slots gives 12
    // and "__newroom12".
    const int index = Room_Number();
    g_RoomTable.g_RoomItems.push_back(std::move(room));
    g_RoomTable.g_RoomNames.push_back("__newroom" + std::to_string(index));
    return index;
}

}  // namespace

int Room_Add()
{
    std::unique_ptr<CRoom> room = s_makeRoom();
    room->CreateWADStorage();
    return AppendRoom(std::move(room));
}

int Room_Duplicate(int index)
{
    if (!Room_Exists(index)) return -1;
    std::unique_ptr<CRoom> room = s_makeRoom();
    room->Assign(Room_Data(index), false, false);
    return AppendRoom(std::move(room));
}

bool Room_Assign(int index, int source)
{
    if (!Room_Exists(index) || !Room_Exists(source)) return false;
    if (index == source) return true;
    std::unique_ptr<CRoom> room = s_makeRoom();
    room->Assign(Room_Data(source), true, false);
    // The old room is destroyed here, so pointers to it from Room_Data end with this line. The
    // name table is not touched: the slot keeps its own name, not the source's.
    g_RoomTable.g_RoomItems[size_t(index)] = std::move(room);
    return true;
}

int Room_First() { return g_RoomTable.g_RoomList.empty() ? -1 : g_RoomTable.g_RoomList.front(); }

int Room_Last() { return g_RoomTable.g_RoomList.empty() ? -1 : g_RoomTable.g_RoomList.back(); }

int Room_Previous(int room)
{
    // Starts at 1 because the first room has nothing before it. For a room listed twice, the
    // earliest match from there decides.
    for (size_t i = 1; i < g_RoomTable.g_RoomList.size(); ++i)
        if (g_RoomTable.g_RoomList[i] == room) return g_RoomTable.g_RoomList[i - 1];
    return -1;
}

int Room_Next(int room)
{
    // Searches backwards, so the last listing that has a successor decides: in the order 3, 5, 3,
    // 7 the room after 3 is 7. The signed index lets an empty or one-room order skip the loop
    // instead of wrapping round.
    for (int i = int(g_RoomTable.g_RoomList.size()) - 2; i >= 0; --i)
        if (g_RoomTable.g_RoomList[size_t(i)] == room) return g_RoomTable.g_RoomList[size_t(i) + 1];
    return -1;
}

void FINALIZE_Room_Main()
{
    // Unlike Room_Reset, this leaves the id counters as they are.
    g_RoomTable.g_RoomItems.clear();
    g_RoomTable.g_RoomNames.clear();
    g_RoomTable.g_RoomList.clear();
}
