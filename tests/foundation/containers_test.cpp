// Container templates: hash chains and iteration order, the three linked
// lists, sorted insertion, and what each array kind releases.
#include "foundation/arrays.h"
#include "foundation/hash.h"
#include "foundation/linked_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Counts live items so a test can see what a container destroyed.
struct Item {
    // One count for the whole program, so most tests save it first and compare with the saved
    // value. Only the constructor below counts up; an implicit copy would not, yet its destructor
    // would count down, so items must not be copied.
    static inline int s_live = 0;
    explicit Item(int v = 0, float d = 0) : value(v), depth(d) { ++s_live; }
    virtual ~Item() { --s_live; }
    int value;
    float depth;
    // DepthList files by depth and keeps its own copy of it here: after an item of depth 1 is
    // added, its key reads 1.0f.
    float key = 0;
    Item* m_pNext = nullptr;
    Item* m_pPrev = nullptr;
};

using DepthList = OLinkedList<Item, float, &Item::depth, &Item::key>;

// Follows List::NextOf from GetFirst until null, so it fits the two lists whose links sit in the
// item itself. SLinkedList hands out nodes instead and is checked link by link.
template <typename List>
std::vector<int> Values(const List& list)
{
    std::vector<int> out;
    for (Item* i = list.GetFirst(); i != nullptr; i = List::NextOf(i)) out.push_back(i->value);
    return out;
}

}  // namespace

TEST(Hash, DuplicateKeysAndChainOrder)
{
    Hash<Item> hash(16);
    Item a(1), b(2), c(3);
    hash.Add(5, &a);
    hash.Add(5, &b);
    hash.Add(5 + 16, &c);  // same bucket as 5
    EXPECT_EQ(hash.GetCount(), 3);
    EXPECT_EQ(hash.Find(5), &a);

    // A new iterator already stands on the first item, so Current comes before any call to Next.
    Hash<Item>::iterator it(&hash);
    EXPECT_EQ(it.Current(), &a);
    EXPECT_EQ(it.Next(), &b);
    EXPECT_EQ(it.Next(), &c);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_TRUE(it.Done());

    EXPECT_TRUE(hash.Delete(5, eDelete_None));  // removes the one added first
    EXPECT_EQ(hash.Find(5), &b);
    EXPECT_FALSE(hash.Delete(99, eDelete_None));
    EXPECT_EQ(hash.GetCount(), 2);
    // The destructor deletes whatever is still filed, so a table of items it does not own has to
    // be emptied with eDelete_None before it goes out of scope.
    hash.Clear(eDelete_None);
    EXPECT_EQ(hash.GetCount(), 0);
    EXPECT_EQ(Item::s_live, 3);
}

// Spread over more buckets, nodes of one key keep their order and keys that shared a
// bucket part.
TEST(Hash, RehashKeepsTheOrderOfEachKey)
{
    // With 4 buckets, keys 0 and 4 share bucket 0 and keys 1 and 5 share bucket 1; with 16, each
    // of the six keys has a bucket to itself.
    Hash<Item> hash(4);
    std::vector<Item> items;
    // The table holds pointers into this vector. Reserving all twelve places keeps emplace_back
    // from moving the items, which would leave those pointers dangling and upset the live count.
    items.reserve(12);
    for (int i = 0; i < 12; ++i) items.emplace_back(i);
    for (int i = 0; i < 12; ++i) hash.Add(uint32_t(i % 6), &items[size_t(i)]);  // keys 0-5, each twice
    hash.Rehash(16);
    EXPECT_EQ(hash.GetBucketCount(), 16);
    EXPECT_EQ(hash.GetCount(), 12);
    for (uint32_t key = 0; key < 6; ++key) {
        std::vector<int> chain;
        for (Hash<Item>::Node* n = hash.BucketFirst(key); n != nullptr; n = n->next) {
            EXPECT_EQ(n->key, key);
            chain.push_back(n->item->value);
        }
        // Key 4, for example, was added with values 4 and 10, and must come back in that order.
        EXPECT_EQ(chain, (std::vector<int>{int(key), int(key) + 6})) << key;
    }
    EXPECT_TRUE(hash.Delete(4, eDelete_None));
    EXPECT_EQ(hash.Find(4), &items[10]);
    hash.Clear(eDelete_None);
}

