// Priority queues: scan tie-breaks, removal by moving the last entry, mixed
// priorities and the text form with header 501.
#include "ds_fixture.h"
#include "foundation/memory_manager.h"
#include "library/ds_priority.h"

namespace {

// Taking Value parameters lets the tests pass texts and numbers directly. The value comes first
// and its priority second.
void Add(CDS_Priority& queue, Value value, Value priority) { queue.Add(value.v, priority.v); }

// Turns the removed entry into text so that one comparison serves both kinds. A real goes through
// std::to_string with six decimals, so the result of an empty queue reads 0.000000.
std::string Take(CDS_Priority& queue, bool maximum)
{
    Value out;
    if (maximum)
        queue.DeleteMax(out.v);
    else
        queue.DeleteMin(out.v);
    return out.IsString() ? out.Text() : std::to_string(out.Real());
}

}  // namespace

using DsPriority = DsTest;

TEST_F(DsPriority, TiesGoToTheEarliestPosition)
{
    CDS_Priority queue;
    // The positions are a 0, b 1, c 2. Taking b at priority 1 moves the last entry, c, into
    // position 1, while a stays at 0 and leaves last with priority 2.
    Add(queue, "a", 2.0);
    Add(queue, "b", 1.0);
    Add(queue, "c", 1.0);
    EXPECT_EQ(Take(queue, false), "b");
    EXPECT_EQ(Take(queue, false), "c") << "c moved into b's position";
    EXPECT_EQ(Take(queue, false), "a");
    EXPECT_EQ(Take(queue, false), std::to_string(0.0)) << "an empty queue yields real 0";

    CDS_Priority max;
    // The two entries of priority 3 sit at positions 1 and 2, so the maximum scan stays with
    // position 1.
    Add(max, "one", 1.0);
    Add(max, "first", 3.0);
    Add(max, "second", 3.0);
    EXPECT_STREQ(max.FindMax()->GetString(), "first");
    EXPECT_EQ(Take(max, true), "first");

    CDS_Priority close;
    Add(close, "early", 1.0);
    // A difference of 0.00000001 counts as a tie, so both scans stay at position 0 although the
    // second priority is larger.
    Add(close, "late", 1.00000001);
    EXPECT_STREQ(close.FindMin()->GetString(), "early");
    EXPECT_STREQ(close.FindMax()->GetString(), "early");
}

TEST_F(DsPriority, UnrankedPrioritiesMoveOnlyTheMaximumScan)
{
    CDS_Priority two;
    // A text priority cannot be ranked against 5. The maximum scan steps onto such an entry, while
    // the minimum scan stays where it is.
    Add(two, "five", 5.0);
    Add(two, "b", "b");
    EXPECT_STREQ(two.FindMax()->GetString(), "b");
    EXPECT_STREQ(two.FindMin()->GetString(), "five");

    CDS_Priority three;
    // The maximum scan goes from 5 to the text, then from the text to 3, because neither step can
    // be ranked; it ends on 3 although 5 is larger. The minimum scan passes over the text and
    // moves from 5 to 3 as usual.
    Add(three, "five", 5.0);
    Add(three, "b", "b");
    Add(three, "three", 3.0);
    EXPECT_STREQ(three.FindMax()->GetString(), "three");
    EXPECT_STREQ(three.FindMin()->GetString(), "three");
    Value b("b");
    EXPECT_EQ(three.Find(b.v)->kind, VALUE_STRING) << "a scan never changes a priority's kind";
}

TEST_F(DsPriority, FindChangeAndDeleteByValue)
{
    CDS_Priority queue;
    // The priorities by position are x 4, y 5, x 6, z 7. The repeated x shows that Find, Change
    // and Delete act on the first match only.
    Add(queue, "x", 4.0);
    Add(queue, "y", 5.0);
    Add(queue, "x", 6.0);
    Add(queue, "z", 7.0);
    Value x("x"), w("w"), nine(9.0);
    EXPECT_EQ(queue.Find(x.v)->real, 4.0) << "the first entry's priority";
    EXPECT_EQ(queue.Find(w.v), nullptr);
    // The value w is not in the queue, so this adds nothing; the size check below would otherwise
    // see one entry more.
    queue.Change(w.v, nine.v);
    queue.Change(x.v, nine.v);
    EXPECT_EQ(queue.Find(x.v)->real, 9.0);
    // The queue is now z 7, y 5, x 6, so the remaining x answers with 6, the minimum is y and the
    // maximum is z.
    queue.Delete(x.v);  // z moves into position 0
    EXPECT_EQ(queue.Size(), 3);
    EXPECT_EQ(queue.Find(x.v)->real, 6.0);
    EXPECT_STREQ(queue.FindMin()->GetString(), "y");
    EXPECT_STREQ(queue.FindMax()->GetString(), "z");
    CDS_Priority empty;
    EXPECT_EQ(empty.FindMin(), nullptr);
    EXPECT_EQ(empty.FindMax(), nullptr);
}

TEST_F(DsPriority, TextFormAndCapacityAfterReading)
{
    CDS_Priority queue;
    Add(queue, "hi", 1.0);
    char* text = nullptr;
    queue.WriteToString(text);
    // The numbers are little-endian: F5010000 is 501 and the next word is the count, 1. The
    // priority record comes before the value record, so real 1 is followed by the text hi, whose
    // two bytes are 6869.
    EXPECT_STREQ(text, "F5010000"
                       "01000000"
                       "00000000"
                       "000000000000F03F"
                       "00000000"
                       "01000000"
                       "0000000000000000"
                       "02000000"
                       "6869");
    CDS_Priority big;
    // Twenty entries outgrow the first 16 slots, so the queue holds 32 before the read replaces
    // everything.
    for (int i = 0; i < 20; ++i) Add(big, double(i), double(i));
    ASSERT_EQ(big.Capacity(), 32);
    ASSERT_TRUE(big.ReadFromString(text));
    EXPECT_EQ(big.Size(), 1);
    EXPECT_EQ(big.Capacity(), 1) << "both capacities become the count read";
    Add(big, "next", 2.0);
    // The single slot is full, so the next entry adds 16 slots to it: 1 + 16 = 17.
    EXPECT_EQ(big.Capacity(), 17);
    EXPECT_STREQ(big.FindMax()->GetString(), "next");
    char* again = nullptr;
    CDS_Priority back;
    back.ReadFromString(text);
    back.WriteToString(again);
    EXPECT_STREQ(again, text);
    MemoryManager::Free(text);
    MemoryManager::Free(again);

    CDS_Priority copy;
    // The source holds hi at 1 and next at 2 in 17 slots; the copy has to carry both entries with
    // their priorities.
    copy.Assign(big);
    EXPECT_EQ(copy.Size(), 2);
    EXPECT_STREQ(copy.FindMin()->GetString(), "hi");
}
