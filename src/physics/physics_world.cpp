// The physics world: its making and ending, the update (paths, steps, position
// transfer, collision events), gravity, bodies, overlap tests and the collision slots.
#include "physics/physics_world.h"

#include "gamedata/object.h"
#include "gamedata/object_lists.h"
#include "gamedata/physics_hooks.h"
#include "physics/physics_body_values.h"
#include "physics/physics_contacts.h"
#include "physics/physics_debug_render.h"
#include "physics/physics_fixture.h"
#include "physics/physics_object.h"
#include "physics/physics_state.h"
#include "runtime/event_dispatch.h"
#include "runtime/events.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"

#include <algorithm>
#include <cmath>

// Runs a room's Box2D world in step with its instances. An update advances the paths, steps Box2D
// through one room step's worth of time, writes the positions back to the instances and then
// dispatches the contact events. Making a body first works out its object's collision slot from
// the collision pairs, and changed slots are then pushed to the fixtures already in the world. A
// body's user data holds its instance, null for the ground body, which is how walks over the
// bodies get back to the game. Teardown has a fixed order: joints, instance bodies, Box2D world.
CPhysicsWorld* Physics_RunningWorld() { return g_Run.Run_Room ? g_Run.Run_Room->m_pPhysicsWorld.get() : nullptr; }

CPhysicsWorld::CPhysicsWorld(float scale, int speed)
    : m_updateSpeed(speed), m_pixelToMetres(scale), m_pWorld(std::make_unique<b2World>(b2Vec2(0.0f, 10.0f)))
{
    Init();
}

CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld* source)
    : m_updateSpeed(source->m_updateSpeed), m_iterations(source->m_iterations),
      m_pixelToMetres(source->m_pixelToMetres), m_pWorld(std::make_unique<b2World>(source->GetGravity()))
{
    Init();
}

// Both constructors end here. Box2D gets plain pointers to the listener, filter and debug drawer
// and does not own them, so they must stay alive as long as it may call them.
void CPhysicsWorld::Init()
{
    m_pWorld->SetAllowSleeping(true);
    m_paused = false;
    m_hasCurrent = false;
    m_pairs.reserve(10);
    m_records.reserve(10);
    m_pContactListener = std::make_unique<CRunnerContactListener>(this);
    m_pWorld->SetContactListener(m_pContactListener.get());
    m_pContactFilter = std::make_unique<CRunnerContactFilter>();
    m_pWorld->SetContactFilter(m_pContactFilter.get());
    for (PhysicsCollisionSlot& slot : m_slots) slot = PhysicsCollisionSlot();
    m_pDebugRender = std::make_unique<CPhysicsDebugRender>(this);
    m_pWorld->SetDebugDraw(m_pDebugRender.get());
}

CPhysicsWorld::~CPhysicsWorld()
{
    // The joint wrappers live in g_Physics, outside this world. They go first, while their Box2D
    // joints still exist, because the bodies released next no longer delete joints themselves.
    DestroyJoints();
    ReleaseBodies();
    m_pWorld->SetContactListener(nullptr);
    m_pWorld->SetContactFilter(nullptr);
    m_pWorld->SetDebugDraw(nullptr);
    m_pWorld.reset();
}

void CPhysicsWorld::ReleaseBodies()
{
    // Every body of an instance belongs to that instance's physics object, whichever room
    // the instance is in now. The joints are gone already, and the bodies go with the
    // Box2D world at once: destroyed one by one, each would search the broad phase's
    // buffer of moved shapes, which holds every body made since the last step.
    for (b2Body* body = m_pWorld->GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (CInstance* inst = reinterpret_cast<CInstance*>(body->GetUserData().pointer)) {
            CPhysicsObject* object = inst->m_pPhysicsObject;
            inst->m_pPhysicsObject = nullptr;
            // With the flag set, the destructor leaves the Box2D body alone, so body->GetNext() is
            // still valid after the delete.
            if (object) object->m_BodyGoesWithWorld = true;
            delete object;
        }
    }
}

// ---- The update ----

