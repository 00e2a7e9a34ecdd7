// Bindings of the physics_* built-ins: world settings, fixture templates and binding,
// forces, overlap tests, joints and debug drawing, always on the running room's world.
// Lengths given in room pixels are scaled to Box2D units here; angles go to radians.
#include "physics/physics_builtins.h"

#include "gamedata/object.h"
#include "physics/physics_fixture.h"
#include "physics/physics_joint.h"
#include "physics/physics_object.h"
#include "physics/physics_state.h"
#include "physics/physics_world.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

#include <memory>

namespace {

// Implements the script functions that create and steer the physics world, its fixture templates,
// bodies and joints. Each function pulls its arguments by position, resolves the template, body,
// joint or world it needs, and usually reports an error and returns when one is absent. What
// remains is unit conversion and a call on the object found. Templates and joints are named by
// number through their factories, while bodies are reached through instances. The table at the end
// ties script names to functions and argument counts, and InitPhysicsFunctions hands it over for
// registration.
const char kNoWorld[] = "The current room does not have a physics world representation";
const char kNoRoom[] = "No room is available to create a physics world for";
const char kNoBody[] = "The instance does not have an associated physics representation";
const char kNoJoint[] = "A joint does not exist";

// Converts script angles: 90 degrees become about 1.571.
constexpr float kDegreesToRadians = kPhysicsPi / 180.0f;

// The running world, or null after reporting that there is none.
CPhysicsWorld* World()
{
    CPhysicsWorld* world = Physics_RunningWorld();
    if (world == nullptr) Error_Show_Action(kNoWorld, false);
    return world;
}

// The world of the setting built-ins: no room and no world are told apart.
CPhysicsWorld* SettingWorld()
{
    // The room is tested first so that just one message appears: a missing room returns here, and
    // World() reports only a room without a world.
    if (g_Run.Run_Room == nullptr) {
        Error_Show_Action(kNoRoom, false);
        return nullptr;
    }
    return World();
}

CPhysicsFixture* FixtureArg(int argc, const RValue* args)
{
    // The template's number is argument 0 in every function that uses this. The lookup needs no
    // room or world, so templates can be set up before a world exists. Callers must test for null,
    // which has been reported by then.
    CPhysicsFixture* fixture = CPhysicsFixtureFactory::FindFixture(Arg_Round(argc, args, 0));
    if (fixture == nullptr) Error_Show_Action("The physics fixture does not exist", false);
    return fixture;
}

// The calling instance's body, or null after reporting that it has none.
CPhysicsObject* SelfBody(CInstance* self)
{
    CPhysicsObject* body = self ? self->m_pPhysicsObject : nullptr;
    if (body == nullptr) Error_Show_Action(kNoBody, false);
    return body;
}

// A Box2D length from a length in room pixels.
float Scaled(const CPhysicsWorld* world, int argc, const RValue* args, int i)
{
    // With m_pixelToMetres at 0.1, 32 pixels become 3.2 units. The world must not be null, so
    // callers resolve it before they convert any length.
    return Arg_Float(argc, args, i) * world->m_pixelToMetres;
}

float Radians(int argc, const RValue* args, int i) { return Arg_Float(argc, args, i) * kDegreesToRadians; }

// On and off of joints: on when the rounded value is above 0.
bool JointFlag(int argc, const RValue* args, int i) { return Arg_Round(argc, args, i) > 0; }

// -1 the calling instance, -2 the other, an object index the first instance of the object
// and its descendants, an instance id that instance; else none.
CInstance* Object_GetInstance(int value, CInstance* self, CInstance* other)
{
    if (value == -1) return self;
    if (value == -2) return other;
    // Instance ids are tested before object indices because both are positive numbers; anything
    // from INSTANCE_ID_BASE up is never looked up as an object. Negative values other than -1 and
    // -2, the -3 for all included, give null on the next line.
    if (value >= INSTANCE_ID_BASE) return Instance_Find(value);
    if (value < 0) return nullptr;
    const CObjectTS* object = Object_Data(value);
    // Takes the head of the list as it stands, without the Bindable test that ForEachTarget
    // applies.
    auto* first = object ? object->m_InstancesRecursive.GetFirst() : nullptr;
    return first ? first->item : nullptr;
}

// Keeps marked and deactivated instances out of the walks in ForEachTarget; instances named
// directly by self or by id do not pass through here.
bool Bindable(const CInstance* inst) { return !inst->i_marked && !inst->i_deactivated; }

// Every instance that a target of bind and overlap names, in order: -3 the active list,
// an object index that object's instances with its descendants' (marked and deactivated
// ones left out). Other negative targets name nothing.
template <class Visit>
void ForEachTarget(int target, Visit visit)
{
    // The visitor returns true to stop the walk and false to go on. The running room is used
    // without a test, so callers must have found a running world first.
    if (target == INSTANCE_ALL) {
        for (CInstance* inst = g_Run.Run_Room->m_Active.GetFirst(); inst; inst = CInstanceList::NextOf(inst))
            if (Bindable(inst) && visit(inst)) return;
        return;
    }
    const CObjectTS* object = target >= 0 ? Object_Data(target) : nullptr;
    if (object == nullptr) return;
    // The link to the next node is read after the visitor returns, so a visitor must not remove
    // the node it is visiting from the list.
    for (auto* node = object->m_InstancesRecursive.GetFirst(); node; node = node->next)
        if (Bindable(node->item) && visit(node->item)) return;
}

// ---- The world ----

BUILTIN(F_PhysicsCreateWorld)
{
    if (g_Run.Run_Room == nullptr) {
        Error_Show_Action(kNoRoom, false);
        return;
    }
    const float scale = Arg_Float(argc, args, 0);
    // A second call keeps the world and what is in it and changes only the scale and the update
    // speed, which replaces a speed set earlier by script. Bodies hold their Box2D coordinates, so
    // their pixel positions shift: a body at x 3.2 reads as 32 at scale 0.1 and as 16 at scale
    // 0.2.
    if (CPhysicsWorld* world = g_Run.Run_Room->m_pPhysicsWorld.get()) {
        world->m_pixelToMetres = scale;
        world->m_updateSpeed = g_Run.Run_Room->m_speed;
    } else {
        // The room owns the world through its smart pointer, so the pointers that other functions
        // fetch are only borrowed.
        g_Run.Run_Room->m_pPhysicsWorld.reset(new CPhysicsWorld(scale, g_Run.Run_Room->m_speed));
    }
}

BUILTIN(F_PhysicsSetGravity)
{
    // Gravity is passed on as given, without the pixel scale that lengths get.
    if (CPhysicsWorld* world = SettingWorld()) world->SetGravity(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1));
}

