// The world's update: steps at the update speed against semi-implicit Euler, position
// transfer, pausing and gravity; collision events from contacts once per update and side;
// the collision-category slots; bodies destroyed in their own world.
#include "world_fixture.h"

#include "physics/physics_body_values.h"
#include "runtime/run_state.h"
#include "script/buffer.h"
#include "script/vm.h"

#include <cmath>

namespace {

using physicstest::Obj;

class PhysicsWorld : public physicstest::World {};

// Lines of the output that report a collision.
std::vector<std::string> Hits(const std::string& output)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = output.find(" hits ", at)) != std::string::npos) {
        const size_t begin = output.rfind('\n', at) == std::string::npos ? 0 : output.rfind('\n', at) + 1;
        const size_t end = output.find('\n', at);
        lines.push_back(output.substr(begin, end - begin));
        at = end;
    }
    return lines;
}

TEST_F(PhysicsWorld, AFallingBodyFollowsSemiImplicitEulerAtTheUpdateSpeed)
{
    // The steps one room step makes: update speed / room speed steps of 1 / update speed,
    // the last one shortened to the fraction left.
    struct Case {
        int updateSpeed, roomSpeed;
        std::vector<float> steps;
    };
    const Case cases[] = {
        {60, 60, {1.0f / 60}},
        {60, 30, {1.0f / 60, 1.0f / 60}},
        {30, 60, {1.0f / 30 * 0.5f}},
        {60, 45, {1.0f / 60, 1.0f / 60 * (60.0f / 45 - 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.updateSpeed) + " in a room of " + std::to_string(c.roomSpeed));
        Load({Obj("ball", {})}, c.roomSpeed);
        Physics()->m_updateSpeed = c.updateSpeed;
        CInstance* ball = Body(0, 40, 20, 4, 4, 1.0f);
        float v = 0, y = 20 * 0.1f;
        for (int update = 0; update < 40; ++update) {
            Step();
            for (float dt : c.steps) {
                v += dt * 10.0f;
                y += dt * v;
            }
            ASSERT_NEAR(ball->i_y, y / 0.1f, 1e-3) << "update " << update;
        }
        EXPECT_FLOAT_EQ(ball->i_x, 40.0f);
        EXPECT_TRUE(ball->i_bbox_dirty);
        TearDown();
    }
}

TEST_F(PhysicsWorld, PositionTransferTurnsTheBodyAngleIntoImageAngle)
{
    Load({Obj("box", {})});
    Physics()->SetGravity(0, 0);
    CInstance* box = Body(0, 50, 60, 8, 4, 1.0f);
    box->m_pPhysicsObject->SetRotation(90);
    box->m_pPhysicsObject->SetPosition(12.0f, 3.0f);
    Step();
    EXPECT_NEAR(box->i_image_angle, -90.0f, 1e-4);
    EXPECT_NEAR(box->i_x, 120.0f, 1e-3);
    EXPECT_NEAR(box->i_y, 30.0f, 1e-3);
    // The instance's own moves are overridden by the next transfer.
    box->i_x = 0;
    Step();
    EXPECT_NEAR(box->i_x, 120.0f, 1e-3);
}

TEST_F(PhysicsWorld, NothingMovesInARoomOfSpeedZeroOrWhilePaused)
{
    Load({Obj("ball", {})});
    CInstance* ball = Body(0, 10, 10, 4, 4, 1.0f);
    Physics()->Update(0, false);
    Physics()->m_paused = true;
    Step(5);
    EXPECT_FLOAT_EQ(ball->i_y, 10.0f);
    EXPECT_NEAR(ball->m_pPhysicsObject->m_pBody->GetPosition().y, 1.0f, 1e-6);
    Physics()->m_paused = false;
    Step();
    EXPECT_GT(ball->i_y, 10.0f);
}

TEST_F(PhysicsWorld, OnlyAGravityOtherThanZeroWakesSleepingBodies)
{
    Load({Obj("ball", {})});
    CInstance* ball = m_room->Add(0, 10, 10);
    CPhysicsFixture* f = CPhysicsFixtureFactory::CreateFixture();
    f->SetCircleShape(1);
    f->m_Density = 1;
    f->m_Awake = false;
    Physics()->CreateBody(f, ball);
    b2Body* body = ball->m_pPhysicsObject->m_pBody;
    ASSERT_FALSE(body->IsAwake());
    Physics()->SetGravity(0, 0);
    EXPECT_FALSE(body->IsAwake());
    Physics()->SetGravity(0, -3);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_EQ(Physics()->GetGravity().y, -3);
}

TEST_F(PhysicsWorld, ARestingPairRaisesOneEventOnEachSidePerUpdate)
{
    Load({Obj("ball", {"floor"}), Obj("floor", {"ball"})});
    Physics()->m_updateSpeed = 120;  // four solver steps per update, each reporting the contact
    Body(1, 100, 110, 100, 10, 0);
    Body(0, 100, 96, 4, 4, 1.0f);
    Step(2);  // touching, and far from falling asleep
    for (int update = 0; update < 3; ++update) {
        ConsoleCapture capture;
        Step();
        const std::vector<std::string> hits = Hits(capture.Text());
        ASSERT_EQ(hits.size(), 2u) << capture.Text();
        // Both sides of the one pair, one after the other.
        EXPECT_TRUE((hits[0] == "ball hits floor" && hits[1] == "floor hits ball") ||
                    (hits[0] == "floor hits ball" && hits[1] == "ball hits floor"))
            << capture.Text();
    }
    EXPECT_EQ(Physics()->ContactRecordCount(), 0);
}

// A pair whose handlers run no code keeps nothing during the steps; when an earlier event
// of the same update makes it listen, its events still run, with the contact's points.
TEST_F(PhysicsWorld, APairNobodyListenedToRaisesItsEventsOnceAnEarlierEventMadeItListen)
{
    auto collision = [](const std::string& with, const std::string& code) {
        gamepack::Event e;
        e.type = 4;
        e.with = with;
        e.code.name = "hits_" + with;
        e.code.source = code;
        return e;
    };
    // ball (0) listens to the floor and makes loud (3) the crate's (2) parent; the floor
    // (1) only has comments, which make both pairs collide.
    gamepack::Object ball = Obj("ball", {}), floor = Obj("floor", {}), crate = Obj("crate", {}), loud = Obj("loud", {});
    ball.events.push_back(collision("floor", "show_debug_message(\"ball hits floor\"); object_set_parent(2, 3);"));
    floor.events.push_back(collision("ball", "// the ball rests here"));
    floor.events.push_back(collision("crate", "// and so does the crate"));
    loud.events.push_back(
        collision("floor", "show_debug_message(\"crate hits floor \" + string(phy_collision_points));"));
    ResetScriptState();  // the built-in variables, for the code as it loads
    Load({ball, floor, crate, loud});
    Body(1, 100, 110, 100, 10, 0);
    Body(1, 300, 110, 100, 10, 0);
    Body(0, 100, 96, 4, 4, 1.0f);
    // Made last, the crate's island is solved first: its pair is recorded first and so
    // dispatched after the ball's.
    Body(2, 300, 96, 4, 4, 1.0f);
    ConsoleCapture capture;
    Step();
    EXPECT_EQ(Hits(capture.Text()), (std::vector<std::string>{"ball hits floor", "crate hits floor 2"}))
        << capture.Text();
}

TEST_F(PhysicsWorld, ASensorRaisesItsEventsOnlyWhenTheOverlapBegins)
{
    Load({Obj("probe", {"zone"}), Obj("zone", {"probe"})});
    Physics()->SetGravity(0, 0);
    CInstance* zone = m_room->Add(1, 100, 100);
    CPhysicsFixture* f = CPhysicsFixtureFactory::CreateFixture();
    f->SetBoxShape(2, 2);
    f->m_Sensor = true;
    Physics()->CreateBody(f, zone);
    Body(0, 100, 100, 4, 4, 1.0f);
    std::vector<size_t> counts;
    for (int update = 0; update < 3; ++update) {
        ConsoleCapture capture;
        Step();
        counts.push_back(Hits(capture.Text()).size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{2, 0, 0}));
}

TEST_F(PhysicsWorld, ContactQueriesAnswerOnlyDuringTheEventsOfThePair)
{
    Load({Obj("ball", {"floor"}), Obj("floor", {"ball"})});
    Body(1, 100, 110, 100, 10, 0);
    CInstance* ball = Body(0, 100, 96, 4, 4, 1.0f);
    Step(30);
    double points = -1;
    EXPECT_TRUE(Physics_ReadBodyValue(ball, PhysicsBodyValue::CollisionPoints, 0, &points));
    EXPECT_EQ(points, 0) << "outside a collision event";
    double x = 0;
    EXPECT_FALSE(Physics_ReadBodyValue(ball, PhysicsBodyValue::CollisionX, 0, &x));
}

TEST_F(PhysicsWorld, ABodyOfAnObjectWithoutCollisionsFallsThroughEverything)
{
    Load({Obj("ghost", {}), Obj("floor", {"floor"})});
    Body(1, 100, 110, 100, 10, 0);
    CInstance* ghost = Body(0, 100, 90, 4, 4, 1.0f);
    EXPECT_EQ(ghost->m_pPhysicsObject->m_CollisionSlot, -1);
    b2Fixture* f = ghost->m_pPhysicsObject->m_pBody->GetFixtureList();
    EXPECT_EQ(PhysicsCategory(f), 0u);
    EXPECT_EQ(PhysicsMask(f), 0u);
    Step(30);
    EXPECT_GT(ghost->i_y, 130.0f);
}

TEST_F(PhysicsWorld, ChildrenWithoutPairsOfTheirOwnShareTheirAncestorsSlot)
{
    // base collides with wall; kid adds nothing to what it inherits; loner adds rock.
    Load({Obj("base", {"wall"}), Obj("kid", {}, "base"), Obj("loner", {"rock"}, "base"), Obj("wall", {}),
          Obj("rock", {})});
    CInstance* wall = Body(3, 0, 0, 4, 4, 0);
    CInstance* base = Body(0, 50, 0, 4, 4, 0);
    CInstance* kid = Body(1, 100, 0, 4, 4, 0);
    CInstance* loner = Body(2, 150, 0, 4, 4, 0);
    const int slot = base->m_pPhysicsObject->m_CollisionSlot;
    EXPECT_EQ(kid->m_pPhysicsObject->m_CollisionSlot, slot);
    EXPECT_NE(loner->m_pPhysicsObject->m_CollisionSlot, slot);
    EXPECT_EQ(Physics()->Slot(slot).object, 0);
    // The wall's mask, made before the others, was widened for both of their slots.
    const uint32_t wallMask = PhysicsMask(wall->m_pPhysicsObject->m_pBody->GetFixtureList());
    EXPECT_EQ(wallMask,
              Physics()->Slot(slot).category | Physics()->Slot(loner->m_pPhysicsObject->m_CollisionSlot).category);
    EXPECT_EQ(PhysicsMask(kid->m_pPhysicsObject->m_pBody->GetFixtureList()),
              Physics()->Slot(wall->m_pPhysicsObject->m_CollisionSlot).category);
}

TEST_F(PhysicsWorld, TheThirtyThirdObjectOfItsOwnSlotReportsTheCategoryError)
{
    std::vector<gamepack::Object> objects;
    for (int i = 0; i < 33; ++i) objects.push_back(Obj("thing" + std::to_string(i), {"thing" + std::to_string(i)}));
    Load(objects);
    for (int i = 0; i < 32; ++i) {
        ConsoleCapture capture;
        EXPECT_EQ(Body(i, 10.0f * i, 0, 2, 2, 0)->m_pPhysicsObject->m_CollisionSlot, i);
        EXPECT_EQ(capture.Text().find("ERROR"), std::string::npos) << capture.Text();
    }
    ConsoleCapture capture;
    CInstance* last = Body(32, 400, 0, 2, 2, 0);
    EXPECT_NE(capture.Text().find("Unable to assign a collision category for object thing32.\nConsider using "
                                  "parenting to reduce collision overheads where possible."),
              std::string::npos)
        << capture.Text();
    // Made all the same, colliding with nothing.
    ASSERT_NE(last->m_pPhysicsObject, nullptr);
    EXPECT_EQ(last->m_pPhysicsObject->m_CollisionSlot, -1);
    EXPECT_EQ(PhysicsMask(last->m_pPhysicsObject->m_pBody->GetFixtureList()), 0u);
}

TEST_F(PhysicsWorld, GroupsDecideBeforeCategories)
{
    // a and b have no pairs (category and mask 0): only an equal positive group joins them.
    Load({Obj("a", {}), Obj("b", {})});
    CInstance* a = Body(0, 0, 0, 4, 4, 1);
    CInstance* b = Body(1, 0, 0, 4, 4, 1);
    b2Fixture* fa = a->m_pPhysicsObject->m_pBody->GetFixtureList();
    b2Fixture* fb = b->m_pPhysicsObject->m_pBody->GetFixtureList();
    struct Case {
        int16 groupA, groupB;
        uint32_t catA, maskA, catB, maskB;
        bool collide;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, false},
        {3, 3, 0, 0, 0, 0, true},
        {-3, -3, 1, ~0u, 1, ~0u, false},
        {3, 4, 1u << 31, 1, 1, 1u << 31, true},
        {0, 0, 1u << 31, 1, 1, 1u << 30, false},
    };
    for (const Case& c : cases) {
        b2Filter filter;
        filter.groupIndex = c.groupA;
        fa->SetFilterData(filter);
        filter.groupIndex = c.groupB;
        fb->SetFilterData(filter);
        fa->GetUserData().pointer = PhysicsCollisionWords(c.catA, c.maskA);
        fb->GetUserData().pointer = PhysicsCollisionWords(c.catB, c.maskB);
        EXPECT_EQ(Physics()->Box2D()->GetContactManager().m_contactFilter->ShouldCollide(fa, fb), c.collide)
            << c.groupA << " " << c.groupB;
    }
}

