// JSON decode and encode: nested maps and lists, the wrapping that makes any
// text decodable, malformed text, and the rendering games have always seen.
#include "library_fixture.h"

#include "library/ds_ids.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "library/ds_value.h"
#include "library/json_builtins.h"

namespace {

// Maps and lists live in the registries themaps and thelists and are named by ids. A nested
// structure is a value whose kind is a marker and whose number is such an id. The helpers build
// these values and follow them back to the structure, passing null along so that lookups can be
// chained.
class JsonBuiltins : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Starts each test with empty registries, whatever ran before it.
        DS_DestroyAll();
    }
    void TearDown() override
    {
        DS_DestroyAll();
        LibraryTest::TearDown();
    }

    static RValue Str(const char* text) { return RValue::String(text); }
    // The constructor stores the id, and then just the kind is replaced, so the id stays where
    // DS_NestedId looks for it. The cast is needed because the markers are unsigned and kind is
    // signed.
    static RValue Marked(uint32_t marker, int id)
    {
        RValue v(id);
        v.kind = static_cast<int32_t>(marker);
        return v;
    }
    // Takes over both values and frees them after the insertion, so a caller must not use or free
    // them afterwards.
    static void Put(CDS_Map& map, RValue key, RValue value)
    {
        map.Add(key, value);
        key.Free();
        value.Free();
    }
    static int NewMap() { return themaps.Insert(new CDS_Map()); }
    static int NewList() { return thelists.Insert(new CDS_List()); }

    // Gives the map but drops its id. A test that needs the id calls json_decode itself.
    static CDS_Map* Decode(const Arg& text)
    {
        int id = static_cast<int>(Real("json_decode", {text}));
        return themaps.Get(id);
    }
    // The lookup key is temporary and freed here, while the result points into the map's own entry
    // and must not be used once that entry is gone. A null map or an absent key gives null.
    static const RValue* Value(CDS_Map* map, const char* key)
    {
        RValue k = Str(key);
        MapStore* entry = map ? map->Find(k) : nullptr;
        k.Free();
        return entry ? &entry->value : nullptr;
    }
    // Absent, non-text and empty values all come out as "", so a test that must tell them apart
    // needs a further check.
    static std::string TextOf(const RValue* v) { return v && v->GetString() ? v->GetString() : ""; }
    // The kind is tested before the id is used, because maps and lists have separate registries
    // and the same number may name one of each.
    static CDS_Map* MapIn(const RValue* v)
    {
        return v && DS_NestedKind(v->kind) == eDsNested::Map ? themaps.Get(DS_NestedId(*v)) : nullptr;
    }
    static CDS_List* ListIn(const RValue* v)
    {
        return v && DS_NestedKind(v->kind) == eDsNested::List ? thelists.Get(DS_NestedId(*v)) : nullptr;
    }
    static std::string Encode(int id) { return Text("json_encode", {id}); }
};

