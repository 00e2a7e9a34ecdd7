// The run: the start and end of the game and of its rooms (persistent rooms and
// instances), the frame the shell runs every tick (pacing, one step, presenting, the
// pending room change), the phases of one step with the early exit on a room change,
// instance movement and the lists through which instances change between phases.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class CInstance;

// What the main loop holds; MainLoopState{} is the loop before the game starts.
struct MainLoopState {
    // The frame clock, in microseconds of Timing_Time.
    uint64_t curtime = 0;
    uint64_t lasttime = 0;     // when the last frame was due
    uint64_t lastfpstime = 0;  // start of the second being counted
    int newfps = 0;            // frames counted in it
    int64_t slp = 0;           // the last wait
    // With RUNNER_FRAME_TIMES naming a file, each presented frame writes a line there: when
    // it was due, when its wait ended and when it was presented (microseconds of
    // Timing_Time), for the benchmarks.
    struct FileCloser {
        void operator()(FILE* file) const { fclose(file); }
    };
    std::unique_ptr<FILE, FileCloser> frameTimes;
    uint64_t frameDue = 0, frameWoke = 0;  // of the frame stepped last, until it is presented
    uint64_t presentDue = 0;               // when the frame stepped last is to be shown; 0 once waited for
    // How long showing a frame takes once its wait has ended (a running mean of the swaps,
    // microseconds): the wait before a swap ends that much before the frame is due, so that
    // the frame is shown when it is due rather than one swap later.
    int64_t presentLead = 0;
    bool presentWaited = false;  // the frame being shown slept until its time
    // The deferred change lists: instances whose object changed this phase (relinked
    // after it, then refiled under their new depth), and activation changes.
    // Instances whose object was changed this phase, relinked after it.
    std::vector<CInstance*> g_InstanceChangeArray;
    // Instances whose object was changed this phase, to be refiled under their new depth.
    std::vector<CInstance*> g_InstanceChangeDepth;
    // Instances whose deactivated flag changed this phase; the room's lists follow after it.
    std::vector<CInstance*> g_InstanceActivateDeactive;
};
extern MainLoopState g_MainLoop;

void INITIALIZE_Main();    // the loop's start state, the change lists empty
void FINALIZE_Run_Main();  // deletes the persistent instances in transit

// Starts the game when it is not running, then arms the frame clock.
void Run_Start();
void StartGame();
void Run_EndGame();
void StartRoom(int index, bool gameStart);
void EndRoom(bool gameEnd);

void MainLoop_Init();
// One frame; the room speed (60 without a room or when the game ends).
int MainLoop_Process();
// Waits until the frame stepped last is due; the next MainLoop_Process calls it when the
// frame was not shown.
void MainLoop_WaitUntilDue();
// The shell calls it just before it shows the frame: waits until the frame is due less the
// time showing it takes.
void MainLoop_WaitToPresent();
// The shell has shown the frame MainLoop_Process stepped last (for the swap time and the
// frame log).
void MainLoop_FramePresented();
void DoAStep();
// The movement phase; true when the room's physics world moved the instances.
bool HandleInstanceMovement(bool pathRunning);
// Applies the deferred object, depth and activation changes.
void UpdateActiveLists();
void ChangeInstanceTypes();
void ChangeInstanceDepths();
