// The data-structure built-ins: registration, id tables and slot reuse, the
// shared error for bad ids, argument rounding and truncation, and the
// deviations of the family.
#include "ds_fixture.h"
#include "gamedata/event_context.h"
#include "gamedata/resource_lookup.h"
#include "library/ds_map.h"
#include "script/engine_state.h"

using DsBuiltins = DsTest;

TEST_F(DsBuiltins, RegistersTheFamilyInOrder)
{
    // The family is found by its first name and not by a fixed index, so functions registered
    // ahead of it do not disturb the offsets below.
    int first = -1;
    for (int i = 0; i < g_ScriptEngine.functions.the_numb; ++i)
        if (std::strcmp(g_ScriptEngine.functions.the_functions[i].f_name, "ds_set_precision") == 0) {
            first = i;
            break;
        }
    ASSERT_GE(first, 0);
    // The highest offset read below is 110, so 111 entries must exist from the first one on. Both
    // checks stop the test before it indexes outside the table.
    ASSERT_LE(first + 111, g_ScriptEngine.functions.the_numb);
    struct Expect {
        int offset;
        const char* name;
        // Offsets are counted from ds_set_precision. Most rows mark where a kind of structure
        // begins, so a function added to or lost from one kind shows up in the row of the next.
        int argc;
    } expected[] = {
        {1, "ds_stack_create", 0}, {12, "ds_queue_create", 0},
        {24, "ds_list_create", 0}, {40, "ds_map_create", 0},
        {56, "ds_map_read", 2},    {57, "ds_priority_create", 0},
        {73, "ds_grid_create", 2}, {89, "ds_grid_set_grid_region", 8},
        {110, "ds_grid_sort", 3},
    };
    for (const Expect& e : expected) {
        EXPECT_STREQ(g_ScriptEngine.functions.the_functions[first + e.offset].f_name, e.name);
        EXPECT_EQ(g_ScriptEngine.functions.the_functions[first + e.offset].f_argnumb, e.argc) << e.name;
    }
}

TEST_F(DsBuiltins, SlotsAreReusedLowestFirstAndTablesGrowBySixteen)
{
    // The ids in these tests are written as literals, which relies on each test starting with
    // empty tables.
    EXPECT_EQ(Call("ds_list_create").Real(), 0);
    EXPECT_EQ(Call("ds_list_create").Real(), 1);
    Call("ds_list_destroy", {0.0});
    EXPECT_EQ(Call("ds_list_create").Real(), 0);

    // Ids 0 to 15 fill the first block exactly. The next creation gets id 16 and grows the table
    // to 32 slots, while the length counts just the 17 slots used so far.
    for (int i = 0; i < 16; ++i) Call("ds_stack_create");
    EXPECT_EQ(thestacks.Capacity(), 16);
    EXPECT_EQ(Call("ds_stack_create").Real(), 16);
    EXPECT_EQ(thestacks.Capacity(), 32);
    EXPECT_EQ(thestacks.Length(), 17);
    EXPECT_EQ(Call("ds_map_create").Real(), 0) << "ids are per kind";
}

// Many structures and freed ids in any order: each creation takes the lowest free id,
// whatever order the ids were freed in, and the used length only grows.
TEST_F(DsBuiltins, TheLowestFreedIdIsTakenFirstAmongMany)
{
    // ASSERT ends the test at the first wrong id, in place of thousands of follow-up failures.
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(Call("ds_queue_create").Real(), i);
    EXPECT_EQ(thequeues.Length(), 5000);
    EXPECT_GE(thequeues.Capacity(), 5000);
    for (double id : {4321.0, 17.0, 4999.0, 2500.0, 16.0}) Call("ds_queue_destroy", {id});
    // A destroy of an empty slot frees nothing twice.
    Call("ds_queue_destroy", {17.0});
    // Had the repeated destroy of 17 entered it as free a second time, 17 would come back again in
    // place of 2500.
    for (double id : {16.0, 17.0, 2500.0}) EXPECT_EQ(Call("ds_queue_create").Real(), id);
    Call("ds_queue_destroy", {3.0});
    // 3 is freed after 4321 and 4999 but comes back before them. Only when no freed id is left
    // does the table grow, giving 5000 and 5001.
    for (double id : {3.0, 4321.0, 4999.0, 5000.0, 5001.0}) EXPECT_EQ(Call("ds_queue_create").Real(), id);
    EXPECT_EQ(thequeues.Length(), 5002);
}

