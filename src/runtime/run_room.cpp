// The start and end of the game and of its rooms: the live-room table, persistent rooms
// (left with their instances, resumed without a creation pass) and persistent instances
// (carried into the next room as copies).
#include "runtime/main_loop.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "foundation/timing.h"
#include "gamedata/object.h"
#include "gamedata/object_lists.h"
#include "gamedata/options.h"
#include "gamedata/room_table.h"
#include "graphics/window.h"
#include "particles/particle_effect.h"
#include "runtime/event_dispatch.h"
#include "runtime/events.h"
#include "runtime/input.h"
#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "runtime/live_room.h"
#include "runtime/room_draw.h"
#include "runtime/run_state.h"
#include "script/code.h"
#include "script/extension_table.h"
#include "script/rvalue.h"

#include <memory>
#include <vector>

namespace {

// The carried instances live in the run state.
std::vector<std::unique_ptr<CInstance>>& persinst = g_Run.game.persinst;

CInstance* FindInRoom(CRunRoom* room, int id)
{
    for (CInstance* inst = room->m_Active.GetFirst(); inst != nullptr; inst = inst->m_pNext)
        if (inst->i_id == id) return inst;
    return nullptr;
}

void RunCreationCode(CInstance* inst)
{
    if (inst->m_pCreationCode == nullptr) return;
    RValue result;
    Code_Execute(inst, inst, inst->m_pCreationCode, &result);
}

// A room entered again: its instances rejoin their objects' lists and the id table.
void Resume(CRunRoom* room)
{
    for (CInstance* inst = room->m_Active.GetFirst(); inst != nullptr; inst = inst->m_pNext) {
        if (inst->i_marked || inst->i_deactivated) continue;
        if (inst->m_pObject != nullptr) Object_AddInstance(inst->m_pObject, inst);
        Instance_Register(inst);
    }
}

// The carried instances take their place in the room: a room instance of the same id
// takes over the carried state, else a new instance does.
void BringPersistentInstances(CRunRoom* room)
{
    for (std::unique_ptr<CInstance>& copy : persinst) {
        CInstance* inst = FindInRoom(room, copy->i_id);
        if (inst == nullptr) {
            inst = room->AddInstance(copy->i_x, copy->i_y, copy->i_objectindex);
            Instance_Unregister(inst);
            inst->Assign(copy.get(), true);
            Instance_Register(inst);
            g_MainLoop.g_InstanceChangeDepth.push_back(inst);
        } else {
            inst->Assign(copy.get(), true);
        }
        inst->i_carried_over = true;
    }
    persinst.clear();
}

// Create events and creation code of the room's instances, the last of the list first.
void CreationPass(CRunRoom* room)
{
    std::vector<CInstance*> snapshot;
    for (CInstance* inst = room->m_Active.GetLast(); inst != nullptr; inst = inst->m_pPrev) {
        inst->i_created = false;
        snapshot.push_back(inst);
    }
    for (CInstance* inst : snapshot) {
        if (inst->i_carried_over) {
            inst->i_carried_over = false;
            continue;
        }
        if (inst->i_marked || inst->i_deactivated) continue;
        if (g_Options.option_CreationEventOrder) {
            Perform_Event(inst, inst, EVENT_CREATE, 0);
            RunCreationCode(inst);
        } else {
            RunCreationCode(inst);
            Perform_Event(inst, inst, EVENT_CREATE, 0);
        }
        inst->i_created = true;
    }
}

void RunRoomCode(CRunRoom* room)
{
    CCode* code = room->GetCode();
    if (code == nullptr) return;
    // The room's code runs on an instance of no object that no list knows.
    CInstance temporary(0, 0, 0, 0, false);
    RValue result;
    Code_Execute(&temporary, &temporary, code, &result);
}

// The persistent instances leave the room as copies; each original is deleted.
void TakePersistentInstances(CRunRoom* room)
{
    persinst.clear();
    persinst.reserve(10);
    for (CInstance* inst = room->m_Active.GetFirst(); inst != nullptr;) {
        CInstance* next = inst->m_pNext;
        if (!inst->i_marked && !inst->i_deactivated && inst->i_persistent) {
            auto copy = std::make_unique<CInstance>(inst->i_x, inst->i_y, inst->i_id, inst->i_objectindex, false);
            copy->Assign(inst, false);
            persinst.push_back(std::move(copy));
            room->m_Active.Delete(inst, eDelete_None);
            inst->i_marked = true;
            if (inst->m_pObject != nullptr) Object_RemoveInstance(inst->m_pObject, inst);
            Instance_Unregister(inst);
            // No list holds it any more: nothing else would ever free it.
            delete inst;
        }
        inst = next;
    }
}

}  // namespace

