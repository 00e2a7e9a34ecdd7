// Joint wrappers: the properties by id, the spring of distance joints, and the registry.
#include "physics/physics_joint.h"

#include "physics/physics_state.h"
#include "physics/physics_world.h"

#include <algorithm>

namespace {

// A distance joint's longest length when it is a spring: far beyond any room, finite so
// that the solver's limit terms stay finite.
constexpr float kSpringMaxLength = 1.0e9f;

// These are the two joint types a Box2D gear joint can connect, which is why DestroyJoint also
// uses this test to decide whether to look for gears.
bool HasMotor(const b2Joint* j) { return j->GetType() == e_revoluteJoint || j->GetType() == e_prismaticJoint; }

}  // namespace

// Joints of other types have no motor here and are left unchanged.
void CPhysicsJoint::EnableMotor(bool on)
{
    if (m_pJoint->GetType() == e_revoluteJoint)
        static_cast<b2RevoluteJoint*>(m_pJoint)->EnableMotor(on);
    else if (m_pJoint->GetType() == e_prismaticJoint)
        static_cast<b2PrismaticJoint*>(m_pJoint)->EnableMotor(on);
}

float CPhysicsJoint::GetValue(int property) const
{
    b2Joint* j = m_pJoint;
    const b2JointType type = j->GetType();
    // At most one of these four pointers is set. The type is checked before each cast, and a
    // property that does not apply to the joint finds a null pointer below and reads as 0.
    auto* revolute = type == e_revoluteJoint ? static_cast<b2RevoluteJoint*>(j) : nullptr;
    auto* prismatic = type == e_prismaticJoint ? static_cast<b2PrismaticJoint*>(j) : nullptr;
    auto* distance = type == e_distanceJoint ? static_cast<b2DistanceJoint*>(j) : nullptr;
    auto* pulley = type == e_pulleyJoint ? static_cast<b2PulleyJoint*>(j) : nullptr;
    // Forces and torques over one step of the world.
    const float invDt = float(m_pWorld->m_updateSpeed);
    switch (property) {
    case PHY_JOINT_ANCHOR_1_X: return j->GetAnchorA().x;
    case PHY_JOINT_ANCHOR_1_Y: return j->GetAnchorA().y;
    case PHY_JOINT_ANCHOR_2_X: return j->GetAnchorB().x;
    case PHY_JOINT_ANCHOR_2_Y: return j->GetAnchorB().y;
    case PHY_JOINT_REACTION_FORCE_X: return j->GetReactionForce(invDt).x;
    case PHY_JOINT_REACTION_FORCE_Y: return j->GetReactionForce(invDt).y;
    case PHY_JOINT_REACTION_TORQUE: return j->GetReactionTorque(invDt);
    case PHY_JOINT_MOTOR_SPEED:
        return revolute ? revolute->GetMotorSpeed() : prismatic ? prismatic->GetMotorSpeed() : 0.0f;
    case PHY_JOINT_ANGLE: return revolute ? revolute->GetJointAngle() : 0.0f;
    case PHY_JOINT_MOTOR_TORQUE: return revolute ? revolute->GetMotorTorque(invDt) : 0.0f;
    case PHY_JOINT_TRANSLATION: return prismatic ? prismatic->GetJointTranslation() : 0.0f;
    case PHY_JOINT_SPEED: return prismatic ? prismatic->GetJointSpeed() : 0.0f;
    case PHY_JOINT_MOTOR_FORCE: return prismatic ? prismatic->GetMotorForce(invDt) : 0.0f;
    // The lengths of a pulley's sides as they are now.
    case PHY_JOINT_LENGTH_1: return distance ? distance->GetLength() : pulley ? pulley->GetCurrentLengthA() : 0.0f;
    case PHY_JOINT_LENGTH_2: return pulley ? pulley->GetCurrentLengthB() : 0.0f;
    // Read from the wrapper, because the Box2D joint holds only the stiffness and damping that
    // SetSpring derived from these two values.
    case PHY_JOINT_DAMPING_RATIO: return distance ? m_dampingRatio : 0.0f;
    case PHY_JOINT_FREQUENCY: return distance ? m_frequency : 0.0f;
    default: return 0.0f;  // the maximum motor torque and force are not read back
    }
}

// A property that does not fit the joint's type is ignored without an error.
void CPhysicsJoint::SetValue(int property, float value)
{
    b2Joint* j = m_pJoint;
    const b2JointType type = j->GetType();
    switch (property) {
    case PHY_JOINT_MOTOR_SPEED:
        if (type == e_revoluteJoint) static_cast<b2RevoluteJoint*>(j)->SetMotorSpeed(value);
        if (type == e_prismaticJoint) static_cast<b2PrismaticJoint*>(j)->SetMotorSpeed(value);
        break;
    case PHY_JOINT_MAX_MOTOR_TORQUE:
        if (type == e_revoluteJoint) static_cast<b2RevoluteJoint*>(j)->SetMaxMotorTorque(value);
        break;
    case PHY_JOINT_MAX_MOTOR_FORCE:
        if (type == e_prismaticJoint) static_cast<b2PrismaticJoint*>(j)->SetMaxMotorForce(value);
        break;
    case PHY_JOINT_LENGTH_1:
        if (type == e_distanceJoint) {
            static_cast<b2DistanceJoint*>(j)->SetLength(value);
            // The length limits are separate from the length, so SetSpring must run again: a rigid
            // joint would otherwise stay held at its old length.
            SetSpring(m_frequency, m_dampingRatio);
        }
        break;
    case PHY_JOINT_DAMPING_RATIO:
        // The ratio is stored even while the frequency is 0, and takes effect once a frequency
        // above 0 is set.
        if (type == e_distanceJoint) SetSpring(m_frequency, value);
        break;
    case PHY_JOINT_FREQUENCY:
        if (type == e_distanceJoint) SetSpring(value, m_dampingRatio);
        break;
    default: break;
    }
}