BUILTIN(F_PhysicsSetUpdateSpeed)
{
    // Replaces the room speed that physics_world_create put here; creating the world again puts
    // the room speed back.
    if (CPhysicsWorld* world = SettingWorld()) world->m_updateSpeed = Arg_Round(argc, args, 0);
}

BUILTIN(F_PhysicsSetUpdateIterations)
{
    if (CPhysicsWorld* world = SettingWorld()) world->m_iterations = Arg_Round(argc, args, 0);
}

BUILTIN(F_PhysicsDebugRenderAll)
{
    if (CPhysicsWorld* world = World()) world->DebugRender(Arg_Trunc(argc, args, 0));
}

BUILTIN(F_PhysicsPause)
{
    // Looks the world up directly instead of through World(), so that the message can name the
    // function.
    CPhysicsWorld* world = Physics_RunningWorld();
    if (world == nullptr) {
        Error_Show_Action("physics_pause_enable() The current room does not have a physics world representation",
                          false);
        return;
    }
    world->m_paused = Arg_FlagAbove(argc, args, 0);
}

// ---- Fixture templates ----

BUILTIN(F_PhysicsCreateFixture) { Result_Real(result, CPhysicsFixtureFactory::CreateFixture()->m_ID); }

// The simple setters: the template must exist.
#define FIXTURE_SETTER(name, statement)                                                                                \
    BUILTIN(name)                                                                                                      \
    {                                                                                                                  \
        if (CPhysicsFixture* fixture = FixtureArg(argc, args)) {                                                       \
            statement;                                                                                                 \
        }                                                                                                              \
    }

