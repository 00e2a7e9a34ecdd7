// Rooms from a game file: instantiation of layers, views, instances and tiles, the
// stored lists, copies, the instance lists and the save record.
#include "gamedata/object.h"
#include "gamedata/room_table.h"
#include "physics/physics_world.h"
#include "runtime/live_room.h"
#include "script/buffer.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "support/game_loading.h"

#include "error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

// A room of the table, which the runtime's maker made a live room.
CRunRoom* LiveRoom(int index) { return dynamic_cast<CRunRoom*>(Room_Data(index)); }

// Every byte is 0xFF, so the image is opaque white. The cast comes first so that the whole product
// is worked out in size_t; 64 x 32 needs 8192 bytes.
gamepack::Image Solid(int width, int height)
{
    gamepack::Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(size_t(width) * height * 4, 0xFF);
    return image;
}

// Sets the object, position and id; colour, scale, angle and code keep the defaults of
// gamepack::Instance, and Rooms() changes them afterwards where a test needs other values.
gamepack::Instance Placed(const char* object, int x, int y, int id)
{
    gamepack::Instance in;
    in.object = object;
    in.x = x;
    in.y = y;
    in.id = id;
    return in;
}

// Room 0 "rm_main" (800 x 600): a stretched layer over a 64 x 32 background, a layer
// without a background, two views, three instances and two tiles, a physics world.
// Room 1 "rm_store" holds two instances and a tile; room 2 is empty.
gamepack::Project Rooms()
{
    gamepack::Project p;
    p.name = "rooms";
    p.backgrounds.push_back({"bg_wall", Solid(64, 32)});
    p.backgrounds.push_back({"bg_floor", Solid(16, 16)});
    gamepack::Object wall;
    wall.name = "obj_wall";
    wall.depth = 5;
    gamepack::Object ship;
    ship.name = "obj_ship";
    ship.depth = -3;
    p.objects = {wall, ship};

    gamepack::Room main;
    main.name = "rm_main";
    main.caption = "Main room";
    main.width = 640;
    main.height = 480;
    main.speed = 60;
    main.colour = 0x112233;
    main.showColour = false;
    main.enableViews = true;
    // The room is 640 x 480 and the background 64 x 32, so stretching has to give an x scale of
    // 640 / 64 = 10 and a y scale of 480 / 32 = 15.
    gamepack::Layer stretched;
    stretched.visible = true;
    stretched.background = "bg_wall";
    stretched.stretch = true;
    stretched.x = 3;
    stretched.hspeed = 2;
    // Asking to stretch without a background leaves no size to divide by, so this layer covers the
    // case where the scales must stay 1.
    gamepack::Layer none;
    none.stretch = true;
    none.foreground = true;
    gamepack::Layer plain;
    plain.background = "bg_floor";
    plain.htiled = false;
    main.layers = {stretched, none, plain};
    gamepack::View v0;
    v0.visible = true;
    v0.xview = 10;
    v0.yview = 20;
    v0.wview = 320;
    v0.hview = 240;
    v0.xport = 1;
    v0.yport = 2;
    v0.wport = 640;
    v0.hport = 480;
    v0.hborder = 64;
    v0.vborder = 48;
    v0.hspeed = 4;
    v0.vspeed = 5;
    v0.object = "obj_ship";
    gamepack::View v1;
    // Goes into the same view field that holds an object index for v0, here as an instance id kept
    // as written.
    v1.followObject = 100002;
    main.views = {v0, v1};
    main.instances.resize(3);
    main.instances[0] = Placed("obj_wall", 10, 20, 100010);
    main.instances[1] = Placed("obj_ship", 30, 40, 100011);
    main.instances[1].colour = 0x80FF0000;  // alpha 128, blend 0xFF0000
    main.instances[1].xscale = 2;
    main.instances[1].yscale = -1;
    main.instances[1].angle = 45;
    main.instances[2] = Placed("obj_wall", 50, 60, 100012);
    main.instances[2].code.name = "inst";
    main.instances[2].code.source = "made = 1;";
    // t0 carries its own id but no size, and t1 a size but no id, so between them they cover both
    // values that have to be filled in.
    gamepack::Tile t0;
    t0.background = "bg_floor";
    t0.x = 100;
    t0.y = 200;
    t0.depth = 1000;
    t0.id = 10000050;
    t0.colour = 0x40123456;
    gamepack::Tile t1;
    t1.background = "bg_wall";
    t1.left = 8;
    t1.top = 4;
    t1.width = 16;
    t1.height = 8;
    t1.xscale = 2;
    main.tiles = {t0, t1};
    main.physics = true;
    main.gravityX = 9.8f;
    main.gravityY = -9.8f;
    main.pixelToMetres = 0.05f;
    main.code.name = "room";
    main.code.source = "room_made = 1;";

    gamepack::Room store;
    store.name = "rm_store";
    store.instances.resize(2);
    store.instances[0] = Placed("obj_wall", 1, 2, 100020);
    store.instances[1] = Placed("obj_ship", 3, 4, 100021);
    gamepack::Tile t2;
    t2.background = "bg_floor";
    store.tiles = {t2};
    gamepack::Room empty;
    empty.name = "rm_empty";
    p.rooms = {main, store, empty};
    return p;
}

