// Variable lists: lookup by id, array addressing and its out-of-range report,
// deep copies, iteration order and the text dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/console.h"
#include "gamedata/options.h"
#include "script/engine_state.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "support/script_harness.h"

namespace {

// Exercises a variable list by writing, reading, copying, emptying and dumping it. The id selects
// a bucket, and the array index splits into row and column by a span of 32000, so index 64000 is
// row 2, column 0. A refused access leaves its details in globals under g_ScriptEngine.variables,
// which the tests read before the next refusal replaces them. The dump test also needs its names
// in the variable registry, since the output prints them.
constexpr int kId = 100000;

RValue Real(double v) { return RValue(v); }

// One out-of-range report: the row and column asked for, the number of rows present and the length
// of that row. A rowLength of -1 stands for a row that does not exist.
struct OutOfRange {
    int row, column, rowCount, rowLength;
};

void ExpectReport(const OutOfRange& expected)
{
    EXPECT_TRUE(g_ScriptEngine.variables.g_fIndexOutOfRange);
    EXPECT_EQ(g_ScriptEngine.variables.g_nIndexOutOfRange1, expected.row);
    EXPECT_EQ(g_ScriptEngine.variables.g_nIndexOutOfRange2, expected.column);
    EXPECT_EQ(g_ScriptEngine.variables.g_nMaxIndexRange1, expected.rowCount);
    EXPECT_EQ(g_ScriptEngine.variables.g_nMaxIndexRange2, expected.rowLength);
}

}  // namespace

TEST(VariableList, ScalarIsElementZero)
{
    CVariableList list;
    RValue v = Real(7);
    list.SetVar(kId, 0, &v);
    RValue out;
    EXPECT_TRUE(list.GetVar(kId, 0, &out));
    EXPECT_EQ(out.real, 7);
    EXPECT_FALSE(g_ScriptEngine.variables.g_fIndexOutOfRange);
    EXPECT_EQ(list.Count(), 1);
}

TEST(VariableList, ArrayWriteGrowsExactlyAndReportsRefusedReads)
{
    CVariableList list;
    RValue three = Real(3);
    list.SetVar(kId, 3, &three);
    RVariable* var = list.Find(kId);
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(var->m_rowCount, 1);
    EXPECT_EQ(var->m_pRows[0].length, 4);

    RValue out;
    EXPECT_TRUE(list.GetVar(kId, 0, &out));
    EXPECT_EQ(out.real, 0) << "the scalar of a fresh array variable is 0";
    EXPECT_TRUE(list.GetVar(kId, 3, &out));
    EXPECT_EQ(out.real, 3);
    EXPECT_FALSE(list.GetVar(kId, 4, &out));
    EXPECT_EQ(out.kind, VALUE_REAL);
    ExpectReport({0, 4, 1, 4});

    list.SetVar(kId, 64000, &three);  // row 2, column 0
    // The earlier var pointer is still used, so growing the rows must not move the variable's
    // record. Row 1 comes into being empty.
    EXPECT_EQ(var->m_rowCount, 3);
    EXPECT_EQ(var->m_pRows[1].length, 0);
    EXPECT_EQ(var->m_pRows[2].length, 1);
    EXPECT_TRUE(list.GetVar(kId, 64000, &out));
    EXPECT_EQ(out.real, 3);
    // Row 1 exists but is empty, so the length is 0; 96000 further down means row 3, which is
    // missing, so the length is -1.
    EXPECT_FALSE(list.GetVar(kId, 32000, &out));
    ExpectReport({1, 0, 3, 0});
    EXPECT_FALSE(list.GetVar(kId, 96000, &out));
    ExpectReport({3, 0, 3, -1});
}