// Argument 0 is the template's number, so the value being set is argument 1. Kinematic takes no
// value: it can be turned on but not off again from here. Numbers are stored on the template as
// given, with no range check at this point.
FIXTURE_SETTER(F_PhysicsFixtureSetKinematic, fixture->m_Kinematic = true)
FIXTURE_SETTER(F_PhysicsFixtureSetAwake, fixture->m_Awake = Arg_FlagAbove(argc, args, 1))
FIXTURE_SETTER(F_PhysicsFixtureSetDensity, fixture->m_Density = Arg_Float(argc, args, 1))
FIXTURE_SETTER(F_PhysicsFixtureSetRestitution, fixture->m_Restitution = Arg_Float(argc, args, 1))
FIXTURE_SETTER(F_PhysicsFixtureSetFriction, fixture->m_Friction = Arg_Float(argc, args, 1))
FIXTURE_SETTER(F_PhysicsFixtureSetCollisionGroup, fixture->m_CollisionGroup = Arg_Round(argc, args, 1))
FIXTURE_SETTER(F_PhysicsFixtureSetSensor, fixture->m_Sensor = Arg_FlagAbove(argc, args, 1))
FIXTURE_SETTER(F_PhysicsFixtureLinearDamping, fixture->m_LinearDamping = Arg_Float(argc, args, 1))
FIXTURE_SETTER(F_PhysicsFixtureAngularDamping, fixture->m_AngularDamping = Arg_Float(argc, args, 1))
FIXTURE_SETTER(F_PhysicsFixtureSetPolygonShape, fixture->SetPolygonShape())

// The shape setters in room pixels: the template, then the world for its scale.
#define FIXTURE_SHAPE(name, statement)                                                                                 \
    BUILTIN(name)                                                                                                      \
    {                                                                                                                  \
        CPhysicsFixture* fixture = FixtureArg(argc, args);                                                             \
        CPhysicsWorld* world = fixture ? World() : nullptr;                                                            \
        if (world) {                                                                                                   \
            statement;                                                                                                 \
        }                                                                                                              \
    }

FIXTURE_SHAPE(F_PhysicsFixtureSetCircleShape, fixture->SetCircleShape(Scaled(world, argc, args, 1)))
FIXTURE_SHAPE(F_PhysicsFixtureSetBoxShape,
              fixture->SetBoxShape(Scaled(world, argc, args, 1), Scaled(world, argc, args, 2)))
FIXTURE_SHAPE(F_PhysicsFixtureAddPolygonPoint,
              if (!fixture->AddPolygonPoint(Scaled(world, argc, args, 1), Scaled(world, argc, args, 2)))
                  Error_Show_Action("The fixture must be a polygon shape, convex, ordered clockwise and have no more "
                                    "than 8 points",
                                    false))

BUILTIN(F_PhysicsBindFixture)
{
    // The template is checked before the world, so when both are missing only the template is
    // reported.
    CPhysicsFixture* fixture = FixtureArg(argc, args);
    if (fixture == nullptr) return;
    CPhysicsWorld* world = Physics_RunningWorld();
    if (world == nullptr) {
        Error_Show_Action("Cannot bind a fixture if no physics world exists for the current room", false);
        return;
    }
    const int target = Arg_Round(argc, args, 1);
    // Self has to be handled before ForEachTarget, where a negative target other than INSTANCE_ALL
    // names nothing and the call would quietly do nothing.
    if (target == INSTANCE_SELF) {
        if (self) world->CreateBody(fixture, self);
        return;
    }
    // An id names one instance and reports an error when it is not found; an object index without
    // instances binds nothing and reports nothing.
    if (target >= INSTANCE_ID_BASE) {
        if (CInstance* inst = Instance_Find(target))
            world->CreateBody(fixture, inst);
        else
            Error_Show_Action("  is not valid.", false);
        return;
    }
    // Returning false keeps the walk going, so every matching instance is given to CreateBody with
    // the same template.
    ForEachTarget(target, [&](CInstance* inst) {
        world->CreateBody(fixture, inst);
        return false;
    });
}