void CPhysicsJoint::SetSpring(float frequency, float dampingRatio)
{
    if (m_pJoint->GetType() != e_distanceJoint) return;
    auto* distance = static_cast<b2DistanceJoint*>(m_pJoint);
    m_frequency = frequency;
    m_dampingRatio = dampingRatio;
    // Box2D 2.4 springs within [min, max] by stiffness and damping; without a frequency
    // min = max = length holds the bodies at the length.
    const float length = distance->GetLength();
    // Box2D clamps the minimum to the current maximum, so the maximum is widened first. Going from
    // a rigid length of 2 to 5, SetMinLength(5) would otherwise be cut back to 2.
    distance->SetMaxLength(kSpringMaxLength);
    if (frequency > 0.0f) {
        float stiffness = 0.0f, damping = 0.0f;
        // The result depends on the bodies' masses at this moment, so a later mass change needs
        // another SetSpring call. Two bodies of mass 2 act as a mass of 1: frequency 1 and ratio
        // 0.5 give a stiffness of about 39.5 and a damping of about 6.28.
        b2LinearStiffness(stiffness, damping, frequency, dampingRatio, distance->GetBodyA(), distance->GetBodyB());
        distance->SetStiffness(stiffness);
        distance->SetDamping(damping);
        distance->SetMinLength(0.0f);
    } else {
        distance->SetStiffness(0.0f);
        distance->SetDamping(0.0f);
        distance->SetMinLength(length);
        // Comes after the minimum because Box2D keeps the maximum from falling below it: going
        // from 5 to 2, the minimum must drop to 2 first.
        distance->SetMaxLength(length);
    }
}

// Hands the pulley's two rope-limit joints to its wrapper, so that they are destroyed with it and
// a lookup by either one finds the pulley.
void CPhysicsJoint::SetPulleyLimits(b2DistanceJoint* sideA, b2DistanceJoint* sideB)
{
    m_limits[0] = sideA;
    m_limits[1] = sideB;
}

bool CPhysicsJoint::Holds(const b2Joint* joint) const
{
    return joint == m_pJoint || joint == m_limits[0] || joint == m_limits[1];
}

// Must run outside a world step, since Box2D does not destroy joints while the world is locked.
// The limits are cleared but m_pJoint is not, so this is called once, just before the wrapper
// goes.
void CPhysicsJoint::DestroyInWorld()
{
    b2World* world = m_pWorld->Box2D();
    for (b2DistanceJoint*& limit : m_limits)
        if (limit) {
            world->DestroyJoint(limit);
            limit = nullptr;
        }
    world->DestroyJoint(m_pJoint);
}

// ---- The registry ----

CPhysicsJoint* CPhysicsJointFactory::CreateJoint(CPhysicsWorld* world, const b2JointDef& def)
{
    b2Joint* joint = world->Box2D()->CreateJoint(&def);
    // The counter rises before use, so after id 4 comes 5. The registry owns the wrapper; the
    // returned pointer is borrowed and ends with DestroyJoint.
    g_Physics.joints.push_back(std::make_unique<CPhysicsJoint>(world, joint, ++g_Physics.lastJointId));
    return g_Physics.joints.back().get();
}

CPhysicsJoint* CPhysicsJointFactory::FindJoint(int id)
{
    for (const std::unique_ptr<CPhysicsJoint>& j : g_Physics.joints)
        if (j->m_ID == id) return j.get();
    return nullptr;
}

// Uses Holds, so a pulley's limit joint leads to the pulley's wrapper, although it has no entry of
// its own.
CPhysicsJoint* CPhysicsJointFactory::FindJoint(const b2Joint* joint)
{
    for (const std::unique_ptr<CPhysicsJoint>& j : g_Physics.joints)
        if (j->Holds(joint)) return j.get();
    return nullptr;
}

bool CPhysicsJointFactory::DestroyJoint(int id)
{
    CPhysicsJoint* wrapper = FindJoint(id);
    if (wrapper == nullptr) return false;
    // Box2D's gear joint keeps its two joints: a gear over this one goes first.
    if (HasMotor(wrapper->m_pJoint)) {
        // Searches afresh after each removal, because erasing from the list invalidates the
        // iterator. The nested call goes no deeper, as a gear itself fails HasMotor.
        for (;;) {
            auto gear = std::find_if(g_Physics.joints.begin(), g_Physics.joints.end(), [&](const auto& j) {
                if (j->m_pJoint->GetType() != e_gearJoint) return false;
                auto* g = static_cast<b2GearJoint*>(j->m_pJoint);
                return g->GetJoint1() == wrapper->m_pJoint || g->GetJoint2() == wrapper->m_pJoint;
            });
            if (gear == g_Physics.joints.end()) break;
            DestroyJoint((*gear)->m_ID);
        }
    }
    // Looked up only now, since removing gears may have shifted the entries; the wrapper's own
    // address has not changed.
    auto it = std::find_if(g_Physics.joints.begin(), g_Physics.joints.end(),
                           [wrapper](const auto& j) { return j.get() == wrapper; });
    // Ownership is taken out before the erase, which would otherwise delete the wrapper while
    // DestroyInWorld still needs it. Lookups no longer find the joint by the time Box2D destroys
    // it.
    std::unique_ptr<CPhysicsJoint> owned = std::move(*it);
    g_Physics.joints.erase(it);
    owned->DestroyInWorld();
    return true;
}