// Loads the packed project anew for each test. Resource rooms live in the room table, while
// m_rooms owns the live copies that Enter makes from them.
class RoomsTest : public testing::Test {
protected:
    void SetUp() override
    {
        GameLoad load = LoadGameBytes(PackGame(Rooms()));
        ASSERT_TRUE(load.prepared) << load.console;
    }
    void TearDown() override
    {
        // The live rooms go first, since destroying them takes their instances off the lists of
        // their objects, which must still exist then.
        m_rooms.clear();
        Room_Reset();
        Object_Reset();
        // The id map is static, so an entry left behind would still be there for the next test.
        CInstance::ms_ID2Instance->Clear(eDelete_None);
    }
    // A run-time copy of a resource room, as entering the room makes it.
    CRunRoom* Enter(int index)
    {
        // The room is owned by m_rooms before it is filled. The returned pointer stays valid when
        // the vector grows, since just the unique_ptrs move, and it ends when m_rooms is cleared.
        m_rooms.push_back(std::make_unique<CRunRoom>());
        m_rooms.back()->Assign(Room_Data(index), true);
        return m_rooms.back().get();
    }
    // Follows the active list from its head, so the result shows the filing order as well as the
    // ids. Deactivated instances are not in it.
    static std::vector<int> Ids(const CRunRoom* room)
    {
        std::vector<int> ids;
        for (CInstance* in = room->m_Active.GetFirst(); in; in = CInstanceList::NextOf(in)) ids.push_back(in->i_id);
        return ids;
    }
    std::vector<std::unique_ptr<CRunRoom>> m_rooms;
};

TEST_F(RoomsTest, ResourceRoomsHoldSettingsAndStoredLists)
{
    ASSERT_EQ(Room_Number(), 3);
    const CRunRoom* r = LiveRoom(0);
    ASSERT_TRUE(r) << "the table makes its rooms through the runtime's maker";
    EXPECT_STREQ(r->GetName(), "rm_main");
    EXPECT_STREQ(r->GetCaption(), "Main room");
    EXPECT_EQ(r->m_speed, 60);
    EXPECT_EQ(r->m_colour, 0x112233u);
    EXPECT_FALSE(r->m_showColour);
    EXPECT_TRUE(r->enable_views);
    EXPECT_STREQ(r->GetCodeText(), "room_made = 1;");
    EXPECT_TRUE(r->GetCode());
    EXPECT_EQ(r->m_Active.GetCount(), 0) << "a resource room holds no live instances";
    EXPECT_EQ(r->GetTileCount(), 0) << "nor live tiles";
    ASSERT_TRUE(r->GetStorage());
    EXPECT_EQ(r->GetStorage()->instances.size(), 3u);
    EXPECT_EQ(r->GetStorage()->tiles.size(), 2u);
    // Physics gravity is stored as 9.8 and -9.8: whole numbers in the room and its world.
    EXPECT_TRUE(r->m_physics);
    // The fraction is cut toward zero on both axes: -9.8 gives -9, where rounding down would give
    // -10.
    EXPECT_EQ(r->m_gravityX, 9);
    EXPECT_EQ(r->m_gravityY, -9);
    ASSERT_TRUE(r->m_pPhysicsWorld);
    EXPECT_EQ(r->m_pPhysicsWorld->GetGravity().x, 9);
    EXPECT_EQ(r->m_pPhysicsWorld->GetGravity().y, -9);
    EXPECT_FLOAT_EQ(r->m_pPhysicsWorld->m_pixelToMetres, 0.05f);
    EXPECT_EQ(r->m_pPhysicsWorld->m_updateSpeed, 60);
    EXPECT_FALSE(Room_Data(1)->m_pPhysicsWorld);
}

