// The broad phase: a uniform grid over the running room's instances. Each entry sits in
// the one cell that holds the top-left corner of its box, and a cell is at least as wide
// and high as the boxes filed in it, so a question about an area looks at the cells from
// one cell left of and above the area to its far corner; boxes larger than a cell are kept
// in a list that every question reads. Cells are found through a hash of their row plus
// their column (the cells of a row are neighbouring buckets), so the grid has no bounds
// and costs memory by its entries only. The boxes of each bucket are packed side by side,
// buckets in order, so that a question reads a few short runs of memory; an entry that
// changes bucket leaves its packed place empty and waits in the bucket's linked chain
// until enough have done so that the buckets are packed afresh.
#include "runtime/broad_phase.h"

#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

BroadPhaseState g_BroadPhase;

namespace {

BroadPhaseState& S() { return g_BroadPhase; }

constexpr int kSmallestShift = 3, kLargestShift = 16;

// The box of a packed place whose entry left: beside every area that the packed cells are
// read for (only an area from INT_MIN to INT_MAX both ways meets it, and that one reads
// the entries instead), so the walk of the cells need not look at the instance.
constexpr tagKVRECT kGoneBox = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};

int64_t Low(int a, int b) { return std::min(a, b); }
int64_t High(int a, int b) { return std::max(a, b); }

uint32_t RowHash(int64_t row)
{
    uint32_t h = uint32_t(row) * 0x85EBCA77u;
    return h ^ (h >> 15);
}

int32_t BucketOfCell(int64_t column, int64_t row)
{
    return int32_t((RowHash(row) + uint32_t(column)) & uint32_t(S().buckets.size() - 1));
}

// The bucket of the cell that holds the box's top-left corner, or BROAD_LARGE when the
// box is wider or higher than a cell.
int32_t BucketOf(const tagKVRECT& box)
{
    const int64_t minx = Low(box.left, box.right), miny = Low(box.top, box.bottom);
    const int64_t size = int64_t(1) << S().shift;
    if (High(box.left, box.right) - minx >= size || High(box.top, box.bottom) - miny >= size) return BROAD_LARGE;
    return BucketOfCell(minx >> S().shift, miny >> S().shift);
}

void Unfile(int32_t slot)
{
    BroadPhaseEntry& e = S().entries[size_t(slot)];
    if (e.packed >= 0) {
        S().packed[size_t(e.packed)] = {kGoneBox, nullptr};
        e.packed = -1;
        ++S().packedGone;
    } else if (e.bucket >= 0) {
        --S().chained;
        if (e.prev >= 0)
            S().entries[size_t(e.prev)].next = e.next;
        else
            S().buckets[size_t(e.bucket)] = e.next;
        if (e.next >= 0) S().entries[size_t(e.next)].prev = e.prev;
    } else if (e.bucket == BROAD_LARGE) {
        // The last of the list takes its place.
        const int32_t moved = S().large.back();
        S().large[size_t(e.next)] = moved;
        S().entries[size_t(moved)].next = e.next;
        S().large.pop_back();
    }
    e.bucket = BROAD_UNFILED;
}

void FileIn(int32_t slot, int32_t bucket)
{
    BroadPhaseEntry& e = S().entries[size_t(slot)];
    e.bucket = bucket;
    if (bucket == BROAD_LARGE) {
        e.next = int32_t(S().large.size());
        S().large.push_back(slot);
        return;
    }
    ++S().chained;
    e.prev = -1;
    e.next = S().buckets[size_t(bucket)];
    if (e.next >= 0) S().entries[size_t(e.next)].prev = slot;
    S().buckets[size_t(bucket)] = slot;
}

void File(int32_t slot, const tagKVRECT& box)
{
    BroadPhaseEntry& e = S().entries[size_t(slot)];
    e.box = box;
    const int32_t bucket = BucketOf(box);
    if (bucket == e.bucket) {
        if (e.packed >= 0) S().packed[size_t(e.packed)].box = box;
        return;
    }
    Unfile(slot);
    FileIn(slot, bucket);
}

// Packs every entry filed in a bucket, bucket by bucket (a counting sort), and empties the
// chains.
void Pack()
{
    BroadPhaseState& s = S();
    const size_t buckets = s.buckets.size();
    // Counted at packedStart[b + 1], summed into the starts, then each start moves to its
    // bucket's end as the bucket fills: packedStart[b] ends where b + 1 begins.
    s.packedStart.assign(buckets + 1, 0);
    for (const BroadPhaseEntry& e : s.entries)
        if (e.inst != nullptr && e.bucket >= 0) ++s.packedStart[size_t(e.bucket) + 1];
    for (size_t b = 1; b < buckets; ++b) s.packedStart[b] += s.packedStart[b - 1];
    s.packed.resize(size_t(s.packedStart[buckets - 1] + s.packedStart[buckets]));
    for (BroadPhaseEntry& e : s.entries) {
        if (e.inst == nullptr || e.bucket < 0) continue;
        e.packed = s.packedStart[size_t(e.bucket)]++;
        s.packed[size_t(e.packed)] = {e.box, e.inst};
    }
    std::copy_backward(s.packedStart.begin(), s.packedStart.end() - 1, s.packedStart.end());
    s.packedStart[0] = 0;
    std::fill(s.buckets.begin(), s.buckets.end(), -1);
    s.chained = 0;
    s.packedGone = 0;
}

