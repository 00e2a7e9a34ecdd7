// The main loop: the frame the shell runs every tick (pacing, one step, presenting, the
// pending room change), the phases of one step in their order with the early exit on a
// room change, instance movement and the deferred change lists.
#include "runtime/main_loop.h"

#include "audio/sound.h"
#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "foundation/timing.h"
#include "graphics/graphics_perf.h"
#include "graphics/render_device.h"
#include "graphics/transition.h"
#include "graphics/window.h"
#include "particles/particle_system.h"
#include "runtime/event_dispatch.h"
#include "runtime/events.h"
#include "runtime/game_restart.h"
#include "runtime/input.h"
#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "runtime/live_room.h"
#include "runtime/room_draw.h"
#include "runtime/run_state.h"
#include "runtime/runtime_hooks.h"
#include "runtime/saved_game.h"
#include "runtime/startup.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

MainLoopState g_MainLoop;

namespace {

uint64_t& curtime = g_MainLoop.curtime;
uint64_t& lasttime = g_MainLoop.lasttime;
uint64_t& lastfpstime = g_MainLoop.lastfpstime;
int& newfps = g_MainLoop.newfps;
int64_t& slp = g_MainLoop.slp;

int RoomSpeed()
{
    if (g_Run.Run_Room == nullptr) return 60;
    if (g_Run.Run_Room->m_speed <= 0) g_Run.Run_Room->m_speed = 1;
    return g_Run.Run_Room->m_speed;
}

// After a phase: the deferred changes take effect, and a pending room change ends the step.
bool StepInterrupted()
{
    UpdateActiveLists();
    return g_Run.New_Room != ROOM_CHANGE_NONE;
}

// The image and position pass: previous positions, the animation frame and its end
// event; notes whether any instance follows a path or runs a timeline.
void AdvanceImages(bool& pathRunning, bool& timelineRunning)
{
    pathRunning = timelineRunning = false;
    // Only animation-end handlers run code in this pass, so until one runs the object
    // last found without a handler has none still: its next instances skip the lookup.
    constexpr int kNoneKnown = INT_MIN;  // no object's index
    int quietObject = kNoneKnown;
    for (CInstance* inst = g_Run.Run_Room->m_Active.GetFirst(); inst != nullptr;) {
        CInstance* next = inst->m_pNext;
        inst->i_xprevious = inst->i_x;
        inst->i_yprevious = inst->i_y;
        inst->i_path_positionprevious = inst->i_path_position;
        inst->i_image_index += inst->i_image_speed;
        const int frames = inst->GetImageNumber();
        if (std::trunc(inst->i_image_index) >= frames) {
            inst->i_image_index -= static_cast<float>(frames);
            if (inst->i_objectindex != quietObject) {
                int owner = inst->i_objectindex;
                if (CEvent* event = Find_Event(inst->i_objectindex, EVENT_OTHER, OTHER_ANIMATION_END, &owner)) {
                    quietObject = kNoneKnown;
                    Perform_Found_Event(inst, inst, event, owner, EVENT_OTHER, OTHER_ANIMATION_END);
                } else {
                    quietObject = inst->i_objectindex;
                }
            }
        }
        if (inst->i_path_index >= 0) pathRunning = true;
        if (inst->i_timeline_running && inst->i_timeline_index >= 0) timelineRunning = true;
        inst = next;
    }
}

// One frame of the game: a step, its presentation and the room change it asked for;
// false when the run ends.
bool StepAndChangeRoom()
{
    GR_Device_Start_Frame();
    DoAStep();
    IO_Render();
    // A step that ends in a change to another room is not shown.
    GR_Device_Finish_Frame(g_Run.New_Room < 0 && g_Run.Draw_Automatic);

    const int change = g_Run.New_Room;
    if (change == ROOM_CHANGE_END || change == ROOM_CHANGE_ABORT) {
        if (change == ROOM_CHANGE_ABORT) g_ExitStatus = 1;
        g_Run.Run_Running = false;
        return false;
    }
    if (change == ROOM_CHANGE_LOAD) {
        // The load by name is queued and applied at the start of the next step.
        g_Run.New_Room = ROOM_CHANGE_NONE;
        if (g_Run.Load_GameName) Command_LoadGame(g_Run.Load_GameName);
        IO_Clear();
    } else if (change == ROOM_CHANGE_RESTART) {
        Game_Restart();
    } else if (change != ROOM_CHANGE_NONE) {
        // The kind asked for goes with this change only.
        const int transition = g_Run.game.Transition_Kind;
        g_Run.game.Transition_Kind = 0;
        if (transition != 0) GR_Transition_Start(transition);
        EndRoom(false);
        StartRoom(change, false);
        if (transition != 0) GR_Transition_Finish();
    }
    return true;
}

}  // namespace

