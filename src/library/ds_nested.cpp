// Ownership of nested maps and lists: adopt, release, destroy.
#include "library/ds_nested.h"

#include "library/ds_ids.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "library/ds_value.h"

CDS_Owner* DS_NestedTarget(const RValue& value)
{
    switch (DS_NestedKind(value.kind)) {
    case eDsNested::Map: return themaps.Get(DS_NestedId(value));
    case eDsNested::List: return thelists.Get(DS_NestedId(value));
    default: return nullptr;
    }
}

void DS_AdoptNested(const RValue& value, CDS_Owner& container)
{
    CDS_Owner* target = DS_NestedTarget(value);
    if (!target || target->m_owner) return;
    // A container never owns itself or one of its owners: that would be a cycle.
    for (const CDS_Owner* c = &container; c; c = c->m_owner)
        if (c == target) return;
    target->m_owner = &container;
}

void DS_ReleaseNested(const RValue& value, const CDS_Owner& container)
{
    CDS_Owner* target = DS_NestedTarget(value);
    if (target && target->m_owner == &container) target->m_owner = nullptr;
}

void DS_DestroyNested(const RValue& value, const CDS_Owner& container)
{
    CDS_Owner* target = DS_NestedTarget(value);
    if (!target || target->Owner() != &container) return;
    // Empty the slot first, so the structure's own clearing never meets it again.
    int id = DS_NestedId(value);
    if (DS_NestedKind(value.kind) == eDsNested::Map)
        delete themaps.Take(id);
    else
        delete thelists.Take(id);
}
