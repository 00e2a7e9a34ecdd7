// Nested maps and lists: the owner destroys them depth first, copies and
// texts read back never destroy a structure twice or another structure's slot.
#include "ds_fixture.h"
#include "foundation/memory_manager.h"
#include "library/ds_list.h"
#include "library/ds_map.h"

namespace {

// The kind tells which table the id belongs to, here themaps, so a map and a list may share the
// same id number. Adding such a value straight to a container makes that container the owner,
// unless the structure already has one.
Value MarkedMap(int id) { return Value::Kind(static_cast<int>(DS_NESTED_MAP), id); }

Value MarkedList(int id) { return Value::Kind(static_cast<int>(DS_NESTED_LIST), id); }

// The returned id is a slot in the table. Later inserts take freed slots again, and the stale-id
// tests below depend on that.
int NewMap() { return themaps.Insert(new CDS_Map()); }

int NewList() { return thelists.Insert(new CDS_List()); }

}  // namespace

using DsNested = DsTest;

TEST_F(DsNested, DestroyingTheOwnerDestroysNestedStructuresDepthFirst)
{
    // The chain is root map, then list, then inner map. It is linked from the bottom up, so the
    // list already owns inner when root takes the list.
    int root = NewMap(), list = NewList(), inner = NewMap();
    Value key("items"), sub("sub");
    thelists.Get(list)->Add(MarkedMap(inner).v);
    themaps.Get(root)->Add(key.v, MarkedList(list).v);
    // A plain text entry gives the innermost map something to release besides markers.
    themaps.Get(inner)->Add(sub.v, key.v);
    Call("ds_map_destroy", {double(root)});
    EXPECT_EQ(thelists.Get(list), nullptr);
    EXPECT_EQ(themaps.Get(inner), nullptr);

    int cleared = NewList(), child = NewMap();
    thelists.Get(cleared)->Add(MarkedMap(child).v);
    Call("ds_list_clear", {double(cleared)});
    EXPECT_EQ(themaps.Get(child), nullptr) << "clearing a list destroys what it owns";
    EXPECT_NE(thelists.Get(cleared), nullptr);
}

TEST_F(DsNested, CopiesNameButDoNotOwn)
{
    int source = NewMap(), nested = NewList();
    Value key("list");
    themaps.Get(source)->Add(key.v, MarkedList(nested).v);
    // The copy dies first here, while the source is still alive, so the nested list must survive
    // it.
    int copy = NewMap();
    Call("ds_map_copy", {double(copy), double(source)});
    EXPECT_EQ(themaps.Get(copy)->Find(key.v)->value.kind, static_cast<int>(DS_NESTED_LIST))
        << "the copy keeps the marker";
    Call("ds_map_destroy", {double(copy)});
    EXPECT_NE(thelists.Get(nested), nullptr) << "the source keeps its list";

    // This time the source dies first, which leaves the second copy holding a marker for a freed
    // id.
    int second = NewMap();
    Call("ds_map_copy", {double(second), double(source)});
    Call("ds_map_destroy", {double(source)});
    EXPECT_EQ(thelists.Get(nested), nullptr);
    // Without this reuse the stale marker would name an empty slot, and the last check could not
    // tell a skipped structure from a wrongly destroyed one.
    int reused = NewList();
    ASSERT_EQ(reused, nested) << "a new list takes the freed id";
    Call("ds_map_destroy", {double(second)});
    EXPECT_NE(thelists.Get(reused), nullptr) << "a stale copy never destroys the structure that reused the id";
}

TEST_F(DsNested, ListsReadBackOwnNothing)
{
    int owner = NewList(), map = NewMap();
    thelists.Get(owner)->Add(MarkedMap(map).v);
    // WriteToString sets this pointer to a text that the test must release with
    // MemoryManager::Free. It is kept to the end because it is read twice.
    char* text = nullptr;
    thelists.Get(owner)->WriteToString(text);
    int reader = NewList();
    ASSERT_TRUE(thelists.Get(reader)->ReadFromString(text));
    EXPECT_EQ(thelists.Get(reader)->GetValue(0)->kind, static_cast<int>(DS_NESTED_MAP)) << "the kind is kept";
    Call("ds_list_destroy", {double(reader)});
    EXPECT_NE(themaps.Get(map), nullptr) << "the list read back does not own the map";
    Call("ds_list_destroy", {double(owner)});
    EXPECT_EQ(themaps.Get(map), nullptr);

    int unrelated = NewMap();  // takes the freed id
    ASSERT_EQ(unrelated, map);
    // The text still names the id, which now belongs to a live map that this list never owned.
    // Both clear and destroy are run, since each destroys what a list owns.
    int again = NewList();
    thelists.Get(again)->ReadFromString(text);
    Call("ds_list_clear", {double(again)});
    Call("ds_list_destroy", {double(again)});
    EXPECT_NE(themaps.Get(unrelated), nullptr) << "reading a text never hands over another structure";
    MemoryManager::Free(text);
}

TEST_F(DsNested, ReplacedDeletedAndDirectlyDestroyedStructures)
{
    int owner = NewMap(), a = NewList(), b = NewList();
    Value key("k"), other("o");
    // This pointer is good only until ds_map_destroy ends the owner; the later checks go through
    // ids instead.
    CDS_Map* map = themaps.Get(owner);
    map->Add(key.v, MarkedList(a).v);
    // The owner gives up list a and takes list b under the same key.
    map->Replace(key.v, MarkedList(b).v);
    map->Add(other.v, MarkedList(b).v);  // already owned: a second entry only names it
    Call("ds_map_destroy", {double(owner)});
    EXPECT_NE(thelists.Get(a), nullptr) << "a replaced value's list is let go, not destroyed";
    EXPECT_EQ(thelists.Get(b), nullptr) << "destroyed once, though named twice";
    // List a has no owner left, so the test has to destroy it itself.
    Call("ds_list_destroy", {double(a)});

    int list = NewList(), child = NewMap();
    thelists.Get(list)->Add(MarkedMap(child).v);
    thelists.Get(list)->Delete(0);
    Call("ds_list_destroy", {double(list)});
    EXPECT_NE(themaps.Get(child), nullptr) << "a deleted value's map is let go";

    int parent = NewList(), direct = NewMap();
    thelists.Get(parent)->Add(MarkedMap(direct).v);
    // Destroying the child directly leaves its marker in the parent, so the parent now names a
    // freed slot.
    Call("ds_map_destroy", {double(direct)});
    int fresh = NewMap();
    ASSERT_EQ(fresh, direct);
    Call("ds_list_destroy", {double(parent)});
    EXPECT_NE(themaps.Get(fresh), nullptr) << "the owner skips a slot that now holds another map";
}

TEST_F(DsNested, AContainerNeverOwnsItselfOrItsOwner)
{
    // The outer list owns the inner one. If inner also owned outer, or outer itself, depth-first
    // destruction would come back to a list already being destroyed. One destroy call must end
    // both.
    int outer = NewList(), inner = NewList();
    thelists.Get(outer)->Add(MarkedList(inner).v);
    thelists.Get(inner)->Add(MarkedList(outer).v);  // would close a cycle
    thelists.Get(outer)->Add(MarkedList(outer).v);
    Call("ds_list_destroy", {double(outer)});
    EXPECT_EQ(thelists.Get(inner), nullptr);
    EXPECT_EQ(thelists.Get(outer), nullptr);
}