TEST_F(PhysicsWorld, ABodyIsDestroyedInItsOwnWorldWhateverRoomRuns)
{
    Load({Obj("ball", {})});
    CInstance* ball = Body(0, 10, 10, 4, 4, 1.0f);
    b2World* world = Physics()->Box2D();
    ASSERT_EQ(world->GetBodyCount(), 1);
    // Another room without a world runs when the instance goes.
    CRunRoom elsewhere;
    CRunRoom* running = g_Run.Run_Room;
    g_Run.Run_Room = &elsewhere;
    m_room->room.m_Active.Delete(ball, eDelete_None);
    Instance_Unregister(ball);
    delete ball;
    g_Run.Run_Room = running;
    EXPECT_EQ(world->GetBodyCount(), 0);
}

TEST_F(PhysicsWorld, AWorldThatEndsTakesTheBodiesOfItsInstancesWhereverTheyAre)
{
    Load({Obj("ball", {})});
    CInstance* ball = Body(0, 10, 10, 4, 4, 1.0f);
    m_room->room.m_pPhysicsWorld.reset();
    EXPECT_EQ(ball->m_pPhysicsObject, nullptr);
}

}  // namespace

namespace {

// The debugger's record of an instance's built-in variables: rows 42 to 59 read the body.
TEST_F(PhysicsWorld, TheDebuggerRecordShowsTheBody)
{
    Load({Obj("ball", {})});
    CInstance* ball = Body(0, 40, 20, 4, 4, 1.0f);
    ball->m_pPhysicsObject->SetRotation(30);
    ball->m_pPhysicsObject->SetLinearVelocity(3, 0);
    CInstance* plain = m_room->Add(0, 0, 0);
    auto rows = [](CInstance* inst) {
        Buffer_Standard buffer(4, eBuffer_Format_Grow, 1);
        VM::WriteInstanceBuiltInVariables(&buffer, inst);
        std::vector<RValue> values;
        buffer.Seek(eBuffer_Start, 41 * 4);
        for (int row = 42; row <= 59; ++row) {
            RValue v;
            // Flags and types are words, the rest floats.
            const bool word = row == 42 || row == 43 || row == 52 || row == 55 || row == 56 || row == 59;
            buffer.Read(word ? eBuffer_U32 : eBuffer_F32, &v);
            values.push_back(v);
        }
        return values;
    };
    const std::vector<RValue> body = rows(ball);
    EXPECT_EQ(body[0].GetReal(), 1) << "active";
    EXPECT_NEAR(body[3].GetReal(), 30, 1e-4) << "phy_linear_velocity_x, pixels per second";
    EXPECT_NEAR(body[5].GetReal(), 1, 1e-5) << "phy_speed_x, pixels per step";
    EXPECT_NEAR(body[7].GetReal(), 40, 1e-4) << "phy_position_x";
    EXPECT_NEAR(body[9].GetReal(), 30, 1e-4) << "phy_rotation";
    EXPECT_EQ(body[13].GetReal(), 1) << "dynamic";
    EXPECT_NEAR(body[16].GetReal(), 0.64, 1e-5) << "mass of a 0.8 m square of density 1";
    for (const RValue& v : rows(plain)) EXPECT_EQ(v.GetReal(), 0);
    // Without a world the values in pixels are 0, the body's own ones stay.
    CRunRoom elsewhere;
    CRunRoom* running = g_Run.Run_Room;
    g_Run.Run_Room = &elsewhere;
    const std::vector<RValue> worldless = rows(ball);
    g_Run.Run_Room = running;
    EXPECT_EQ(worldless[7].GetReal(), 0);
    EXPECT_NEAR(worldless[16].GetReal(), 0.64, 1e-5);
}

}  // namespace

