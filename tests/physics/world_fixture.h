// What the physics tests share: a game's objects loaded as the runner loads them, a
// running room with a world, and bodies bound from templates.
#pragma once

#include "gamedata/object.h"
#include "gamedata/object_lists.h"
#include "physics/physics_fixture.h"
#include "physics/physics_object.h"
#include "physics/physics_state.h"
#include "physics/physics_world.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "support/game_loading.h"
#include "support/script_harness.h"
#include "support/test_room.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace physicstest {

// An object whose events are collisions with the named objects (each printing
// "<self> hits <other>") and any code events given.
inline gamepack::Object Obj(const std::string& name, const std::vector<std::string>& hits,
                            const std::string& parent = "")
{
    gamepack::Object o;
    o.name = name;
    o.parent = parent;
    for (const std::string& other : hits) {
        gamepack::Event e;
        e.type = 4;
        e.with = other;
        e.code.name = name + "_hits_" + other;
        e.code.source = "show_debug_message(\"" + name + " hits " + other + "\");";
        o.events.push_back(e);
    }
    return o;
}

// A running room of the given speed with a world (scale 0.1, update speed = room speed)
// over the loaded objects; the physics state starts afresh.
class World : public testing::Test {
protected:
    void Load(std::vector<gamepack::Object> objects, int roomSpeed = 30)
    {
        gamepack::Project p;
        p.name = "physics";
        p.objects = std::move(objects);
        GameLoad load = LoadGameBytes(PackGame(p));
        ASSERT_TRUE(load.prepared) << load.console;
        Create_Object_Lists();
        ResetScriptState();
        g_Run.New_Room = ROOM_CHANGE_NONE;  // a fatal error of an earlier test ends no room here
        g_Physics.Reset();
        m_room = std::make_unique<TestRoom>();
        m_room->room.m_speed = roomSpeed;
        m_room->room.m_pPhysicsWorld.reset(new CPhysicsWorld(0.1f, roomSpeed));
    }
    void TearDown() override
    {
        m_room.reset();
        g_Physics.Reset();
        Object_Reset();
        FINALIZE_Object_Lists();
    }

    CPhysicsWorld* Physics() { return m_room->room.m_pPhysicsWorld.get(); }
    // One room step of the world.
    void Step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i) Physics()->Update(m_room->room.m_speed, false);
    }

    // An instance of the object at (x, y) pixels with a body from a fresh template: a box
    // of the half sizes in pixels, or a circle when halfHeight is 0.
    CInstance* Body(int object, float x, float y, float halfWidth, float halfHeight, float density)
    {
        CInstance* inst = m_room->Add(object, x, y);
        CPhysicsFixture* f = CPhysicsFixtureFactory::CreateFixture();
        const float k = Physics()->m_pixelToMetres;
        if (halfHeight > 0)
            f->SetBoxShape(halfWidth * k, halfHeight * k);
        else
            f->SetCircleShape(halfWidth * k);
        f->m_Density = density;
        Physics()->CreateBody(f, inst);
        return inst;
    }

    std::unique_ptr<TestRoom> m_room;
};

}  // namespace physicstest