TEST_F(RoomsTest, InstantiationMakesLayersViewsInstancesAndTiles)
{
    CRunRoom* room = Enter(0);

    struct LayerCase {
        int layer;
        bool visible, foreground;
        int index;
        float x, hspeed, xscale, yscale;
        bool htiled;
    };
    // Layer 7 is not in the project, so its row gives the defaults: hidden, no background (-1),
    // scale 1 and tiled across. Layer 2 turns the tiling off to show that the file's value wins.
    const LayerCase layers[] = {
        {0, true, false, 0, 3, 2, 10, 15, true},  // stretched over 64 x 32 in 640 x 480
        {1, false, true, -1, 0, 0, 1, 1, true},   // stretched without a background
        {2, false, false, 1, 0, 0, 1, 1, false},
        {7, false, false, -1, 0, 0, 1, 1, true},
    };
    for (const LayerCase& c : layers) {
        SCOPED_TRACE(c.layer);
        const CBackTS& l = *room->m_pBackgrounds[c.layer];
        EXPECT_EQ(l.visible, c.visible);
        EXPECT_EQ(l.foreground, c.foreground);
        EXPECT_EQ(l.index, c.index);
        EXPECT_EQ(l.x, c.x);
        EXPECT_EQ(l.hspeed, c.hspeed);
        EXPECT_FLOAT_EQ(l.xscale, c.xscale);
        EXPECT_FLOAT_EQ(l.yscale, c.yscale);
        EXPECT_EQ(l.htiled, c.htiled);
        EXPECT_EQ(l.blend, 0xFFFFFFu);
        EXPECT_EQ(l.alpha, 1);
    }

    const CViewTS& v0 = *room->views[0];
    EXPECT_TRUE(v0.visible);
    const int expected[] = {10, 20, 320, 240, 1, 2, 640, 480, 64, 48, 4, 5, 1};
    const int got[] = {v0.xview, v0.yview,   v0.wview,   v0.hview,  v0.xport,  v0.yport, v0.wport,
                       v0.hport, v0.hborder, v0.vborder, v0.hspeed, v0.vspeed, v0.object};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(got[i], expected[i]) << "view field " << i;
    EXPECT_EQ(room->views[1]->object, 100002);
    EXPECT_EQ(room->views[1]->wview, 640);
    EXPECT_EQ(room->views[1]->surface_id, -1);
    EXPECT_EQ(room->views[0]->angle, 0);

    // Instances: filed by depth (the ship's -3 before the walls' 5), registered by id.
    EXPECT_EQ(Ids(room), (std::vector<int>{100011, 100010, 100012}));
    CInstance* ship = Instance_Find(100011);
    EXPECT_EQ(ship->i_x, 30);
    EXPECT_EQ(ship->i_y, 40);
    EXPECT_EQ(ship->i_objectindex, 1);
    // 0x80FF0000 is split into a blend of 0xFF0000 and an alpha of 128 out of 255, which the
    // instance holds in two separate fields.
    EXPECT_EQ(ship->i_image_blend, 0xFF0000u);
    EXPECT_FLOAT_EQ(ship->i_image_alpha, 128.0f / 255.0f);
    EXPECT_EQ(ship->i_image_xscale, 2);
    EXPECT_EQ(ship->i_image_yscale, -1);
    EXPECT_EQ(ship->i_image_angle, 45);
    EXPECT_EQ(ship->i_depth, -3);
    EXPECT_EQ(Instance_Find(100010)->i_image_alpha, 1);
    EXPECT_EQ(Instance_Find(100010)->m_pCreationCode, nullptr);
    EXPECT_NE(Instance_Find(100012)->m_pCreationCode, nullptr);
    EXPECT_EQ(Object_Data(0)->m_Instances.GetCount(), 2);
    EXPECT_EQ(room->GetCode(), Room_Data(0)->GetCode()) << "the creation code is shared";

    // Tiles: positions, depth and alpha from the record, the stored ids kept.
    ASSERT_EQ(room->GetTileCount(), 2);
    const RTile& t0 = *room->GetTile(0);
    EXPECT_EQ(t0.x, 100);
    EXPECT_EQ(t0.y, 200);
    EXPECT_EQ(t0.depth, 1000);
    EXPECT_EQ(t0.id, 10000050);
    EXPECT_EQ(t0.blend, 0x123456u);
    EXPECT_FLOAT_EQ(t0.alpha, 64.0f / 255.0f);
    EXPECT_TRUE(t0.visible);
    EXPECT_EQ(t0.width, 16) << "a tile without a size takes the whole background";
    const RTile& t1 = *room->GetTile(1);
    EXPECT_EQ(t1.background, 0);
    EXPECT_EQ(t1.left, 8);
    EXPECT_EQ(t1.top, 4);
    EXPECT_EQ(t1.width, 16);
    EXPECT_EQ(t1.height, 8);
    EXPECT_EQ(t1.xscale, 2);
    EXPECT_EQ(t1.id, 10000001) << "the writer numbers tiles from 10000001, past the ids in use";
    EXPECT_EQ(g_RoomTable.room_maxtileid, 10000050) << "the header's counter is the largest id";
    ASSERT_TRUE(room->m_pPhysicsWorld);
    EXPECT_NE(room->m_pPhysicsWorld.get(), Room_Data(0)->m_pPhysicsWorld.get()) << "a fresh world";

    // Leaving the room deletes its instances and their ids.
    m_rooms.clear();
    EXPECT_TRUE(CInstance::ms_ID2Instance->GetCount() == 0);
    EXPECT_EQ(Object_Data(0)->m_Instances.GetCount(), 0);
}

