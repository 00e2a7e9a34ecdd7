// The broad phase of the collision questions: every instance of the running room's active
// list with its bounding box, in a flat array of entries filed in a grid of square cells
// (hashed, so that the room's size does not matter), kept current as instances join and
// leave the list and as their boxes change. A question gives the integer box it covers and
// gets the members whose boxes overlap it, found by integer comparisons over a few cells;
// the callers ask the exact tests of those only, in the order of the set they walk.
// The boxes of each cell lie side by side in one array, made afresh (a counting sort by
// cell) once enough entries changed cell since; those that did wait in linked chains.
#pragma once

#include "foundation/rect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CInstance;
class CInstanceList;

struct BroadPhaseEntry {
    tagKVRECT box;    // the box the entry is filed under
    CInstance* inst;  // null once its instance left (the slot is reused after the queue)
    int32_t bucket;   // its cell's bucket; BROAD_LARGE or BROAD_UNFILED otherwise
    int32_t next;     // the next entry of the bucket's chain; in the large list, its place there
    int32_t prev;     // the previous entry of the bucket's chain, -1 for the first
    int32_t packed;   // its place in the packed cells, -1 when not there (then in a chain)
};

// An entry as the packed cells hold it: inst null where the entry has left them.
struct BroadPhasePacked {
    tagKVRECT box;
    CInstance* inst;
};

constexpr int32_t BROAD_UNFILED = -1;
constexpr int32_t BROAD_LARGE = -2;

struct BroadPhaseState {
    const CInstanceList* list = nullptr;  // the list the entries stand for; null: none yet
    std::vector<BroadPhaseEntry> entries;
    std::vector<int32_t> freeSlots;
    std::vector<int32_t> queue;            // entries whose box changed since the last question
    std::vector<uint8_t> queued;           // by entry, whether queued; apart, so that queueing reads no entry
    std::vector<int32_t> buckets;          // the first entry of each bucket's chain, -1 none; a power of two long
    std::vector<BroadPhasePacked> packed;  // the entries of bucket b at packedStart[b] up to packedStart[b + 1]
    std::vector<int32_t> packedStart;      // one more than the buckets; empty when nothing is packed
    std::vector<uint32_t> seen;            // the last question that read each bucket
    int chained = 0;                       // entries filed in chains
    int packedGone = 0;                    // packed places whose entry left them
    std::vector<int32_t> large;            // entries wider or higher than a cell, met by every question
    int shift = 4;                         // cells of 1 << shift pixels
    uint32_t question = 0;
    int members = 0;
    int unordered = 0;      // members filed under a depth that compares unordered (NaN)
    size_t largeFiled = 0;  // large entries when the cell size was last chosen
    bool refile = false;    // choose the cell size and file every entry again
    bool departed = false;  // a member left since the last question
};
extern BroadPhaseState g_BroadPhase;

// Sets of at most this many instances are quicker walked whole than asked of the broad phase.
constexpr int BROAD_PHASE_SMALLEST_SET = 16;

// Brings the entries up to date for the running room (its list, and the boxes changed
// since, recomputed now); false when no room runs.
bool BroadPhase_Ready();
// Appends to `found`, each once and in no particular order, the members whose boxes
// overlap `area`: a box is beside it when its left > area.right, area.left > its right,
// its top > area.bottom or area.top > its bottom. After BroadPhase_Ready.
void BroadPhase_Overlapping(const tagKVRECT& area, std::vector<CInstance*>& found);
// Whether a box changed, or an instance joined or left, since BroadPhase_Ready.
bool BroadPhase_Stale();
// Whether the room list's order is that of (filing depth, m_listOrder): not while a member
// is filed under NaN.
bool BroadPhase_ListOrdered();

// The integer area that a box must overlap to meet a shape within these real bounds (a
// box covers left <= x < right + 1): false for bounds that are not numbers.
bool BroadPhase_AreaOf(double minx, double miny, double maxx, double maxy, tagKVRECT* area);

// Sets `found` to the members of the set (-3 every instance of the room list, else an
// object and its descendants) whose boxes overlap `area`, in the order the set is walked:
// the room list's (filing depth, then filing order), an object's by the order its
// instances joined it; with liveOnly, only those neither marked nor deactivated. False
// when the broad phase cannot tell them (no room runs, an id, a depth that is NaN, lists
// that no longer follow the parents) or would take longer than the walk (a small set),
// and the caller walks the set instead.
bool BroadPhase_Members(int set, const tagKVRECT& area, bool liveOnly, std::vector<CInstance*>& found);

// A list for what a walk found, one for each walk under way: a walk's events may start
// another walk.
class BroadPhaseFound {
public:
    BroadPhaseFound();
    ~BroadPhaseFound();
    BroadPhaseFound(const BroadPhaseFound&) = delete;
    BroadPhaseFound& operator=(const BroadPhaseFound&) = delete;
    std::vector<CInstance*>& list;
};

// What the room lists and the instances report.
void BroadPhase_Joined(const CInstanceList* list, CInstance* inst);
void BroadPhase_Left(const CInstanceList* list, CInstance* inst);
void BroadPhase_Emptied(const CInstanceList* list);
void BroadPhase_BoxChanged(CInstance* inst);
void BroadPhase_Forget(CInstance* inst);
