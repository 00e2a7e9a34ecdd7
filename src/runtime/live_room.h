// The live room: a room (gamedata/room.h) with its live and deactivated instance lists
// and the operations on them. Every room the runtime enters, keeps or restores is one, and
// so is every room of the room table once the runtime has installed its maker (a resource
// room made by Room_Assign holds instances that wait there until the room is entered).
#pragma once

#include "gamedata/room.h"
#include "runtime/instance.h"

class CRunRoom : public CRoom {
public:
    CRunRoom() = default;
    ~CRunRoom() override;

    // The room's Clear; all instances deleted too (their ids removed first).
    void Clear() override;
    // The room's Assign; with instantiate the stored instances of the source's record
    // come alive too, and the instances the source holds are copied (live ones join
    // their objects' lists and the id table, held ones only the active list).
    void Assign(const CRoom* source, bool instantiate, bool live = true) override;
    // The room's save record followed by the active and the deactivated instances.
    void Serialise(IBuffer* buffer) override;
    // Reads a save record into a freshly constructed room; its instances are bound to
    // their objects but not yet in their lists or the id table (instances keep their
    // saved ids). False when the record is cut short or damaged.
    bool DeSerialise(IBuffer* buffer) override;

    // A live instance with the next instance id, filed by depth and registered by id.
    CInstance* AddInstance(float x, float y, int object);
    void ClearInstances();
    void ClearDeactiveInstances();
    // Removes and deletes the instances marked for removal.
    void RemoveMarked();
    // Moves instances between the active and deactivated lists by their flags.
    void UpdateActive();
    // Makes a restored room's instances live: every id registered, every active instance
    // (not deactivated) in its object's lists.
    void JoinInstances();

    CInstanceList m_Active;
    CInstanceChain m_Deactive;

private:
    // Files the instance in the active list and registers its id.
    void Activate(CInstance* instance);
    // Activate for a live instance; a held one only enters the active list.
    void Take(CInstance* instance, bool live);
    // Drops the id from the id table when it still names this instance.
    static void Unregister(CInstance* instance);
};