// The number goes straight to the factory without FixtureArg, so this function itself reports
// nothing for an unknown template.
BUILTIN(F_PhysicsDeleteFixture) { CPhysicsFixtureFactory::DestroyFixture(Arg_Round(argc, args, 0)); }

// ---- Forces and mass ----

// The built-ins on the calling instance's body in the running world: the body, then the world.
#define BODY_CALL(name, statement)                                                                                     \
    BUILTIN(name)                                                                                                      \
    {                                                                                                                  \
        CPhysicsObject* body = SelfBody(self);                                                                         \
        CPhysicsWorld* world = body ? World() : nullptr;                                                               \
        if (world) {                                                                                                   \
            statement;                                                                                                 \
        }                                                                                                              \
    }

// In these four calls the first two arguments are lengths and are scaled, while the last two go
// through as given: at scale 0.1, (64, 32, 10, 0) becomes the point (6.4, 3.2) with 10 and 0
// unchanged. Mass properties follow the same rule with a different layout: arguments 1 and 2 are
// scaled, 0 and 3 are not.
BODY_CALL(F_PhysicsApplyForce, body->ApplyForce(Scaled(world, argc, args, 0), Scaled(world, argc, args, 1),
                                                Arg_Float(argc, args, 2), Arg_Float(argc, args, 3)))
BODY_CALL(F_PhysicsApplyImpulse, body->ApplyImpulse(Scaled(world, argc, args, 0), Scaled(world, argc, args, 1),
                                                    Arg_Float(argc, args, 2), Arg_Float(argc, args, 3)))
BODY_CALL(F_PhysicsApplyLocalForce, body->ApplyLocalForce(Scaled(world, argc, args, 0), Scaled(world, argc, args, 1),
                                                          Arg_Float(argc, args, 2), Arg_Float(argc, args, 3)))
BODY_CALL(F_PhysicsApplyLocalImpulse,
          body->ApplyLocalImpulse(Scaled(world, argc, args, 0), Scaled(world, argc, args, 1), Arg_Float(argc, args, 2),
                                  Arg_Float(argc, args, 3)))
BODY_CALL(F_PhysicsSetMass, body->SetMass(Arg_Float(argc, args, 0), Scaled(world, argc, args, 1),
                                          Scaled(world, argc, args, 2), Arg_Float(argc, args, 3)))

BUILTIN(F_PhysicsApplyTorque)
{
    // Nothing here is a length, so no world is looked up for a scale and a missing one is not
    // reported.
    if (CPhysicsObject* body = SelfBody(self)) body->ApplyTorque(Arg_Float(argc, args, 0));
}

BUILTIN(F_PhysicsDebugRender)
{
    // Tests the body itself rather than calling SelfBody, so that drawing an instance without a
    // body is silently skipped instead of being an error.
    CPhysicsObject* body = self ? self->m_pPhysicsObject : nullptr;
    if (body == nullptr) return;
    // Passes the inverse of the scale, the pixels per Box2D unit: 0.1 gives 10.
    if (CPhysicsWorld* world = World()) body->DebugRender(1.0f / world->m_pixelToMetres);
}

BUILTIN(F_PhysicsTestOverlap)
{
    // Set before any check, so that each early return, and a walk that finds no overlap, answers
    // 0.
    Result_Real(result, 0);
    CPhysicsObject* body = SelfBody(self);
    CPhysicsWorld* world = body ? World() : nullptr;
    if (world == nullptr) return;
    // The pose to test is converted once, ahead of the target branches, because all of them share
    // it.
    const float x = Scaled(world, argc, args, 0), y = Scaled(world, argc, args, 1);
    const float angle = Radians(argc, args, 2);
    int target = Arg_Round(argc, args, 3);
    if (target == INSTANCE_SELF) {
        // With self as the target, the calling instance is both the one tested and the one tested
        // against.
        Result_Bool(result, world->TestOverlap(self, self, x, y, angle));
        return;
    }
    if (target >= INSTANCE_ID_BASE) {
        if (CInstance* inst = Instance_Find(target))
            Result_Bool(result, world->TestOverlap(self, inst, x, y, angle));
        else
            Error_Show_Action("physics_test_overlap:   is not valid.", false);
        return;
    }
    // The walk does not leave out the calling instance: when it belongs to the target object or
    // the target is all, it is handed to TestOverlap against itself too.
    ForEachTarget(target, [&](CInstance* inst) {
        if (!world->TestOverlap(self, inst, x, y, angle)) return false;
        Result_Real(result, 1);
        // One overlap settles the answer, so the walk ends here.
        return true;
    });
}

