// Maps: key identity, iteration order, the T:K:V text form, copying, and the
// native builders that event maps are made with.
#include <algorithm>
#include <tuple>

#include "ds_fixture.h"
#include "foundation/crc.h"
#include "foundation/memory_manager.h"
#include "library/ds_map.h"

using DsMap = DsTest;

// Exercises CDS_Map directly and through the native functions that create, fill and destroy maps
// by id. A key's hash picks its bucket, and keys in one bucket form a chain in the order they were
// added; iteration, FindNext and the text form follow that layout. Tests that compare two text
// forms therefore depend on bucket count and insertion order as well as on content. Identity rests
// on the key itself, its kind included, and not on the hash.
TEST_F(DsMap, TextFormOfSingleEntries)
{
    struct Case {
        Value key, value;
        const char* text;
    } cases[] = {
        {"a", 1.0, "1:61:3FF0"}, {2.0, "hi", "2:40:6869"},   {0.0, 0.0, "0::"},
        {"", "", "3::"},         {100.0, -0.0, "0:4059:80"}, {"k", 0.1, "1:6B:3FB999999999999A"},
    };
    for (const Case& c : cases) {
        CDS_Map map;
        map.Add(c.key.v, c.value.v);
        EXPECT_EQ(TextOf(map), c.text);
        CDS_Map back;
        ASSERT_TRUE(back.ReadFromString(c.text)) << c.text;
        ASSERT_EQ(back.Size(), 1);
        MapStore* e = back.FindFirst();
        EXPECT_EQ(e->key.kind, c.key.v.kind);
        EXPECT_EQ(e->value.kind, c.value.v.kind);
        EXPECT_EQ(TextOf(back), c.text) << "written again byte for byte";
    }
    CDS_Map empty;
    EXPECT_EQ(TextOf(empty), "");
    EXPECT_TRUE(empty.ReadFromString(""));
    EXPECT_EQ(empty.Size(), 0);
}

TEST_F(DsMap, ManyEntriesRoundTripInIterationOrder)
{
    CDS_Map map;
    for (int i = 0; i < 50; ++i) {
        // Real and string keys alternate, with the opposite kind as value, so both mixed entry
        // kinds are written and read.
        Value key(i * 1.5), text(std::string("v").append(std::to_string(i)).c_str());
        map.Add(key.v, text.v);
        Value skey(std::string("k").append(std::to_string(i)).c_str()), real(i - 25.0);
        map.Add(skey.v, real.v);
    }
    std::string text = TextOf(map);
    // A map with so few buckets iterates in another order than the first one. Reading its text
    // into a default-sized map must bring the first order back.
    CDS_Map back(3);
    ASSERT_TRUE(back.ReadFromString(text.c_str()));
    EXPECT_EQ(back.Size(), 100);
    CDS_Map again;
    char* copy = nullptr;
    back.WriteToString(copy);
    again.ReadFromString(copy);
    MemoryManager::Free(copy);
    EXPECT_EQ(TextOf(again), text) << "a map of the default size iterates in the same order";
}

