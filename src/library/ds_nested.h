// Ownership of nested structures. A map or list named by a marked value is
// owned by at most one container: the one that took it in first (JSON decoding
// builds them so). Only the owner destroys it, and only while the slot still
// holds that very structure, so copies, texts read back and stale ids never
// destroy a structure twice or destroy another structure's slot.
#pragma once

#include "script/rvalue.h"

// Embedded in every map and list: the container that owns it, if any.
class CDS_Owner {
public:
    CDS_Owner() = default;
    CDS_Owner(const CDS_Owner&) = delete;
    CDS_Owner& operator=(const CDS_Owner&) = delete;

    const CDS_Owner* Owner() const { return m_owner; }

private:
    friend void DS_AdoptNested(const RValue&, CDS_Owner&);
    friend void DS_ReleaseNested(const RValue&, const CDS_Owner&);
    const CDS_Owner* m_owner = nullptr;
};

// The live map or list that a marked value names, or null.
CDS_Owner* DS_NestedTarget(const RValue& value);
// A container takes in a marked value: it becomes the owner of the named
// structure when that has no owner yet and is not the container or one of its owners.
void DS_AdoptNested(const RValue& value, CDS_Owner& container);
// A container lets go of a marked value without destroying the structure.
void DS_ReleaseNested(const RValue& value, const CDS_Owner& container);
// A container destroys the structure a marked value names, when it owns it,
// and empties its slot.
void DS_DestroyNested(const RValue& value, const CDS_Owner& container);
