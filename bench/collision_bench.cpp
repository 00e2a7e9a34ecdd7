// Times one step's movement and collision phases for a room of moving instances of two
// objects with precise masks and collision events on both sides: a game made with the
// game-file writer (rings with a hole and small discs), loaded and prepared as the
// runner does, its instances scattered over the room with random speeds and kept in it
// by wrapping. Prints the time per step and the collision events raised per step.
// Needs a display (Xvfb).
// Usage: bench_collision [instances] [steps]   # 1000, 200
#include "bench_display.h"
#include "bench_game.h"
#include "foundation/memory_manager.h"
#include "foundation/random.h"
#include "gamedata/loader.h"
#include "gamedata/object_lists.h"
#include "gamedata/prepare.h"
#include "gamedata/room_table.h"
#include "runtime/event_dispatch.h"
#include "runtime/instance.h"
#include "runtime/instance_commands.h"
#include "runtime/live_room.h"
#include "runtime/main_loop.h"
#include "runtime/run_state.h"
#include "script/function_registry.h"
#include "script/variable_registry.h"
#include "writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRoomSize = 1000;
int g_events = 0;

// Counts the collision events the handlers raise.
void F_BenchHit(RValue&, CInstance*, CInstance*, int, RValue*) { ++g_events; }

// A size x size image, opaque where the distance from the centre lies within [inner, outer).
gamepack::Image Ring(int size, float inner, float outer)
{
    gamepack::Image image;
    image.width = image.height = size;
    image.rgba.assign(size_t(size) * size_t(size) * 4, 0);
    const float c = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c, d2 = dx * dx + dy * dy;
            if (d2 >= inner * inner && d2 < outer * outer)
                std::memset(&image.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4], 0xFF, 4);
        }
    return image;
}

gamepack::Object Object(const char* name, const char* sprite, const char* with)
{
    gamepack::Object o;
    o.name = name;
    o.sprite = sprite;
    gamepack::Event hit;
    hit.type = 4;
    hit.with = with;
    hit.code.name = "hit";
    hit.code.source = "bench_hit();";
    o.events.push_back(hit);
    return o;
}

bool LoadRingsAndDiscs()
{
    gamepack::Project p;
    p.name = "collision_bench";
    gamepack::Room room;
    room.name = "room0";
    room.width = room.height = kRoomSize;
    p.rooms.push_back(room);
    gamepack::Sprite ring, disc;
    ring.name = "spr_ring";
    ring.frames = {Ring(24, 8, 12)};
    disc.name = "spr_disc";
    disc.frames = {Ring(8, 0, 4)};
    for (gamepack::Sprite* s : {&ring, &disc}) {
        s->precise = s->transparent = true;
        s->xorigin = s->yorigin = s->frames[0].width / 2;
    }
    p.sprites = {ring, disc};
    p.objects = {Object("obj_ring", "spr_ring", "obj_disc"), Object("obj_disc", "spr_disc", "obj_ring")};
    gamepack::WriteOptions options;
    options.source = true;
    if (!LoadBenchGame(p, options)) return false;
    Function_Add("bench_hit", F_BenchHit, 0);
    Variable_Global_Init();
    if (!PrepareGame()) return false;
    Create_Object_Lists();
    return true;
}

// A random real in [lo, hi).
float Between(float lo, float hi) { return lo + float(fKVRandom(1.0)) * (hi - lo); }

}  // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 200;
    KVGLView view;
    if (!OpenBenchDisplay(view, 64, 64)) return 1;
    if (!LoadRingsAndDiscs()) {
        std::fprintf(stderr, "the benchmark's game did not load\n");
        return 1;
    }
    InitRandom(1);

    CRunRoom room;
    room.m_width = room.m_height = kRoomSize;
    g_Run.Run_Room = &room;
    g_RoomTable.room_maxid = INSTANCE_ID_BASE;
    std::vector<CInstance*> all;
    for (int i = 0; i < n; ++i) {
        CInstance* inst = room.AddInstance(Between(0, kRoomSize), Between(0, kRoomSize), i % 2);
        inst->SetDirection(Between(0, 360));
        inst->SetSpeed(Between(1, 4));
        all.push_back(inst);
    }

    double best = 1e30, total = 0;
    int events = 0;
    for (int round = 0; round < 3; ++round) {
        g_events = 0;
        uint64_t spent = 0;
        for (int s = 0; s < steps; ++s) {
            for (CInstance* inst : all) {
                inst->i_xprevious = inst->i_x;
                inst->i_yprevious = inst->i_y;
            }
            const uint64_t t0 = Timing_Time();
            HandleInstanceMovement(false);
            HandleCollision();
            spent += Timing_Time() - t0;
            for (CInstance* inst : all) Command_Wrap(inst, true, true);
        }
        const double perStep = double(spent) / steps;
        best = std::min(best, perStep);
        total += perStep;
        events = g_events;
    }
    std::printf("%-56s %8.1f us/step (best of 3, mean %.1f)\n",
                ("movement and collisions, " + std::to_string(n) + " instances").c_str(), best, total / 3);
    std::printf("%-56s %8.1f\n", "collision events per step", double(events) / steps);
    g_Run.Run_Room = nullptr;
    room.ClearInstances();
    return 0;
}
