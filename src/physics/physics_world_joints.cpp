// The world's joint creators and joint deletion.
#include "physics/physics_joint.h"
#include "physics/physics_object.h"
#include "physics/physics_state.h"
#include "physics/physics_world.h"

#include <algorithm>

namespace {

// Builds joints between two bodies of one world and removes them again. Each creator wakes both
// bodies, fills a Box2D definition, has CPhysicsJointFactory make the joint and returns its m_ID;
// the pulley and gear creators answer -1 for input they refuse, before either body is woken. That
// number is the handle from then on: the gear creator looks up its two joints by it, and
// DeleteJoint removes by it. Joints are kept in g_Physics.joints, where m_pWorld tells which world
// each belongs to.
void WakeBoth(CPhysicsObject* a, CPhysicsObject* b)
{
    a->m_pBody->SetAwake(true);
    b->m_pBody->SetAwake(true);
}

}  // namespace

int CPhysicsWorld::CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float bx, float by,
                                       bool collideConnected)
{
    WakeBoth(a, b);
    b2DistanceJointDef def;
    // Both anchors are world points, and their distance now becomes the joint's length: (0, 0) and
    // (3, 4) give 5.
    def.Initialize(a->m_pBody, b->m_pBody, b2Vec2(ax, ay), b2Vec2(bx, by));
    def.collideConnected = collideConnected;
    CPhysicsJoint* joint = CPhysicsJointFactory::CreateJoint(this, def);
    joint->SetSpring(0.0f, 0.0f);
    return joint->m_ID;
}

int CPhysicsWorld::CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lowerAngle,
                                       float upperAngle, bool enableLimit, float maxMotorTorque, float motorSpeed,
                                       bool enableMotor, bool collideConnected)
{
    WakeBoth(a, b);
    b2RevoluteJointDef def;
    // Initialize takes the bodies' present angles as the reference, so the angle limits count from
    // the pose at creation, not from the world's axes.
    def.Initialize(a->m_pBody, b->m_pBody, b2Vec2(x, y));
    def.lowerAngle = lowerAngle;
    def.upperAngle = upperAngle;
    def.enableLimit = enableLimit;
    def.maxMotorTorque = maxMotorTorque;
    def.motorSpeed = motorSpeed;
    def.enableMotor = enableMotor;
    def.collideConnected = collideConnected;
    return CPhysicsJointFactory::CreateJoint(this, def)->m_ID;
}

int CPhysicsWorld::CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX,
                                        float axisY, float lower, float upper, bool enableLimit, float maxMotorForce,
                                        float motorSpeed, bool enableMotor, bool collideConnected)
{
    WakeBoth(a, b);
    b2PrismaticJointDef def;
    // The axis is a direction in world space, and translation 0 is the pose at creation.
    def.Initialize(a->m_pBody, b->m_pBody, b2Vec2(x, y), b2Vec2(axisX, axisY));
    // Box2D stops the program on limits out of order.
    def.lowerTranslation = std::min(lower, upper);
    def.upperTranslation = std::max(lower, upper);
    def.enableLimit = enableLimit;
    def.maxMotorForce = maxMotorForce;
    def.motorSpeed = motorSpeed;
    def.enableMotor = enableMotor;
    def.collideConnected = collideConnected;
    return CPhysicsJointFactory::CreateJoint(this, def)->m_ID;
}