TEST_F(RoomsTest, StoredListsOfRoomsMadeAtRunTime)
{
    // A negative object in the stored list is skipped; the others are made in order.
    CRoom* store = Room_Data(1);
    const int before = g_RoomTable.room_maxid;
    // The object -1 is accepted and takes an id although entering skips it, which is why the next
    // instance gets before + 2.
    EXPECT_EQ(store->AddInstanceToStorage(7.9f, -2.5f, -1), before + 1);
    EXPECT_EQ(store->AddInstanceToStorage(5, 5, 0), before + 2);
    CRunRoom* entered = Enter(1);
    // The ship's depth of -3 puts it first; the new instance is a wall like 100020, so it is filed
    // behind it at depth 5.
    EXPECT_EQ(Ids(entered), (std::vector<int>{100021, 100020, before + 2}));

    // Two stored, cleared, one more: entering creates that one with the id it got.
    const int added = Room_Add();
    CRoom* fresh = Room_Data(added);
    fresh->AddInstanceToStorage(1, 1, 0);
    fresh->AddInstanceToStorage(2, 2, 0);
    fresh->ClearStorageInstances();
    const int id = fresh->AddInstanceToStorage(3.7f, 4.2f, 1);
    const int tileId = fresh->AddTileToStorage(1, 0, 0, 16, 16, 8, 9, 10, 1, 1, 0xFFFFFFFF);
    EXPECT_EQ(tileId, g_RoomTable.room_maxtileid);
    CRunRoom* copy = Enter(added);
    EXPECT_EQ(Ids(copy), (std::vector<int>{id}));
    const CInstance* made = Instance_Find(id);
    EXPECT_EQ(made->i_x, 3) << "stored positions are truncated";
    EXPECT_EQ(made->i_y, 4);
    EXPECT_EQ(made->i_image_alpha, 1);
    ASSERT_EQ(copy->GetTileCount(), 1);
    EXPECT_EQ(copy->GetTile(0)->id, tileId);
    EXPECT_EQ(copy->GetTile(0)->depth, 10);

    // A duplicate shares the record: no tiles in its array until it is entered.
    const int dup = Room_Duplicate(0);
    EXPECT_EQ(Room_Data(dup)->GetTileCount(), 0);
    EXPECT_EQ(Room_Data(dup)->GetStorage(), Room_Data(0)->GetStorage());
    EXPECT_EQ(Enter(dup)->GetTileCount(), 2);
    EXPECT_STREQ(Room_Name(dup), ("__newroom" + std::to_string(dup)).c_str());
}

