// Joints between the bodies of two instances, wrapped under integer ids that scripts
// hold, with their properties read and written by the phy_joint_* property ids.
//
// Box2D 2.4 differs from the joints that scripts see in three places, which the wrapper
// makes up for: a distance joint is given a frequency and damping ratio (kept here and
// turned into Box2D's stiffness and damping), a pulley has maximum lengths (kept by two
// rope limits from the ground anchors), and motor torque and force are read for a time
// step of 1 / the world's update speed.
#pragma once

#include <box2d/box2d.h>

class CPhysicsWorld;

// Property ids of joints (the values of the phy_joint_* constants).
enum : int {
    PHY_JOINT_ANCHOR_1_X = 0,
    PHY_JOINT_ANCHOR_1_Y = 1,
    PHY_JOINT_ANCHOR_2_X = 2,
    PHY_JOINT_ANCHOR_2_Y = 3,
    PHY_JOINT_REACTION_FORCE_X = 4,
    PHY_JOINT_REACTION_FORCE_Y = 5,
    PHY_JOINT_REACTION_TORQUE = 6,
    PHY_JOINT_MOTOR_SPEED = 7,
    PHY_JOINT_ANGLE = 8,
    PHY_JOINT_MOTOR_TORQUE = 9,
    PHY_JOINT_MAX_MOTOR_TORQUE = 10,
    PHY_JOINT_TRANSLATION = 11,
    PHY_JOINT_SPEED = 12,
    PHY_JOINT_MOTOR_FORCE = 13,
    PHY_JOINT_MAX_MOTOR_FORCE = 14,
    PHY_JOINT_LENGTH_1 = 15,
    PHY_JOINT_LENGTH_2 = 16,
    PHY_JOINT_DAMPING_RATIO = 17,
    PHY_JOINT_FREQUENCY = 18,
};

class CPhysicsJoint {
public:
    CPhysicsJoint(CPhysicsWorld* world, b2Joint* joint, int id) : m_pWorld(world), m_pJoint(joint), m_ID(id) {}
    CPhysicsJoint(const CPhysicsJoint&) = delete;
    CPhysicsJoint& operator=(const CPhysicsJoint&) = delete;

    // Prismatic and revolute joints only.
    void EnableMotor(bool on);
    // Box2D units and radians; ids and kinds the property table does not list read 0 and
    // are not written.
    float GetValue(int property) const;
    void SetValue(int property, float value);

    // A distance joint's spring: frequency 0 holds the length rigidly.
    void SetSpring(float frequency, float dampingRatio);
    // A pulley's rope limits of its two sides, destroyed with it.
    void SetPulleyLimits(b2DistanceJoint* sideA, b2DistanceJoint* sideB);
    // True when the Box2D joint is this wrapper's joint or one of its helpers.
    bool Holds(const b2Joint* joint) const;
    // Destroys the helpers and the joint in their world.
    void DestroyInWorld();

    CPhysicsWorld* const m_pWorld;
    b2Joint* const m_pJoint;
    const int m_ID;

private:
    float m_frequency = 0.0f;
    float m_dampingRatio = 0.0f;
    b2DistanceJoint* m_limits[2] = {nullptr, nullptr};  // a pulley's rope limits
};

// The registry of joints (its state lives in g_Physics).
class CPhysicsJointFactory {
public:
    // Makes the joint in the world and wraps it with the next id.
    static CPhysicsJoint* CreateJoint(CPhysicsWorld* world, const b2JointDef& def);
    // Deletes the wrapper and destroys its joint; false when there is none.
    static bool DestroyJoint(int id);
    static CPhysicsJoint* FindJoint(int id);
    static CPhysicsJoint* FindJoint(const b2Joint* joint);
};
