// The data structures from game code: a program compiled from source text
// builds, writes and reads structures, and its bad id and outside cell give
// their report and console line.
#include <gtest/gtest.h>

#include "library/ds_ids.h"
#include "support/script_harness.h"

TEST(DsScript, AProgramWritesReadsAndReports)
{
    // The expected grid message names id 0, so the tables have to be empty before the program
    // runs.
    ResetScriptState();
    DS_DestroyAll();
    // Sorting gives 1, 2, 3, and the list read back prints its first and last values as 13. In the
    // map text, 61 is the hex code of the key a. Four cells of 5 add up to 20. The last two
    // lookups fail on purpose, and the program must still go on to its return.
    ScriptRun run = RunProgram(R"(
l = ds_list_create();
ds_list_add(l, 3); ds_list_add(l, 1); ds_list_add(l, 2);
ds_list_sort(l, true);
l2 = ds_list_create();
ds_list_read(l2, ds_list_write(l));
show_debug_message(string(ds_list_find_value(l2, 0)) + string(ds_list_find_value(l2, 2)));
m = ds_map_create();
ds_map_add(m, "a", 1);
show_debug_message(ds_map_write(m));
q = ds_queue_create();
ds_queue_enqueue(q, "first"); ds_queue_enqueue(q, "second");
show_debug_message(ds_queue_dequeue(q));
g = ds_grid_create(2, 2);
ds_grid_set_region(g, 0, 0, 1, 1, 5);
show_debug_message(string(ds_grid_get_sum(g, 0, 0, 1, 1)));
ds_grid_get(g, 5, 0);
ds_list_find_value(99, 0);
return ds_list_size(l2);
)");
    ASSERT_TRUE(run.compiled) << run.error;
    // The result is the size of the second list, so it also shows that all three values survived
    // the text form.
    EXPECT_EQ(run.real, 3);
    const std::string& out = run.output;
    // Each expected text includes its line break, so the match has to reach the end of a console
    // line.
    EXPECT_NE(out.find("13\n"), std::string::npos) << out;
    EXPECT_NE(out.find("1:61:3FF0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("first\n"), std::string::npos) << out;
    EXPECT_NE(out.find("20\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Grid 0, index out of bounds reading [5,0] - size is [2,2]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR!!! :: "), std::string::npos) << out;
    EXPECT_NE(out.find("Data structure with index does not exist."), std::string::npos) << out;
    // Releases the structures the program left behind, so that other tests do not inherit their
    // ids.
    DS_DestroyAll();
}