TEST_F(RoomsTest, EnteringAnAssignedRoomGivesEachIdOnce)
{
    // The first argument is the target: room 2, empty in the project, takes the contents of room
    // 1.
    ASSERT_TRUE(Room_Assign(2, 1));
    const CRunRoom* assigned = LiveRoom(2);
    EXPECT_EQ(Ids(assigned), (std::vector<int>{100021, 100020})) << "the stored instances are copied";
    // Held there, not in play: no event reaches them through their objects, no id finds them.
    EXPECT_EQ(Object_Data(0)->m_Instances.GetCount(), 0);
    EXPECT_EQ(Object_Data(1)->m_InstancesRecursive.GetCount(), 0);
    EXPECT_EQ(Instance_Find(100020), nullptr);
    EXPECT_EQ(LiveRoom(Room_Duplicate(2))->m_Active.GetCount(), 2) << "a duplicate holds copies of them";
    EXPECT_EQ(Object_Data(0)->m_Instances.GetCount(), 0);
    EXPECT_EQ(assigned->GetTileCount(), 1);
    EXPECT_EQ(assigned->GetStorage(), Room_Data(1)->GetStorage());

    CRunRoom* entered = Enter(2);
    // Room 2 now has the two instances both in its live list and in its shared storage. Entering
    // has to reconcile the two sources and give two instances, not four.
    const std::vector<int> ids = Ids(entered);
    EXPECT_EQ(ids, (std::vector<int>{100021, 100020}));
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size()) << "no id twice";
    // The wall is last because of its depth, and the id has to lead to the entered room's own
    // instance, not to the one held in the resource room.
    EXPECT_EQ(Instance_Find(100020), entered->m_Active.GetLast());
    EXPECT_EQ(Object_Data(0)->m_Instances.GetCount(), 1) << "only the entered room's instance is in play";
    EXPECT_EQ(entered->GetTileCount(), 1);

    // An instance added to the resource room's live list (not stored) is copied once.
    LiveRoom(2)->AddInstance(9, 9, 0);
    // Two instances come from the assigned room and one was added just before; counting the stored
    // pair again would make five.
    CRunRoom* again = Enter(2);
    EXPECT_EQ(again->m_Active.GetCount(), 3);
    EXPECT_TRUE(Room_Assign(1, 1));
    EXPECT_FALSE(Room_Assign(1, 9));
}

TEST_F(RoomsTest, ListUpkeep)
{
    CRunRoom* room = Enter(0);
    CInstance* wall = Instance_Find(100010);
    wall->i_deactivated = true;
    room->UpdateActive();
    EXPECT_EQ(Ids(room), (std::vector<int>{100011, 100012}));
    EXPECT_EQ(room->m_Deactive.GetCount(), 1);
    EXPECT_EQ(Object_Data(0)->m_Instances.GetCount(), 1) << "a deactivated instance leaves its object's lists";
    wall->i_deactivated = false;
    room->UpdateActive();
    // The wall does not get its old place back: it was ahead of 100012 and now stands behind it.
    EXPECT_EQ(Ids(room), (std::vector<int>{100011, 100012, 100010})) << "refiled after its equals";
    EXPECT_EQ(Object_Data(0)->m_Instances.GetCount(), 2);

    CInstance* added = room->AddInstance(1, 2, 1);
    EXPECT_EQ(added->i_id, g_RoomTable.room_maxid);
    EXPECT_EQ(room->m_Active.GetFirst()->m_pNext, added) << "after the instances of equal depth";

    room->ScrollBackground();
    // The layer starts at 3 and has a horizontal speed of 2, so one scroll step gives 5.
    EXPECT_EQ(room->m_pBackgrounds[0]->x, 5);

    // Marking leaves the links alone, so the list can be walked while doing it; RemoveMarked then
    // takes the four instances out, and their ids with them.
    for (CInstance* in = room->m_Active.GetFirst(); in; in = CInstanceList::NextOf(in)) in->i_marked = true;
    room->RemoveMarked();
    EXPECT_EQ(room->m_Active.GetCount(), 0);
    EXPECT_TRUE(CInstance::ms_ID2Instance->GetCount() == 0);
}