void INITIALIZE_Main()
{
    g_MainLoop = MainLoopState{};
    g_MainLoop.g_InstanceChangeArray.reserve(32);
    g_MainLoop.g_InstanceChangeDepth.reserve(32);
    g_MainLoop.g_InstanceActivateDeactive.reserve(32);
}

void MainLoop_Init()
{
    Timing_Init();
    lasttime = lastfpstime = Timing_Time();
    g_Run.Fps = newfps = 0;
    if (const char* path = std::getenv("RUNNER_FRAME_TIMES")) g_MainLoop.frameTimes.reset(fopen(path, "w"));
    ProcessMessages();
    log_csol->Output("**********************************.\n");
    log_csol->Output("Entering main loop.\n");
    log_csol->Output("**********************************.\n");
    DisplayMemoryError(0, nullptr);
    g_Run.g_TSL_LastTime = static_cast<int64_t>(Timing_Time());
}

int MainLoop_Process()
{
    MemoryManager::Memory_Tick();
    if (g_Run.Run_Room == nullptr) {
        g_Run.Run_Running = false;
        return 60;
    }
    // A frame that was not shown still waits for its time before the next one is made.
    MainLoop_WaitUntilDue();
    curtime = Timing_Time();
    const int speed = RoomSpeed();

    // The wait runs from the last frame's due time, so a step's own time is taken off it
    // and a long step leaves no debt for later frames. The frame is made first and the
    // wait comes just before it is shown (MainLoop_WaitToPresent), so it is shown on time.
    // A frame shown a little before its time (its swap started early) keeps the cadence:
    // the next one is still due a whole period after it.
    const int64_t since = static_cast<int64_t>(curtime) - static_cast<int64_t>(lasttime);
    const float wait = 1000000.0f / static_cast<float>(speed) - static_cast<float>(since);
    slp = wait < 0 ? 0 : wait >= 1000000.0f ? 1000000 : static_cast<int64_t>(wait);
    lasttime = curtime + static_cast<uint64_t>(slp);
    g_MainLoop.presentDue = g_MainLoop.frameDue = lasttime;

    if (lasttime < lastfpstime) lastfpstime = lasttime;
    if (lastfpstime / 1000000 != lasttime / 1000000) {
        g_Run.Fps = newfps;
        newfps = 1;
        lastfpstime = lasttime;
    } else {
        ++newfps;
    }

    Sound_Tick();
    if (!g_Run.Run_Paused) {
        if (g_Window.g_DoReset) {
            GR_Device_Reset();
            g_Window.g_DoReset = false;
        }
        // While a room transition plays, each frame shows its next picture and the
        // game does not step.
        if (GR_Transition_Playing())
            GR_Transition_Frame();
        else if (!StepAndChangeRoom()) {
            g_MainLoop.frameTimes.reset();
            return 60;
        }
    }
    RuntimeHook(g_RuntimeHooks.frameDone);
    return g_Run.Run_Room == nullptr ? 60 : RoomSpeed();
}

namespace {
// Sleeps until `lead` microseconds before the frame stepped last is due.
void WaitForDue(int64_t lead)
{
    MainLoopState& m = g_MainLoop;
    if (m.presentDue == 0) return;
    const uint64_t now = Timing_Time();
    const uint64_t ahead = static_cast<uint64_t>(lead);
    const uint64_t until = m.presentDue > ahead ? m.presentDue - ahead : 0;
    m.presentWaited = until > now;
    m.frameWoke = m.presentWaited ? Timing_Wait(static_cast<int64_t>(until - now)) : now;
    m.presentDue = 0;
}
}  // namespace

void MainLoop_WaitUntilDue() { WaitForDue(0); }

void MainLoop_WaitToPresent() { WaitForDue(g_MainLoop.presentLead); }

void MainLoop_FramePresented()
{
    MainLoopState& m = g_MainLoop;
    if (m.presentWaited) {
        // A swap that took long once (the display server busy) counts as 2 ms, so it moves
        // the mean a little only, and no frame starts showing more than 2 ms early.
        const int64_t swap = std::min<int64_t>(static_cast<int64_t>(Timing_Time() - m.frameWoke), 2000);
        m.presentLead = std::clamp<int64_t>(m.presentLead + (swap - m.presentLead) / 8, 0, 2000);
        m.presentWaited = false;
    }
    FILE* log = g_MainLoop.frameTimes.get();
    if (log == nullptr || g_MainLoop.frameDue == 0) return;
    fprintf(log, "%llu %llu %llu\n", static_cast<unsigned long long>(g_MainLoop.frameDue),
            static_cast<unsigned long long>(g_MainLoop.frameWoke), static_cast<unsigned long long>(Timing_Time()));
    g_MainLoop.frameDue = 0;
}