int Extent(const tagKVRECT& box)
{
    return int(std::min<int64_t>(std::max(High(box.left, box.right) - Low(box.left, box.right),
                                          High(box.top, box.bottom) - Low(box.top, box.bottom)),
                                 int64_t(1) << kLargestShift));
}

// Chooses the cell size, so that at most a few boxes (one in sixty-four, or eight) are
// larger than a cell, sizes the hash for the members and files every entry again.
void Refile()
{
    BroadPhaseState& s = S();
    std::vector<int> extents;
    extents.reserve(size_t(s.members));
    for (const BroadPhaseEntry& e : s.entries)
        if (e.inst != nullptr) extents.push_back(Extent(e.box));
    const size_t outliers = std::max<size_t>(8, extents.size() / 64);
    int extent = 0;
    if (extents.size() > outliers) {
        auto at = extents.end() - std::ptrdiff_t(outliers) - 1;
        std::nth_element(extents.begin(), at, extents.end());
        extent = *at;
    } else if (!extents.empty()) {
        extent = *std::max_element(extents.begin(), extents.end());
    }
    s.shift = kSmallestShift;
    while (s.shift < kLargestShift && (int64_t(1) << s.shift) <= extent) ++s.shift;
    size_t buckets = 64;
    while (buckets < size_t(s.members) * 2) buckets *= 2;
    s.buckets.assign(buckets, -1);
    s.seen.assign(buckets, 0);
    s.large.clear();
    for (BroadPhaseEntry& e : s.entries) {
        e.bucket = BROAD_UNFILED;
        e.packed = -1;
    }
    // Into the large list, or marked with their buckets for the packing.
    for (size_t slot = 0; slot < s.entries.size(); ++slot) {
        BroadPhaseEntry& e = s.entries[slot];
        if (e.inst == nullptr) continue;
        const int32_t bucket = BucketOf(e.box);
        if (bucket == BROAD_LARGE)
            FileIn(int32_t(slot), bucket);
        else
            e.bucket = bucket;
    }
    Pack();
    s.largeFiled = s.large.size();
    s.refile = false;
}

bool Unordered(const CInstance* inst) { return std::isnan(inst->i_sort_depth); }

void Track(CInstance* inst)
{
    BroadPhaseState& s = S();
    int32_t slot;
    if (!s.freeSlots.empty()) {
        slot = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        slot = int32_t(s.entries.size());
        s.entries.emplace_back();
        s.queued.push_back(0);
    }
    s.entries[size_t(slot)] = {inst->i_bbox, inst, BROAD_UNFILED, -1, -1, -1};
    s.queued[size_t(slot)] = 1;
    s.queue.push_back(slot);
    inst->m_broadSlot = slot;
    ++s.members;
    if (Unordered(inst)) ++s.unordered;
}

void Untrack(CInstance* inst)
{
    BroadPhaseState& s = S();
    const int32_t slot = inst->m_broadSlot;
    BroadPhaseEntry& e = s.entries[size_t(slot)];
    Unfile(slot);
    e.inst = nullptr;
    inst->m_broadSlot = -1;
    --s.members;
    if (Unordered(inst)) --s.unordered;
    s.departed = true;
    // A queued slot is freed when the queue is read.
    if (!s.queued[size_t(slot)]) s.freeSlots.push_back(slot);
}

void Reset()
{
    BroadPhaseState& s = S();
    for (BroadPhaseEntry& e : s.entries)
        if (e.inst != nullptr) e.inst->m_broadSlot = -1;
    s.entries.clear();
    s.queued.clear();
    s.freeSlots.clear();
    s.queue.clear();
    s.large.clear();
    s.buckets.assign(64, -1);
    s.seen.assign(64, 0);
    s.packed.clear();
    s.packedStart.clear();
    s.chained = s.packedGone = 0;
    s.members = s.unordered = 0;
    s.largeFiled = 0;
    s.list = nullptr;
}

void Rebuild(const CInstanceList* list)
{
    Reset();
    S().list = list;
    for (CInstance* inst = list->GetFirst(); inst != nullptr; inst = CInstanceList::NextOf(inst)) Track(inst);
    S().refile = true;
}