// Everything a save record holds, compared field by field.
void ExpectSameRoom(CRunRoom& a, CRunRoom& b)
{
    // Two null texts compare equal here, but null and an empty string do not, which matters for
    // the caption that the round-trip test removes.
    EXPECT_STREQ(a.GetCaption(), b.GetCaption());
    EXPECT_STREQ(a.GetCodeText(), b.GetCodeText());
    EXPECT_EQ(a.m_width, b.m_width);
    EXPECT_EQ(a.m_height, b.m_height);
    EXPECT_EQ(a.m_speed, b.m_speed);
    EXPECT_EQ(a.m_persistent, b.m_persistent);
    EXPECT_EQ(a.m_colour, b.m_colour);
    EXPECT_EQ(a.m_showColour, b.m_showColour);
    EXPECT_EQ(a.enable_views, b.enable_views);
    for (int i = 0; i < kRoomLayers; ++i) {
        const CBackTS &x = *a.m_pBackgrounds[i], &y = *b.m_pBackgrounds[i];
        // The fields are compared as one tuple and floats exactly, with no tolerance, because the
        // record must bring back the same values. A failure names the layer, not the field.
        EXPECT_EQ(std::tie(x.visible, x.foreground, x.index, x.x, x.y, x.htiled, x.vtiled, x.hspeed, x.vspeed, x.xscale,
                           x.yscale, x.blend, x.alpha),
                  std::tie(y.visible, y.foreground, y.index, y.x, y.y, y.htiled, y.vtiled, y.hspeed, y.vspeed, y.xscale,
                           y.yscale, y.blend, y.alpha))
            << "layer " << i;
    }
    for (int i = 0; i < kRoomViews; ++i) {
        const CViewTS &x = *a.views[i], &y = *b.views[i];
        EXPECT_EQ(std::tie(x.visible, x.xview, x.yview, x.wview, x.hview, x.xport, x.yport, x.wport, x.hport, x.angle,
                           x.hborder, x.vborder, x.hspeed, x.vspeed, x.object, x.surface_id),
                  std::tie(y.visible, y.xview, y.yview, y.wview, y.hview, y.xport, y.yport, y.wport, y.hport, y.angle,
                           y.hborder, y.vborder, y.hspeed, y.vspeed, y.object, y.surface_id))
            << "view " << i;
    }
    // An ASSERT ends just this helper, not the test that called it; here it stops the loop below
    // from reading tiles that one room lacks.
    ASSERT_EQ(a.GetTileCount(), b.GetTileCount());
    for (int i = 0; i < a.GetTileCount(); ++i) {
        const RTile &x = *a.GetTile(i), &y = *b.GetTile(i);
        EXPECT_EQ(std::tie(x.x, x.y, x.background, x.left, x.top, x.width, x.height, x.depth, x.id, x.xscale, x.yscale,
                           x.blend, x.alpha, x.visible),
                  std::tie(y.x, y.y, y.background, y.left, y.top, y.width, y.height, y.depth, y.id, y.xscale, y.yscale,
                           y.blend, y.alpha, y.visible))
            << "tile " << i;
    }
    // Lists the active instances and then the deactivated ones, each in list order. Comparing by
    // position then also checks that the order was kept.
    auto instances = [](CRunRoom& r) {
        std::vector<CInstance*> list;
        for (CInstance* in = r.m_Active.GetFirst(); in; in = CInstanceList::NextOf(in)) list.push_back(in);
        for (CInstance* in = r.m_Deactive.GetFirst(); in; in = CInstanceChain::NextOf(in)) list.push_back(in);
        return list;
    };
    const std::vector<CInstance*> x = instances(a), y = instances(b);
    ASSERT_EQ(x.size(), y.size());
    EXPECT_EQ(a.m_Deactive.GetCount(), b.m_Deactive.GetCount());
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(x[i]->i_id, y[i]->i_id);
        EXPECT_EQ(x[i]->i_objectindex, y[i]->i_objectindex);
        EXPECT_EQ(x[i]->i_x, y[i]->i_x);
        EXPECT_EQ(x[i]->i_image_alpha, y[i]->i_image_alpha);
        EXPECT_EQ(x[i]->i_image_blend, y[i]->i_image_blend);
        EXPECT_EQ(x[i]->i_depth, y[i]->i_depth);
        // The alarm, path speed and timeline flag are given unusual values by the round-trip test;
        // a field at its default could match even if it were not saved.
        EXPECT_EQ(x[i]->i_alarm[3], y[i]->i_alarm[3]);
        EXPECT_EQ(x[i]->i_path_speed, y[i]->i_path_speed);
        EXPECT_EQ(x[i]->i_timeline_loop, y[i]->i_timeline_loop);
        EXPECT_EQ(x[i]->m_variables.Count(), y[i]->m_variables.Count());
    }
}