void DoAStep()
{
    // A saved game asked for during the last step replaces the run before anything else.
    Check_LoadGameState();
    const int64_t now = static_cast<int64_t>(Timing_Time());
    g_Run.g_TSL_DeltaTime = now - g_Run.g_TSL_LastTime;
    g_Run.g_TSL_LastTime = now;

    GraphicsPerf::Push(0xFF00FF00, "IO&Kavo");
    IO_Start_Step();
    RuntimeHook(g_RuntimeHooks.inputTaken);
    GraphicsPerf::Pop();
    GraphicsPerf::Push(0xFF0000FF, "Update");

    bool pathRunning = false, timelineRunning = false;
    AdvanceImages(pathRunning, timelineRunning);

    HandleStep(STEP_BEGIN);
    RuntimeHook(g_RuntimeHooks.beginStepDone);
    if (StepInterrupted()) return;
    if (timelineRunning) {
        HandleTimeLine();
        if (StepInterrupted()) return;
    }
    HandleAlarm();
    if (StepInterrupted()) return;
    HandleKeyboard();
    if (StepInterrupted()) return;
    HandleJoystick();
    if (StepInterrupted()) return;
    HandleMouse();
    if (StepInterrupted()) return;
    HandleStep(STEP_NORMAL);
    if (StepInterrupted()) return;
    const bool physicsMoved = HandleInstanceMovement(pathRunning);
    if (StepInterrupted()) return;
    HandleOther();
    if (StepInterrupted()) return;
    HandleAsyncEvents();
    if (StepInterrupted()) return;
    if (!physicsMoved) {
        HandleCollision();
        if (StepInterrupted()) return;
    }
    HandleStep(STEP_END);
    if (StepInterrupted()) return;
    ParticleSystem_UpdateAll();
    GraphicsPerf::Pop();

    GraphicsPerf::Push(0xFF00FFFF, "Draw");
    g_Run.Run_Room->RemoveMarked();
    if (g_Run.Draw_Automatic) Draw_Room();
    GraphicsPerf::Pop();

    GraphicsPerf::Push(0xFF008080, "Scroll");
    g_Run.Run_Room->ScrollBackground();
    UpdateActiveLists();
    ++g_Run.game.Cursor_Subimage;
    GraphicsPerf::Pop();
}

bool HandleInstanceMovement(bool pathRunning)
{
    if (CPhysicsWorld* world = g_Run.Run_Room->m_pPhysicsWorld.get()) {
        if (g_RuntimeHooks.physicsStep) g_RuntimeHooks.physicsStep(world, g_Run.Run_Room->m_speed, pathRunning);
        return true;
    }
    const uint64_t mark = CInstance::ms_CurrentCreateCounter++;
    for (CInstance* inst = g_Run.Run_Room->m_Active.GetFirst(); inst != nullptr;) {
        CInstance* next = inst->m_pNext;
        inst->Adapt_Speed();
        if (inst->Adapt_Path() && inst->i_create_counter <= mark)
            Perform_Event(inst, inst, EVENT_OTHER, OTHER_END_OF_PATH);
        inst->SetPosition(inst->i_x + inst->i_hspeed, inst->i_y + inst->i_vspeed);
        inst = next;
    }
    return false;
}

// The queue's instances in order, each once (an instance may be queued more than once).
std::vector<CInstance*>& TakeOnce(std::vector<CInstance*>& queue)
{
    static std::vector<CInstance*> taken;
    static std::unordered_set<CInstance*> seen;
    taken.clear();
    seen.clear();
    for (CInstance* inst : queue)
        if (seen.insert(inst).second) taken.push_back(inst);
    queue.clear();
    return taken;
}

void ChangeInstanceTypes()
{
    // Copied out first: a relink may queue further changes.
    const std::vector<CInstance*> changed = TakeOnce(g_MainLoop.g_InstanceChangeArray);
    for (CInstance* inst : changed) inst->RelinkObjectTypes();
}

void ChangeInstanceDepths()
{
    std::vector<CInstance*>& changed = TakeOnce(g_MainLoop.g_InstanceChangeDepth);
    if (g_Run.Run_Room == nullptr) return;
    // Every instance is taken out before any is filed back in.
    size_t kept = 0;
    for (CInstance* inst : changed) {
        if (inst->i_deactivated) continue;
        g_Run.Run_Room->m_Active.Delete(inst, eDelete_None);
        changed[kept++] = inst;
    }
    for (size_t i = 0; i < kept; ++i) g_Run.Run_Room->m_Active.Add(changed[i]);
}

void UpdateActiveLists()
{
    if (!g_MainLoop.g_InstanceChangeArray.empty()) ChangeInstanceTypes();
    if (!g_MainLoop.g_InstanceChangeDepth.empty()) ChangeInstanceDepths();
    if (!g_MainLoop.g_InstanceActivateDeactive.empty()) {
        if (g_Run.Run_Room != nullptr) g_Run.Run_Room->UpdateActive();
        g_MainLoop.g_InstanceActivateDeactive.clear();
    }
}
