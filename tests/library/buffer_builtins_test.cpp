// The buffer built-ins: the id table, the checks of every binding and their
// messages, and the round trips scripts make through files and Base64.
#include "library_fixture.h"

#include "library/buffer_table.h"
#include "script/buffer.h"

namespace {

// The tests call the built-ins by name with script values, as a script would, and look into
// g_BufferTable only where the result alone can't show what happened. A test passes its messages
// through ExpectMessages or Reported and then uses Quiet to show that nothing else was reported.
class BufferBuiltins : public LibraryTest {
protected:
    void TearDown() override
    {
        // The id table is global, so buffers left here would still hold their slots in the next
        // test and shift the ids it gets.
        Buffer_Reset();
        LibraryTest::TearDown();
    }
    // Goes through the binding, not a constructor, so the argument checks run as well. A failed
    // check comes back as -1 in place of an id.
    static int Create(int size, int format = eBuffer_Format_Grow, int alignment = 1)
    {
        return static_cast<int>(Real("buffer_create", {size, format, alignment}));
    }
};

TEST_F(BufferBuiltins, IdsReuseTheLowestSlotAndTheTableDoubles)
{
    // Declarators are evaluated from left to right, so the three ids are taken in the order a, b,
    // c.
    int a = Create(4), b = Create(4), c = Create(4);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    Real("buffer_delete", {b});
    EXPECT_EQ(Create(4), b);
    // Frees every slot, including ones that hold no buffer, so that the ids below start from 0
    // again.
    for (int id = 0; id < g_BufferTable.g_BufferCount; ++id) FreeIBuffer(id);

    std::vector<int> ids;
    // Thirty-two buffers in an emptied table take the ids 0 to 31.
    for (int i = 0; i < 32; ++i) ids.push_back(Create(1));
    EXPECT_EQ(ids.back(), 31);
    // g_BufferCount is the number of slots, not of live buffers. With 0 to 31 in use, the next id
    // can equal the count only if the table had exactly 32 slots and was full, so this create is
    // the one that enlarges it to 64 or more.
    int before = g_BufferTable.g_BufferCount;
    EXPECT_EQ(Create(1), before);
    EXPECT_GE(g_BufferTable.g_BufferCount, 2 * before);
    // Valid ids run from 0 to the slot count minus one. The two nearest values outside that range
    // answer null.
    EXPECT_EQ(GetIBuffer(-1), nullptr);
    EXPECT_EQ(GetIBuffer(g_BufferTable.g_BufferCount), nullptr);
    EXPECT_TRUE(Quiet());
}

TEST_F(BufferBuiltins, CreateChecksItsArguments)
{
    // A row holds the function, its arguments, the expected message and the result left behind.
    // Sizes are cut to whole numbers before the test, so 0.5 counts as 0 and is refused, and
    // 2147483648 is one more than an int can hold. An alignment must lie between 1 and 1024.
    ExpectMessages({
        {"buffer_create", {0, 0, 1}, "buffer_create: Illegal size", -1},
        {"buffer_create", {0.5, 0, 1}, "buffer_create: Illegal size", -1},
        {"buffer_create", {-3, 0, 1}, "buffer_create: Illegal size", -1},
        {"buffer_create", {2147483648.0, 0, 1}, "buffer_create: Illegal size", -1},
        {"buffer_create", {16, 0, 2048}, "buffer_create: Illegal alignment size", -1},
        {"buffer_create", {16, 0, 0}, "buffer_create: Illegal alignment size", -1},
        {"buffer_create", {"16", 0, 1}, "buffer_create: Illegal argument type", -1},
        {"buffer_create", {16, 0}, "buffer_create: Illegal argument count", -1},
    });
    // Cut to 1, so it passes where 0.5 above did not.
    int id = static_cast<int>(Real("buffer_create", {1.5, 0, 1}));
    ASSERT_GE(id, 0);
    EXPECT_EQ(Real("buffer_get_size", {id}), 1);
    // The format decides which class is created.
    int fast = Create(4, eBuffer_Format_Fast, 1);
    EXPECT_NE(dynamic_cast<Buffer_Fast*>(GetIBuffer(fast)), nullptr);
    // An unknown format is accepted and gives the standard class, and an alignment of 3 is rounded
    // up to 4.
    int odd = Create(4, 77, 3);
    EXPECT_NE(dynamic_cast<Buffer_Standard*>(GetIBuffer(odd)), nullptr);
    EXPECT_EQ(GetIBuffer(odd)->m_Alignment, 4);
    EXPECT_TRUE(Quiet());
}

// Every binding that takes an id checks count, then kinds, then the id.
TEST_F(BufferBuiltins, CommonChecksAndPresets)
{
    int id = Create(8);
    // Stands for a stale id below. No later call may create a buffer, because it would take this
    // lowest free slot and make the id valid again.
    int gone = Create(8);
    Real("buffer_delete", {gone});
    EXPECT_TRUE(Quiet());
    Real("buffer_delete", {gone});  // a deleted id is ignored silently
    Real("buffer_delete", {-7});
    EXPECT_TRUE(Quiet());

    // The last column is the result a binding presets before its checks, and it differs between
    // them: a failed buffer_read leaves 0, a failed buffer_seek leaves -1.
    ExpectMessages({
        {"buffer_get_size", {gone}, "Illegal Buffer Index", -1},
        {"buffer_get_size", {}, "Illegal argument count", -1},
        {"buffer_get_size", {"0"}, "Illegal argument type", -1},
        {"buffer_tell", {99}, "Illegal Buffer Index", -1},
        {"buffer_write", {id, eBuffer_U8}, "Illegal argument count", -1},
        {"buffer_write", {id, "1", 3}, "Illegal argument type", -1},
        {"buffer_write", {gone, 1, 3}, "Illegal Buffer Index", -1},
        {"buffer_read", {gone, 1}, "Illegal Buffer Index", 0},
        {"buffer_poke", {id, 0, eBuffer_String, "x"}, "Illegal argument type", 0},
        {"buffer_peek", {id, "0", 1}, "Illegal argument type", 0},
        {"buffer_seek", {gone, 0, 0}, "Illegal Buffer Index", -1},
        {"buffer_save", {id, 5}, "Illegal argument type", 0},
        {"buffer_save_ext", {id, "f", "0", 1}, "Illegal argument type", 0},
        {"buffer_load", {3}, "Illegal argument type", -1},
        {"buffer_load_ext", {id, 1, 0}, "Illegal argument type", 0},
        {"buffer_copy", {gone, 0, 1, id, 0}, "Illegal Source Buffer Index", 0},
        {"buffer_copy", {id, 0, 1, gone, 0}, "Illegal Destination Buffer Index", 0},
        {"buffer_copy", {id, 0, 1, id, 0}, "Source and Destination buffers can't be the same", 0},
        {"buffer_fill", {id, 0, eBuffer_U8, "x", 4}, "Illegal argument type", 0},
        {"buffer_resize", {id, 0}, "buffer_resize: Illegal size", 0},
        {"buffer_resize", {id, 3e9}, "buffer_resize: Illegal size", 0},
        {"buffer_base64_encode", {gone, 0, -1}, "Illegal Buffer Index", -1},
        {"buffer_base64_decode", {4}, "Illegal argument type", -1},
        {"buffer_base64_decode_ext", {id, 4, 0}, "Illegal argument type", 0},
        {"buffer_sizeof", {"1"}, "Illegal argument type", -1},
        {"buffer_get_surface", {}, "Error in buffer_get_surface(): Not yet implemented.", -1},
        {"buffer_set_surface", {1, 2, 3, 4, 5}, "Error in buffer_set_surface(): Not yet implemented.", -1},
    });
    // The digests preset a string without text.
    for (const char* name : {"buffer_md5", "buffer_sha1"}) {
        // The result is already of the string kind when the id check fails, but it carries no
        // text, so a script gets neither a number nor a digest.
        Result r = Call(name, {gone, 0, -1});
        EXPECT_TRUE(r.IsString());
        EXPECT_FALSE(r.hasText);
        EXPECT_TRUE(Reported("Illegal Buffer Index"));
    }
    // The refused resizes to 0 and 3e9 must not have touched the buffer.
    EXPECT_EQ(Real("buffer_get_size", {id}), 8);
}

TEST_F(BufferBuiltins, WriteReadSeekPeekPoke)
{
    int fixed = Create(4, eBuffer_Format_Fixed, 1);
    // The number is 0xDDCCBBAA and is stored low byte first, as AA BB CC DD.
    EXPECT_EQ(Real("buffer_write", {fixed, eBuffer_U32, 3721182122.0}), 0);
    EXPECT_EQ(Real("buffer_write", {fixed, eBuffer_U8, 1}), -2);
    // Room is tested before the type. A full buffer therefore answers -2 even for F16, which gives
    // -1 when there is space.
    EXPECT_EQ(Real("buffer_write", {fixed, eBuffer_F16, 1}), -2);
    EXPECT_EQ(Real("buffer_tell", {fixed}), 4);
    EXPECT_EQ(Real("buffer_seek", {fixed, eBuffer_Start, 0}), 0);
    // Takes AA BB and leaves the position at 2, where the peeks and the poke below don't move it.
    EXPECT_EQ(Real("buffer_read", {fixed, eBuffer_U16}), 0xBBAA);
    EXPECT_EQ(Real("buffer_peek", {fixed, 3, eBuffer_U8}), 0xDD);
    EXPECT_EQ(Real("buffer_peek", {fixed, 3, eBuffer_String}), 0);
    // Stored as the byte 0xFF, which reads as 255 when taken as unsigned.
    Real("buffer_poke", {fixed, 0, eBuffer_S8, -1});
    EXPECT_EQ(Real("buffer_peek", {fixed, 0, eBuffer_U8}), 255);
    // Only two bytes are left from position 2, so a four-byte read fails and gives 0.
    EXPECT_EQ(Real("buffer_read", {fixed, eBuffer_U32}), 0);  // past the end
    // Offset 0 from the end is the last byte, not the place after it.
    EXPECT_EQ(Real("buffer_seek", {fixed, eBuffer_End, 0}), 3);

    int grow = Create(1);
    // Takes six bytes with the closing zero. The double adds eight, so the one-byte buffer has to
    // grow on the way to position 14.
    EXPECT_EQ(Real("buffer_write", {grow, eBuffer_String, "hello"}), 0);
    EXPECT_EQ(Real("buffer_write", {grow, eBuffer_F64, 2.25}), 0);
    EXPECT_EQ(Real("buffer_write", {grow, 99, 1}), -1);
    Real("buffer_seek", {grow, eBuffer_Start, 0});
    EXPECT_EQ(Text("buffer_read", {grow, eBuffer_String}), "hello");
    EXPECT_EQ(Real("buffer_read", {grow, eBuffer_F64}), 2.25);
    // The position was 14, beyond the new size, so the resize puts it back to 0.
    Real("buffer_resize", {grow, 3});
    EXPECT_EQ(Real("buffer_get_size", {grow}), 3);
    EXPECT_EQ(Real("buffer_tell", {grow}), 0);
    EXPECT_EQ(Real("buffer_sizeof", {eBuffer_String}), 0);
    EXPECT_EQ(Real("buffer_sizeof", {eBuffer_F16}), 2);
    EXPECT_EQ(Real("buffer_sizeof", {eBuffer_F64}), 8);
    EXPECT_EQ(Real("buffer_sizeof", {0}), 0);
    EXPECT_TRUE(Quiet());
}

TEST_F(BufferBuiltins, CopyFillDigestAndBase64)
{
    int src = Create(3, eBuffer_Format_Fixed, 1);
    for (char c : std::string("abc")) Real("buffer_write", {src, eBuffer_U8, c});
    // A size of -1 means up to the end, here the same three bytes as the explicit 3 below.
    EXPECT_EQ(Text("buffer_md5", {src, 0, -1}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Text("buffer_sha1", {src, 0, 3}), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Text("buffer_base64_encode", {src, 0, -1}), "YWJj");

    int dst = Create(1);
    // Two bytes placed at offset 3 end at 5, and a copy grows the target to exactly that size.
    Real("buffer_copy", {src, 1, 2, dst, 3});
    EXPECT_EQ(Real("buffer_get_size", {dst}), 5);
    EXPECT_EQ(Real("buffer_peek", {dst, 4, eBuffer_U8}), 'c');

    int filled = Create(10, eBuffer_Format_Fixed, 1);
    // Ten bytes hold two whole U32 values. The last two stay zero, which gives the "AAA==" at the
    // end of the text.
    Real("buffer_fill", {filled, 0, eBuffer_U32, 0x01010101, -1});
    EXPECT_EQ(Text("buffer_base64_encode", {filled, 0, -1}), "AQEBAQEBAQEAAA==");

    int decoded = static_cast<int>(Real("buffer_base64_decode", {"AQID"}));
    ASSERT_GE(decoded, 0);
    EXPECT_EQ(Real("buffer_get_size", {decoded}), 3);
    EXPECT_EQ(Real("buffer_peek", {decoded, 2, eBuffer_U8}), 3);
    // The text decodes to the single byte 0xFF, written to the last place of the buffer.
    Real("buffer_base64_decode_ext", {filled, "/w==", 9});
    EXPECT_EQ(Real("buffer_peek", {filled, 9, eBuffer_U8}), 255);
    int empty = static_cast<int>(Real("buffer_base64_decode", {""}));
    EXPECT_EQ(Real("buffer_get_size", {empty}), 0);
    EXPECT_TRUE(Quiet());
}

TEST_F(BufferBuiltins, SaveAndLoadFiles)
{
    int id = Create(4, eBuffer_Format_Fixed, 1);
    // Low byte first, this is the text "abcd".
    Real("buffer_write", {id, eBuffer_U32, 0x64636261});
    Real("buffer_save", {id, "saves/abcd.bin"});
    EXPECT_EQ(Get(SaveFolder() + "/saves/abcd.bin"), "abcd");
    // Offset 1 and size 2 select "bc".
    Real("buffer_save_ext", {id, "mid.bin", 1, 2});
    EXPECT_EQ(Get(SaveFolder() + "/mid.bin"), "bc");

    int loaded = static_cast<int>(Real("buffer_load", {"saves/abcd.bin"}));
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(Real("buffer_get_size", {loaded}), 4);
    EXPECT_EQ(GetIBuffer(loaded)->m_Format, eBuffer_Format_Grow);
    // The two bytes land at offset 3, replacing the 'd' and growing the buffer from 4 to 5, so it
    // holds "abcbc".
    Real("buffer_load_ext", {loaded, "mid.bin", 3});
    EXPECT_EQ(Real("buffer_get_size", {loaded}), 5);
    EXPECT_EQ(Text("buffer_base64_encode", {loaded, 0, -1}), "YWJjYmM=");
    // Loading a missing file into an existing buffer reports nothing, unlike buffer_load below.
    Real("buffer_load_ext", {loaded, "missing.bin", 0});
    EXPECT_TRUE(Quiet());

    // Shipped files load from the bundle.
    Put(m_game + "/data/level.bin", "L");
    int level = static_cast<int>(Real("buffer_load", {"data/level.bin"}));
    ASSERT_GE(level, 0);
    EXPECT_EQ(Real("buffer_peek", {level, 0, eBuffer_U8}), 'L');

    int before = g_BufferTable.g_BufferCount;
    EXPECT_EQ(Real("buffer_load", {"missing.bin"}), -1);
    EXPECT_TRUE(Reported("Cannot load buffer file"));
    // A web address fails with the same message as a missing file.
    EXPECT_EQ(Real("buffer_load", {"http://example.com/abcd.bin"}), -1);
    EXPECT_TRUE(Reported("Cannot load buffer file"));
    // Neither failed load may enlarge the id table.
    EXPECT_EQ(g_BufferTable.g_BufferCount, before);
}

}  // namespace
