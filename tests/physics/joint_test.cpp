// Joints of every kind made, read and deleted, gears before their joints, joints going
// with their bodies and worlds; the conversions to Box2D 2.4 (springs, pulley lengths,
// motor torque and force); fixture templates and body operations.
#include "world_fixture.h"

#include "physics/physics_body_values.h"
#include "physics/physics_joint.h"

#include <cmath>

namespace {

using physicstest::Obj;

class PhysicsJoints : public physicstest::World {
protected:
    void SetUp() override { Load({Obj("thing", {})}); }
    CPhysicsObject* Dynamic(float x, float y) { return Body(0, x, y, 4, 4, 1.0f)->m_pPhysicsObject; }
    CPhysicsObject* Static(float x, float y) { return Body(0, x, y, 4, 4, 0)->m_pPhysicsObject; }
    float Value(int joint, int property) { return CPhysicsJointFactory::FindJoint(joint)->GetValue(property); }
};

TEST_F(PhysicsJoints, EveryKindIsMadeReadAndDeleted)
{
    CPhysicsObject* ground = Static(100, 100);
    CPhysicsObject* a = Dynamic(50, 50);
    CPhysicsObject* b = Dynamic(150, 50);
    CPhysicsWorld* world = Physics();
    const int distance = world->CreateDistanceJoint(a, b, 5, 5, 15, 5, false);
    const int revolute = world->CreateRevoluteJoint(ground, a, 5, 5, -1, 1, true, 10, 2, true, false);
    const int prismatic = world->CreatePrismaticJoint(ground, b, 15, 5, 1, 0, -2, 2, true, 20, -3, true, false);
    const int pulley = world->CreatePulleyJoint(a, b, 5, 0, 15, 0, 0, 0, 0, 0, 1, 20, 20, false);
    const int gear = world->CreateGearJoint(a, b, revolute, prismatic, 2);
    EXPECT_EQ(std::vector<int>({distance, revolute, prismatic, pulley, gear}), std::vector<int>({1, 2, 3, 4, 5}));
    EXPECT_EQ(world->CreateGearJoint(a, b, revolute, distance, 1), -1) << "a gear over a distance joint";

    struct Read {
        int joint, property;
        float value;
    };
    const Read reads[] = {
        {distance, PHY_JOINT_ANCHOR_1_X, 5},    {distance, PHY_JOINT_ANCHOR_2_X, 15},
        {distance, PHY_JOINT_LENGTH_1, 10},     {distance, PHY_JOINT_ANGLE, 0},
        {distance, PHY_JOINT_FREQUENCY, 0},     {revolute, PHY_JOINT_MOTOR_SPEED, 2},
        {revolute, PHY_JOINT_ANGLE, 0},         {revolute, PHY_JOINT_MAX_MOTOR_TORQUE, 0},
        {prismatic, PHY_JOINT_MOTOR_SPEED, -3}, {prismatic, PHY_JOINT_TRANSLATION, 0},
        {pulley, PHY_JOINT_LENGTH_1, 5},        {pulley, PHY_JOINT_LENGTH_2, 5},
        {gear, PHY_JOINT_MOTOR_SPEED, 0},       {gear, 99, 0},
    };
    for (const Read& r : reads)
        EXPECT_NEAR(Value(r.joint, r.property), r.value, 1e-5) << "joint " << r.joint << " property " << r.property;

    // Writes the kind does not take do nothing; the motor speed is written.
    CPhysicsJointFactory::FindJoint(prismatic)->SetValue(PHY_JOINT_MAX_MOTOR_TORQUE, 99);
    CPhysicsJointFactory::FindJoint(revolute)->SetValue(PHY_JOINT_MOTOR_SPEED, 7);
    EXPECT_FLOAT_EQ(Value(revolute, PHY_JOINT_MOTOR_SPEED), 7);
    Step(10);

    // The revolute joint goes, and the gear over it first; the others stay.
    EXPECT_TRUE(world->DeleteJoint(revolute));
    EXPECT_EQ(CPhysicsJointFactory::FindJoint(gear), nullptr);
    EXPECT_EQ(CPhysicsJointFactory::FindJoint(revolute), nullptr);
    EXPECT_FALSE(world->DeleteJoint(revolute));
    Step(10);
    EXPECT_EQ(g_Physics.joints.size(), 3u);
    // Pulley with its two rope limits, distance and prismatic.
    EXPECT_EQ(world->Box2D()->GetJointCount(), 5);
    for (int id : {distance, prismatic, pulley}) EXPECT_TRUE(world->DeleteJoint(id));
    EXPECT_EQ(world->Box2D()->GetJointCount(), 0);
    EXPECT_EQ(world->CreateRevoluteJoint(ground, a, 0, 0, 0, 0, false, 0, 0, false, false), 6) << "ids keep rising";
}

TEST_F(PhysicsJoints, JointsGoWithTheirBodiesAndTheirWorld)
{
    CPhysicsObject* ground = Static(100, 100);
    CInstance* wheelA = Body(0, 50, 50, 4, 4, 1);
    CInstance* wheelB = Body(0, 150, 50, 4, 4, 1);
    CPhysicsWorld* world = Physics();
    const int first =
        world->CreateRevoluteJoint(ground, wheelA->m_pPhysicsObject, 5, 5, 0, 0, false, 0, 0, false, false);
    const int second =
        world->CreateRevoluteJoint(ground, wheelB->m_pPhysicsObject, 15, 5, 0, 0, false, 0, 0, false, false);
    // The gear holds to the wheels, its joints to the ground: the ground's going takes the
    // gear first, then its two joints.
    const int gear = world->CreateGearJoint(wheelA->m_pPhysicsObject, wheelB->m_pPhysicsObject, first, second, 1);
    ASSERT_GT(gear, 0);
    CInstance* groundInstance = ground->Instance();
    m_room->room.m_Active.Delete(groundInstance, eDelete_None);
    Instance_Unregister(groundInstance);
    delete groundInstance;
    for (int id : {first, second, gear}) EXPECT_EQ(CPhysicsJointFactory::FindJoint(id), nullptr);
    EXPECT_EQ(world->Box2D()->GetJointCount(), 0);
    Step(5);

    // Joints and a pulley still standing when the world goes.
    world->CreateDistanceJoint(wheelA->m_pPhysicsObject, wheelB->m_pPhysicsObject, 5, 5, 15, 5, true);
    world->CreatePulleyJoint(wheelA->m_pPhysicsObject, wheelB->m_pPhysicsObject, 5, 0, 15, 0, 0, 0, 0, 0, 1, 9, 9,
                             false);
    m_room->room.m_pPhysicsWorld.reset();
    EXPECT_TRUE(g_Physics.joints.empty());
    EXPECT_EQ(wheelA->m_pPhysicsObject, nullptr);
}

TEST_F(PhysicsJoints, ADistanceJointIsRigidUntilItIsGivenAFrequency)
{
    Physics()->SetGravity(0, 10);
    CPhysicsObject* anchor = Static(100, 0);
    CPhysicsObject* weight = Dynamic(100, 50);
    const int joint = Physics()->CreateDistanceJoint(anchor, weight, 10, 0, 10, 5, false);
    auto length = [&] { return (weight->m_pBody->GetPosition() - anchor->m_pBody->GetPosition()).Length(); };
    Step(10);
    EXPECT_NEAR(length(), 5.0f, 0.02f) << "rigid";
    CPhysicsJoint* j = CPhysicsJointFactory::FindJoint(joint);
    j->SetValue(PHY_JOINT_FREQUENCY, 1.0f);
    j->SetValue(PHY_JOINT_DAMPING_RATIO, 0.1f);
    EXPECT_FLOAT_EQ(j->GetValue(PHY_JOINT_FREQUENCY), 1.0f);
    EXPECT_FLOAT_EQ(j->GetValue(PHY_JOINT_DAMPING_RATIO), 0.1f);
    float longest = 0;
    for (int i = 0; i < 30; ++i) {
        Step();
        longest = std::max(longest, length());
    }
    // A spring of 1 Hz stretches under the weight by g / omega^2, about 0.25 m, and swings past.
    EXPECT_GT(longest, 5.2f);
    EXPECT_LT(longest, 6.0f);
    // A new length with the spring off again holds the body at it (these writes wake
    // nothing, and the weight may have come to rest).
    j->SetValue(PHY_JOINT_FREQUENCY, 0);
    j->SetValue(PHY_JOINT_LENGTH_1, 3);
    weight->m_pBody->SetAwake(true);
    EXPECT_FLOAT_EQ(j->GetValue(PHY_JOINT_LENGTH_1), 3);
    Step(60);
    EXPECT_NEAR(length(), 3.0f, 0.02f);
}

TEST_F(PhysicsJoints, APulleySideStopsAtItsMaximumLength)
{
    Physics()->SetGravity(0, 10);
    // A heavy side and a light side 5 m below their ground anchors: the heavy one falls
    // until its side is 6 m long.
    CInstance* heavy = Body(0, 0, 50, 4, 4, 5.0f);
    CInstance* light = Body(0, 100, 50, 4, 4, 1.0f);
    const int joint = Physics()->CreatePulleyJoint(heavy->m_pPhysicsObject, light->m_pPhysicsObject, 0, 0, 10, 0, 0, 0,
                                                   0, 0, 1, 6, 10, false);
    Step(90);
    EXPECT_NEAR(Value(joint, PHY_JOINT_LENGTH_1), 6.0f, 0.05f);
    EXPECT_NEAR(Value(joint, PHY_JOINT_LENGTH_2), 4.0f, 0.05f);
    // A maximum past what leaves the other side its 2 m stops the heavy side at 8 m.
    const int longer = Physics()->CreatePulleyJoint(heavy->m_pPhysicsObject, light->m_pPhysicsObject, 0, 0, 10, 0, 0, 0,
                                                    0, 0, 1, 50, 50, false);
    Physics()->DeleteJoint(joint);
    Step(120);
    EXPECT_NEAR(Value(longer, PHY_JOINT_LENGTH_1), 8.0f, 0.05f);
}

TEST_F(PhysicsJoints, MotorTorqueAndForceAreReadOverOneStepOfTheWorld)
{
    Physics()->SetGravity(0, 0);
    CPhysicsObject* ground = Static(0, 0);
    CPhysicsObject* wheel = Dynamic(100, 0);
    CPhysicsObject* slider = Dynamic(200, 0);
    // Motors held at their limits push with their whole maximum.
    const int revolute = Physics()->CreateRevoluteJoint(ground, wheel, 10, 0, 0, 0, true, 4, 5, true, false);
    const int prismatic = Physics()->CreatePrismaticJoint(ground, slider, 20, 0, 1, 0, 0, 0, true, 6, 5, true, false);
    Step(3);
    EXPECT_NEAR(Value(revolute, PHY_JOINT_MOTOR_TORQUE), 4.0f, 1e-3);
    EXPECT_NEAR(Value(prismatic, PHY_JOINT_MOTOR_FORCE), 6.0f, 1e-3);
    // The motor switched off pushes no more.
    CPhysicsJointFactory::FindJoint(revolute)->EnableMotor(false);
    Step();
    EXPECT_FLOAT_EQ(Value(revolute, PHY_JOINT_MOTOR_TORQUE), 0.0f);
}

// ---- Templates ----

TEST_F(PhysicsJoints, TemplateIdsRiseAndAreNeverReused)
{
    EXPECT_EQ(CPhysicsFixtureFactory::CreateFixture()->m_ID, 1);
    EXPECT_TRUE(CPhysicsFixtureFactory::DestroyFixture(1));
    EXPECT_FALSE(CPhysicsFixtureFactory::DestroyFixture(1));
    EXPECT_EQ(CPhysicsFixtureFactory::CreateFixture()->m_ID, 2);
    EXPECT_EQ(CPhysicsFixtureFactory::FindFixture(1), nullptr);
}

TEST_F(PhysicsJoints, PolygonPointsMustStayConvexAndClockwise)
{
    struct Case {
        const char* what;
        std::vector<b2Vec2> points;
        std::vector<bool> accepted;
    };
    const Case cases[] = {
        {"clockwise on the screen", {{0, 0}, {10, 0}, {10, 10}}, {true, true, true}},
        {"anti-clockwise", {{0, 0}, {10, 10}, {10, 0}}, {true, true, false}},
        {"collinear", {{0, 0}, {5, 0}, {10, 0}}, {true, true, false}},
        {"concave", {{0, 0}, {10, 0}, {10, 10}, {8, 2}}, {true, true, true, false}},
        {"a ninth point",
         {{0, 0}, {4, 0}, {8, 1}, {10, 4}, {10, 8}, {8, 10}, {4, 10}, {1, 8}, {0, 5}},
         {true, true, true, true, true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        CPhysicsFixture* f = CPhysicsFixtureFactory::CreateFixture();
        f->SetPolygonShape();
        for (size_t i = 0; i < c.points.size(); ++i) {
            ConsoleCapture capture;
            EXPECT_EQ(f->AddPolygonPoint(c.points[i].x, c.points[i].y), c.accepted[i]) << c.what << " point " << i;
            const bool reported =
                capture.Text().find("ERROR: The polygon shape for fixture " + std::to_string(f->m_ID) +
                                    " is concave or ordered anti-clockwise") != std::string::npos;
            EXPECT_EQ(reported, !c.accepted[i] && i < 8) << c.what << " point " << i;
        }
    }
    // Circles and boxes take no points; a new polygon starts empty.
    CPhysicsFixture* f = CPhysicsFixtureFactory::CreateFixture();
    EXPECT_FALSE(f->AddPolygonPoint(0, 0));
    f->SetBoxShape(1, 1);
    EXPECT_FALSE(f->AddPolygonPoint(0, 0));
    f->SetPolygonShape();
    EXPECT_TRUE(f->AddPolygonPoint(0, 0));
    f->SetPolygonShape();
    EXPECT_EQ(f->PointCount(), 0);
}

TEST_F(PhysicsJoints, BindingBuildsTheBodyAndItsFixturesFromTemplates)
{
    CInstance* inst = m_room->Add(0, 30, 40);
    inst->SetImageAngle(90);
    CPhysicsFixture* kinematic = CPhysicsFixtureFactory::CreateFixture();
    kinematic->SetBoxShape(1, 2);
    kinematic->m_Kinematic = true;
    kinematic->m_LinearDamping = 0.5f;
    Physics()->CreateBody(kinematic, inst);
    b2Body* body = inst->m_pPhysicsObject->m_pBody;
    EXPECT_EQ(body->GetType(), b2_kinematicBody);
    EXPECT_NEAR(body->GetAngle(), -kPhysicsPi / 2, 1e-6);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 3.0f);
    // A second template adds a fixture and changes nothing else of the body.
    CPhysicsFixture* heavy = CPhysicsFixtureFactory::CreateFixture();
    heavy->SetCircleShape(1);
    heavy->m_Density = 0.5f;
    heavy->m_LinearDamping = 3;
    Physics()->CreateBody(heavy, inst);
    EXPECT_EQ(body->GetType(), b2_kinematicBody);
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.5f);
    int fixtures = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    EXPECT_EQ(fixtures, 2);
    // The template may change or go: the body keeps its copy.
    CPhysicsFixtureFactory::DestroyFixture(heavy->m_ID);
    Step();

    // Density above 0 is dynamic whatever the kinematic flag; neither is static.
    CPhysicsFixture* dense = CPhysicsFixtureFactory::CreateFixture();
    dense->SetCircleShape(1);
    dense->m_Density = 0.5f;
    dense->m_Kinematic = true;
    CInstance* second = m_room->Add(0, 0, 0);
    Physics()->CreateBody(dense, second);
    EXPECT_EQ(second->m_pPhysicsObject->m_pBody->GetType(), b2_dynamicBody);
    EXPECT_EQ(Body(0, 0, 0, 1, 1, 0)->m_pPhysicsObject->m_pBody->GetType(), b2_staticBody);
}

TEST_F(PhysicsJoints, TemplatesWithoutAShapeToBindBindNothing)
{
    CInstance* inst = m_room->Add(0, 30, 40);
    // No shape at all.
    Physics()->CreateBody(CPhysicsFixtureFactory::CreateFixture(), inst);
    EXPECT_EQ(inst->m_pPhysicsObject, nullptr);
    // A polygon of two points is the fatal too-few-vertices error.
    CPhysicsFixture* f = CPhysicsFixtureFactory::CreateFixture();
    f->SetPolygonShape();
    f->AddPolygonPoint(0, 0);
    f->AddPolygonPoint(1, 0);
    ConsoleCapture capture;
    Physics()->CreateBody(f, inst);
    EXPECT_NE(capture.Text().find("FATAL ERROR"), std::string::npos);
    EXPECT_NE(capture.Text().find("Too few vertices in polygon shape fixture for thing"), std::string::npos)
        << capture.Text();
    EXPECT_EQ(inst->m_pPhysicsObject, nullptr);
}

// Input that would stop the program inside Box2D is turned away or made harmless.
TEST_F(PhysicsJoints, ShapesAndMassesBox2DCannotTakeStopNothing)
{
    // Collinear points: reported as they are added, then as too few vertices when bound.
    CInstance* line = m_room->Add(0, 0, 0);
    CPhysicsFixture* f = CPhysicsFixtureFactory::CreateFixture();
    f->SetPolygonShape();
    for (float x : {0.0f, 1.0f, 2.0f}) f->AddPolygonPoint(x, 0);
    f->m_Density = 1;
    {
        ConsoleCapture capture;
        Physics()->CreateBody(f, line);
        EXPECT_NE(capture.Text().find("Too few vertices in polygon shape fixture for thing"), std::string::npos);
    }
    EXPECT_EQ(line->m_pPhysicsObject, nullptr);
    // A box and a circle of no size.
    CInstance* flat = m_room->Add(0, 0, 0);
    CPhysicsFixture* box = CPhysicsFixtureFactory::CreateFixture();
    box->SetBoxShape(0, -2);
    box->m_Density = 1;
    Physics()->CreateBody(box, flat);
    ASSERT_NE(flat->m_pPhysicsObject, nullptr);
    EXPECT_GT(flat->m_pPhysicsObject->m_pBody->GetMass(), 0.0f);
    // An inertia about the origin smaller than the centre's offset allows: the body does not turn.
    CPhysicsObject* body = Dynamic(10, 10);
    body->SetMass(2, 1, 0, 1);
    EXPECT_FLOAT_EQ(body->m_pBody->GetMass(), 2.0f);
    body->ApplyTorque(100);
    Step();
    EXPECT_EQ(body->m_pBody->GetAngularVelocity(), 0.0f);
    body->SetMass(2, 1, 0, 3);
    EXPECT_NEAR(body->m_pBody->GetInertia(), 3.0f, 1e-5);
    // A pulley without a ratio.
    EXPECT_EQ(Physics()->CreatePulleyJoint(body, Dynamic(30, 10), 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 5, false), -1);
    Step(3);
}

// ---- Body operations ----

TEST_F(PhysicsJoints, VelocitiesAndForcesFollowTheBodyType)
{
    CPhysicsObject* still = Static(0, 0);
    still->SetLinearVelocity(0, 0);
    EXPECT_EQ(still->m_pBody->GetType(), b2_staticBody);
    double sleeping = -1;
    EXPECT_TRUE(Physics_ReadBodyValue(still->Instance(), PhysicsBodyValue::Sleeping, 0, &sleeping));
    EXPECT_EQ(sleeping, 0);
    still->ApplyImpulse(0, 0, 100, 0);
    still->SetAngularVelocity(90);
    EXPECT_EQ(still->m_pBody->GetAngularVelocity(), 0.0f);
    still->SetLinearVelocity(2, 0);
    EXPECT_EQ(still->m_pBody->GetType(), b2_kinematicBody);
    EXPECT_FLOAT_EQ(still->m_pBody->GetLinearVelocity().x, 2.0f);
    still->SetAngularVelocity(180);
    EXPECT_FLOAT_EQ(still->m_pBody->GetAngularVelocity(), kPhysicsPi);

    Physics()->SetGravity(0, 0);
    CPhysicsObject* moving = Dynamic(100, 0);
    const float mass = moving->m_pBody->GetMass();
    moving->ApplyImpulse(10, 0, mass * 3, 0);  // through the centre
    EXPECT_FLOAT_EQ(moving->m_pBody->GetLinearVelocity().x, 3.0f);
    moving->SetRotation(90);
    moving->ApplyLocalImpulse(0, 0, mass, 0);  // the body's x axis points down the screen now
    EXPECT_NEAR(moving->m_pBody->GetLinearVelocity().y, 1.0f, 1e-5);
    moving->SetMass(2, 0, 0, 1);
    EXPECT_FLOAT_EQ(moving->m_pBody->GetMass(), 2.0f);
}

TEST_F(PhysicsJoints, OverlapTestsPlaceTheBodyWhereAsked)
{
    CInstance* a = Body(0, 0, 0, 5, 5, 0);
    CInstance* b = Body(0, 100, 0, 5, 5, 0);
    EXPECT_FALSE(Physics()->TestOverlap(a, b, 0, 0, 0));
    EXPECT_TRUE(Physics()->TestOverlap(a, b, 9.5f, 0, 0));
    // A box turned by 45 degrees reaches 0.707 m from its centre.
    EXPECT_FALSE(Physics()->TestOverlap(a, b, 8.9f, 0.6f, 0));
    EXPECT_TRUE(Physics()->TestOverlap(a, b, 8.9f, 0.6f, kPhysicsPi / 4));
    CInstance* bodiless = m_room->Add(0, 0, 0);
    EXPECT_FALSE(Physics()->TestOverlap(a, bodiless, 0, 0, 0));
}

}  // namespace
