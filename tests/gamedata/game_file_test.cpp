// The bounds-checked view over a loaded game file.
#include "foundation/game_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Lays the words out with the lowest byte first, whatever the host's byte order: 0x04030201
// becomes 1, 2, 3, 4.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
    return out;
}

TEST(GameFileView, TypedReadsInsideAndOutside)
{
    std::vector<uint8_t> data = Words({0x04030201, 0xFFFFFFFE});
    GameFileView v(data.data(), uint32_t(data.size()));
    EXPECT_EQ(v.u8(0), 1);
    // Offset 1 is unaligned; the bytes 2 and 3 found there give 0x0302.
    EXPECT_EQ(v.u16(1), 0x0302);
    EXPECT_EQ(v.u32(0), 0x04030201u);
    EXPECT_EQ(v.s32(4), -2);
    // The second word is stored as FE FF FF FF, so its first two bytes alone, 0xFFFE, are also -2
    // when signed.
    EXPECT_EQ(v.s16(4), -2);
    EXPECT_FALSE(v.Failed());

    // Each read that leaves the block gives 0 and a fault; the first fault is kept.
    EXPECT_EQ(v.u32(5), 0u);
    EXPECT_TRUE(v.Failed());
    std::string first = v.FaultText();
    EXPECT_NE(first.find("offset 5"), std::string::npos) << first;
    // All three reads cross the end of the 8 bytes: u16 at 7 needs byte 8, u8 at 8 is the first
    // byte outside, and f64 at 1 needs bytes 1 to 8.
    EXPECT_EQ(v.u16(7), 0);
    EXPECT_EQ(v.u8(8), 0);
    EXPECT_EQ(v.f64(1), 0.0);
    EXPECT_EQ(v.FaultText(), first);
    // Offsets near 2^32 must not wrap around.
    v.ClearFault();
    // In 32 bits 0xFFFFFFFE + 4 is 2, which would pass a check that compares the sum with the
    // size.
    EXPECT_EQ(v.u32(0xFFFFFFFE), 0u);
    EXPECT_TRUE(v.Failed());
}

TEST(GameFileView, StringsNeedTheirTerminatorAndZeroMeansNone)
{
    std::vector<uint8_t> data = {'F', 'O', 'R', 'M', 'a', 'b', 0, 'c', 'd'};
    GameFileView v(data.data(), uint32_t(data.size()));
    EXPECT_EQ(v.String(0), nullptr);  // a stored 0 is no text, not the file's start
    EXPECT_FALSE(v.Failed());
    ASSERT_NE(v.String(4), nullptr);
    EXPECT_STREQ(v.String(4), "ab");
    EXPECT_EQ(v.String(7), nullptr);  // runs to the end without a NUL
    EXPECT_TRUE(v.Failed());
    v.ClearFault();
    // Offset 9 equals the size, so there is not even a first character. The fault was cleared
    // above so that this read has to raise its own.
    EXPECT_EQ(v.String(9), nullptr);
    EXPECT_TRUE(v.Failed());
}

TEST(GameFileView, ContextNamesWhereTheFaultIs)
{
    std::vector<uint8_t> data(4);
    GameFileView v(data.data(), 4);
    v.SetContext("chunk SPRT");
    v.u32(2);
    EXPECT_NE(v.FaultText().find("(chunk SPRT)"), std::string::npos) << v.FaultText();
}

TEST(GameFileView, WritesStayInside)
{
    std::vector<uint8_t> data(6);
    GameFileView v(data.data(), 6);
    // Bytes 2 to 5 end exactly at the block's end, the last place where a word fits.
    v.PutU32(2, 0xAABBCCDD);
    EXPECT_EQ(v.u32(2), 0xAABBCCDDu);
    v.PutU32(3, 1);
    EXPECT_TRUE(v.Failed());
    // The refused write at 3 needed byte 6. It must change nothing at all: storing just the bytes
    // that fit would have altered this word.
    EXPECT_EQ(v.u32(2), 0xAABBCCDDu);
    v.ClearFault();
    v.PutU16(4, 0x1234);
    EXPECT_EQ(v.u16(4), 0x1234);
}

TEST(KVOffsetList, ChecksCountAndEntries)
{
    // Word 0 is filler, so the body starts at offset 4. Three entries need 4 + 12 = 16 bytes of a
    // 12-byte body. The huge count times 4 is 2^32, which wraps to 0 in 32 bits and would seem to
    // fit.
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        uint32_t bodySize;  // bytes of the body, from word 1
        bool ok;
    } cases[] = {
        {"empty list", {0xDEAD, 0}, 4, true},
        {"two entries, one a gap", {0xDEAD, 2, 0, 4}, 12, true},
        {"count past the body", {0xDEAD, 3, 0, 4}, 12, false},
        {"huge count", {0xDEAD, 0x40000000, 0}, 8, false},
        {"entry outside the file", {0xDEAD, 1, 1000}, 8, false},
        {"body too small for a count", {0xDEAD, 0}, 2, false},
        {"body past the file", {0xDEAD, 0}, 400, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data;
        for (uint32_t w : c.words)
            for (int i = 0; i < 4; ++i) data.push_back(uint8_t(w >> (8 * i)));
        GameFileView v(data.data(), uint32_t(data.size()));
        KVOffsetList list;
        EXPECT_EQ(KVOffsetList::Open(v, 4, c.bodySize, list), c.ok) << c.what;
        // A refused list must leave a fault on the view, and an accepted one must leave none.
        EXPECT_EQ(v.Failed(), !c.ok) << c.what;
        if (c.ok && list.Count() == 2) {
            EXPECT_EQ(list.At(0), 0u);
            EXPECT_EQ(list.At(1), 4u);
            // The end is the offset just past the entries: 4 for the start, 4 for the count and 2
            // * 4 for the entries.
            EXPECT_EQ(list.End(), 16u);
        }
    }
}

}  // namespace
