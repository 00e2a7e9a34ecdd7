// Contact capture during the steps of an update, the collision events after them, and
// the contact queries of those events.
#include "physics/physics_contacts.h"

#include "foundation/console.h"
#include "gamedata/object.h"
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

bool SamePair(const AggregatedContactResult& r, const b2Fixture* a, const b2Fixture* b)
{
    return (r.fixtureA == a && r.fixtureB == b) || (r.fixtureA == b && r.fixtureB == a);
}

}  // namespace

void CPhysicsWorld::RegisterContactResult(b2Contact* contact)
{
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    const b2Manifold* manifold = contact->GetManifold();
    b2WorldManifold world{};
    world.Initialize(manifold, a->GetBody()->GetTransform(), a->GetShape()->m_radius, b->GetBody()->GetTransform(),
                     b->GetShape()->m_radius);

    // The index holds record numbers at twice the records' count or more, so probing ends.
    if (m_contactIndex.size() < 2 * (m_contacts.size() + 1)) {
        size_t size = m_contactIndex.empty() ? 64 : m_contactIndex.size();
        while (size < 2 * (m_contacts.size() + 1)) size *= 2;
        m_contactIndex.assign(size, -1);
        for (size_t i = 0; i < m_contacts.size(); ++i) {
            size_t s = PairHash(m_contacts[i].fixtureA, m_contacts[i].fixtureB) & (size - 1);
            while (m_contactIndex[s] >= 0) s = (s + 1) & (size - 1);
            m_contactIndex[s] = int(i);
        }
    }
    const size_t mask = m_contactIndex.size() - 1;
    size_t s = PairHash(a, b) & mask;
    while (m_contactIndex[s] >= 0 && !SamePair(m_contacts[size_t(m_contactIndex[s])], a, b)) s = (s + 1) & mask;
    if (m_contactIndex[s] < 0) {
        m_contactIndex[s] = int(m_contacts.size());
        AggregatedContactResult& fresh = m_contacts.emplace_back();
        fresh.manifoldCount = 0;
        fresh.fixtureA = a;
        fresh.fixtureB = b;
    }
    AggregatedContactResult& record = m_contacts[size_t(m_contactIndex[s])];
    if (record.manifoldCount >= kPhysicsManifoldsPerPair) {
        dbg_csol->Output("WARNING: Too many manifolds in collision\n");
        return;
    }
    record.manifolds[record.manifoldCount] = *manifold;
    record.worldManifolds[record.manifoldCount] = world;
    ++record.manifoldCount;
}

CInstance* CPhysicsWorld::InstanceOf(b2Fixture* fixture)
{
    return reinterpret_cast<CInstance*>(fixture->GetBody()->GetUserData().pointer);
}

void CPhysicsWorld::DispatchContactEvents()
{
    if (!m_contactIndex.empty()) std::fill(m_contactIndex.begin(), m_contactIndex.end(), -1);
    // The last record first. Each is copied out, so the events may change the stack
    // (a body destroyed by an event takes its records with it).
    while (!m_contacts.empty()) {
        m_current = m_contacts.back();
        m_contacts.pop_back();
        m_hasCurrent = true;
        CInstance* a = InstanceOf(m_current.fixtureA);
        CInstance* b = InstanceOf(m_current.fixtureB);
        if (a && b) {
            Perform_Event(a, b, EVENT_COLLISION, b->i_objectindex);
            if (m_hasCurrent) Perform_Event(b, a, EVENT_COLLISION, a->i_objectindex);
        }
        m_hasCurrent = false;
    }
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