void CPhysicsWorld::Update(int roomSpeed, bool anyOnPath)
{
    // Also guards the division below. Paths come before the pause check, so they advance in a
    // paused world too.
    if (roomSpeed <= 0) return;
    if (anyOnPath) UpdatePaths();
    if (m_paused) return;
    float c = float(m_updateSpeed) / float(roomSpeed);
    // Whole steps first, then the remainder as one shorter step, so the total is 1 / roomSpeed
    // seconds. With an update speed of 60 and a room speed of 40, c is 1.5: one step of 1/60, then
    // one of 1/120, together 1/40.
    while (c > 0.0f) {
        float dt = 1.0f / float(m_updateSpeed);
        if (!(c > 1.0f)) dt *= c;
        m_pWorld->Step(dt, m_iterations, m_iterations);
        c -= 1.0f;
    }
    m_pWorld->ClearForces();
    // Positions go back before the events run, so collision code sees the instances where the
    // steps left them.
    TransferPhysicalPositions();
    DispatchContactEvents();
}

void CPhysicsWorld::UpdatePaths()
{
    if (g_Run.Run_Room == nullptr) return;
    for (CInstance* inst = g_Run.Run_Room->m_Active.GetFirst(); inst != nullptr;) {
        // Taken before the event, whose code may change the list of instances. The physics object,
        // in contrast, is read after it, so a body made or removed by the event is noticed.
        CInstance* next = inst->m_pNext;
        if (inst->i_path_index >= 0) {
            if (inst->Adapt_Path()) Perform_Event(inst, inst, EVENT_OTHER, OTHER_END_OF_PATH);
            // A dynamic body is left alone: the next position transfer overrides the path.
            CPhysicsObject* object = inst->m_pPhysicsObject;
            if (object && object->m_pBody->GetType() != b2_dynamicBody) {
                b2Body* body = object->m_pBody;
                body->SetTransform(b2Vec2(inst->i_x * m_pixelToMetres, inst->i_y * m_pixelToMetres), body->GetAngle());
                body->SetAwake(true);
            }
        }
        inst = next;
    }
}

void CPhysicsWorld::TransferPhysicalPositions()
{
    const float toPixels = 1.0f / m_pixelToMetres;
    for (b2Body* body = m_pWorld->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* inst = reinterpret_cast<CInstance*>(body->GetUserData().pointer);
        if (inst == nullptr) continue;
        const b2Vec2& p = body->GetPosition();
        inst->i_x = p.x * toPixels;
        inst->i_y = p.y * toPixels;
        // The angle changes sign as well as unit, the reverse of what CreateBody does: an image
        // angle of 90 makes a body angle of -pi/2, which comes back here as 90.
        inst->SetImageAngle(body->GetAngle() * -180.0f / kPhysicsPi);
        inst->MarkBoxDirty();
    }
}

void CPhysicsWorld::SetGravity(float x, float y)
{
    m_pWorld->SetGravity(b2Vec2(x, y));
    // Box2D does not apply gravity to sleeping bodies, so those at rest must be woken to feel the
    // new pull. Zero gravity gives them nothing to react to, and they sleep on.
    if (x == 0.0f && y == 0.0f) return;
    for (b2Body* body = m_pWorld->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody) body->SetAwake(true);
}

// ---- Bodies ----