TEST_F(DsBuiltins, BadIdsReportTheSharedErrorAndYieldZero)
{
    // Lists 0 to 2 are the only structures in this test, so for each other kind even id 0 is bad.
    for (int i = 0; i < 3; ++i) Call("ds_list_create");
    std::string out = CAPTURE_STDOUT({
        Value v = Call("ds_list_find_value", {99.0, 0.0});
        EXPECT_EQ(v.Real(), 0.0);
        EXPECT_FALSE(v.IsString());
    });
    EXPECT_TRUE(Reported());
    EXPECT_NE(out.find("ERROR!!! :: "), std::string::npos);
    EXPECT_NE(out.find("for object "), std::string::npos);
    EXPECT_NE(out.find(":\n\n\nData structure with index does not exist.\n"), std::string::npos) << out;

    // ds_list_copy is tried with the bad id on either side. List 3 was never created, which is an
    // error, unlike the id of a destroyed list. 1e10 does not fit a 32-bit int and must still be
    // reported.
    struct Case {
        const char* name;
        std::vector<double> args;
    } cases[] = {
        {"ds_stack_size", {5}},         {"ds_stack_push", {-1, 1}},
        {"ds_queue_enqueue", {3, 1}},   {"ds_queue_size", {0}},
        {"ds_map_find_value", {2, 1}},  {"ds_map_add", {0, 1, 1}},
        {"ds_priority_add", {0, 1, 1}}, {"ds_grid_get", {0, 0, 0}},
        {"ds_grid_set", {1, 0, 0, 1}},  {"ds_list_copy", {0, 7}},
        {"ds_list_copy", {7, 0}},       {"ds_grid_set_grid_region", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"ds_stack_destroy", {0}},      {"ds_list_destroy", {3}},
        {"ds_map_destroy", {-1}},       {"ds_list_write", {1e10}},
    };
    for (const Case& c : cases) {
        std::vector<Value> args(c.args.begin(), c.args.end());
        TRoutine routine = nullptr;
        // The argument count varies by row, so the routine is taken from the function table and
        // called directly with an argument array.
        for (int i = 0; i < g_ScriptEngine.functions.the_numb; ++i)
            if (std::strcmp(g_ScriptEngine.functions.the_functions[i].f_name, c.name) == 0)
                routine = g_ScriptEngine.functions.the_functions[i].f_routine;
        ASSERT_NE(routine, nullptr) << c.name;
        // The routine needs a contiguous array of RValue, so the raw values are copied out of
        // their wrappers. The wrappers in args stay alive until the call is over.
        std::vector<RValue> raw;
        for (Value& a : args) raw.push_back(a.v);
        Value result;
        CAPTURE_STDOUT(routine(result.v, nullptr, nullptr, static_cast<int>(raw.size()), raw.data()));
        EXPECT_TRUE(Reported()) << c.name;
        EXPECT_EQ(result.Real(), 0.0) << c.name;
    }
}

TEST_F(DsBuiltins, TheReportOfABadIdIsNonFatal)
{
    std::string out = CAPTURE_STDOUT(Call("ds_grid_get", {4.0, 0.0, 0.0}));
    std::string hashes(92, '#');
    // The expected report is built from the current event context, so it holds whatever event and
    // object are set. The action index counts from 0 and is printed from 1.
    std::string report = hashes + "\nERROR in\naction number " +
                         std::to_string(g_EventContext.Current_Action_Index + 1) + "\nof " +
                         Get_Event_Name(g_EventContext.Current_Event_Type, g_EventContext.Current_Event_Number) +
                         "\nfor object " + Object_Name(g_EventContext.Current_Object) +
                         ":\n\n\nData structure with index does not exist.\n" + hashes + "\n";
    // Building a std::string from a null pointer is undefined, so the test has to stop here if no
    // message was stored.
    ASSERT_NE(g_Errors.Display_Error_Message, nullptr);
    EXPECT_EQ(std::string(g_Errors.Display_Error_Message), report);
    // The prefix "ERROR!!! :: " has 12 characters and the closing line break is one more, hence
    // 13. Output after that is not compared.
    EXPECT_EQ(out.substr(0, report.size() + 13), "ERROR!!! :: " + report + "\n");
    EXPECT_FALSE(g_Errors.aborterror) << "the game goes on";
    EXPECT_TRUE(Reported());
}

