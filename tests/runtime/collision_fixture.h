// A loaded and prepared game for the collision and motion tests: sprites whose masks
// differ from their boxes, objects in a parent chain, a solid wall and an object whose
// events write to global.log, and a room of their instances made by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamedata/object.h"
#include "gamedata/object_lists.h"
#include "gamedata/prepare.h"
#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "runtime/main_loop.h"
#include "runtime/motion_planning.h"
#include "runtime/run_state.h"
#include "script/variable_registry.h"
#include "support/resource_game.h"
#include "support/script_harness.h"
#include "support/test_room.h"

namespace collide {

// Sprite indexes.
enum { SPR_BOX, SPR_RING, SPR_DOT, SPR_BAR, SPR_PLAIN_RING };
// Object indexes.
enum { PARENT, CHILD, OTHER, WALL, RING, DOT, BAR, PLAIN_RING, LIFE, NO_SPRITE };

inline gamepack::Object Object(const char* name, const char* sprite, const char* parent = "", bool solid = false,
                               int depth = 0)
{
    gamepack::Object o;
    o.name = name;
    o.sprite = sprite;
    o.parent = parent;
    o.solid = solid;
    o.depth = depth;
    return o;
}

inline gamepack::Event Event(int type, int number, const char* code)
{
    gamepack::Event e;
    e.type = type;
    e.number = number;
    e.code.source = code;
    e.code.name = "ev";
    return e;
}

inline gamepack::Project Game()
{
    using resfix::SpriteOf;
    using resfix::Stencil;
    gamepack::Project p = resfix::Game();
    p.name = "collide";
    const std::string full(10, '#'), hollow = "#........#";
    gamepack::Sprite box = SpriteOf("spr_box", {Stencil(std::vector<std::string>(10, full))});
    // A one-pixel ring round a 8 x 8 hole: its box is the whole 10 x 10 image.
    std::vector<std::string> ring(10, hollow);
    ring.front() = ring.back() = full;
    gamepack::Sprite precise = SpriteOf("spr_ring", {Stencil(ring)}, 0, 0, true);
    gamepack::Sprite dot = SpriteOf("spr_dot", {Stencil({"#"})}, 0, 0, true);
    // A bar along the middle row of a 10 x 3 image, origin on the bar; the box is the image.
    gamepack::Sprite bar = SpriteOf("spr_bar", {Stencil({"..........", full, ".........."})}, 0, 1, true);
    bar.bboxMode = 1;
    gamepack::Sprite plain = SpriteOf("spr_plain_ring", {Stencil(ring)});
    p.sprites = {box, precise, dot, bar, plain};
    gamepack::Object life = Object("obj_life", "spr_ring");
    life.events = {
        Event(0, 0, "global.log += \"create;\";"),
        // A second destroy from the destroy event itself does nothing.
        Event(1, 0, "global.log += \"destroy;\"; instance_destroy();"),
        Event(6, 3, "global.log += \"mouse;\";"),
    };
    gamepack::Object child = Object("obj_child", "spr_box", "obj_parent");
    child.events = {Event(1, 0, "global.log += \"child destroy;\";")};
    p.objects = {
        Object("obj_parent", "spr_box"),
        child,
        Object("obj_other", "spr_box"),
        Object("obj_wall", "spr_box", "", true, -5),
        Object("obj_ring", "spr_ring"),
        Object("obj_dot", "spr_dot"),
        Object("obj_bar", "spr_bar"),
        Object("obj_plain_ring", "spr_plain_ring"),
        life,
        Object("obj_no_sprite", ""),
    };
    return p;
}

class CollisionGame : public testing::Test {
protected:
    void SetUp() override
    {
        ScriptHarness_Init();
        const GameLoad load = LoadGameBytes(PackGame(Game()), false);
        ASSERT_TRUE(load.walk) << load.console;
        Variable_Global_Init();
        testing::internal::CaptureStdout();
        const bool prepared = PrepareGame();
        const std::string console = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(prepared) << console;
        Create_Object_Lists();  // as the game's start makes them
        New_Room = ROOM_CHANGE_NONE;
        room = std::make_unique<TestRoom>(200001);
        room->room.m_width = 320;
        room->room.m_height = 240;
        RunProgram("global.log = \"\";");
    }
    void TearDown() override
    {
        room.reset();
        g_InstanceChangeArray.clear();
        g_InstanceChangeDepth.clear();
        g_MotionPlanning.Reset();
        New_Room = ROOM_CHANGE_NONE;
        Object_Reset();
    }

    CInstance* Make(int object, float x, float y) { return room->Add(object, x, y); }
    // A fresh room in place of the current one.
    void NewRoom()
    {
        room.reset();
        room = std::make_unique<TestRoom>(200001);
        room->room.m_width = 320;
        room->room.m_height = 240;
    }
    std::string Log() { return RunExpression("global.log").text; }

    std::unique_ptr<TestRoom> room;
};

}  // namespace collide