// Copies up to the current position, not the whole capacity, so it has to be called after writing
// and before a Seek moves the position.
std::vector<uint8_t> Bytes(const IBuffer& b) { return std::vector<uint8_t>(b.m_pData, b.m_pData + b.m_Position); }

TEST_F(RoomsTest, SaveRecordRoundTripIsExact)
{
    CRunRoom* room = Enter(0);
    room->m_pPhysicsWorld.reset();  // a room with a world cannot be saved (below)
    room->SetCaption(nullptr);      // a missing text comes back missing
    room->m_persistent = true;
    // Values unlike the defaults make a field that is not saved, or is read out of order, show up
    // in the comparison. Some of them sit on layer 5 and view 3, which the project does not
    // define.
    room->m_colour = 0xFEDCBA;
    room->m_pBackgrounds[5]->alpha = 0.25f;
    room->m_pBackgrounds[5]->blend = 0x0000FF;
    room->m_pBackgrounds[5]->y = -7.5f;
    room->views[3]->angle = 12.5f;
    room->views[3]->surface_id = 4;
    room->GetTile(1)->visible = false;
    room->GetTile(1)->depth = -0.5f;
    CInstance* ship = Instance_Find(100011);
    ship->i_alarm[3] = 17;
    ship->i_path_speed = -2.5f;
    ship->i_timeline_loop = true;
    RValue v(42);
    ship->m_variables.SetVar(Variable_FindName("saved_score"), 0, &v);
    Instance_Find(100012)->i_deactivated = true;
    // Moves 100012 to the deactivated list, so the record has to hold both lists.
    room->UpdateActive();

    Buffer_Standard buffer(64, eBuffer_Format_Grow, 1);
    room->Serialise(&buffer);
    const std::vector<uint8_t> saved = Bytes(buffer);

    // The restored room replaces the saved one (as loading a game does): ids now name it.
    std::unique_ptr<CRunRoom> kept = std::move(m_rooms.back());
    // The pointer was moved out first, so popping the empty slot leaves the saved room alive for
    // the comparison.
    m_rooms.pop_back();
    // With the counter lowered, a tile that was numbered afresh would get an id near 10000001;
    // finding 10000050 later proves that the id came from the record.
    g_RoomTable.room_maxtileid = 10000000;
    buffer.Seek(eBuffer_Start, 0);
    auto restored = std::make_unique<CRunRoom>();
    // Remembered to tell whose instance the id names: the saved room's until JoinInstances, the
    // restored room's after it.
    CInstance* const savedShip = Instance_Find(100011);
    ASSERT_TRUE(restored->DeSerialise(&buffer));
    EXPECT_EQ(buffer.m_Position, int(saved.size())) << "the record is read to its end";
    EXPECT_EQ(Instance_Find(100011), savedShip) << "restored instances are not live until they join the run";
    restored->JoinInstances();
    EXPECT_NE(Instance_Find(100011), savedShip);
    ExpectSameRoom(*kept, *restored);
    EXPECT_EQ(restored->GetCaption(), nullptr);
    EXPECT_EQ(restored->GetTile(0)->id, 10000050) << "restored tiles keep their ids";
    // Name, compiled code and stored lists do not come back with the record, so code that works
    // with such a room must allow for null here.
    EXPECT_EQ(restored->GetName(), nullptr);
    EXPECT_EQ(restored->GetCode(), nullptr);
    EXPECT_EQ(restored->GetStorage(), nullptr);
    EXPECT_EQ(restored->m_Deactive.GetCount(), 1);
    EXPECT_EQ(restored->m_Deactive.GetFirst()->i_id, 100012);
    for (int id : {100010, 100011, 100012}) {
        ASSERT_TRUE(Instance_Find(id) != nullptr);
        EXPECT_EQ(Instance_Find(id)->i_id, id) << "every restored instance is found by its id";
    }
    RValue out;
    EXPECT_TRUE(Instance_Find(100011)->m_variables.GetVar(Variable_FindName("saved_score"), 0, &out));
    EXPECT_EQ(out.real, 42);

    // Saving the restored room writes the same bytes.
    Buffer_Standard again(64, eBuffer_Format_Grow, 1);
    restored->Serialise(&again);
    // Byte equality reaches further than ExpectSameRoom, as it also covers saved values that the
    // helper does not compare.
    EXPECT_EQ(Bytes(again), saved);
    // Both rooms held instances with the same ids; after the two are gone the map has to be empty,
    // with no entry of either left.
    kept.reset();
    restored.reset();
    EXPECT_TRUE(CInstance::ms_ID2Instance->GetCount() == 0);
}

