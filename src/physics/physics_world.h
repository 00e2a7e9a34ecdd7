// A room's physics world: a Box2D world that replaces the runner's own movement while
// its room runs. Each update steps it at its own update speed, copies the bodies'
// positions and angles back to their instances and turns the contacts of the update into
// collision events, once per touching pair and side. The 32 collision-category slots,
// built from the objects' collision pairs, decide which bodies may collide.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;
class CPhysicsFixture;
class CPhysicsObject;
class CPhysicsDebugRender;
class CRunnerContactListener;
class CRunnerContactFilter;

constexpr int kPhysicsCollisionSlots = 32;
constexpr int kPhysicsManifoldsPerPair = 8;

// The manifolds one pair of fixtures reported during one update. Made without filling
// its manifolds: only the first manifoldCount of them are ever read.
struct AggregatedContactResult {
    AggregatedContactResult() {}
    AggregatedContactResult(b2Fixture* a, b2Fixture* b) : fixtureA(a), fixtureB(b) {}

    int manifoldCount = 0;
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;
    b2Manifold manifolds[kPhysicsManifoldsPerPair];
    b2WorldManifold worldManifolds[kPhysicsManifoldsPerPair];

    int PointCount() const;
    // The manifold that holds point `index` of the record, and the point's number in it.
    bool FindPoint(int index, int* manifold, int* point) const;
};

// A pair of fixtures that touched during the update, in the order first reported (the
// contact's own order of the two): the index of its record of manifolds, or -1 for a pair
// whose contact no event of either side listened to then (its manifolds are only counted).
struct ContactPair {
    b2Fixture* fixtureA;
    b2Fixture* fixtureB;
    int record;
    int manifolds;  // of a pair without a record
};

struct PhysicsCollisionSlot {
    int object = -1;  // -1: free
    uint32_t category = 0;
    uint32_t mask = 0;
};

class CPhysicsWorld {
public:
    // scale metres per pixel, speed updates per second; gravity (0, 10) until set.
    CPhysicsWorld(float scale, int speed);
    // A fresh world with the settings of source (update speed, iterations, scale,
    // gravity) and no bodies or joints.
    explicit CPhysicsWorld(const CPhysicsWorld* source);
    // Destroys every body of the world (with its joints) and clears the instances'
    // bodies, whichever room is running.
    ~CPhysicsWorld();
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    // One room step: paths advance, then (unless paused) update speed / room speed
    // steps, the positions go back to the instances and the collision events run.
    void Update(int roomSpeed, bool anyOnPath);
    // Box2D units per second squared; a vector other than (0, 0) wakes every dynamic body.
    void SetGravity(float x, float y);
    b2Vec2 GetGravity() const { return m_pWorld->GetGravity(); }

    // Binds the template to the instance: a fixture on its body, the body made first
    // when it has none. Nothing is bound when the template has no shape to bind.
    void CreateBody(CPhysicsFixture* fixture, CInstance* instance);
    // Removes the body from this world (its joints must be gone).
    void DestroyBody(CPhysicsObject* object);

    // The joint creators, over two different bodies of this world: Box2D units and
    // radians; each returns the joint's id (-1 when
    // a gear is asked over joints that are not revolute or prismatic, or a pulley with a
    // ratio that is not above 0).
    int CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float bx, float by,
                            bool collideConnected);
    int CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lowerAngle, float upperAngle,
                            bool enableLimit, float maxMotorTorque, float motorSpeed, bool enableMotor,
                            bool collideConnected);
    int CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX, float axisY,
                             float lower, float upper, bool enableLimit, float maxMotorForce, float motorSpeed,
                             bool enableMotor, bool collideConnected);
    int CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float groundAx, float groundAy, float groundBx,
                          float groundBy, float localAx, float localAy, float localBx, float localBy, float ratio,
                          float maxLengthA, float maxLengthB, bool collideConnected);
    int CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, int joint1, int joint2, float ratio);
    // Deletes the joint (and first any gear joint built over it); false when none.
    bool DeleteJoint(int id);
    // Deletes the wrappers of every joint of this world.
    void DestroyJoints();

    // Draws the world through Box2D's own walk with the layers of the flags.
    void DebugRender(int flags);

    // Whether any fixture of the instance's body placed at (x, y) turned by angle overlaps
    // any fixture of the other's body where it is.
    bool TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle);

    // The contact points of the collision event that runs for the instance; 0 or false
    // outside one. Positions in room pixels, normals unscaled.
    int GetCurrentContactPointCount(const CInstance* instance) const;
    bool GetCurrentContactPosition(const CInstance* instance, int index, float* x, float* y) const;
    bool GetCurrentContactNormal(const CInstance* instance, int index, float* x, float* y) const;

    // Called by the contact listener inside Step.
    void RegisterContactResult(b2Contact* contact);

    // The collision slot of the object's bodies (-1: they collide with nothing).
    int BuildCollisionBits(int object);
    int FindBaseObjectForCollisions(int object, int partnerCount) const;
    int AssignCollisionCategory(int object);
    void UpdateInstantiatedShapesCollisionBits();
    const PhysicsCollisionSlot& Slot(int i) const { return m_slots[i]; }

    b2World* Box2D() const { return m_pWorld.get(); }
    int ContactRecordCount() const { return int(m_pairs.size()); }

    int m_updateSpeed;
    int m_iterations = 10;
    float m_pixelToMetres;  // the scale
    bool m_paused = false;

private:
    void Init();
    // At the world's end, once its joints are gone: the instances let go of their bodies,
    // which the Box2D world then frees with itself.
    void ReleaseBodies();
    void UpdatePaths();
    void TransferPhysicalPositions();
    void DispatchContactEvents();
    // A static body without fixtures at the origin, for joints that hold to a world point.
    b2Body* Ground();
    // The instance of the fixture's body, or null.
    static CInstance* InstanceOf(b2Fixture* fixture);
    const AggregatedContactResult* CurrentPairOf(const CInstance* instance) const;
    // Which sides of a contact between instances of the two objects run code: bit 0 the
    // first object's collision event with the second, bit 1 the other way round.
    int ListeningSides(int objectA, int objectB);
    // The record of a pair from its Box2D contact as it stands (for a pair that gained a
    // listener after its manifolds went unkept); no manifolds when the contact is gone.
    AggregatedContactResult RecordOfContactNow(const ContactPair& pair) const;

    std::unique_ptr<b2World> m_pWorld;
    std::unique_ptr<CPhysicsDebugRender> m_pDebugRender;
    std::unique_ptr<CRunnerContactListener> m_pContactListener;
    std::unique_ptr<CRunnerContactFilter> m_pContactFilter;
    // The pairs of the update, an open-addressed index of them by fixture pair, and the
    // records of those that keep their manifolds.
    std::vector<ContactPair> m_pairs;
    std::vector<int> m_contactIndex;
    std::vector<AggregatedContactResult> m_records;
    // ListeningSides by object pair, worked out as the pairs come (a small table of recent
    // ones, each valid while the object lists stay as they were).
    struct ListeningEntry {
        uint64_t objects = ~uint64_t(0);
        int generation = -1;
        int sides = 0;
    };
    std::vector<ListeningEntry> m_listening;
    AggregatedContactResult m_current{};  // the pair whose events run
    bool m_hasCurrent = false;
    PhysicsCollisionSlot m_slots[kPhysicsCollisionSlots];
    bool m_slotsChanged = false;  // a slot's category or mask changed since the bodies were refreshed
    b2Body* m_pGround = nullptr;
};

// The running room's world, or null.
CPhysicsWorld* Physics_RunningWorld();
