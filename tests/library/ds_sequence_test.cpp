// Stacks, queues and lists: growth, the queue compaction rule, positions,
// search, sorting, shuffling and the text forms with headers 101, 201 and 301.
#include "ds_fixture.h"
#include "foundation/memory_manager.h"
#include "foundation/random.h"
#include "library/ds_list.h"
#include "library/ds_queue.h"
#include "library/ds_stack.h"

namespace {

// The stream form of one value as hex: kind, real, text length, text.
const char kReal1[] = "00000000"
                      "000000000000F03F"
                      "00000000";
// The length counts the two bytes of the text without a terminator, and a text carries 0 in its
// real field.
const char kTextHi[] = "01000000"
                       "0000000000000000"
                       "02000000"
                       "6869";

// Reads the real field without looking at the kind, so it suits lists that hold only reals.
std::vector<double> Reals(CDS_List& list)
{
    std::vector<double> out;
    for (int i = 0; i < list.Size(); ++i) out.push_back(list.GetValue(i)->real);
    return out;
}

}  // namespace

using DsSequence = DsTest;

TEST_F(DsSequence, StackPushPopAndTextForm)
{
    // An empty stack answers with null rather than with a value, for Pop and Top alike.
    CDS_Stack stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.Top(), nullptr);
    Value one(1.0), hi("hi");
    stack.Push(one.v);
    stack.Push(hi.v);
    // The word 65000000 is 101 in little-endian order and the next is the count. The entries
    // follow from bottom to top, so the 1 pushed first comes first.
    EXPECT_EQ(TextOf(stack), std::string("65000000"
                                         "02000000") +
                                 kReal1 + kTextHi);
    EXPECT_STREQ(stack.Top()->GetString(), "hi");
    // The result is a pointer to the value, not a copy for the caller to release, so the test
    // looks at it at once.
    EXPECT_STREQ(stack.Pop()->GetString(), "hi");
    EXPECT_EQ(stack.Size(), 1);

    CDS_Stack back;
    ASSERT_TRUE(back.ReadFromString((std::string("65000000"
                                                 "02000000") +
                                     kReal1 + kTextHi)
                                        .c_str()));
    EXPECT_EQ(back.Size(), 2);
    EXPECT_EQ(back.Capacity(), 2) << "reading sizes the array to the count";
    EXPECT_EQ(TextOf(back), std::string("65000000"
                                        "02000000") +
                                kReal1 + kTextHi);

    // One entry is left from above, and 17 more make 18, which no longer fit into 16 slots.
    for (int i = 0; i < 17; ++i) stack.Push(one.v);
    EXPECT_EQ(stack.Capacity(), 32) << "growth by 16 slots";
    stack.Clear();
    // Clearing gives the array back as well; it does not keep the 32 slots for later pushes.
    EXPECT_EQ(stack.Capacity(), 0);
    EXPECT_TRUE(stack.Empty());
}

TEST_F(DsSequence, QueueCompactionRule)
{
    // The rows pin down both parts of the rule: entries move only once the head is above 16 and
    // also above half the tail. Row 40/20 fails the second part and row 20/16 the first, so in
    // both the head stays where it is.
    struct Case {
        int enqueued, dequeued, head, tail;
    } cases[] = {
        {40, 20, 20, 40},                    // 20 is not above 40 / 2: nothing moves
        {40, 21, 0, 19},                     // the 21st moves the 19 left to slot 0
        {17, 17, 0, 0},                      // the 17th moves the 0 left
        {20, 17, 0, 3},   {20, 16, 16, 20},  // the 16th never moves anything
    };
    for (const Case& c : cases) {
        CDS_Queue queue;
        for (int i = 0; i < c.enqueued; ++i) {
            // Each value equals its enqueue position, so the checks below can tell from a value
            // which entry they see.
            Value v{double(i)};
            queue.Enqueue(v.v);
        }
        RValue* last = nullptr;
        for (int i = 0; i < c.dequeued; ++i) last = queue.Dequeue();
        EXPECT_EQ(queue.HeadIndex(), c.head) << c.enqueued << "/" << c.dequeued;
        EXPECT_EQ(queue.TailIndex(), c.tail) << c.enqueued << "/" << c.dequeued;
        ASSERT_NE(last, nullptr);
        // Moving the rest must not overwrite the slot just taken. With 40/21 the 19 values go to
        // slots 0 to 18, and the value 20 is still in slot 20.
        EXPECT_EQ(last->real, c.dequeued - 1) << "the taken slot still holds the value dequeued";
        // The 17/17 row leaves the queue empty, where Head and Tail return null and must not be
        // dereferenced.
        if (queue.Size() > 0) {
            EXPECT_EQ(queue.Head()->real, c.dequeued);
        }
        if (queue.Size() > 0) {
            EXPECT_EQ(queue.Tail()->real, c.enqueued - 1);
        }
    }
    CDS_Queue empty;
    EXPECT_EQ(empty.Dequeue(), nullptr);
    EXPECT_EQ(empty.Head(), nullptr);
    EXPECT_EQ(empty.Tail(), nullptr);
}