TEST_F(JsonBuiltins, DecodesNestedObjectsAndArrays)
{
    CDS_Map* map = Decode("{\"a\": 1, \"b\": [1, \"x\", {\"c\": true}], \"d\": null}");
    ASSERT_NE(map, nullptr);
    // Three members are given but two are kept: a null member of an object is dropped, unlike a
    // null in an array, which keeps its place as 0.
    EXPECT_EQ(map->Size(), 2);
    EXPECT_EQ(Value(map, "a")->kind, VALUE_REAL);
    EXPECT_EQ(Value(map, "a")->real, 1);
    EXPECT_EQ(static_cast<uint32_t>(Value(map, "b")->kind), DS_NESTED_LIST);
    CDS_List* list = ListIn(Value(map, "b"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Size(), 3);
    EXPECT_EQ(list->GetValue(0)->real, 1);
    EXPECT_EQ(TextOf(list->GetValue(1)), "x");
    EXPECT_EQ(static_cast<uint32_t>(list->GetValue(2)->kind), DS_NESTED_MAP);
    CDS_Map* inner = MapIn(list->GetValue(2));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(Value(inner, "c")->real, 1);
    EXPECT_EQ(Value(map, "d"), nullptr);
    // The decoded map owns what is nested in it.
    EXPECT_EQ(list->Owner(), map);
    EXPECT_EQ(inner->Owner(), list);
}

// Text that is not an object is wrapped and stored under the key "default". Numbers are first
// turned into text with two decimals, so 12 gives "12.00" and -0.125 gives "-0.12".
TEST_F(JsonBuiltins, WrappingMakesAnyTextDecodable)
{
    struct Case {
        Arg input;
        std::string text;  // "default" as a text, when the case has one
    };
    const Case texts[] = {
        {"hello", "hello"},
        {12, "12.00"},
        {-0.125, "-0.12"},
        {"[1, 2", "[1, 2"},            // an opening bracket without its close
        {"{not json}", "{not json}"},  // the second parse wraps it
        {"  spaced words  ", "  spaced words  "},
        {"", ""},
        // White space only, longer than a short text's own buffer: nothing before it is read.
        {"                    \t\n ", "                    \t\n "},
        {"tab\\tescape", "tab\tescape"},
    };
    for (const Case& c : texts) {
        CDS_Map* map = Decode(c.input);
        ASSERT_NE(map, nullptr) << c.text;
        // Needed beside the text check: for the row with the empty text, a missing "default" would
        // also read as "".
        EXPECT_EQ(map->Size(), 1) << c.text;
        EXPECT_EQ(TextOf(Value(map, "default")), c.text);
    }

    // White space around the brackets does not stop the text from being taken as an array, so
    // "default" holds a list here rather than a text.
    CDS_Map* map = Decode(" \n[1, null, [2, 3], {\"k\": \"v\"}]\t");
    ASSERT_NE(map, nullptr);
    CDS_List* list = ListIn(Value(map, "default"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Size(), 4);
    EXPECT_EQ(list->GetValue(0)->real, 1);
    EXPECT_EQ(list->GetValue(1)->kind, VALUE_REAL);  // null becomes the real 0
    EXPECT_EQ(list->GetValue(1)->real, 0);
    CDS_List* pair = ListIn(list->GetValue(2));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->GetValue(1)->real, 3);
    EXPECT_EQ(TextOf(Value(MapIn(list->GetValue(3)), "k")), "v");
}

TEST_F(JsonBuiltins, MalformedTextGivesMinusOne)
{
    int before = themaps.Length();
    // Each text has an odd number of quotes, so putting it in quotes as a plain text does not make
    // it valid either.
    for (const char* bad : {"ab\"c", "{\"a\": \"open}", "\"", "[\"x]"}) {
        EXPECT_EQ(Real("json_decode", {bad}), -1) << bad;
    }
    // A failed decode must not leave a half-built map in the registry.
    EXPECT_EQ(themaps.Length(), before);
    // Nesting deeper than the reader takes is text, not a crash.
    std::string deep = std::string(200, '[') + std::string(200, ']');
    CDS_Map* map = Decode(deep.c_str());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(TextOf(Value(map, "default")), deep);
    EXPECT_TRUE(Quiet());
}

TEST_F(JsonBuiltins, NumbersNamesAndDuplicates)
{
    CDS_Map* map = Decode("{\"a\": 1, \"a\": 2, \"big\": 12345678901234, \"neg\": -9007199254740991, "
                          "\"f\": 2.5e-3, \"t\": true, \"no\": false, \"s\": \"\\u00e9\\/\"}");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Value(map, "a")->real, 2);
    EXPECT_EQ(Value(map, "big")->real, 12345678901234.0);
    EXPECT_EQ(Value(map, "neg")->real, -9007199254740991.0);
    EXPECT_EQ(Value(map, "f")->real, 0.0025);
    EXPECT_EQ(Value(map, "t")->real, 1);
    EXPECT_EQ(Value(map, "no")->real, 0);
    EXPECT_EQ(TextOf(Value(map, "s")), "\xC3\xA9/");
}