// ---- Joints ----

// The two instances' bodies in the running world, after the checks every creator makes;
// false after reporting the first failure.
bool JointBodies(const char* creator, int argc, const RValue* args, CInstance* self, CInstance* other,
                 CPhysicsObject** a, CPhysicsObject** b)
{
    // Arguments 0 and 1 name the two instances for every kind of joint. They are resolved in
    // order, so if both are unknown only the first is reported. The outputs a and b may be set,
    // even to null, when the function returns false, and callers must use them only after true.
    CInstance* instances[2];
    for (int i = 0; i < 2; ++i) {
        instances[i] = Object_GetInstance(Arg_Round(argc, args, i), self, other);
        if (instances[i] == nullptr) {
            Physics_Error(false, "Unable to find instance: %d", Arg_Round(argc, args, i));
            return false;
        }
    }
    CPhysicsWorld* world = Physics_RunningWorld();
    *a = instances[0]->m_pPhysicsObject;
    *b = instances[1]->m_pPhysicsObject;
    // A body of another room's world cannot be joined to this one's.
    const bool bodies = *a && *b && (*a)->m_pWorld == world && (*b)->m_pWorld == world;
    // A failed body test has two possible causes: with a world running, an instance lacks a body
    // in it; with none, the world itself is what gets reported below.
    if (!bodies && world) {
        Physics_Error(false, "%s: An instance does not have an associated physics representation", creator);
        return false;
    }
    if (!bodies) {
        Error_Show_Action(kNoWorld, false);
        return false;
    }
    // Box2D stops the program on a joint of a body with itself.
    if (*a == *b) {
        // Easily reached from script: Object_GetInstance turns an object index into its first
        // instance, so giving the same object index twice names one body twice.
        Physics_Error(false, "%s: A joint needs the bodies of two different instances", creator);
        return false;
    }
    return true;
}

BUILTIN(F_PhysicsCreateDistanceJoint)
{
    // -1 is the answer for failure. It is set first so that it stands on every early return, and a
    // created joint's result replaces it. The other joint creators follow the same pattern.
    Result_Real(result, -1);
    CPhysicsObject *a, *b;
    if (!JointBodies("physics_joint_distance_create", argc, args, self, other, &a, &b)) return;
    // JointBodies has made sure that both bodies belong to the running world, so taking it from a
    // is the same as taking it from b.
    CPhysicsWorld* world = a->m_pWorld;
    Result_Real(result, world->CreateDistanceJoint(a, b, Scaled(world, argc, args, 2), Scaled(world, argc, args, 3),
                                                   Scaled(world, argc, args, 4), Scaled(world, argc, args, 5),
                                                   JointFlag(argc, args, 6)));
}

BUILTIN(F_PhysicsCreateRevoluteJoint)
{
    Result_Real(result, -1);
    CPhysicsObject *a, *b;
    if (!JointBodies("physics_joint_revolute_create", argc, args, self, other, &a, &b)) return;
    CPhysicsWorld* world = a->m_pWorld;
    // The units change along the list: arguments 2 and 3 are lengths, 4 and 5 are angles turned
    // into radians, and 7 and 8 pass unconverted. The flags sit between them at 6, 9 and 10, so
    // the positions must be kept in step with the script's order.
    Result_Real(result, world->CreateRevoluteJoint(
                            a, b, Scaled(world, argc, args, 2), Scaled(world, argc, args, 3), Radians(argc, args, 4),
                            Radians(argc, args, 5), JointFlag(argc, args, 6), Arg_Float(argc, args, 7),
                            Arg_Float(argc, args, 8), JointFlag(argc, args, 9), JointFlag(argc, args, 10)));
}