TEST_F(DsSequence, QueueTextCarriesEverySlotAndCopyKeepsTheLast)
{
    CDS_Queue queue;
    Value one(1.0), hi("hi");
    // The dequeue moves only the head, so the 1 stays in slot 0 and is written out with the rest.
    queue.Enqueue(one.v);
    queue.Enqueue(hi.v);
    queue.Dequeue();
    std::string text = TextOf(queue);
    // header, tail 2, head 1, capacity 16, then 16 slots
    EXPECT_EQ(text.substr(0, 32), "C9000000"
                                  "02000000"
                                  "01000000"
                                  "10000000");
    // Each slot takes 4 + 8 + 4 = 16 bytes, and hi adds 2. That makes 258 bytes, or 516 hex digits
    // after the 32 of the head, 548 in all.
    EXPECT_EQ(text.size(), 32 + 2 * (16 * 16 + 2));
    CDS_Queue back;
    ASSERT_TRUE(back.ReadFromString(text.c_str()));
    EXPECT_EQ(back.Size(), 1);
    EXPECT_STREQ(back.Head()->GetString(), "hi");
    // Equal texts mean that head, tail, capacity and the already dequeued slot were restored too,
    // not just the live entry.
    EXPECT_EQ(TextOf(back), text);

    CDS_Queue full;
    for (int i = 0; i < 16; ++i) {
        Value v{double(i)};
        full.Enqueue(v.v);
    }
    // The tail sits at the very end of the array, so the last value is in the last slot, which a
    // copy that stops one short would miss.
    ASSERT_EQ(full.TailIndex(), full.Capacity());
    CDS_Queue copy;
    copy.Assign(full);
    EXPECT_EQ(copy.Tail()->real, 15.0);
    EXPECT_EQ(copy.Size(), 16);
}

TEST_F(DsSequence, ListPositions)
{
    CDS_List list;
    Value a(1.0), b(2.0), c(3.0);
    // The list grows from 1 to 1, 2 and then to 3, 1, 2; the inserts at 3 and -1 change nothing.
    list.Add(a.v);
    list.Insert(1, b.v);   // equal to the size: appends
    list.Insert(3, c.v);   // size + 1: nothing
    list.Insert(-1, c.v);  // nothing
    list.Insert(0, c.v);
    EXPECT_EQ(Reals(list), (std::vector<double>{3, 1, 2}));
    // Replace accepts existing positions only. Index 3 equals the size, where Insert would append
    // but Replace does nothing.
    list.Replace(2, a.v);
    list.Replace(3, a.v);
    EXPECT_EQ(Reals(list), (std::vector<double>{3, 1, 1}));
    list.Delete(0);
    list.Delete(5);
    EXPECT_EQ(Reals(list), (std::vector<double>{1, 1}));
    EXPECT_EQ(list.GetValue(2), nullptr);
    EXPECT_EQ(list.GetValue(-1), nullptr);

    CDS_List one;
    one.Add(a.v);
    // Index 1 equals the size of this list, so the delete must leave the single entry alone.
    one.Delete(1);
    EXPECT_EQ(one.Size(), 1);
    one.Delete(0);
    EXPECT_TRUE(one.Empty());
}

TEST_F(DsSequence, ListFindUsesTheMatchRule)
{
    CDS_List list;
    // Floats near 1 lie about 0.0000001 apart, so 1.00000001 rounds to exactly 1 as a float.
    Value one(1.0), text1("1"), near(1.00000001), absent = Value::Absent();
    list.Add(one.v);
    list.Add(absent.v);
    EXPECT_EQ(list.Find(text1.v), -1) << "the text 1 does not match the real 1";
    // Comparing with a text must not convert the stored real on the way.
    EXPECT_EQ(list.GetValue(0)->kind, VALUE_REAL);
    EXPECT_EQ(list.Find(near.v), 0) << "reals that round to the same float match";
    EXPECT_EQ(list.Find(absent.v), -1) << "an absent text matches nothing";
    // The list has not changed since the successful search, so this miss comes from the precision
    // alone.
    DS_SetPrecision(0);
    EXPECT_EQ(list.Find(one.v), -1) << "precision 0 makes no two reals match";
}