TEST_F(DsBuiltins, DestroyRulesDifferByKind)
{
    Call("ds_list_create");
    Call("ds_list_destroy", {0.0});
    CAPTURE_STDOUT(Call("ds_list_destroy", {0.0}));
    EXPECT_FALSE(Reported()) << "a destroyed list's id is ignored";
    Call("ds_map_create");
    Call("ds_map_destroy", {0.0});
    CAPTURE_STDOUT(Call("ds_map_destroy", {0.0}));
    EXPECT_FALSE(Reported());

    Call("ds_stack_create");
    Call("ds_stack_destroy", {0.0});
    CAPTURE_STDOUT(Call("ds_stack_destroy", {0.0}));
    EXPECT_TRUE(Reported()) << "a destroyed stack's id reports the error";
    // The two arguments are the width and height a grid needs. The queue and the priority queue
    // are created with them as well, since the first destroy of id 0 reports nothing.
    for (const char* kind : {"queue", "priority", "grid"}) {
        std::string create = std::string("ds_") + kind + "_create", destroy = std::string("ds_") + kind + "_destroy";
        Call(create.c_str(), {2.0, 2.0});
        Call(destroy.c_str(), {0.0});
        // The error from the kind before must not linger, or the first and rightful destroy would
        // look like a failure.
        EXPECT_FALSE(Reported());
        CAPTURE_STDOUT(Call(destroy.c_str(), {0.0}));
        EXPECT_TRUE(Reported()) << kind;
    }
}

TEST_F(DsBuiltins, IdsRoundHalfToEvenExceptWhereTheyTruncate)
{
    for (int i = 0; i < 3; ++i) {
        int id = static_cast<int>(Call("ds_stack_create").Real());
        // Stack n holds 10 + n, so a popped value tells which stack was addressed.
        Call("ds_stack_push", {double(id), 10.0 + id});
    }
    EXPECT_EQ(Call("ds_stack_pop", {0.5}).Real(), 10.0) << "0.5 addresses stack 0";
    EXPECT_EQ(Call("ds_stack_pop", {1.5}).Real(), 12.0) << "1.5 addresses stack 2";
    // Rounding halves up would address stack 3, which does not exist, and report an error. Popping
    // an empty stack just gives 0.
    EXPECT_EQ(Call("ds_stack_pop", {2.5}).Real(), 0.0) << "2.5 addresses stack 2, now empty";
    EXPECT_FALSE(Reported());

    Call("ds_list_create");
    Call("ds_list_create");
    Call("ds_list_add", {1.0, 5.0});
    // List 0 is empty, so the answer is -1. Rounding 0.7 to 1 would find the 5 at position 0 of
    // list 1.
    EXPECT_EQ(Call("ds_list_find_index", {0.7, 5.0}).Real(), -1.0) << "0.7 truncates to list 0";
    EXPECT_EQ(Call("ds_list_find_index", {1.7, 5.0}).Real(), 0.0);
    EXPECT_EQ(Call("ds_list_find_value", {1.0, 0.0}).Real(), 5.0);
}

