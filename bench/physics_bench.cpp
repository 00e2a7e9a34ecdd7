// Times a physics world of many bodies at room scale: a thousand dynamic boxes dropped
// in a grid into a walled pit, colliding with each other and with the pit, each contact
// raising its collision events (game code counting them) once per update and side.
// Prints the time to make the bodies, then the time per update (the steps, the position
// transfer and the events) over the fall and the pile-up, and the events per update.
// Usage: bench_physics [bodies] [updates]   (1000, 300)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_game.h"
#include "foundation/memory_manager.h"
#include "foundation/timing.h"
#include "gamedata/loader.h"
#include "gamedata/object_lists.h"
#include "gamedata/prepare.h"
#include "gamedata/room_table.h"
#include "physics/physics_fixture.h"
#include "physics/physics_object.h"
#include "physics/physics_world.h"
#include "project.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "script/constants.h"
#include "script/rvalue.h"
#include "script/variable_registry.h"
#include "writer.h"

namespace {

gamepack::Object Counting(const std::string& name, const std::vector<std::string>& others)
{
    gamepack::Object o;
    o.name = name;
    for (const std::string& other : others) {
        gamepack::Event e;
        e.type = 4;
        e.with = other;
        e.code.name = name + "_" + other;
        e.code.source = "global.hits += 1;";
        o.events.push_back(e);
    }
    return o;
}

// The game's objects, loaded as the runner loads a game file.
bool LoadObjects()
{
    gamepack::Project p;
    p.name = "physics_bench";
    p.objects = {Counting("box", {"box", "pit"}), Counting("pit", {"box"})};
    if (!LoadBenchGame(p, gamepack::WriteOptions())) return false;
    Variable_Global_Init();
    if (!PrepareGame()) return false;
    Create_Object_Lists();
    return true;
}

CInstance* Bind(CRunRoom& room, int object, float x, float y, float halfWidth, float halfHeight, float density)
{
    CInstance* inst = room.AddInstance(x, y, object);
    CPhysicsFixture* f = CPhysicsFixtureFactory::CreateFixture();
    const float k = room.m_pPhysicsWorld->m_pixelToMetres;
    f->SetBoxShape(halfWidth * k, halfHeight * k);
    f->m_Density = density;
    room.m_pPhysicsWorld->CreateBody(f, inst);
    CPhysicsFixtureFactory::DestroyFixture(f->m_ID);
    return inst;
}

double Hits()
{
    RValue v;
    return Variable_Global_GetVar(Code_Variable_Find("hits"), 0, &v) ? v.GetReal() : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int updates = argc > 2 ? std::atoi(argv[2]) : 300;
    Timing_Init();
    INITIALIZE_Code_Constant();
    if (!LoadObjects()) return 1;

    CRunRoom room;
    room.m_speed = 30;
    g_Run.Run_Room = &room;
    g_RoomTable.room_maxid = INSTANCE_ID_BASE;
    room.m_pPhysicsWorld.reset(new CPhysicsWorld(0.1f, 30));
    RValue zero;
    zero.SetReal(0);
    Variable_Global_SetVar(Code_Variable_Find("hits"), 0, &zero);

    // A pit 800 pixels wide, the boxes 8 x 8 pixels in rows of 50 with 4 pixels between.
    const int columns = 50;
    uint64_t t0 = Timing_Time();
    Bind(room, 1, 400, 800, 410, 10, 0);
    Bind(room, 1, -10, 400, 10, 400, 0);
    Bind(room, 1, 810, 400, 10, 400, 0);
    for (int i = 0; i < n; ++i)
        Bind(room, 0, 10.0f + 16.0f * float(i % columns) + float(i / columns % 2) * 4,
             780.0f - 12.0f * float(i / columns), 4, 4, 1.0f);
    uint64_t t1 = Timing_Time();
    std::printf("%-44s %6d bodies %10.3f ms\n", "bodies made (each refilters the others)", n + 3,
                double(t1 - t0) / 1e3);

    std::vector<double> times;
    double events = 0;
    for (int u = 0; u < updates; ++u) {
        const double before = Hits();
        const uint64_t a = Timing_Time();
        room.m_pPhysicsWorld->Update(room.m_speed, false);
        const uint64_t b = Timing_Time();
        times.push_back(double(b - a) / 1e3);
        events += Hits() - before;
    }
    auto report = [&](const char* what, size_t from, size_t to) {
        double total = 0, worst = 0;
        for (size_t i = from; i < to; ++i) {
            total += times[i];
            worst = std::max(worst, times[i]);
        }
        std::printf("%-44s %6zu updates %8.3f ms/update (worst %.3f)\n", what, to - from, total / double(to - from),
                    worst);
    };
    report("all updates", 0, times.size());
    report("the fall (first third)", 0, times.size() / 3);
    report("the pile (last third)", times.size() * 2 / 3, times.size());
    std::printf("%-44s %10.1f events/update\n", "collision events run", events / double(updates));
    room.ClearInstances();
    g_Run.Run_Room = nullptr;
    return 0;
}