TEST(Hash, IterationByBucketAndDisposal)
{
    int live = Item::s_live;
    {
        Hash<Item> hash(8);
        hash.Add(7, new Item(7));
        hash.Add(2, new Item(2));
        hash.Add(10, new Item(10));  // bucket 2, after key 2
        hash.Add(0, new Item(0));
        std::vector<int> order;
        Hash<Item>::iterator it(&hash);
        for (Item* i = it.Current(); i != nullptr; i = it.Next()) order.push_back(i->value);
        // The walk goes by bucket number, not by order of adding: bucket 0, then 2 and 10 together
        // in bucket 2, then 7.
        EXPECT_EQ(order, (std::vector<int>{0, 2, 10, 7}));
        EXPECT_TRUE(hash.Delete(2, eDelete_Delete));
        EXPECT_EQ(Item::s_live, live + 3);
    }  // the destructor deletes the rest
    EXPECT_EQ(Item::s_live, live);

    Hash<Item> empty(4);
    Hash<Item>::iterator it(&empty);
    EXPECT_TRUE(it.Done());
    // Next on a finished iterator is allowed and keeps returning null.
    EXPECT_EQ(it.Next(), nullptr);

    // These are raw blocks, not objects made with new, so they are released with eDelete_Free
    // rather than eDelete_Delete.
    Hash<char> blocks(4);
    blocks.Add(1, static_cast<char*>(MemoryManager::Alloc(10)));
    blocks.Clear(eDelete_Free);  // the sanitizer would report a leaked block
}

TEST(Hash, BucketWalkAndDeletingOneNode)
{
    Hash<Item> hash(4);
    Item a(1), b(2), c(3);
    hash.Add(1, &a);
    hash.Add(5, &b);  // bucket 1 as well
    hash.Add(1, &c);
    std::vector<int> chain;
    // Key 9 was never added, but 9 % 4 is bucket 1. BucketFirst gives the whole chain of a bucket,
    // so a caller after one key has to compare n->key.
    for (Hash<Item>::Node* n = hash.BucketFirst(9); n != nullptr; n = n->next) chain.push_back(n->item->value);
    EXPECT_EQ(chain, (std::vector<int>{1, 2, 3}));

    // The chain is a, b, c, so two steps from the head reach c. Deleting by key would have taken
    // a, the first one added.
    hash.DeleteNode(hash.BucketFirst(1)->next->next, eDelete_None);  // the second node of key 1
    EXPECT_EQ(hash.GetCount(), 2);
    EXPECT_EQ(hash.Find(1), &a);
    hash.DeleteNode(hash.FindNode(1), eDelete_None);
    // With a gone from the head and c from the tail, b is alone and both its links must have been
    // reset.
    EXPECT_EQ(hash.BucketFirst(1)->item, &b);
    EXPECT_EQ(hash.BucketFirst(1)->prev, nullptr);
    EXPECT_EQ(hash.BucketFirst(1)->next, nullptr);
    hash.Clear(eDelete_None);  // the items live on the stack
}

TEST(SLinkedList, AddDeleteClear)
{
    SLinkedList<Item> list;
    Item a(1), b(2), c(3);
    list.AddLast(&a);
    list.AddLast(&b);
    list.AddLast(&c);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_TRUE(list.Delete(&b, eDelete_None));
    // Deleting an item that is no longer in the list reports false and changes nothing.
    EXPECT_FALSE(list.Delete(&b, eDelete_None));
    EXPECT_EQ(list.GetFirst()->item, &a);
    EXPECT_EQ(list.GetFirst()->next->item, &c);
    // Taking out the middle node has to mend both directions: a's next and c's prev.
    EXPECT_EQ(list.GetLast()->prev->item, &a);
    list.Clear(eDelete_None);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetFirst(), nullptr);

    // Taken while a, b and c are alive, so only the two items made below can move the count.
    int live = Item::s_live;
    list.AddLast(new Item(4));
    list.AddLast(new Item(5));
    list.Clear(eDelete_Delete);
    EXPECT_EQ(Item::s_live, live);
}

TEST(LinkedList, IntrusiveLinks)
{
    LinkedList<Item> list;
    Item a(1), b(2), c(3);
    list.AddLast(&a);
    list.AddLast(&b);
    list.AddLast(&c);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
    // The head goes first and the tail next, so each end pointer has to move on to b.
    list.Delete(&a, eDelete_None);
    EXPECT_EQ(Values(list), (std::vector<int>{2, 3}));
    list.Delete(&c, eDelete_None);
    EXPECT_EQ(Values(list), (std::vector<int>{2}));
    EXPECT_EQ(list.GetLast(), &b);
    list.Clear(eDelete_None);  // the items stay alive, the list is empty
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(b.value, 2);
}