TEST_F(JsonBuiltins, EncodesInTheRunnersSpacingAndNumberForm)
{
    int empty = NewMap();
    EXPECT_EQ(Encode(empty), "{ }");

    int id = NewMap();
    CDS_Map& map = *themaps.Get(id);
    Put(map, RValue(3.0), Str("x"));
    // Real keys and real values are written differently: the key 3.0 becomes "3", while a value
    // keeps six decimals.
    EXPECT_EQ(Encode(id), "{ \"3\": \"x\" }");

    int numbers = NewMap();
    Put(*themaps.Get(numbers), Str("n"), RValue(1.0));
    EXPECT_EQ(Encode(numbers), "{ \"n\": 1.000000 }");
    struct Case {
        double value;
        const char* text;
    };
    // Values are written in plain decimal form without an exponent, so 1e20 appears in full and
    // 1e-9 is rounded away to 0.000000.
    const Case cases[] = {
        {0.5, "0.500000"},  {-2.25, "-2.250000"}, {1e20, "100000000000000000000.000000"},
        {1e-9, "0.000000"}, {-7.0, "-7.000000"},
    };
    for (const Case& c : cases) {
        int m = NewMap();
        Put(*themaps.Get(m), Str("v"), RValue(c.value));
        EXPECT_EQ(Encode(m), std::string("{ \"v\": ") + c.text + " }");
    }

    int text = NewMap();
    Put(*themaps.Get(text), Str("q\"k"), Str("a\"b/c\n\\"));
    // A slash is escaped as well as quotes, line breaks and backslashes, and names are escaped in
    // the same way as values.
    EXPECT_EQ(Encode(text), "{ \"q\\\"k\": \"a\\\"b\\/c\\n\\\\\" }");

    // Real keys are named by their integer part.
    int keys = NewMap();
    Put(*themaps.Get(keys), RValue(-2.7), RValue(1.0));
    // The fraction is cut off toward zero: -2.7 gives -2, not -3.
    EXPECT_EQ(Encode(keys), "{ \"-2\": 1.000000 }");
}

TEST_F(JsonBuiltins, EncodesNestedStructuresAndBadIds)
{
    int root = NewMap();
    int list = NewList();
    int inner = NewMap();
    Put(*themaps.Get(inner), Str("ok"), RValue(1.0));
    CDS_List& l = *thelists.Get(list);
    RValue one(1.0), word = Str("w"), nested = Marked(DS_NESTED_MAP, inner);
    l.Add(one);
    l.Add(word);
    l.Add(nested);
    // Of the three values just the word holds text of its own, so it is the one freed here.
    word.Free();
    Put(*themaps.Get(root), Str("list"), Marked(DS_NESTED_LIST, list));
    EXPECT_EQ(Encode(root), "{ \"list\": [ 1.000000, \"w\", { \"ok\": 1.000000 } ] }");

    int emptyList = NewList();
    int holder = NewMap();
    Put(*themaps.Get(holder), Str("e"), Marked(DS_NESTED_LIST, emptyList));
    EXPECT_EQ(Encode(holder), "{ \"e\": [ ] }");

    // Markers naming structures that are gone write null.
    int stale = NewMap();
    int dead = NewMap();
    // Destroyed before the marker is stored, so the map holds an id that was valid once. The list
    // id 999 below stands for one that was not handed out in this test.
    themaps.Destroy(dead);
    Put(*themaps.Get(stale), Str("gone"), Marked(DS_NESTED_MAP, dead));
    Put(*themaps.Get(stale), Str("gonelist"), Marked(DS_NESTED_LIST, 999));
    std::string text = Encode(stale);
    // Each member is searched for separately, so the test does not depend on the order in which
    // the map yields them.
    EXPECT_NE(text.find("\"gone\": null"), std::string::npos) << text;
    EXPECT_NE(text.find("\"gonelist\": null"), std::string::npos) << text;

    for (double bad : {-1.0, 9999.0, static_cast<double>(dead)}) {
        Result r = Call("json_encode", {bad});
        // A bad id must still answer with a text, so the type is checked as well as the empty
        // content.
        EXPECT_TRUE(r.IsString());
        EXPECT_EQ(r.text, "");
    }
    EXPECT_TRUE(Quiet());
}