TEST_F(RoomsTest, ACutSaveRecordRestoresWhatItHolds)
{
    CRunRoom* room = Enter(0);
    room->m_pPhysicsWorld.reset();
    Buffer_Standard buffer(64, eBuffer_Format_Grow, 1);
    room->Serialise(&buffer);
    std::vector<uint8_t> saved = Bytes(buffer);
    // The bytes are a copy, so the room can go; its ids go with it, which leaves the map empty for
    // the count taken after the loop.
    m_rooms.clear();

    // A record cut anywhere (a short or damaged file) is refused after what is there.
    const int whole = int(saved.size());
    // Caption and code text with their ends take 10 + 15 = 25 bytes, so 9 cuts off the end of the
    // caption and 40 falls among the six numbers after the texts. The last two cuts take off just
    // the final bytes.
    for (int cut : {0, 1, 9, 40, whole / 3, whole / 2, whole - 4, whole - 1}) {
        SCOPED_TRACE(cut);
        Buffer_Standard part(cut, eBuffer_Format_Fixed, 1);
        std::copy(saved.begin(), saved.begin() + cut, part.m_pData);
        CRunRoom restored;
        EXPECT_FALSE(restored.DeSerialise(&part)) << "a record cut short is refused";
        // A refused room may keep what was read before the cut, so the counts are bounded by the
        // two tiles and three instances of the whole record.
        EXPECT_LE(restored.GetTileCount(), 2);
        EXPECT_LE(restored.m_Active.GetCount(), 3);
    }
    EXPECT_EQ(CInstance::ms_ID2Instance->GetCount(), 0);

    // A tile count far beyond what the rest holds restores no tiles.
    Buffer_Standard damaged(whole, eBuffer_Format_Fixed, 1);
    std::copy(saved.begin(), saved.end(), damaged.m_pData);
    // An unchanged copy is read first, to show that the later refusal comes from the altered count
    // alone.
    CRunRoom probe;
    ASSERT_TRUE(probe.DeSerialise(&damaged));
    ASSERT_EQ(probe.GetTileCount(), 2);
    // Caption and code text with their ends, six numbers, the layers and the views.
    const int tileCountAt =
        int(sizeof "Main room" + sizeof "room_made = 1;") + 4 * 6 + kRoomLayers * 13 * 4 + 4 + kRoomViews * 16 * 4;
    // Proves that the computed offset hits the tile count. If the layout of the record changes,
    // the test stops here instead of overwriting some other field.
    ASSERT_EQ(U32(saved, uint32_t(tileCountAt)), 2u);
    damaged.Seek(eBuffer_Start, tileCountAt);
    // One thousand million still fits a signed 32-bit number, so the count is read back as
    // positive and huge, not as negative.
    RValue huge(1e9);
    damaged.Write(eBuffer_S32, &huge);
    damaged.Seek(eBuffer_Start, 0);
    CRunRoom refused;
    EXPECT_FALSE(refused.DeSerialise(&damaged));
    EXPECT_EQ(refused.GetTileCount(), 0);
}

TEST_F(RoomsTest, SavingARoomWithPhysicsIsAnError)
{
    CRunRoom* room = Enter(0);
    // Has to exist before Serialise, so that the error is caught and can be examined.
    ErrorCapture errors;
    Buffer_Standard buffer(64, eBuffer_Format_Grow, 1);
    room->Serialise(&buffer);
    EXPECT_NE(errors.Message().find("ERROR: game_save unavailable for rooms using physics"), std::string::npos);
    EXPECT_TRUE(errors.Aborted());
    errors.Reset();
    // The record was written all the same.
    buffer.Seek(eBuffer_Start, 0);
    CRunRoom restored;
    EXPECT_TRUE(restored.DeSerialise(&buffer));
    EXPECT_STREQ(restored.GetCaption(), "Main room");
    EXPECT_EQ(restored.m_Active.GetCount(), 3);
    m_rooms.clear();
}

}  // namespace
