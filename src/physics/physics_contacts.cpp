// Contact capture during the steps of an update, the collision events after them, and
// the contact queries of those events.
#include "physics/physics_contacts.h"

#include "foundation/console.h"
#include "gamedata/event.h"
#include "gamedata/object.h"
#include "gamedata/object_lists.h"
#include "physics/physics_fixture.h"
#include "physics/physics_world.h"
#include "runtime/events.h"
#include "runtime/instance.h"

#include <functional>

void CRunnerContactListener::BeginContact(b2Contact* contact)
{
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
        m_pWorld->RegisterContactResult(contact);
}

void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*)
{
    m_pWorld->RegisterContactResult(contact);
}

bool CRunnerContactFilter::ShouldCollide(b2Fixture* a, b2Fixture* b)
{
    const int16 group = a->GetFilterData().groupIndex;
    if (group != 0 && group == b->GetFilterData().groupIndex) return group > 0;
    return (PhysicsCategory(a) & PhysicsMask(b)) != 0 && (PhysicsCategory(b) & PhysicsMask(a)) != 0;
}

// ---- The records ----

int AggregatedContactResult::PointCount() const
{
    int n = 0;
    for (int k = 0; k < manifoldCount; ++k) n += manifolds[k].pointCount;
    return n;
}

bool AggregatedContactResult::FindPoint(int index, int* manifold, int* point) const
{
    if (index < 0) return false;
    int before = 0;
    for (int k = 0; k < manifoldCount; ++k) {
        if (index < before + manifolds[k].pointCount) {
            *manifold = k;
            *point = index - before;
            return true;
        }
        before += manifolds[k].pointCount;
    }
    return false;
}

namespace {

// The index slot of a fixture pair, the same in either order.
size_t PairHash(const b2Fixture* a, const b2Fixture* b)
{
    const uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return std::hash<uintptr_t>()((x < y ? x : y) * 31 + (x < y ? y : x));
}

bool SamePair(const ContactPair& r, const b2Fixture* a, const b2Fixture* b)
{
    return (r.fixtureA == a && r.fixtureB == b) || (r.fixtureA == b && r.fixtureB == a);
}

// The collision event that a contact raises on an instance of `object` touching one of
// `other` runs code (not only absent, or a handler of comments).
bool HandlerRunsCode(int object, int other)
{
    int owner = object;
    const CEvent* event = Find_Event(object, EVENT_COLLISION, other, &owner);
    return event && event->RunsCode();
}

constexpr size_t kListeningEntries = 256;

// Counts one more manifold of a pair; false (with the warning) once it has all it can hold.
bool RoomForManifold(int& count)
{
    if (count >= kPhysicsManifoldsPerPair) {
        dbg_csol->Output("WARNING: Too many manifolds in collision\n");
        return false;
    }
    ++count;
    return true;
}

void AddManifold(AggregatedContactResult& record, const b2Manifold& manifold, const b2Transform& xfA, float radiusA,
                 const b2Transform& xfB, float radiusB)
{
    const int k = record.manifoldCount;
    if (!RoomForManifold(record.manifoldCount)) return;
    record.manifolds[k] = manifold;
    record.worldManifolds[k].Initialize(&manifold, xfA, radiusA, xfB, radiusB);
}

}  // namespace

int CPhysicsWorld::ListeningSides(int objectA, int objectB)
{
    if (m_listening.empty()) m_listening.resize(kListeningEntries);
    const uint64_t objects = uint64_t(uint32_t(objectA)) << 32 | uint32_t(objectB);
    ListeningEntry& entry = m_listening[size_t((objects * 0x9E3779B97F4A7C15ull) >> 56) % kListeningEntries];
    if (entry.objects != objects || entry.generation != obj_lists_generation) {
        entry.objects = objects;
        entry.generation = obj_lists_generation;
        entry.sides = (HandlerRunsCode(objectA, objectB) ? 1 : 0) | (HandlerRunsCode(objectB, objectA) ? 2 : 0);
    }
    return entry.sides;
}