TEST_F(JsonBuiltins, AStructureInsideItselfIsWrittenAsNull)
{
    int id = NewMap();
    CDS_Map& map = *themaps.Get(id);
    RValue key = Str("self"), self = Marked(DS_NESTED_MAP, id);
    map.Add(key, self);
    key.Free();
    // The outer map is written and the marker that leads back to it becomes null, which ends the
    // recursion.
    EXPECT_EQ(Encode(id), "{ \"self\": null }");
    // Let go of the marker before the map is destroyed.
    key = Str("self");
    // TearDown destroys all structures and would otherwise meet a map that contains itself.
    map.Delete(key);
    key.Free();
}

// The real key 1 and the text key "1" are two entries in the map, but both are named "1" in the
// output.
TEST_F(JsonBuiltins, OneMemberPerNameTheLaterOneLast)
{
    int id = NewMap();
    CDS_Map& map = *themaps.Get(id);
    Put(map, RValue(1.0), Str("real key"));
    Put(map, Str("1"), Str("text key"));
    Put(map, Str("z"), RValue(0.0));
    // The map's own order decides which of the two is met later.
    std::vector<std::string> order;
    for (auto it = map.Begin(); MapStore* e = it.Next();)
        order.push_back(e->key.IsString() ? e->key.GetString() : "real");
    std::string later;
    // Later matches overwrite earlier ones, so this ends with the value of whichever of the two
    // keys the map yields last. The key "z" is ignored.
    for (const std::string& k : order) {
        if (k == "1") later = "text key";
        if (k == "real") later = "real key";
    }
    std::string text = Encode(id);
    // Equal first and last positions mean that the name occurs once at most, and the next check
    // rules out that it is missing. The closing brace in that pattern also requires this member to
    // come last.
    EXPECT_EQ(text.find("\"1\""), text.rfind("\"1\"")) << text;
    EXPECT_NE(text.find("\"1\": \"" + later + "\" }"), std::string::npos) << text;
}

TEST_F(JsonBuiltins, RoundTripAndPlainEntries)
{
    const char* source = "{ \"name\": \"Ann\", \"scores\": [ 1.000000, 2.500000 ], \"pos\": { \"x\": 3.000000 } }";
    CDS_Map* map = Decode(source);
    ASSERT_NE(map, nullptr);
    // Decoded a second time because Encode needs an id.
    int id = static_cast<int>(Real("json_decode", {source}));
    std::string again = Encode(id);
    CDS_Map* back = Decode(again.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(TextOf(Value(back, "name")), "Ann");
    EXPECT_EQ(ListIn(Value(back, "scores"))->GetValue(1)->real, 2.5);
    EXPECT_EQ(Value(MapIn(Value(back, "pos")), "x")->real, 3);

    char* text = nullptr;
    DSMapToJSON(id, &text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(again, text);
    // The caller owns the text from DSMapToJSON and must release it through MemoryManager.
    MemoryManager::Free(text);
    DSMapToJSON(-3, &text);
    // A bad id sets the pointer to null, so it does not keep the address of the text freed above.
    EXPECT_EQ(text, nullptr);

    // With -1 a new map is made and its id returned. With an existing id that map is filled and
    // the answer is -1, which is also the answer for malformed text. Plain text is not wrapped
    // here, so "nope" fails.
    int made = JSONToDSMap("{\"k\": 5}", -1);
    ASSERT_GE(made, 0);
    EXPECT_EQ(Value(themaps.Get(made), "k")->real, 5);
    EXPECT_EQ(JSONToDSMap("{\"j\": 6}", made), -1);
    EXPECT_EQ(Value(themaps.Get(made), "j")->real, 6);
    EXPECT_EQ(JSONToDSMap("nope", -1), -1);

    // The name picks the member to read, and a null name takes the text itself as the array.
    // Reading into an existing list appends, so two items and one more give three. An empty array
    // or a missing member makes no list and gives -1.
    int list = JSONToDSList("{\"items\": [4, 5]}", "items", -1);
    ASSERT_GE(list, 0);
    EXPECT_EQ(thelists.Get(list)->Size(), 2);
    EXPECT_EQ(JSONToDSList("[7]", nullptr, list), -1);
    EXPECT_EQ(thelists.Get(list)->Size(), 3);
    EXPECT_EQ(JSONToDSList("{\"items\": []}", "items", -1), -1);
    EXPECT_EQ(JSONToDSList("{\"other\": [1]}", "items", -1), -1);
}

}  // namespace