TEST_F(DsBuiltins, FlagsAndArgumentCounts)
{
    Call("ds_list_create");
    for (double d : {2.0, 3.0, 1.0}) Call("ds_list_add", {0.0, d});
    // For lists a flag of 0.5 already counts as true, and 0.49 below as false, which sorts
    // descending.
    Call("ds_list_sort", {0.0, 0.5});
    EXPECT_EQ(Call("ds_list_find_value", {0.0, 0.0}).Real(), 1.0) << "0.5 sorts ascending";
    Call("ds_list_sort", {0.0, 0.49});
    EXPECT_EQ(Call("ds_list_find_value", {0.0, 0.0}).Real(), 3.0);

    // One column with the values 0, 1 and 2 from top to bottom, so the top cell alone shows the
    // direction of each sort.
    Call("ds_grid_create", {1.0, 3.0});
    for (int y = 0; y < 3; ++y) Call("ds_grid_set", {0.0, 0.0, double(y), double(y)});
    // Grids treat the flag differently from lists: 0.5 is still false here, and 0.6 is true.
    Call("ds_grid_sort", {0.0, 0.0, 0.5});
    EXPECT_EQ(Call("ds_grid_get", {0.0, 0.0, 0.0}).Real(), 2.0) << "0.5 sorts a grid descending";
    Call("ds_grid_sort", {0.0, 0.0, 0.6});
    EXPECT_EQ(Call("ds_grid_get", {0.0, 0.0, 0.0}).Real(), 0.0);
    Call("ds_grid_sort", {0.0, "0", 0.0});
    // Grid 5 does not exist, yet no error is reported, so the argument count is checked before the
    // id is looked up.
    Call("ds_grid_sort", {5.0, 0.0, 0.0, 1.0});
    EXPECT_FALSE(Reported()) << "a string argument or a fourth one does nothing";
    EXPECT_EQ(Call("ds_grid_get", {0.0, 0.0, 0.0}).Real(), 0.0);
    // Rounding would turn 0.9 into grid 1, which does not exist.
    Call("ds_grid_sort", {0.9, 0.0, 0.0});  // the id truncates to 0
    EXPECT_EQ(Call("ds_grid_get", {0.0, 0.0, 0.0}).Real(), 2.0);

    int m16 = static_cast<int>(Call("ds_map_create", {16.0}).Real());
    // With a second argument the requested 16 is ignored and the map gets 4096 buckets.
    int m4096 = static_cast<int>(Call("ds_map_create", {16.0, 1.0}).Real());
    EXPECT_EQ(GetDsMap(m16)->BucketCount(), 16);
    EXPECT_EQ(GetDsMap(m4096)->BucketCount(), 4096);
    int m3 = static_cast<int>(Call("ds_map_create", {3.9}).Real());
    EXPECT_EQ(GetDsMap(m3)->BucketCount(), 3) << "the bucket count truncates";
}

TEST_F(DsBuiltins, GridCellsOutsidePrintAndYieldZero)
{
    Call("ds_grid_create", {2.0, 2.0});
    std::string out = CAPTURE_STDOUT({
        EXPECT_EQ(Call("ds_grid_get", {0.0, -1.0, 0.0}).Real(), 0.0);
        Call("ds_grid_set", {0.0, 2.0, 0.0, 5.0});
        Call("ds_grid_add", {0.0, 0.0, 2.0, 5.0});
        Call("ds_grid_multiply", {0.0, 0.0, 7.0, 5.0});
    });
    // Adding and multiplying are reported as writing too. The pair in brackets is column, then
    // row, and valid indexes in this grid are 0 and 1.
    EXPECT_EQ(out, "Grid 0, index out of bounds reading [-1,0] - size is [2,2]\n"
                   "Grid 0, index out of bounds writing [2,0] - size is [2,2]\n"
                   "Grid 0, index out of bounds writing [0,2] - size is [2,2]\n"
                   "Grid 0, index out of bounds writing [0,7] - size is [2,2]\n");
    // Cells out of bounds are only printed; they do not raise the error that a bad id does.
    EXPECT_FALSE(Reported());
    // The sum over the four cells is still 0, so none of the refused writes landed in another
    // cell.
    EXPECT_EQ(Call("ds_grid_get_sum", {0.0, 0.0, 0.0, 1.0, 1.0}).Real(), 0.0);
    // From the centre (0.5, 0) both top cells are 0.5 away, inside the radius of 0.7, while (0,1)
    // is about 1.12 away. Two cells set to 1 give the sum of 2. Rounding the centre to 0 and the
    // radius to 1 would take in (0,1) as well.
    Call("ds_grid_set_disk", {0.0, 0.5, 0.0, 0.7, 1.0});  // unrounded: (0,0) and (1,0), not (0,1)
    EXPECT_EQ(Call("ds_grid_get_sum", {0.0, 0.0, 0.0, 1.0, 1.0}).Real(), 2.0);
}