// The ground points are world positions, but the body anchors are local to their bodies. The ratio
// test is written negated so that a NaN is refused too.
int CPhysicsWorld::CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float groundAx, float groundAy,
                                     float groundBx, float groundBy, float localAx, float localAy, float localBx,
                                     float localBy, float ratio, float maxLengthA, float maxLengthB,
                                     bool collideConnected)
{
    // Box2D stops the program on a pulley whose ratio is not above 0.
    if (!(ratio > b2_epsilon)) return -1;
    WakeBoth(a, b);
    const b2Vec2 groundA(groundAx, groundAy), groundB(groundBx, groundBy);
    const b2Vec2 anchorA = a->m_pBody->GetWorldPoint(b2Vec2(localAx, localAy));
    const b2Vec2 anchorB = b->m_pBody->GetWorldPoint(b2Vec2(localBx, localBy));
    b2PulleyJointDef def;
    def.Initialize(a->m_pBody, b->m_pBody, groundA, groundB, anchorA, anchorB, ratio);
    def.collideConnected = collideConnected;
    CPhysicsJoint* joint = CPhysicsJointFactory::CreateJoint(this, def);

    // Box2D 2.4's pulley has no maximum lengths: a rope from each ground anchor to its
    // body's anchor keeps each side within its maximum, which leaves the other side at
    // least the pulley's minimum length, as the maximum lengths of pulleys always did.
    const float constant = def.lengthA + ratio * def.lengthB;
    // The pulley keeps lengthA + ratio * lengthB constant, so capping one side holds up the other.
    // With lengths 4 and 3, ratio 2 and a minimum of 2, the constant is 10: side A may reach 10 -
    // 2 * 2 = 6 and side B (10 - 2) / 2 = 4, unless the caller's maximum is smaller.
    const float maxA = std::min(maxLengthA, constant - ratio * b2_minPulleyLength);
    const float maxB = std::min(maxLengthB, (constant - b2_minPulleyLength) / ratio);
    b2DistanceJoint* limits[2] = {nullptr, nullptr};
    const b2Vec2 grounds[2] = {groundA, groundB};
    const b2Vec2 anchors[2] = {anchorA, anchorB};
    const float lengths[2] = {maxA, maxB};
    b2Body* bodies[2] = {a->m_pBody, b->m_pBody};
    for (int side = 0; side < 2; ++side) {
        b2DistanceJointDef rope;
        rope.Initialize(Ground(), bodies[side], grounds[side], anchors[side]);
        // With false, Box2D would stop this body from colliding with the Ground() body for as long
        // as the rope exists.
        rope.collideConnected = true;
        // Without stiffness, and with a minimum below the maximum, a distance joint acts as a
        // rope: it is slack until the maximum is reached.
        rope.stiffness = 0.0f;
        rope.damping = 0.0f;
        rope.minLength = 0.0f;
        // The floor keeps the maximum above minLength even when the caller passes 0 or less; equal
        // lengths would make a rigid rod.
        rope.maxLength = std::max(lengths[side], b2_linearSlop);
        rope.length = rope.maxLength;
        // The ropes are made directly in the Box2D world, not by the factory, so they get no m_ID
        // here; the pulley's joint is handed the pointers below.
        limits[side] = static_cast<b2DistanceJoint*>(m_pWorld->CreateJoint(&rope));
    }
    joint->SetPulleyLimits(limits[0], limits[1]);
    return joint->m_ID;
}

int CPhysicsWorld::CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, int joint1, int joint2, float ratio)
{
    CPhysicsJoint* first = CPhysicsJointFactory::FindJoint(joint1);
    CPhysicsJoint* second = CPhysicsJointFactory::FindJoint(joint2);
    // FindJoint is not told the world, so the world is compared here. Box2D gears accept only
    // revolute and prismatic joints.
    auto geared = [this](const CPhysicsJoint* j) {
        return j && j->m_pWorld == this &&
               (j->m_pJoint->GetType() == e_revoluteJoint || j->m_pJoint->GetType() == e_prismaticJoint);
    };
    if (!geared(first) || !geared(second)) return -1;
    WakeBoth(a, b);
    b2GearJointDef def;
    def.bodyA = a->m_pBody;
    def.bodyB = b->m_pBody;
    def.joint1 = first->m_pJoint;
    def.joint2 = second->m_pJoint;
    // A gear holds coordinate1 + ratio * coordinate2 constant: with ratio 2, the second joint
    // moving by 1 moves the first by -2.
    def.ratio = ratio;
    def.collideConnected = false;
    return CPhysicsJointFactory::CreateJoint(this, def)->m_ID;
}

bool CPhysicsWorld::DeleteJoint(int id) { return CPhysicsJointFactory::DestroyJoint(id); }

void CPhysicsWorld::DestroyJoints()
{
    // The search starts afresh after each removal, because destroying a joint changes the list and
    // may invalidate the iterator. The loop ends once no joint of this world is found.
    for (;;) {
        auto it = std::find_if(g_Physics.joints.begin(), g_Physics.joints.end(),
                               [this](const auto& j) { return j->m_pWorld == this; });
        if (it == g_Physics.joints.end()) return;
        CPhysicsJointFactory::DestroyJoint((*it)->m_ID);
    }
}