void CPhysicsWorld::CreateBody(CPhysicsFixture* fixture, CInstance* instance)
{
    // Comes before the slot is worked out, so a template that cannot be bound uses up no collision
    // category.
    if (!fixture->Finalise(instance)) return;
    const int slot = BuildCollisionBits(instance->i_objectindex);
    const uint32_t category = slot >= 0 ? m_slots[slot].category : 0;
    const uint32_t mask = slot >= 0 ? m_slots[slot].mask : 0;
    const b2FixtureDef def = fixture->Definition(category, mask);
    // A further fixture joins the existing body. The template's damping, kinematic and awake
    // settings are ignored then, as they belong to the body definition below.
    if (instance->m_pPhysicsObject != nullptr) {
        instance->m_pPhysicsObject->m_pBody->CreateFixture(&def);
        return;
    }
    // Box2D stops the program on a body at no number or with a damping below 0.
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    // The comparison is false for NaN too, so NaN becomes 0 like a negative value.
    auto damping = [](float v) { return v > 0.0f ? v : 0.0f; };
    b2BodyDef body;
    // Density wins over the kinematic flag: 0.5 gives a dynamic body even when the flag is set,
    // while 0 gives a kinematic body with it and a static one without.
    body.type = fixture->m_Density > 0.0f ? b2_dynamicBody : fixture->m_Kinematic ? b2_kinematicBody : b2_staticBody;
    body.position.Set(finite(instance->i_x * m_pixelToMetres), finite(instance->i_y * m_pixelToMetres));
    body.angle = finite(instance->i_image_angle * (-kPhysicsPi) / 180.0f);
    body.linearDamping = damping(fixture->m_LinearDamping);
    body.angularDamping = damping(fixture->m_AngularDamping);
    body.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    body.awake = fixture->m_Awake;
    body.allowSleep = true;
    body.bullet = false;
    body.fixedRotation = false;
    body.enabled = true;
    body.gravityScale = 1.0f;
    b2Body* made = m_pWorld->CreateBody(&body);
    made->CreateFixture(&def);
    // Set before the refresh below, which finds a body's slot through its instance's physics
    // object and would skip this body otherwise.
    instance->m_pPhysicsObject = new CPhysicsObject(this, made, slot);
    UpdateInstantiatedShapesCollisionBits();
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object)
{
    b2Body* body = object->m_pBody;
    // Pairs of the update that name the body's fixtures go with it (their records are
    // left unreferenced until the update's end).
    auto names = [body](const auto& r) { return r.fixtureA->GetBody() == body || r.fixtureB->GetBody() == body; };
    // Erasing moves later pairs to new positions, so the index of positions cannot be kept.
    if (!m_pairs.empty()) {
        m_pairs.erase(std::remove_if(m_pairs.begin(), m_pairs.end(), names), m_pairs.end());
        m_contactIndex.clear();  // rebuilt by the next record
    }
    if (m_hasCurrent && names(m_current)) m_hasCurrent = false;
    m_pWorld->DestroyBody(body);
}

// Made on first use and then shared. The default definition gives a static body with null user
// data, so the position transfer and the collision refresh pass over it.
b2Body* CPhysicsWorld::Ground()
{
    if (m_pGround == nullptr) {
        b2BodyDef def;
        m_pGround = m_pWorld->CreateBody(&def);
    }
    return m_pGround;
}

bool CPhysicsWorld::TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle)
{
    if (!instance->m_pPhysicsObject || !other->m_pPhysicsObject) return false;
    // The test uses a transform of its own, with the angle in radians, so the instance's body is
    // neither moved nor woken. Children are looped over because a chain shape has one for each
    // edge.
    const b2Transform placed(b2Vec2(x, y), b2Rot(angle));
    b2Body* otherBody = other->m_pPhysicsObject->m_pBody;
    for (b2Fixture* f = instance->m_pPhysicsObject->m_pBody->GetFixtureList(); f; f = f->GetNext())
        for (b2Fixture* g = otherBody->GetFixtureList(); g; g = g->GetNext())
            for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i)
                for (int32 j = 0; j < g->GetShape()->GetChildCount(); ++j)
                    if (b2TestOverlap(f->GetShape(), i, g->GetShape(), j, placed, otherBody->GetTransform()))
                        return true;
    return false;
}

// ---- Collision categories ----

namespace {

bool PairHolds(const RCollisionPair& pair, int object) { return pair.first == object || pair.second == object; }

// A pair of an object with itself counts once, as it does in the partner list of
// BuildCollisionBits; the two counts are compared and must agree.
int PairsHolding(int object)
{
    int n = 0;
    for (int p = 0; p < obj_col_numb && p < int(obj_col_pairs.size()); ++p)
        if (PairHolds(obj_col_pairs[size_t(p)], object)) ++n;
    return n;
}

}  // namespace

// Climbs while the parent is in as many pairs as the object, so that relatives can share one of
// the 32 slots. If object 7 and its parent 3 are each in two pairs, 7 uses the slot of 3; if 3 is
// in only one, 7 keeps its own.
int CPhysicsWorld::FindBaseObjectForCollisions(int object, int partnerCount) const
{
    int current = object;
    for (;;) {
        const int parent = Object_Parent(current);
        if (parent < 0 || !Object_Exists(parent) || PairsHolding(parent) != partnerCount) return current;
        current = parent;
    }
}