TEST_F(DsBuiltins, ResultsAreCopiesAndFindValueDropsMarkers)
{
    Call("ds_map_create");
    Call("ds_list_create");
    Call("ds_map_add", {0.0, "k", "text"});
    Value got = Call("ds_map_find_value", {0.0, "k"});
    EXPECT_EQ(got.Text(), "text");
    // Removes the entry while its text is still held in got. It also leaves the map empty, so
    // "nested" is the only key when ds_map_find_first is called later.
    Call("ds_map_clear", {0.0});
    EXPECT_EQ(got.Text(), "text") << "a returned text outlives the entry";

    CDS_Map* map = GetDsMap(0);
    Value key("nested"), marked = Value::Kind(static_cast<int>(DS_NESTED_LIST), 0.0);
    // Added through the map object itself, so the stored value carries the nested-list kind and
    // not the plain real kind.
    map->Add(key.v, marked.v);
    Value plain = Call("ds_map_find_value", {0.0, "nested"});
    EXPECT_EQ(plain.v.kind, VALUE_REAL) << "a nested list comes back as a plain real id";
    Call("ds_list_add", {0.0, 1.0});
    Value first = Call("ds_map_find_first", {0.0});
    EXPECT_EQ(first.Text(), "nested");
    // Adding an existing key is refused with 0 and leaves the entry as it is.
    EXPECT_EQ(Call("ds_map_add", {0.0, "nested", 1.0}).Real(), 0.0);
    // Replacing a missing key also answers 0 but does insert it: the second replace finds it and
    // answers 1, and the size becomes 2.
    EXPECT_EQ(Call("ds_map_replace", {0.0, "other", 1.0}).Real(), 0.0);
    EXPECT_EQ(Call("ds_map_replace", {0.0, "other", 2.0}).Real(), 1.0);
    EXPECT_EQ(Call("ds_map_size", {0.0}).Real(), 2.0);

    Call("ds_list_create");
    Call("ds_list_add", {1.0, Value::Kind(static_cast<int>(DS_NESTED_MAP), 0.0)});
    // Unlike the map lookup above, the marker is not turned into a plain real here.
    EXPECT_EQ(Call("ds_list_find_value", {1.0, 0.0}).v.kind, static_cast<int>(DS_NESTED_MAP))
        << "ds_list_find_value returns the kind word as stored";
}

TEST_F(DsBuiltins, WriteAndReadThroughTheBindings)
{
    Call("ds_map_create");
    Call("ds_map_add", {0.0, "a", 1.0});
    // The exact text is pinned, so a change in the written format fails here even if reading were
    // changed along with it.
    EXPECT_EQ(Call("ds_map_write", {0.0}).Text(), "1:61:3FF0");
    Call("ds_map_create");
    Call("ds_map_read", {1.0, "1:61:3FF0"});
    EXPECT_EQ(Call("ds_map_find_value", {1.0, "a"}).Real(), 1.0);
    Call("ds_map_create");
    Value empty = Call("ds_map_write", {2.0});
    // An empty map still gives a string, though one without characters, and not a real 0.
    EXPECT_TRUE(empty.IsString());
    EXPECT_EQ(empty.Text(), "");

    Call("ds_list_create");
    Call("ds_list_add", {0.0, 3.0});
    // Had the real been taken as text, the list could have lost its entry. The absent argument
    // below is ignored in the same way.
    Call("ds_list_read", {0.0, 5.0});
    EXPECT_EQ(Call("ds_list_size", {0.0}).Real(), 1.0) << "a real as text changes nothing";
    Call("ds_list_read", {0.0, Value::Absent()});
    EXPECT_EQ(Call("ds_list_size", {0.0}).Real(), 1.0);
    // The written text goes straight into a second list, so this round trip does not depend on the
    // exact format.
    Value text = Call("ds_list_write", {0.0});
    Call("ds_list_create");
    Call("ds_list_read", {1.0, text});
    EXPECT_EQ(Call("ds_list_find_value", {1.0, 0.0}).Real(), 3.0);

    for (const char* kind : {"stack", "queue", "priority", "grid"}) {
        std::string create = std::string("ds_") + kind + "_create", write = std::string("ds_") + kind + "_write",
                    read = std::string("ds_") + kind + "_read";
        Call(create.c_str(), {1.0, 1.0});
        Value written = Call(write.c_str(), {0.0});
        EXPECT_TRUE(written.IsString()) << kind;
        // The second grid starts at 4 by 4 and the first at 1 by 1, so equal texts at the end mean
        // that reading replaced the target's own state.
        Call(create.c_str(), {4.0, 4.0});
        Call(read.c_str(), {1.0, written});
        EXPECT_EQ(Call(write.c_str(), {1.0}).Text(), written.Text()) << kind;
    }
}