TEST(VariableList, NegativeIndexes)
{
    CVariableList list;
    RValue v = Real(1);
    list.SetVar(kId, 0, &v);
    RValue out;
    // Division truncates toward zero: -1 gives row 0 and column -1, while -32000 gives row -1 and
    // column 0. Only the scalar exists yet, so the report counts no rows.
    EXPECT_FALSE(list.GetVar(kId, -1, &out));
    ExpectReport({0, -1, 0, -1});

    list.SetVar(kId, -1, &v);
    ExpectReport({0, -1, 1, 0});
    EXPECT_EQ(list.Find(kId)->m_rowCount, 1) << "a refused write still adds the empty row";

    EXPECT_FALSE(list.GetVar(kId, -32000, &out));
    ExpectReport({-1, 0, 1, -1});
    list.SetVar(kId, -32000, &v);
    ExpectReport({-1, 0, 1, -1});
    EXPECT_EQ(list.Find(kId)->m_rowCount, 1);

    // A refused write still creates its variable.
    list.SetVar(kId + 1, -1, &v);
    EXPECT_TRUE(list.Exists(kId + 1));
}

TEST(VariableList, AbsentVariableFollowsTheOption)
{
    CVariableList list;
    RValue out;
    EXPECT_TRUE(list.GetVar(kId, 0, &out));
    EXPECT_EQ(out.real, 0);
    // The option is global. With it off an absent variable reads as 0 and succeeds; with it on the
    // read fails and still overwrites out.
    g_Options.option_variableerrors = true;
    EXPECT_FALSE(list.GetVar(kId, 0, &out));
    EXPECT_EQ(out.real, 12345678.9);
    g_Options.option_variableerrors = false;
}

TEST(VariableList, StoredStringsAreIndependentCopies)
{
    CVariableList list;
    RValue s = RValue::String("abc");
    list.SetVar(kId, 0, &s);
    // Index 5 is kept in a row and index 0 as the scalar, so both kinds of storage are checked.
    list.SetVar(kId, 5, &s);
    s.SetString("changed");
    RValue a, b;
    list.GetVar(kId, 0, &a);
    list.GetVar(kId, 5, &b);
    EXPECT_STREQ(a.GetString(), "abc");
    EXPECT_STREQ(b.GetString(), "abc");
    // Overwriting a stored string releases it (ASan's leak check sees the rest).
    RValue r = Real(2);
    list.SetVar(kId, 0, &r);
    list.SetVar(kId, 5, &r);
    a.Free();
    b.Free();
    s.Free();
}

TEST(VariableList, AssignMakesDeepCopies)
{
    CVariableList source;
    RValue s = RValue::String("x");
    source.SetVar(kId, 0, &s);
    source.SetVar(kId, 32001, &s);
    source.SetVar(kId + 64, 0, &s);
    CVariableList copy;
    RValue junk = Real(9);
    copy.SetVar(kId + 5, 0, &junk);
    copy.Assign(&source);
    // The source is emptied before the copy is read, so storage shared between the two would show
    // up.
    source.Clear();
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_FALSE(copy.Exists(kId + 5));
    RValue out;
    EXPECT_TRUE(copy.GetVar(kId, 32001, &out));
    EXPECT_STREQ(out.GetString(), "x");
    out.Free();
    s.Free();
}

TEST(VariableList, IterationIsByBucketThenNewestFirst)
{
    CVariableList list;
    RValue v;
    // Bucket 33 receives 100065, 100001 and 100129 in that order and is walked backwards, after
    // bucket 32.
    for (int id : {100065, 100001, 100000, 100064, 100129}) list.SetVar(id, 0, &v);
    std::vector<int> order;
    for (RVariable* var : list) order.push_back(var->m_id);
    // 100000 & 63 = 32, 100064 & 63 = 32 (96 & 63), 100001 -> 33, 100065 -> 33, 100129 -> 33
    EXPECT_EQ(order, (std::vector<int>{100064, 100000, 100129, 100001, 100065}));
}