int CPhysicsWorld::AssignCollisionCategory(int object)
{
    // The whole table is searched for the object before a free slot is taken, which keeps it to
    // one slot. Slot i owns bit i: slot 5 has category 32.
    for (int i = 0; i < kPhysicsCollisionSlots; ++i)
        if (m_slots[i].object == object) return i;
    for (int i = 0; i < kPhysicsCollisionSlots; ++i)
        if (m_slots[i].object == -1) {
            m_slots[i] = {object, 1u << i, 0};
            m_slotsChanged = true;
            return i;
        }
    // Not fatal: the body is still made, with category and mask 0.
    Physics_Error(false,
                  "Unable to assign a collision category for object %s.\nConsider using parenting to reduce collision "
                  "overheads where possible.",
                  Object_Name(object));
    return -1;
}

int CPhysicsWorld::BuildCollisionBits(int object)
{
    std::vector<int> partners;
    for (int p = 0; p < obj_col_numb && p < int(obj_col_pairs.size()); ++p) {
        const RCollisionPair& pair = obj_col_pairs[size_t(p)];
        if (pair.first == object)
            partners.push_back(pair.second);
        else if (pair.second == object)
            partners.push_back(pair.first);
    }
    if (partners.empty()) return -1;
    const int slot = AssignCollisionCategory(FindBaseObjectForCollisions(object, int(partners.size())));
    if (slot < 0) return -1;
    // Only partners that already have a slot are linked, and both masks are widened together, so
    // whichever object comes second completes the pair. If object 4 holds slot 0 and its partner 9
    // now takes slot 1, the mask of 9 gains 1 and the mask of 4 gains 2.
    for (int partner : partners)
        for (PhysicsCollisionSlot& other : m_slots)
            if (other.object == partner) {
                const uint32_t mask = m_slots[slot].mask, otherMask = other.mask;
                m_slots[slot].mask |= other.category;
                other.mask |= m_slots[slot].category;
                if (m_slots[slot].mask != mask || other.mask != otherMask) m_slotsChanged = true;
            }
    return slot;
}

void CPhysicsWorld::UpdateInstantiatedShapesCollisionBits()
{
    // Masks only ever widen, so the bodies need a visit only after one did: walking every
    // body at each new one made filling a world quadratic.
    if (!m_slotsChanged) return;
    m_slotsChanged = false;
    for (b2Body* body = m_pWorld->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* inst = reinterpret_cast<CInstance*>(body->GetUserData().pointer);
        if (inst == nullptr || inst->m_pPhysicsObject == nullptr || inst->m_pPhysicsObject->m_CollisionSlot < 0)
            continue;
        const PhysicsCollisionSlot& slot = m_slots[inst->m_pPhysicsObject->m_CollisionSlot];
        // The bits travel in the fixture's user data because Box2D's own filter has 16 category
        // bits, too few for 32 slots.
        const uintptr_t words = PhysicsCollisionWords(slot.category, slot.mask);
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            if (f->GetUserData().pointer == words) continue;
            f->GetUserData().pointer = words;
            // Makes Box2D check the fixture's existing contacts again and look for new pairs;
            // changing the user data alone would not.
            f->Refilter();
        }
    }
}

namespace {

CPhysicsWorld* CreateRoomWorld(float pixelToMetres, int speed, float gravityX, float gravityY)
{
    auto* world = new CPhysicsWorld(pixelToMetres, speed);
    world->SetGravity(gravityX, gravityY);
    return world;
}

// The rooms make and free their worlds, the instances their bodies and the phy_* variables
// read them through hooks; every program with physics links this file, so they are set
// before any game loads.
struct PhysicsHooksInstaller {
    PhysicsHooksInstaller()
    {
        // The entries are matched by position, so their order must follow the hook structure.
        Physics_SetHooks({
            CreateRoomWorld,
            [](const CPhysicsWorld* source) { return new CPhysicsWorld(source); },
            [](CPhysicsWorld* world) { delete world; },
            Physics_CreateInstanceBody,
            [](CPhysicsObject* body) { delete body; },
        });
        InstanceVariables_SetBodyValues({Physics_ReadBodyValue, Physics_WriteBodyValue});
    }
} g_installPhysicsHooks;

}  // namespace