TEST_F(DsSequence, ListSortIsStableAscendingAndReversesTiesDescending)
{
    CDS_List list;
    for (double d : {3.0, 1.0, 2.0}) {
        Value v(d);
        list.Add(v.v);
    }
    list.Sort(true);
    EXPECT_EQ(Reals(list), (std::vector<double>{1, 2, 3}));

    // 1 and 1.000000001 are equal under the precision: ascending keeps their order.
    CDS_List ties;
    for (double d : {1.0, 1.000000001, 0.5}) {
        Value v(d);
        ties.Add(v.v);
    }
    ties.Sort(true);
    EXPECT_EQ(Reals(ties), (std::vector<double>{0.5, 1.0, 1.000000001}));
    // A stable descending sort would leave 1.0 in front of its equal. The result is instead the
    // ascending order read backwards.
    ties.Sort(false);
    EXPECT_EQ(Reals(ties), (std::vector<double>{1.000000001, 1.0, 0.5})) << "descending reverses equal elements";

    CDS_List mixed;
    // Texts and reals are mixed on purpose. No order is expected of them, only that two texts are
    // still texts afterwards.
    Value s("b"), r(2.0), t("a"), q(1.0);
    for (Value* v : {&s, &r, &t, &q}) mixed.Add(v->v);
    mixed.Sort(true);
    int strings = 0;
    for (int i = 0; i < mixed.Size(); ++i) strings += mixed.GetValue(i)->kind == VALUE_STRING;
    EXPECT_EQ(strings, 2) << "sorting never changes a kind";
}

TEST_F(DsSequence, ShuffleDrawsTwoNumbersPerSwapFromTheGenerator)
{
    CDS_List list;
    for (int i = 0; i < 10; ++i) {
        Value v{double(i)};
        list.Add(v.v);
    }
    // Seeding fixes the numbers the shuffle draws, so that the loop below can repeat its swaps on
    // a plain vector.
    InitRandom(1234);
    list.Shuffle();
    std::vector<double> expected;
    for (int i = 0; i < 10; ++i) expected.push_back(i);
    // The shuffle has moved the generator on, so the same seed has to be set again before the
    // replay.
    InitRandom(1234);
    // Ten elements get 80 swaps, eight for each, and every swap draws two positions below 10. That
    // is 160 numbers.
    for (int i = 0; i < 80; ++i) {
        // The first position is drawn completely before the second, since declarators are
        // evaluated in order. Swapping the two would not change a swap, but leaving one out would
        // shift every later draw.
        int a = static_cast<int>(KVRandom(10)), b = static_cast<int>(KVRandom(10));
        std::swap(expected[a], expected[b]);
    }
    EXPECT_EQ(Reals(list), expected);

    CDS_List one;
    Value v(7.0);
    one.Add(v.v);
    InitRandom(5);
    one.Shuffle();
    // After eight swaps of two draws each, this is the 17th number from the seed. The loop below
    // skips 16 numbers to reach the same one.
    uint32_t next = KVRandom();
    InitRandom(5);
    for (int i = 0; i < 16; ++i) KVRandom();
    EXPECT_EQ(next, KVRandom()) << "a one-element list still draws 16 numbers";
    EXPECT_EQ(one.GetValue(0)->real, 7.0);
}

TEST_F(DsSequence, ListTextRoundTripAndForeignHeaders)
{
    CDS_List list;
    Value one(1.0), hi("hi");
    list.Add(one.v);
    list.Add(hi.v);
    std::string text = TextOf(list);
    // The word 2D010000 is 301 in little-endian order. Apart from this header the layout is that
    // of a stack.
    EXPECT_EQ(text, std::string("2D010000"
                                "02000000") +
                        kReal1 + kTextHi);
    CDS_List back;
    ASSERT_TRUE(back.ReadFromString(text.c_str()));
    EXPECT_EQ(TextOf(back), text);

    CDS_Stack stack;
    stack.Push(one.v);
    std::string before = TextOf(stack);
    // The header decides before anything is replaced, so a refused text leaves the stack as it
    // was.
    EXPECT_FALSE(stack.ReadFromString(text.c_str())) << "a stack refuses a list's text";
    EXPECT_EQ(TextOf(stack), before);
    CDS_Queue queue;
    EXPECT_FALSE(queue.ReadFromString(text.c_str()));
    // Here the text is a stack's, with header 101, and the list must keep its two entries.
    EXPECT_FALSE(back.ReadFromString(before.c_str()));
    EXPECT_EQ(back.Size(), 2);
}