namespace {

// Contact points are numbered over a pair's manifolds in the order they were recorded.
TEST(PhysicsContacts, PointsAreNumberedAcrossTheManifoldsInOrder)
{
    struct Case {
        std::vector<int> pointsPerManifold;
        int index;
        int manifold, point;  // -1: no such point
    };
    const Case cases[] = {
        {{1, 1}, 0, 0, 0},    {{1, 1}, 1, 1, 0}, {{1, 1}, 2, -1, -1}, {{2, 0, 1}, 1, 0, 1},
        {{2, 0, 1}, 2, 2, 0}, {{0}, 0, -1, -1},  {{2}, -1, -1, -1},
    };
    for (const Case& c : cases) {
        AggregatedContactResult record{};
        for (int n : c.pointsPerManifold) record.manifolds[record.manifoldCount++].pointCount = n;
        int total = 0;
        for (int n : c.pointsPerManifold) total += n;
        EXPECT_EQ(record.PointCount(), total);
        int manifold = -1, point = -1;
        EXPECT_EQ(record.FindPoint(c.index, &manifold, &point), c.manifold >= 0) << "index " << c.index;
        if (c.manifold >= 0) {
            EXPECT_EQ(manifold, c.manifold);
            EXPECT_EQ(point, c.point);
        }
    }
}

}  // namespace