TEST_F(DsMap, IterationRunsByBucketThenChain)
{
    const char* keys[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    CDS_Map map(3);  // mask 2: only buckets 0 and 2
    // Sorting the tuples compares the bucket first and then the insertion number, which is the
    // expected order within a chain. The name is only carried along.
    std::vector<std::tuple<uint32_t, int, std::string>> expected;
    for (int i = 0; i < 8; ++i) {
        Value key(keys[i]), value{double(i)};
        map.Add(key.v, value.v);
        expected.emplace_back(CalcCRC_string(keys[i]) & 2u, i, keys[i]);
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> order;
    // Next returns null after the last entry, which ends the loop.
    for (auto it = map.Begin(); MapStore* e = it.Next();) order.push_back(e->key.GetString());
    // Fatal on purpose: the lines below index order up to 7.
    ASSERT_EQ(order.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(order[i], std::get<2>(expected[i]));
    EXPECT_STREQ(map.FindFirst()->key.GetString(), std::get<2>(expected.front()).c_str());
    EXPECT_STREQ(map.FindLast()->key.GetString(), std::get<2>(expected.back()).c_str());

    Value second(order[1].c_str()), first(order[0].c_str()), last(order[7].c_str()), absent("nope");
    EXPECT_STREQ(map.FindNext(first.v)->key.GetString(), order[1].c_str());
    EXPECT_STREQ(map.FindPrevious(second.v)->key.GetString(), order[0].c_str());
    EXPECT_EQ(map.FindNext(last.v), nullptr);
    EXPECT_EQ(map.FindPrevious(first.v), nullptr);
    // A key that is not in the map has no neighbour, so the answer is null, the same as at the
    // end.
    EXPECT_EQ(map.FindNext(absent.v), nullptr);
    EXPECT_EQ(CDS_Map(0).BucketCount(), 1) << "a bucket count below 1 counts as 1";
}

TEST_F(DsMap, KeysWithEqualHashesStayDistinct)
{
    // The test proves something only if these two texts collide, so it stops here if they do not.
    ASSERT_EQ(CalcCRC_string("plumless"), CalcCRC_string("buckeroo"));
    CDS_Map map;
    Value a("plumless"), b("buckeroo"), one(1.0), two(2.0), three(3.0);
    EXPECT_TRUE(map.Add(a.v, one.v));
    EXPECT_TRUE(map.Add(b.v, two.v)) << "a different key with the same CRC-32 is a new key";
    EXPECT_EQ(map.Size(), 2);
    EXPECT_EQ(map.Find(a.v)->value.real, 1.0);
    EXPECT_EQ(map.Find(b.v)->value.real, 2.0);
    // Both keys share a chain, so Replace and Delete have to compare the key itself; going by the
    // hash alone would hit "plumless".
    EXPECT_TRUE(map.Replace(b.v, three.v));
    EXPECT_EQ(map.Find(a.v)->value.real, 1.0);
    map.Delete(b.v);
    EXPECT_TRUE(map.Exists(a.v));
    EXPECT_FALSE(map.Exists(b.v));
    EXPECT_EQ(map.Size(), 1);
}

TEST_F(DsMap, AddReplaceDeleteAndKindsOfKeys)
{
    CDS_Map map;
    Value one(1.0), text1("1"), x("x"), y("y");
    EXPECT_TRUE(map.Add(one.v, x.v));
    EXPECT_TRUE(map.Add(text1.v, y.v)) << "the real 1 and the text 1 are different keys";
    // Add tells whether the key was new, while Replace below tells whether it was already there.
    EXPECT_FALSE(map.Add(one.v, y.v));
    EXPECT_EQ(map.Find(one.v)->value.GetString(), std::string("x")) << "adding an existing key keeps the old value";
    EXPECT_TRUE(map.Replace(one.v, y.v));
    EXPECT_EQ(map.Find(one.v)->value.GetString(), std::string("y"));
    Value fresh("fresh");
    EXPECT_FALSE(map.Replace(fresh.v, one.v)) << "replacing a new key adds it";
    EXPECT_EQ(map.Size(), 3);
    map.Delete(text1.v);
    // Deleting a key that is gone changes nothing, so the size falls from 3 to 2 and not to 1.
    map.Delete(text1.v);
    EXPECT_EQ(map.Size(), 2);
    EXPECT_FALSE(map.Empty());
    map.Clear();
    EXPECT_TRUE(map.Empty());
}

TEST_F(DsMap, TextNamingAKeyTwiceReadsAsTwoEntries)
{
    CDS_Map map;
    // Reading appends entries without looking for an equal key, unlike Add. Find then meets the
    // first one, 1.0 from 3FF0, and not the 2.0 from 40.
    ASSERT_TRUE(map.ReadFromString("1:61:3FF0,1:61:40"));
    EXPECT_EQ(map.Size(), 2);
    Value a("a");
    EXPECT_EQ(map.Find(a.v)->value.real, 1.0);
    ASSERT_TRUE(map.ReadFromString("1:61:4059"));
    EXPECT_EQ(map.Size(), 1) << "reading empties the map first";
    ASSERT_TRUE(map.ReadFromString("1:6a:3ff0")) << "lower-case digits are read as well";
    Value j("j");
    EXPECT_EQ(map.Find(j.v)->value.real, 1.0);
}

TEST_F(DsMap, CreateDsMapFillsAnEventMap)
{
    // After the count, each entry is a name, a real and a text. A text that is not null becomes
    // the value, so "result" holds "done" and its 0.0 is ignored.
    int id = CreateDsMap(3, "id", 7.0, nullptr, "result", 0.0, "done", "id", 9.0, nullptr);
    CDS_Map* map = GetDsMap(id);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->BucketCount(), 4096);
    EXPECT_EQ(map->Size(), 2) << "a key given twice keeps its first value";
    Value key("id"), result("result");
    EXPECT_EQ(map->Find(key.v)->value.real, 7.0);
    EXPECT_STREQ(map->Find(result.v)->value.GetString(), "done");
    EXPECT_EQ(map->Find(key.v)->key.kind, VALUE_STRING);

    // Returns 1 when the entry was added and 0 when the key exists or the id names no map. The
    // three successful calls here raise the size from 2 to 5.
    EXPECT_EQ(F_DsMapAdd_Internal(id, "status", -1.0), 1);
    EXPECT_EQ(F_DsMapAdd_Internal(id, "status", "again"), 0);
    EXPECT_EQ(F_DsMapAdd_Internal(id, 3.0, "three"), 1);
    EXPECT_EQ(F_DsMapAdd_Internal(id, 4.0, 4.0), 1);
    EXPECT_EQ(map->Size(), 5);
    EXPECT_EQ(F_DsMapAdd_Internal(id + 1, "x", 1.0), 0) << "an id naming no map adds nothing";

    // From here on the map pointer must not be used; the checks look the id up again.
    DestroyDsMap(id);
    EXPECT_EQ(GetDsMap(id), nullptr);
    DestroyDsMap(id);  // a second destroy of the empty slot does nothing
    EXPECT_EQ(CreateDsMap(0), id) << "the slot is reused";
}

TEST_F(DsMap, CopyTakesEveryEntryAndCopyingOntoItselfKeepsThem)
{
    CDS_Map source, destination(16);
    Value a("a"), b(2.0), one(1.0), two("two");
    source.Add(a.v, one.v);
    source.Add(b.v, two.v);
    // This entry exists only in the destination and must be gone after the copy.
    destination.Add(one.v, one.v);
    destination.Assign(source);
    EXPECT_EQ(destination.Size(), 2);
    EXPECT_EQ(destination.Find(a.v)->value.real, 1.0);
    EXPECT_FALSE(destination.Exists(one.v));
    // Emptying the destination before reading the source would lose everything here, as both are
    // the same map.
    source.Assign(source);
    EXPECT_EQ(source.Size(), 2);
}