BUILTIN(F_PhysicsCreatePrismaticJoint)
{
    Result_Real(result, -1);
    CPhysicsObject *a, *b;
    if (!JointBodies("physics_joint_prismatic_create", argc, args, self, other, &a, &b)) return;
    CPhysicsWorld* world = a->m_pWorld;
    // Unlike the revolute joint, arguments 6 and 7 are scaled as lengths here and nothing is
    // turned into radians. Arguments 4, 5, 9 and 10 go through as given.
    Result_Real(result, world->CreatePrismaticJoint(
                            a, b, Scaled(world, argc, args, 2), Scaled(world, argc, args, 3), Arg_Float(argc, args, 4),
                            Arg_Float(argc, args, 5), Scaled(world, argc, args, 6), Scaled(world, argc, args, 7),
                            JointFlag(argc, args, 8), Arg_Float(argc, args, 9), Arg_Float(argc, args, 10),
                            JointFlag(argc, args, 11), JointFlag(argc, args, 12)));
}

BUILTIN(F_PhysicsCreatePulleyJoint)
{
    Result_Real(result, -1);
    CPhysicsObject *a, *b;
    if (!JointBodies("physics_joint_pulley_create", argc, args, self, other, &a, &b)) return;
    CPhysicsWorld* world = a->m_pWorld;
    float v[8];
    // Reads arguments 2 to 9, all lengths, which leaves the ratio at argument 10.
    for (int i = 0; i < 8; ++i) v[i] = Scaled(world, argc, args, 2 + i);
    const float ratio = Arg_Float(argc, args, 10);
    // Written as a negated comparison so that a NaN ratio is refused as well as zero, negative and
    // vanishingly small ones; a plain ratio <= b2_epsilon would let NaN through. The result stays
    // -1.
    if (!(ratio > b2_epsilon)) {
        Error_Show_Action("physics_joint_pulley_create: The ratio must be greater than 0", false);
        return;
    }
    Result_Real(result, world->CreatePulleyJoint(a, b, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], ratio,
                                                 Scaled(world, argc, args, 11), Scaled(world, argc, args, 12),
                                                 JointFlag(argc, args, 13)));
}

BUILTIN(F_PhysicsCreateGearJoint)
{
    Result_Real(result, -1);
    CPhysicsObject *a, *b;
    if (!JointBodies("physics_joint_gear_create", argc, args, self, other, &a, &b)) return;
    const int joint1 = Arg_Round(argc, args, 2), joint2 = Arg_Round(argc, args, 3);
    // A gear joint is built on two joints that exist already, so both numbers must be found before
    // the world is asked to create it.
    if (!CPhysicsJointFactory::FindJoint(joint1) || !CPhysicsJointFactory::FindJoint(joint2)) {
        Error_Show_Action(kNoJoint, false);
        return;
    }
    Result_Real(result, a->m_pWorld->CreateGearJoint(a, b, joint1, joint2, Arg_Float(argc, args, 4)));
}

CPhysicsJoint* JointArg(int argc, const RValue* args)
{
    // Finds the joint by its number alone, without looking at the running world. As with
    // FixtureArg, null has already been reported and the caller just skips its work.
    CPhysicsJoint* joint = CPhysicsJointFactory::FindJoint(Arg_Round(argc, args, 0));
    if (joint == nullptr) Error_Show_Action(kNoJoint, false);
    return joint;
}

BUILTIN(F_PhysicsJointEnableMotor)
{
    if (CPhysicsJoint* joint = JointArg(argc, args)) joint->EnableMotor(JointFlag(argc, args, 1));
}

BUILTIN(F_PhysicsJointGetValue)
{
    // The result is written only when the joint is found; otherwise this function leaves it
    // untouched.
    if (CPhysicsJoint* joint = JointArg(argc, args)) Result_Real(result, joint->GetValue(Arg_Round(argc, args, 1)));
}

BUILTIN(F_PhysicsJointSetValue)
{
    if (CPhysicsJoint* joint = JointArg(argc, args))
        joint->SetValue(Arg_Round(argc, args, 1), Arg_Float(argc, args, 2));
}

