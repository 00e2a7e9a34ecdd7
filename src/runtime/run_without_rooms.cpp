// The run until rooms exist: the game starts, finds no room to enter, and its first frame
// ends the run. The main-loop unit replaces this file once the room unit lands.
#include "runtime/main_loop.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "foundation/timing.h"
#include "runtime/run_state.h"
#include "runtime/startup.h"
#include "script/extension_table.h"

void INITIALIZE_Main() {}
void FINALIZE_Run_Main() {}

void Run_Start()
{
    if (!Run_Running) {
        Run_Running = true;
        StartGame();
    }
    Run_Running = true;
    Run_Paused = false;
    MainLoop_Init();
}

void StartGame()
{
    dbg_csol->Output("StartGame()\n");
    Timing_Init();
    if (!Extension_Initialize()) return;
    dbg_csol->Output("StartGame() - DONE\n");
    MemoryManager::DumpMemory();
}

void Run_EndGame() { Extension_Finalize(); }
void StartRoom(int, bool) {}
void EndRoom(bool) {}

void MainLoop_Init()
{
    Timing_Init();
    ProcessMessages();
    dbg_csol->Output("**********************************.\n");
    dbg_csol->Output("Entering main loop.\n");
    dbg_csol->Output("**********************************.\n");
    g_TSL_LastTime = static_cast<int64_t>(Timing_Time());
}

int MainLoop_Process()
{
    Run_Running = false;
    return 60;
}

void DoAStep() {}
bool HandleInstanceMovement(bool) { return false; }
void UpdateActiveLists() {}
void ChangeInstanceTypes() {}
void ChangeInstanceDepths() {}
