// The per-event object lists and collision pairs, rebuilt from the object table.
#include "gamedata/object_lists.h"

#include "gamedata/object.h"

#include <algorithm>

// Flattens inherited event handlers into lists of object indices per event and into pairs of
// colliding objects. Create_Object_Lists rebuilds all of it from the object table, calls
// CreateColPairs last and then moves the generation on, so a new generation means finished lists.
// CreateColPairs alone leaves the generation as it was.
std::vector<int> obj_has_event[12][OBJECT_EVENT_NUMBERS];
int obj_numb_event[12][OBJECT_EVENT_NUMBERS];
std::vector<RCollisionPair> obj_col_pairs;
int obj_col_numb = 0;
int obj_lists_generation = 0;

namespace {

// The highest event number that gets a list, by event type (-1: none).
constexpr int kHighestListed[12] = {0, 0, 12, 16, -1, 128, 128, 128, 0, 128, 128, -1};

}  // namespace

void Create_Object_Lists()
{
    for (int t = 0; t < 12; ++t) {
        for (int k = 0; k < OBJECT_EVENT_NUMBERS; ++k) {
            obj_numb_event[t][k] = 0;
            obj_has_event[t][k].clear();
        }
        // A highest number of -1 runs this loop zero times, so collisions get no list here, only
        // pairs.
        for (int k = 0; k <= kHighestListed[t]; ++k) {
            std::vector<int>& list = obj_has_event[t][k];
            for (int i = 0; i < g_ObjectNumber; ++i) {
                const CObjectTS* o = Object_Data(i);
                if (o && o->GetEventRecursive(t, k)) list.push_back(i);
            }
            obj_numb_event[t][k] = int(list.size());
        }
    }
    CreateColPairs();
    ++obj_lists_generation;
}

void CreateColPairs()
{
    obj_col_pairs.clear();
    for (int i = 0; i < g_ObjectNumber; ++i) {
        const CObjectTS* o = Object_Data(i);
        if (!o) continue;
        for (int j = 0; j < g_ObjectNumber; ++j) {
            if (!o->GetEventRecursive(EVENT_COLLISION, j)) continue;
            const int a = std::min(i, j), b = std::max(i, j);
            // With {2, 5} stored, finding 5 against 2 gives the same a = 2 and b = 5 and is
            // dropped; the first order found stays.
            const bool known = std::any_of(obj_col_pairs.begin(), obj_col_pairs.end(), [&](const RCollisionPair& p) {
                return std::min(p.first, p.second) == a && std::max(p.first, p.second) == b;
            });
            if (!known) obj_col_pairs.push_back({i, j});
        }
    }
    obj_col_numb = int(obj_col_pairs.size());
}

void FINALIZE_Object_Lists()
{
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    for (auto& type : obj_has_event)
        for (std::vector<int>& list : type) std::vector<int>().swap(list);
    std::vector<RCollisionPair>().swap(obj_col_pairs);
    obj_col_numb = 0;
}