BUILTIN(F_PhysicsDeleteJoint)
{
    // World() is called for its check and its error message, since the factory needs only the
    // number. Without a running world the joint is left alone.
    if (World()) CPhysicsJointFactory::DestroyJoint(Arg_Round(argc, args, 0));
}

// Each row holds the script name, the function and its argument count. The count has to cover the
// highest position the function reads: the pulley joint reads up to argument 13 and so is listed
// with 14. Adding an argument to a function means changing its row too.
const FunctionEntry kPhysicsFunctions[] = {
    {"physics_world_create", F_PhysicsCreateWorld, 1},
    {"physics_world_gravity", F_PhysicsSetGravity, 2},
    {"physics_world_update_speed", F_PhysicsSetUpdateSpeed, 1},
    {"physics_world_update_iterations", F_PhysicsSetUpdateIterations, 1},
    {"physics_world_draw_debug", F_PhysicsDebugRenderAll, 1},
    {"physics_pause_enable", F_PhysicsPause, 1},
    {"physics_fixture_create", F_PhysicsCreateFixture, 0},
    {"physics_fixture_set_kinematic", F_PhysicsFixtureSetKinematic, 1},
    {"physics_fixture_set_awake", F_PhysicsFixtureSetAwake, 2},
    {"physics_fixture_set_density", F_PhysicsFixtureSetDensity, 2},
    {"physics_fixture_set_restitution", F_PhysicsFixtureSetRestitution, 2},
    {"physics_fixture_set_friction", F_PhysicsFixtureSetFriction, 2},
    {"physics_fixture_set_collision_group", F_PhysicsFixtureSetCollisionGroup, 2},
    {"physics_fixture_set_sensor", F_PhysicsFixtureSetSensor, 2},
    {"physics_fixture_set_linear_damping", F_PhysicsFixtureLinearDamping, 2},
    {"physics_fixture_set_angular_damping", F_PhysicsFixtureAngularDamping, 2},
    {"physics_fixture_set_circle_shape", F_PhysicsFixtureSetCircleShape, 2},
    {"physics_fixture_set_box_shape", F_PhysicsFixtureSetBoxShape, 3},
    {"physics_fixture_set_polygon_shape", F_PhysicsFixtureSetPolygonShape, 1},
    {"physics_fixture_add_point", F_PhysicsFixtureAddPolygonPoint, 3},
    {"physics_fixture_bind", F_PhysicsBindFixture, 2},
    {"physics_fixture_delete", F_PhysicsDeleteFixture, 1},
    {"physics_apply_force", F_PhysicsApplyForce, 4},
    {"physics_apply_impulse", F_PhysicsApplyImpulse, 4},
    {"physics_apply_local_force", F_PhysicsApplyLocalForce, 4},
    {"physics_apply_local_impulse", F_PhysicsApplyLocalImpulse, 4},
    {"physics_apply_torque", F_PhysicsApplyTorque, 1},
    {"physics_mass_properties", F_PhysicsSetMass, 4},
    {"physics_draw_debug", F_PhysicsDebugRender, 0},
    {"physics_test_overlap", F_PhysicsTestOverlap, 4},
    {"physics_joint_distance_create", F_PhysicsCreateDistanceJoint, 7},
    {"physics_joint_revolute_create", F_PhysicsCreateRevoluteJoint, 11},
    {"physics_joint_prismatic_create", F_PhysicsCreatePrismaticJoint, 13},
    {"physics_joint_pulley_create", F_PhysicsCreatePulleyJoint, 14},
    {"physics_joint_gear_create", F_PhysicsCreateGearJoint, 5},
    {"physics_joint_enable_motor", F_PhysicsJointEnableMotor, 2},
    {"physics_joint_get_value", F_PhysicsJointGetValue, 2},
    {"physics_joint_set_value", F_PhysicsJointSetValue, 3},
    {"physics_joint_delete", F_PhysicsDeleteJoint, 1},
};

}  // namespace

// The table and the functions in it are private to the unnamed namespace, so this call is how they
// become reachable by name.
void InitPhysicsFunctions() { Function_Add_Table(kPhysicsFunctions); }