void CPhysicsWorld::RegisterContactResult(b2Contact* contact)
{
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();

    // The index holds pair numbers at twice the pairs' count or more, so probing ends.
    if (m_contactIndex.size() < 2 * (m_pairs.size() + 1)) {
        size_t size = m_contactIndex.empty() ? 64 : m_contactIndex.size();
        while (size < 2 * (m_pairs.size() + 1)) size *= 2;
        m_contactIndex.assign(size, -1);
        for (size_t i = 0; i < m_pairs.size(); ++i) {
            size_t s = PairHash(m_pairs[i].fixtureA, m_pairs[i].fixtureB) & (size - 1);
            while (m_contactIndex[s] >= 0) s = (s + 1) & (size - 1);
            m_contactIndex[s] = int(i);
        }
    }
    const size_t mask = m_contactIndex.size() - 1;
    size_t s = PairHash(a, b) & mask;
    while (m_contactIndex[s] >= 0 && !SamePair(m_pairs[size_t(m_contactIndex[s])], a, b)) s = (s + 1) & mask;
    if (m_contactIndex[s] < 0) {
        // No game code runs during the steps: whether the pair is listened to holds for
        // the whole update, and a pair nobody listens to keeps nothing but its place.
        const CInstance* x = InstanceOf(a);
        const CInstance* y = InstanceOf(b);
        const bool listened = x && y && ListeningSides(x->i_objectindex, y->i_objectindex) != 0;
        m_contactIndex[s] = int(m_pairs.size());
        m_pairs.push_back({a, b, listened ? int(m_records.size()) : -1, 0});
        if (listened) m_records.emplace_back(a, b);
    }
    ContactPair& pair = m_pairs[size_t(m_contactIndex[s])];
    if (pair.record < 0) {
        RoomForManifold(pair.manifolds);  // counted all the same, for the warning
        return;
    }
    AddManifold(m_records[size_t(pair.record)], *contact->GetManifold(), a->GetBody()->GetTransform(),
                a->GetShape()->m_radius, b->GetBody()->GetTransform(), b->GetShape()->m_radius);
}

CInstance* CPhysicsWorld::InstanceOf(b2Fixture* fixture)
{
    return reinterpret_cast<CInstance*>(fixture->GetBody()->GetUserData().pointer);
}

AggregatedContactResult CPhysicsWorld::RecordOfContactNow(const ContactPair& pair) const
{
    AggregatedContactResult record(pair.fixtureA, pair.fixtureB);
    for (const b2ContactEdge* edge = pair.fixtureA->GetBody()->GetContactList(); edge; edge = edge->next) {
        const b2Contact* contact = edge->contact;
        if (contact->GetFixtureA() != pair.fixtureA || contact->GetFixtureB() != pair.fixtureB) continue;
        if (contact->IsTouching() || pair.fixtureA->IsSensor() || pair.fixtureB->IsSensor())
            AddManifold(record, *contact->GetManifold(), pair.fixtureA->GetBody()->GetTransform(),
                        pair.fixtureA->GetShape()->m_radius, pair.fixtureB->GetBody()->GetTransform(),
                        pair.fixtureB->GetShape()->m_radius);
        break;
    }
    return record;
}

void CPhysicsWorld::DispatchContactEvents()
{
    if (!m_contactIndex.empty()) std::fill(m_contactIndex.begin(), m_contactIndex.end(), -1);
    // The last pair first. Each record is copied out, so the events may change the pairs
    // (a body destroyed by an event takes its pairs with it). Whether a side listens is
    // asked again as its turn comes: an earlier event may have changed objects or parents.
    while (!m_pairs.empty()) {
        const ContactPair pair = m_pairs.back();
        m_pairs.pop_back();
        CInstance* a = InstanceOf(pair.fixtureA);
        CInstance* b = InstanceOf(pair.fixtureB);
        if (!a || !b) continue;
        const int sides = ListeningSides(a->i_objectindex, b->i_objectindex);
        if (sides == 0) continue;
        m_current = pair.record >= 0 ? m_records[size_t(pair.record)] : RecordOfContactNow(pair);
        m_hasCurrent = true;
        if (sides & 1) Perform_Event(a, b, EVENT_COLLISION, b->i_objectindex);
        if (m_hasCurrent && (ListeningSides(b->i_objectindex, a->i_objectindex) & 1))
            Perform_Event(b, a, EVENT_COLLISION, a->i_objectindex);
        m_hasCurrent = false;
    }
    m_records.clear();
}

const AggregatedContactResult* CPhysicsWorld::CurrentPairOf(const CInstance* instance) const
{
    if (!m_hasCurrent || instance == nullptr) return nullptr;
    if (InstanceOf(m_current.fixtureA) != instance && InstanceOf(m_current.fixtureB) != instance) return nullptr;
    return &m_current;
}

int CPhysicsWorld::GetCurrentContactPointCount(const CInstance* instance) const
{
    const AggregatedContactResult* pair = CurrentPairOf(instance);
    return pair ? pair->PointCount() : 0;
}

bool CPhysicsWorld::GetCurrentContactPosition(const CInstance* instance, int index, float* x, float* y) const
{
    const AggregatedContactResult* pair = CurrentPairOf(instance);
    int k = 0, p = 0;
    if (!pair || !pair->FindPoint(index, &k, &p)) return false;
    *x = pair->worldManifolds[k].points[p].x / m_pixelToMetres;
    *y = pair->worldManifolds[k].points[p].y / m_pixelToMetres;
    return true;
}

bool CPhysicsWorld::GetCurrentContactNormal(const CInstance* instance, int index, float* x, float* y) const
{
    const AggregatedContactResult* pair = CurrentPairOf(instance);
    int k = 0, p = 0;
    if (!pair || !pair->FindPoint(index, &k, &p)) return false;
    *x = pair->worldManifolds[k].normal.x;
    *y = pair->worldManifolds[k].normal.y;
    return true;
}
