// Script values: copies share their text but behave as independent copies;
// ownership passes through Free, CopyFrom and GetVariable.
#include <gtest/gtest.h>

#include "foundation/memory_manager.h"
#include "script/rvalue.h"

// Exercises the life of a script value as it is made, copied, overwritten and freed. Copies point
// at one counted text block, so each holder has to be freed or overwritten, and the block goes
// away with its last holder. The tests watch this through the count on the block and through the
// number of live allocations.
TEST(RValue, DefaultIsRealZeroAndSixteenBytes)
{
    RValue v;
    EXPECT_EQ(v.kind, VALUE_REAL);
    EXPECT_EQ(v.real, 0.0);
    EXPECT_EQ(v.GetString(), nullptr);
    EXPECT_EQ(sizeof(RValue), 16u);
    // Zero bytes read as the real 0 with no string (arrays grow zero-filled).
    RValue zero;
    std::memset(static_cast<void*>(&zero), 0, sizeof zero);
    EXPECT_EQ(zero.kind, VALUE_REAL);
    EXPECT_EQ(zero.real, 0.0);
}

TEST(RValue, CopySharesTextAndCountsReferences)
{
    RValue a = RValue::String("hello");
    RValue b;
    GetVariable(&b, &a);
    ASSERT_EQ(a.str, b.str) << "a copy shares the immutable text";
    EXPECT_EQ(a.str->m_refCount, 2);
    EXPECT_STREQ(b.GetString(), "hello");
    EXPECT_EQ(b.StringLength(), 5);
    a.Free();
    EXPECT_EQ(a.kind, VALUE_REAL);
    EXPECT_STREQ(b.GetString(), "hello") << "the copy outlives the original";
    EXPECT_EQ(b.str->m_refCount, 1);
    b.Free();
}

TEST(RValue, OverwriteReleasesTheOldTextFirst)
{
    int before = MemoryManager::StandardCount();
    RValue slot = RValue::String("old");
    RValue other = RValue::String("new");
    slot.CopyFrom(other);
    EXPECT_STREQ(slot.GetString(), "new");
    slot.CopyFrom(slot);  // self-assignment keeps the text alive
    EXPECT_STREQ(slot.GetString(), "new");
    // slot gives up its share here and other drops the last one below, which brings the block
    // count back to its starting value.
    slot.SetReal(4.5);
    EXPECT_EQ(slot.kind, VALUE_REAL);
    EXPECT_EQ(slot.real, 4.5);
    other.Free();
    EXPECT_EQ(MemoryManager::StandardCount(), before) << "every text block was released";
}

TEST(RValue, AbsentAndEmptyStringsDiffer)
{
    RValue absent = RValue::String(nullptr);
    RValue empty = RValue::String("");
    EXPECT_EQ(absent.kind, VALUE_STRING);
    EXPECT_EQ(absent.GetString(), nullptr);
    ASSERT_NE(empty.GetString(), nullptr);
    EXPECT_STREQ(empty.GetString(), "");
    EXPECT_EQ(absent.GetReal(), 0.0);
    RValue copy;
    GetVariable(&copy, &absent);
    EXPECT_EQ(copy.kind, VALUE_STRING);
    EXPECT_EQ(copy.GetString(), nullptr);
    // Only empty owns a text block; absent and its copy are strings with a null text and need no
    // release.
    empty.Free();
}