TEST(OLinkedList, EqualKeysGoAfterAndNaNGoesLast)
{
    int live = Item::s_live;
    {
        DepthList list;
        list.Add(new Item(1, 3));  // first 3
        list.Add(new Item(2, 1));
        list.Add(new Item(3, 3));  // second 3
        list.Add(new Item(4, 2));
        EXPECT_EQ(Values(list), (std::vector<int>{2, 4, 1, 3}));
        EXPECT_EQ(list.GetFirst()->key, 1.0f);
        // No key compares greater than NaN, so the search for a place runs off the end and the
        // item is appended.
        list.Add(new Item(5, NAN));
        EXPECT_EQ(list.GetLast()->value, 5);
        list.Add(new Item(6, -1));
        EXPECT_EQ(list.GetFirst()->value, 6);
        // The second item is the one with value 2 and depth 1, now behind the new head of depth
        // -1.
        Item* middle = DepthList::NextOf(list.GetFirst());
        list.Delete(middle, eDelete_Delete);
        EXPECT_EQ(Values(list), (std::vector<int>{6, 4, 1, 3, 5}));
        EXPECT_EQ(list.GetCount(), 5);
    }  // the destructor deletes every item
    EXPECT_EQ(Item::s_live, live);
}

TEST(OLinkedList, FilingMatchesTheWalkFromTheFirstItemWithNaNKeysAmongThem)
{
    // The walk from the first item, on a plain vector of (key, value): the new item goes
    // before the first key strictly greater than its own.
    std::vector<std::pair<float, int>> walked;
    DepthList list;
    const float keys[] = {2, 2, NAN, 1, 2, 3, NAN, 2.5f, 3, -1, NAN, 3, 4, 0, 4};
    int value = 0;
    // Later rounds file the same keys into a list that already holds NaNs, equal keys and both
    // extremes.
    for (int round = 0; round < 3; ++round)
        for (float k : keys) {
            // Keys 2, 2, NaN, 1 give the order 1, 2, 2, NaN. The next 2 finds nothing greater,
            // passes the NaN too and ends up last, so the list is not plainly sorted once a NaN is
            // in it.
            auto at = walked.begin();
            while (at != walked.end() && !(at->first > k)) ++at;
            walked.insert(at, {k, value});
            // The item takes the same value that was just put into walked; the increment comes
            // last so that both sides agree.
            list.Add(new Item(value++, k));
            std::vector<int> expected;
            for (const auto& w : walked) expected.push_back(w.second);
            ASSERT_EQ(Values(list), expected) << "after value " << value - 1;
        }
}

TEST(Arrays, StructureInsertRemoveAndZeroedGrowth)
{
    cARRAY_STRUCTURE<int> a;
    for (int v : {10, 30, 40}) a.Insert(a.GetLength(), v);
    // Insert returns the index at which the element was placed.
    EXPECT_EQ(a.Insert(1, 20), 1);
    ASSERT_EQ(a.GetLength(), 4);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{10, 20, 30, 40}));
    a.Remove(1);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{10, 30, 40}));
    // An index below zero or equal to the length is ignored.
    a.Remove(-1);
    a.Remove(3);
    EXPECT_EQ(a.GetLength(), 3);
    a.setLength(6);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{10, 30, 40, 0, 0, 0}));
    // A length of 0 also gives up the storage, so the data pointer becomes null.
    a.setLength(0);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(Arrays, ClassArrayOwnsItsObjects)
{
    int live = Item::s_live;
    {
        cARRAY_CLASS<Item*> a;
        a.setLength(3);
        a[0] = new Item(1);
        a[2] = new Item(3);  // slot 1 stays null
        // The slots are now 1, 2, null, 3: the insertion shifts the null slot up and overwrites
        // nothing.
        a.Insert(1, new Item(2));
        EXPECT_EQ(Item::s_live, live + 3);
        a.Remove(0);  // destroys the element first
        EXPECT_EQ(Item::s_live, live + 2);
        EXPECT_EQ(a[0]->value, 2);
        a.Remove(-1);
        a.Remove(a.GetLength());
        EXPECT_EQ(a.GetLength(), 3);
    }
    // The destructor deletes the items with values 2 and 3 and has to cope with the null slot
    // between them.
    EXPECT_EQ(Item::s_live, live);

    cARRAY_CLASS_NO_DELETE<Item*> refs;
    Item kept(9);
    refs.Insert(0, &kept);
    refs.setLength(0);  // only forgets
    EXPECT_EQ(kept.value, 9);
}

TEST(Arrays, MemoryArrayFreesItsBlocks)
{
    int32_t total = MemoryManager::m_Total;
    cARRAY_MEMORY<char*> names;
    names.setLength(2);
    names[0] = static_cast<char*>(MemoryManager::Alloc(8));
    names[1] = static_cast<char*>(MemoryManager::Alloc(8));
    // The array now holds three blocks. Remove frees the first and setLength(0) the other two,
    // which brings the total back to where it started.
    names.Insert(1, static_cast<char*>(MemoryManager::Alloc(8)));
    names.Remove(0);
    names.setLength(0);
    EXPECT_EQ(MemoryManager::m_Total, total);
}
