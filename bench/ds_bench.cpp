// Times the data structures at script scale: map adds and lookups by text
// and real keys, queue traffic with compaction, list and grid sorts, and the
// text forms written and read back, and the id tables. Prints one line per case.
// Usage: bench_ds [entries]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/memory_manager.h"
#include "foundation/random.h"
#include "foundation/timing.h"
#include "library/ds_grid.h"
#include "library/ds_ids.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "library/ds_queue.h"

namespace {

double Seconds(uint64_t from, uint64_t to) { return static_cast<double>(to - from) / 1e6; }

// Takes both clock readings instead of running the work itself, so neighbouring cases can share
// one: t1 ends the map adds and starts the lookups.
void Report(const char* what, int operations, uint64_t from, uint64_t to)
{
    double s = Seconds(from, to);
    std::printf("%-34s %9d ops %10.3f ms %9.1f ns/op\n", what, operations, s * 1e3, s * 1e9 / operations);
}

}  // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    Timing_Init();
    // Each text key pairs with the number of the same index; the first map goes from text to
    // number, the second from number to text.
    std::vector<RValue> keys(n), values(n);
    for (int i = 0; i < n; ++i) {
        keys[i] = RValue::String(("key" + std::to_string(i)).c_str());
        values[i] = RValue(i);
    }

    CDS_Map map;
    uint64_t t0 = Timing_Time();
    for (int i = 0; i < n; ++i) map.Add(keys[i], values[i]);
    uint64_t t1 = Timing_Time();
    Report("map add (text keys, 4096 buckets)", n, t0, t1);
    // Counts hits over all lookup cases and is printed at the end, which gives the lookups a
    // visible result. If every lookup hits and every freed id is reused in order, it ends at 3 *
    // n, or 300000 by default.
    int found = 0;
    for (int i = 0; i < n; ++i) found += map.Find(keys[i]) != nullptr;
    uint64_t t2 = Timing_Time();
    Report("map find (text keys)", n, t1, t2);

    CDS_Map reals;
    for (int i = 0; i < n; ++i) reals.Add(values[i], keys[i]);
    // Read after the second map is filled, so only its lookups are timed.
    uint64_t t3 = Timing_Time();
    for (int i = 0; i < n; ++i) found += reals.Find(values[i]) != nullptr;
    uint64_t t4 = Timing_Time();
    Report("map find (real keys)", n, t3, t4);

    char* text = nullptr;
    uint64_t t5 = Timing_Time();
    // Allocates the text through the pointer; it is released with MemoryManager::Free once the
    // second reading is taken, outside the measured span.
    map.WriteToString(text);
    CDS_Map back;
    back.ReadFromString(text);
    uint64_t t6 = Timing_Time();
    Report("map write + read (entries)", n, t5, t6);
    MemoryManager::Free(text);

    CDS_Queue queue;
    uint64_t t7 = Timing_Time();
    // Each round drains what it added, so the queue holds at most n entries. Ten rounds of n adds
    // and n removals make the 20 * n operations reported.
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < n; ++i) queue.Enqueue(values[i]);
        for (int i = 0; i < n; ++i) queue.Dequeue();
    }
    uint64_t t8 = Timing_Time();
    Report("queue enqueue + dequeue", 20 * n, t7, t8);

    const int listSize = 2000;
    CDS_List list;
    // A fixed seed gives the list and the grid the same values on every run, so sort times can be
    // compared between runs.
    InitRandom(1);
    for (int i = 0; i < listSize; ++i) {
        RValue v(fKVRandom(1000.0));
        list.Add(v);
    }
    uint64_t t9 = Timing_Time();
    list.Sort(true);
    uint64_t t10 = Timing_Time();
    Report("list sort, 2000 random reals", listSize, t9, t10);

    const int rows = 100000;
    CDS_Grid grid(4, rows);
    for (int y = 0; y < rows; ++y) {
        RValue v(fKVRandom(1000.0));
        // Only column 0 gets random values, and it is the column the sort below uses as its key.
        grid.Cell_Operation(0, eGridOp_Set, 0, y, v);
    }
    uint64_t t11 = Timing_Time();
    grid.Sort(0, true);
    uint64_t t12 = Timing_Time();
    Report("grid sort, 4 x 100000 rows", rows, t11, t12);

    // Ids: 2n lists made without destroying any, then every other one destroyed and made
    // again (each takes the lowest freed id).
    uint64_t t13 = Timing_Time();
    for (int i = 0; i < 2 * n; ++i) thelists.Insert(new CDS_List());
    uint64_t t14 = Timing_Time();
    Report("list ids, made without destroy", 2 * n, t13, t14);
    for (int i = 0; i < 2 * n; i += 2) thelists.Destroy(i);
    // Destroying the even ids leaves gaps at 0, 2, 4 and so on, so the i-th new list should get id
    // 2 * i. With n = 3, the ids 0, 2 and 4 come back and add 3 to the count.
    for (int i = 0; i < n; ++i) found += thelists.Insert(new CDS_List()) == 2 * i;
    uint64_t t15 = Timing_Time();
    Report("list ids, destroyed and made again", 2 * n, t14, t15);
    DS_DestroyAll();

    // Only the keys hold strings; the values are plain numbers and need no release.
    for (int i = 0; i < n; ++i) keys[i].Free();
    std::printf("found %d\n", found);
    return 0;
}
