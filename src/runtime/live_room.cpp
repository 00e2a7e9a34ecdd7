// The live room's instance lists: instantiating, copying, filing, removing and saving
// its instances; the room table makes live rooms through the maker installed here.
#include "runtime/live_room.h"

#include "gamedata/room_table.h"

#include <unordered_set>

namespace {

std::unique_ptr<CRoom> MakeLiveRoom() { return std::make_unique<CRunRoom>(); }

// Installed when the program starts, before any game is loaded.
struct LiveRoomInstaller {
    LiveRoomInstaller() { Room_SetMaker(MakeLiveRoom); }
} s_installer;

}  // namespace

CRunRoom::~CRunRoom()
{
    // As the room itself does: the world goes before the instances with bodies in it.
    m_pPhysicsWorld.reset();
    ClearInstances();
    ClearDeactiveInstances();
}

void CRunRoom::Clear()
{
    CRoom::Clear();
    ClearInstances();
    ClearDeactiveInstances();
}

void CRunRoom::Activate(CInstance* instance)
{
    m_Active.Add(instance);
    Instance_Register(instance);
}

void CRunRoom::Take(CInstance* instance, bool live)
{
    if (live)
        Activate(instance);
    else
        m_Active.Add(instance);
}

void CRunRoom::Unregister(CInstance* instance) { Instance_Unregister(instance); }

void CRunRoom::Assign(const CRoom* source, bool instantiate, bool live)
{
    CRoom::Assign(source, instantiate, live);
    if (!source) return;

    // Ids this room already holds: a resource room made by Room_Assign holds copies of
    // its stored instances, and those must not come in a second time.
    std::unordered_set<int> present;
    if (instantiate && m_pRecord) {
        for (const RRoomInstance& rec : m_pRecord->instances) {
            if (rec.object < 0) continue;
            CInstance* in = new CInstance(float(rec.x), float(rec.y), rec.id, rec.object, live);
            in->m_pCreationCode = rec.code;
            in->SetImageScaleX(rec.xscale);
            in->SetImageScaleY(rec.yscale);
            in->SetImageAngle(rec.angle);
            in->i_image_blend = rec.colour & 0xFFFFFF;
            in->i_image_alpha = float(rec.colour >> 24) / 255.0f;
            if (live) in->CreatePhysicsBody(this);
            Take(in, live);
            present.insert(rec.id);
        }
    }

    const CRunRoom* from = dynamic_cast<const CRunRoom*>(source);
    if (!from) return;  // a plain room holds no instances
    for (CInstance* copy = from->m_Active.GetFirst(); copy; copy = CInstanceList::NextOf(copy)) {
        if (present.count(copy->i_id)) continue;
        CInstance* in = new CInstance(copy->i_x, copy->i_y, copy->i_id, copy->i_objectindex, false);
        in->Assign(copy, live);
        Take(in, live);
    }
    for (CInstance* copy = from->m_Deactive.GetFirst(); copy; copy = CInstanceChain::NextOf(copy)) {
        if (present.count(copy->i_id)) continue;
        CInstance* in = new CInstance(copy->i_x, copy->i_y, copy->i_id, copy->i_objectindex, false);
        in->Assign(copy, false);
        m_Deactive.AddLast(in);
        if (live) Instance_Register(in);
    }
}

CInstance* CRunRoom::AddInstance(float x, float y, int object)
{
    CInstance* in = new CInstance(x, y, Room_NextInstanceId(), object, true);
    in->CreatePhysicsBody(this);
    Activate(in);
    return in;
}

void CRunRoom::ClearInstances()
{
    for (CInstance* in = m_Active.GetFirst(); in; in = CInstanceList::NextOf(in)) Unregister(in);
    m_Active.Clear(eDelete_Delete);
}

void CRunRoom::ClearDeactiveInstances()
{
    for (CInstance* in = m_Deactive.GetFirst(); in; in = CInstanceChain::NextOf(in)) Unregister(in);
    m_Deactive.Clear(eDelete_Delete);
}

void CRunRoom::RemoveMarked()
{
    for (CInstance* in = m_Active.GetFirst(); in;) {
        CInstance* next = CInstanceList::NextOf(in);
        if (in->i_marked) {
            Unregister(in);
            m_Active.Delete(in, eDelete_Delete);
        }
        in = next;
    }
}

void CRunRoom::UpdateActive()
{
    for (CInstance* in = m_Deactive.GetFirst(); in;) {
        CInstance* next = CInstanceChain::NextOf(in);
        if (!in->i_deactivated) {
            m_Deactive.Delete(in, eDelete_None);
            m_Active.Add(in);
            if (in->m_pObject) Object_AddInstance(in->m_pObject, in);
        }
        in = next;
    }
    for (CInstance* in = m_Active.GetFirst(); in;) {
        CInstance* next = CInstanceList::NextOf(in);
        if (in->i_deactivated) {
            m_Active.Delete(in, eDelete_None);
            m_Deactive.AddLast(in);
            if (in->m_pObject) Object_RemoveInstance(in->m_pObject, in);
        }
        in = next;
    }
}

// ---- Save records ----

void CRunRoom::Serialise(IBuffer* b)
{
    CRoom::Serialise(b);
    WriteCount(b, m_Active.GetCount());
    for (CInstance* in = m_Active.GetFirst(); in; in = CInstanceList::NextOf(in)) in->Serialise(b);
    WriteCount(b, m_Deactive.GetCount());
    for (CInstance* in = m_Deactive.GetFirst(); in; in = CInstanceChain::NextOf(in)) in->Serialise(b);
}

bool CRunRoom::DeSerialise(IBuffer* b)
{
    // The smallest saved instance, so that a count the buffer cannot hold is refused.
    constexpr int kInstance = 61 * 4 + 4;
    if (!CRoom::DeSerialise(b)) return false;
    // The instances are bound to their objects but join no list and no id table yet:
    // JoinInstances does that for the room that runs.
    // A list's count and its instances; an instance cut short still joins the list, so
    // that the room deletes it with the rest.
    auto readList = [b](auto&& file) {
        int count = 0;
        if (!ReadCount(b, kInstance, &count)) return false;
        for (int i = 0; i < count; ++i) {
            CInstance* in = new CInstance(0, 0, 0, -1, false);
            const bool read = in->DeSerialise(b);
            file(in);
            if (!read) return false;
        }
        return true;
    };
    return readList([this](CInstance* in) { m_Active.Add(in); }) &&
           readList([this](CInstance* in) { m_Deactive.AddLast(in); });
}

void CRunRoom::JoinInstances()
{
    for (CInstance* in = m_Active.GetFirst(); in; in = CInstanceList::NextOf(in)) {
        if (in->m_pObject && !in->i_deactivated) Object_AddInstance(in->m_pObject, in);
        Instance_Register(in);
    }
    for (CInstance* in = m_Deactive.GetFirst(); in; in = CInstanceChain::NextOf(in)) Instance_Register(in);
}