// A list keeps its first variables apart from its buckets until it grows past
// them: lookups, the order of iteration and of TakeAll's chain are the same on
// both sides of that growth, and after the list is emptied and filled again.
TEST(VariableList, LookupAndOrderHoldAcrossGrowthPastTheFirstVariables)
{
    const int first = CVariableList::FIRST_COUNT;
    CVariableList list;
    for (int count : {1, first - 1, first, first + 1, first + 2, 70}) {
        SCOPED_TRACE(count);
        std::vector<int> ids;  // in the order added; ids sharing buckets among them
        for (int i = 0; i < count; ++i) ids.push_back(kId + (i * 37) % 96 + (i % 3) * 64);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        // Moves the first third to the end, so ids are not added in ascending order: a b c d e f
        // goes in as c d e f a b.
        std::rotate(ids.begin(), ids.begin() + static_cast<long>(ids.size() / 3), ids.end());
        for (int id : ids) list.Init(id);
        ASSERT_EQ(list.Count(), static_cast<int>(ids.size()));
        for (int id : ids) {
            ASSERT_NE(list.Find(id), nullptr) << id;
            EXPECT_EQ(list.Find(id)->m_id, id);
        }
        EXPECT_EQ(list.Find(kId + 1000), nullptr);
        list.Init(ids[0]);
        EXPECT_EQ(list.Count(), static_cast<int>(ids.size())) << "Init of an existing variable adds none";

        std::vector<int> expected;  // by bucket, within a bucket newest first
        // Works out the order independently, walking the ids from last added to first for each
        // bucket. The condition i-- > 0 compares before it decrements, so index 0 is still
        // visited.
        for (int bucket = 0; bucket < CVariableList::BUCKETS; ++bucket)
            for (size_t i = ids.size(); i-- > 0;)
                if ((ids[i] & (CVariableList::BUCKETS - 1)) == bucket) expected.push_back(ids[i]);
        std::vector<int> order;
        for (RVariable* var : list) order.push_back(var->m_id);
        EXPECT_EQ(order, expected);

        const uint64_t generation = list.Generation();
        std::vector<int> taken;
        // TakeAll empties the list and passes the records to the caller, who has to free them. The
        // chain runs through m_pNextAll across all buckets.
        RVariable* chain = list.TakeAll();
        for (RVariable* var = chain; var; var = var->m_pNextAll) taken.push_back(var->m_id);
        EXPECT_EQ(taken, std::vector<int>(ids.rbegin(), ids.rend())) << "TakeAll hands the newest first";
        EXPECT_NE(list.Generation(), generation);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.Find(ids[0]), nullptr);
        EXPECT_EQ(list.begin(), list.end());
        while (chain) {
            // Read the link before Free, because a freed record may be reused.
            RVariable* next = chain->m_pNextAll;
            CVariableList::Free(chain);
            chain = next;
        }
    }
}

TEST(VariableList, RecordsAreRecycled)
{
    // Only compared as an address once its list is gone, never followed. A pointer kept like this
    // may belong to another variable, as it does below with kId + 7.
    RVariable* first;
    {
        CVariableList list;
        RValue v;
        list.SetVar(kId, 0, &v);
        first = list.Find(kId);
    }
    CVariableList other;
    RValue v;
    other.SetVar(kId + 7, 0, &v);
    EXPECT_EQ(other.Find(kId + 7), first) << "released records are reused first";
}


TEST(VariableList, DumpFormats)
{
    int scalar = Variable_FindName("dump_scalar");
    int big = Variable_FindName("dump_big");
    CVariableList list;
    RValue half(2.5), s = RValue::String("t");
    list.SetVar(scalar, 0, &half);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c) {
            // Each value names its place, so row 7, column 12 holds 712, and 40 by 40 goes past
            // the 30 shown in both directions.
            RValue v(r * 100 + c);
            list.SetVar(big, r * ARRAY_ROW_SPAN + c, &v);
        }
    ConsoleCapture console;
    OutputVariable(&console, list.Find(scalar));
    EXPECT_EQ(console.Text(), "dump_scalar(" + std::to_string(scalar) + ") = 2.500000\n");

    console.Clear();
    OutputVariable(&console, list.Find(big));
    std::string expected = "dump_big(" + std::to_string(big) + ") = { ";
    for (int r = 0; r < 30; ++r) {
        expected += "{ ";
        for (int c = 0; c < 30; ++c) expected += (c ? " ," : "") + std::to_string(r * 100 + c);
        expected += " ... },  ";
    }
    expected += " ...  }\n";
    EXPECT_EQ(console.Text(), expected);

    console.Clear();
    // OutputValue adds no line end, so the two values run together; the whole number prints
    // without decimals, unlike the 2.500000 above.
    OutputValue(&console, &s);
    RValue whole(-3);
    OutputValue(&console, &whole);
    EXPECT_EQ(console.Text(), "\"t\"-3");
    s.Free();
}