// Reads the box of every queued entry (recomputed when dirty) and files it there.
void Flush()
{
    BroadPhaseState& s = S();
    constexpr size_t kAhead = 4;  // the records asked for while the ones before are read
    for (size_t i = 0; i < s.queue.size(); ++i) {
        if (i + kAhead < s.queue.size())
            if (const CInstance* ahead = s.entries[size_t(s.queue[i + kAhead])].inst) ahead->FetchCollisionFields();
        const int32_t slot = s.queue[i];
        BroadPhaseEntry& e = s.entries[size_t(slot)];
        s.queued[size_t(slot)] = 0;
        CInstance* inst = e.inst;
        if (inst == nullptr) {
            s.freeSlots.push_back(slot);
            continue;
        }
        if (inst->i_bbox_dirty) inst->Compute_BoundingBox();
        if (s.refile)
            e.box = inst->i_bbox;
        else
            File(slot, inst->i_bbox);
    }
    s.queue.clear();
    // Many more large boxes than the cell size was chosen for ask for another size (boxes
    // larger than the largest cell stay large whatever the size).
    const size_t largeEnough = std::max({size_t(32), size_t(s.members) / 8, 2 * s.largeFiled});
    if (s.refile || size_t(s.members) > s.buckets.size() || s.large.size() > largeEnough ||
        (s.buckets.size() > 1024 && size_t(s.members) * 8 < s.buckets.size()))
        Refile();
    // Packed afresh once the chains and the empty places are an eighth of the packed ones.
    else if (s.chained + s.packedGone > 16 + int(s.packed.size()) / 8)
        Pack();
}

}  // namespace

bool BroadPhase_Ready()
{
    if (g_Run.Run_Room == nullptr) return false;
    if (S().list != &g_Run.Run_Room->m_Active) Rebuild(&g_Run.Run_Room->m_Active);
    if (!S().queue.empty() || S().refile) Flush();
    S().departed = false;
    return true;
}

void BroadPhase_Overlapping(const tagKVRECT& area, std::vector<CInstance*>& found)
{
    BroadPhaseState& s = S();
    // In locals, so that what is appended to `found` cannot change them for the compiler,
    // which then keeps them in registers across a run.
    const int left = area.left, top = area.top, right = area.right, bottom = area.bottom;
    auto meet = [&found, left, top, right, bottom](const tagKVRECT& box, CInstance* inst) {
        if (box.left > right || left > box.right || box.top > bottom || top > box.bottom) return;
        found.push_back(inst);
    };
    // An entry's corner lies at most a cell's width less one left of (and above) the area.
    const int64_t size = int64_t(1) << s.shift;
    const int64_t c0 = (Low(area.left, area.right) - size + 1) >> s.shift, c1 = High(area.left, area.right) >> s.shift;
    const int64_t r0 = (Low(area.top, area.bottom) - size + 1) >> s.shift, r1 = High(area.top, area.bottom) >> s.shift;
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > int64_t(s.buckets.size())) {
        for (const BroadPhaseEntry& e : s.entries)
            if (e.inst != nullptr && e.bucket != BROAD_UNFILED) meet(e.box, e.inst);
        return;
    }
    // The packed entries and the chains of the buckets [from, to).
    const BroadPhasePacked* const packed = s.packed.data();
    const int32_t* const packedStart = s.packedStart.empty() ? nullptr : s.packedStart.data();
    const BroadPhaseEntry* const entries = s.entries.data();
    const int32_t* const buckets = s.buckets.data();
    const bool chained = s.chained > 0;
    auto run = [&](uint32_t from, uint32_t to) {
        if (packedStart != nullptr)
            for (const BroadPhasePacked *p = packed + packedStart[from], *end = packed + packedStart[to]; p < end; ++p)
                meet(p->box, p->inst);
        if (chained)
            for (uint32_t b = from; b < to; ++b)
                for (int32_t slot = buckets[b]; slot >= 0;) {
                    const BroadPhaseEntry& e = entries[size_t(slot)];
                    slot = e.next;
                    meet(e.box, e.inst);
                }
    };
    // The boxes larger than a cell; the order of the members is the callers' to set.
    for (int32_t slot : s.large) meet(s.entries[size_t(slot)].box, s.entries[size_t(slot)].inst);
    // The buckets of a row's cells follow one another (round the end): when no two rows'
    // runs of buckets share one, each run of packed entries is read straight through.
    const uint32_t mask = uint32_t(s.buckets.size() - 1);
    const uint32_t columns = uint32_t(c1 - c0 + 1);
    constexpr int64_t kFewRows = 8;
    const int64_t rows = r1 - r0 + 1;
    if (rows <= kFewRows) {
        uint32_t first[kFewRows];
        bool apart = true;
        for (int64_t i = 0; i < rows; ++i) {
            first[i] = uint32_t(BucketOfCell(c0, r0 + i));
            for (int64_t j = 0; j < i && apart; ++j) {
                const uint32_t d = (first[i] - first[j]) & mask;
                apart = d >= columns && mask + 1 - d >= columns;
            }
        }
        if (apart) {
            for (int64_t i = 0; i < rows; ++i) {
                if (first[i] + columns <= mask + 1) {
                    run(first[i], first[i] + columns);
                } else {
                    run(first[i], mask + 1);
                    run(0, first[i] + columns - (mask + 1));
                }
            }
            return;
        }
    }
    // Two cells of the area share a bucket: each bucket is read once a question.
    if (++s.question == 0) {
        std::fill(s.seen.begin(), s.seen.end(), 0);
        s.question = 1;
    }
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c) {
            const uint32_t bucket = uint32_t(BucketOfCell(c, r));
            if (s.seen[bucket] == s.question) continue;
            s.seen[bucket] = s.question;
            run(bucket, bucket + 1);
        }
}