void FINALIZE_Run_Main() { persinst.clear(); }

void Run_Start()
{
    if (!g_Run.Run_Running) {
        g_Run.Run_Running = true;
        StartGame();
    }
    g_Run.Run_Running = true;
    g_Run.Run_Paused = false;
    MainLoop_Init();
}

void StartGame()
{
    log_csol->Output("StartGame()\n");
    Timing_Init();
    Create_Object_Lists();
    Run_Game_Reset();
    Library_Execute_InitCode();
    if (!Extension_Initialize()) return;
    GR_Window_Set_Cursor(g_Options.option_showcursor ? 0 : -1);
    g_Run.game.Run_Room_List.resize(static_cast<size_t>(Room_Number() > 0 ? Room_Number() : 0));
    if (Room_First() >= 0) StartRoom(Room_First(), true);
    log_csol->Output("StartGame() - DONE\n");
    MemoryManager::DumpMemory();
}

void Run_EndGame()
{
    EndRoom(true);
    g_Run.game.Run_Room_List.clear();
    g_Run.Run_Room = nullptr;
    if (Extension_Finalize()) GR_Window_Set_Cursor(0);
}

void StartRoom(int index, bool gameStart)
{
    g_Run.New_Room = ROOM_CHANGE_NONE;
    IO_Clear();
    Effect_Clear();
    if (index < 0) return;
    if (static_cast<size_t>(index) >= g_Run.game.Run_Room_List.size())
        g_Run.game.Run_Room_List.resize(static_cast<size_t>(index) + 1);
    g_Run.Current_Room = index;
    CRunRoom* room = g_Run.game.Run_Room_List[static_cast<size_t>(index)].get();
    const bool resumed = room != nullptr;
    if (resumed) {
        Resume(room);
    } else {
        auto made = std::make_unique<CRunRoom>();
        room = made.get();
        g_Run.game.Run_Room_List[static_cast<size_t>(index)] = std::move(made);
        Run_Room_Set(room);
        room->Assign(Room_Data(index), true);
    }
    Run_Room_Set(room);
    Draw_Room_SetSize();
    BringPersistentInstances(room);
    if (!resumed) CreationPass(room);
    if (gameStart) Perform_Event_All(EVENT_OTHER, OTHER_GAME_START);
    if (!resumed) RunRoomCode(room);
    Perform_Event_All(EVENT_OTHER, OTHER_ROOM_START);
    if (g_Run.New_Room == ROOM_CHANGE_NONE && g_Run.Draw_Automatic) Draw_Room();
}

void EndRoom(bool gameEnd)
{
    CRunRoom* room = g_Run.Run_Room;
    if (room == nullptr) return;
    // Changes still queued belong to this room's instances.
    UpdateActiveLists();
    room->RemoveMarked();
    const int change = g_Run.New_Room;
    g_Run.New_Room = ROOM_CHANGE_NONE;
    Perform_Event_All(EVENT_OTHER, OTHER_ROOM_END);
    if (gameEnd) Perform_Event_All(EVENT_OTHER, OTHER_GAME_END);
    // The end events' own changes too, before the instances are carried on or freed.
    UpdateActiveLists();
    g_Run.New_Room = change;
    DeleteAllVirtualKeys();
    TakePersistentInstances(room);
    if (room->m_persistent) {
        // The room stays live with its instances, out of their objects' lists and the id table.
        for (CInstance* inst = room->m_Active.GetFirst(); inst != nullptr; inst = inst->m_pNext) {
            if (inst->i_marked || inst->i_deactivated || inst->i_persistent) continue;
            if (inst->m_pObject != nullptr) Object_RemoveInstance(inst->m_pObject, inst);
            Instance_Unregister(inst);
        }
        return;
    }
    g_Run.Run_Room = nullptr;
    if (static_cast<size_t>(g_Run.Current_Room) < g_Run.game.Run_Room_List.size())
        g_Run.game.Run_Room_List[static_cast<size_t>(g_Run.Current_Room)].reset();
}
