// Times the instance work of one step at room scale: a room's list filled in depth
// order, lookups by id through the 512-bucket table, one movement step (friction,
// gravity, the speed coupling and the move) and the bounding boxes recomputed after
// it, plain and rotated, and a step's deactivation of what lies outside a region with
// the activation of everything again. Prints one line per case.
// Usage: bench_instance [instances]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/timing.h"
#include "gamedata/room_table.h"
#include "gamedata/sprite.h"
#include "graphics/bitmap.h"
#include "runtime/game_builtins.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/main_loop.h"
#include "runtime/run_state.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "script/rvalue.h"

namespace {

void Report(const char* what, int operations, uint64_t from, uint64_t to)
{
    const double s = static_cast<double>(to - from) / 1e6;
    std::printf("%-40s %9d ops %10.3f ms %9.1f ns/op\n", what, operations, s * 1e3, s * 1e9 / operations);
}

// A 32 x 16 sprite of one frame: the collision box every instance reads.
int MakeSprite()
{
    TBitmap picture;
    picture.SetPixelFormat(7);
    picture.SetWidth(32);
    picture.SetHeight(16);
    picture.UnlockBits(picture.LockBits(0, nullptr, nullptr));
    const int index = Sprite_AddEmpty();
    Sprite_Data(index)->CreateFromBitmap(&picture, false, false, false, false, 16, 8, false);
    return index;
}

}  // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int steps = 100;
    Timing_Init();
    const int sprite = MakeSprite();

    CRunRoom room;
    g_Run.Run_Room = &room;
    g_RoomTable.room_maxid = INSTANCE_ID_BASE;
    // Room instances without an object: all of depth 0, each filed last.
    std::vector<CInstance*> made;
    made.reserve(size_t(n));
    uint64_t t0 = Timing_Time();
    for (int i = 0; i < n; ++i) {
        CInstance* in = room.AddInstance(float(i % 640), float(i / 640 * 8), 0);
        made.push_back(in);
    }
    uint64_t t1 = Timing_Time();
    Report("room add (no object, depth 0)", n, t0, t1);

    CInstanceList list;
    std::vector<CInstance*> loose;
    for (int i = 0; i < 2000 && i < n; ++i) {
        loose.push_back(new CInstance(0, 0, 1 + i, 0, false));
        loose.back()->i_depth = float((i * 7) % 16);
    }
    t0 = Timing_Time();
    for (CInstance* in : loose) list.Add(in);
    t1 = Timing_Time();
    Report("depth filing (16 depths)", int(loose.size()), t0, t1);
    list.Clear(eDelete_Delete);

    long found = 0;
    t0 = Timing_Time();
    for (int r = 0; r < steps; ++r)
        for (int i = 0; i < n; ++i) found += Instance_Find(made[size_t(i)]->i_id) != nullptr;
    t1 = Timing_Time();
    Report("id lookup", n * steps, t0, t1);

    for (size_t i = 0; i < made.size(); ++i) {
        CInstance* in = made[i];
        in->SetSpriteIndex(sprite);
        in->SetDirection(double(i % 360));
        in->SetSpeed(3);
        in->i_friction = 0.01f;
        in->i_gravity = 0.05f;
    }
    t0 = Timing_Time();
    for (int r = 0; r < steps; ++r)
        for (CInstance* in = room.m_Active.GetFirst(); in; in = CInstanceList::NextOf(in)) {
            in->Adapt_Speed();
            in->SetPosition(in->i_x + in->i_hspeed, in->i_y + in->i_vspeed);
        }
    t1 = Timing_Time();
    Report("movement step (friction, gravity, move)", n * steps, t0, t1);

    long sum = 0;
    for (float angle : {0.0f, 30.0f}) {
        for (CInstance* in : made) in->SetImageAngle(angle);
        t0 = Timing_Time();
        for (int r = 0; r < steps; ++r)
            for (CInstance* in : made) {
                in->i_bbox_dirty = true;
                sum += in->GetBoundingBox().right;
            }
        t1 = Timing_Time();
        Report(angle == 0 ? "bounding box (angle 0)" : "bounding box (rotated)", n * steps, t0, t1);
    }

    // instance_deactivate_region(0, 0, 320, 240, false, true) then instance_activate_all(),
    // each followed by the lists' update after its phase, as a game that keeps only what is
    // near its view active does every step.
    InitGameFunctions();
    int deactivateRegion = -1, activateAll = -1;
    Code_Function_Find("instance_deactivate_region", &deactivateRegion);
    Code_Function_Find("instance_activate_all", &activateAll);
    RValue region[6];
    const double regionArgs[6] = {0, 0, 320, 240, 0, 1};
    for (int i = 0; i < 6; ++i) region[i].SetReal(regionArgs[i]);
    RValue answer;
    CInstance* self = made.front();
    t0 = Timing_Time();
    for (int r = 0; r < steps; ++r) {
        g_ScriptEngine.functions.the_functions[deactivateRegion].f_routine(answer, self, self, 6, region);
        UpdateActiveLists();
        g_ScriptEngine.functions.the_functions[activateAll].f_routine(answer, self, self, 0, nullptr);
        UpdateActiveLists();
    }
    t1 = Timing_Time();
    Report("deactivate outside a region, activate all", n * steps, t0, t1);

    room.ClearInstances();
    g_Run.Run_Room = nullptr;
    std::printf("(%ld found, box sum %ld)\n", found, sum);
    return 0;
}