bool BroadPhase_AreaOf(double minx, double miny, double maxx, double maxy, tagKVRECT* area)
{
    if (std::isnan(minx) || std::isnan(miny) || std::isnan(maxx) || std::isnan(maxy)) return false;
    auto whole = [](double v) { return int(std::clamp(std::floor(v), double(INT_MIN), double(INT_MAX))); };
    *area = {whole(minx), whole(miny), whole(maxx), whole(maxy)};
    return true;
}

bool BroadPhase_Members(int set, const tagKVRECT& area, bool liveOnly, std::vector<CInstance*>& found)
{
    found.clear();
    if (set >= INSTANCE_ID_BASE || g_Run.Run_Room == nullptr) return false;
    const CObjectTS* listed = set == INSTANCE_ALL ? nullptr : Object_Data(set);
    const int members = set == INSTANCE_ALL ? g_Run.Run_Room->m_Active.GetCount()
                        : listed != nullptr ? listed->m_InstancesRecursive.GetCount()
                                            : 0;
    if (members <= BROAD_PHASE_SMALLEST_SET || !BroadPhase_Ready()) return false;
    auto dead = [](const CInstance* m) { return m->i_marked || m->i_deactivated; };
    if (set == INSTANCE_ALL) {
        if (!BroadPhase_ListOrdered()) return false;
        BroadPhase_Overlapping(area, found);
        if (liveOnly) found.erase(std::remove_if(found.begin(), found.end(), dead), found.end());
        std::sort(found.begin(), found.end(), [](const CInstance* a, const CInstance* b) {
            return a->i_sort_depth != b->i_sort_depth ? a->i_sort_depth < b->i_sort_depth
                                                      : a->m_listOrder < b->m_listOrder;
        });
        return true;
    }
    if (!g_ObjectTable.listsFollowParents) return false;
    BroadPhase_Overlapping(area, found);
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](CInstance* m) { return (liveOnly && dead(m)) || !Object_HoldsInstance(listed, m); }),
                found.end());
    std::sort(found.begin(), found.end(),
              [](const CInstance* a, const CInstance* b) { return a->m_objectOrder < b->m_objectOrder; });
    return true;
}

namespace {
// The lists of the walks under way, by depth; each stays where it is while deeper ones come.
std::vector<std::unique_ptr<std::vector<CInstance*>>> s_foundLists;
size_t s_walksUnderWay = 0;

std::vector<CInstance*>& NextFoundList()
{
    if (s_walksUnderWay == s_foundLists.size()) s_foundLists.push_back(std::make_unique<std::vector<CInstance*>>());
    std::vector<CInstance*>& list = *s_foundLists[s_walksUnderWay++];
    list.clear();
    return list;
}
}  // namespace

BroadPhaseFound::BroadPhaseFound() : list(NextFoundList()) {}
BroadPhaseFound::~BroadPhaseFound() { --s_walksUnderWay; }

bool BroadPhase_Stale() { return !S().queue.empty() || S().refile || S().departed || S().list == nullptr; }

bool BroadPhase_ListOrdered() { return S().unordered == 0; }

void BroadPhase_Joined(const CInstanceList* list, CInstance* inst)
{
    if (list == S().list && inst->m_broadSlot < 0) Track(inst);
}

void BroadPhase_Left(const CInstanceList* list, CInstance* inst)
{
    if (list == S().list && inst->m_broadSlot >= 0) Untrack(inst);
}

void BroadPhase_Emptied(const CInstanceList* list)
{
    if (list == S().list) Reset();
}

void BroadPhase_BoxChanged(CInstance* inst)
{
    uint8_t& queued = S().queued[size_t(inst->m_broadSlot)];
    if (queued) return;
    queued = 1;
    S().queue.push_back(inst->m_broadSlot);
}

void BroadPhase_Forget(CInstance* inst)
{
    if (inst->m_broadSlot >= 0) Untrack(inst);
}
