// The memory stream: growth, typed records, sub-streams (zlib's own output
// included), views, hexadecimal text and files.
#include "file_fixture.h"

#include "foundation/stream.h"

#include <vector>
#include <zlib.h>

namespace {
// Takes the bytes from the start of the block up to the current position, not up to the size. The
// result is the full written content only while the position still stands where the last write
// left it; after a seek back it would be shorter.
std::string Bytes(const CStream& s) { return std::string(s.GetMemory(), static_cast<size_t>(s.GetPosition())); }
}  // namespace

TEST(Stream, GrowthDoublesOrFits)
{
    // A stream made with size 0 holds no block. The first write of 8 fits exactly. Doubling 8 to
    // 16 could not hold 8 + 100 bytes, so the second write grows the block to exactly 108.
    CStream s(0);
    EXPECT_EQ(s.GetMemory(), nullptr);
    char bytes[100] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(s.Write(bytes, 8), 8);
    EXPECT_EQ(s.GetSize(), 8);
    EXPECT_EQ(s.GetPosition(), 8);
    EXPECT_EQ(s.Write(bytes, 100), 100);
    EXPECT_EQ(s.GetSize(), 108);
    EXPECT_EQ(s.GetPosition(), 108);

    // Here doubling is enough: a full 16-byte block that needs one byte more becomes 32, not 17.
    // Size is therefore the room held, while the position tells how much was written.
    CStream t(16);
    t.Write(bytes, 16);
    EXPECT_EQ(t.GetSize(), 16);
    t.Write(bytes, 1);
    EXPECT_EQ(t.GetSize(), 32);
    EXPECT_EQ(t.GetMemory()[20], 0);  // new bytes are zero
    // A null source, a zero count and a negative count are each refused with a return of 0.
    EXPECT_EQ(t.Write(nullptr, 4), 0);
    EXPECT_EQ(t.Write(bytes, 0), 0);
    EXPECT_EQ(t.Write(bytes, -3), 0);
}

TEST(Stream, TypedRecordsRoundTrip)
{
    CStream s(0);
    s.WriteInteger(-2);
    s.WriteReal(3.25);
    s.WriteBoolean(true);
    s.WriteString("hé");
    s.WriteString(nullptr);
    s.WriteString("");
    // Integers take 4 bytes, reals 8, booleans 4, and a string a 4-byte length followed by its
    // bytes without a terminator: 4 + 8 + 4 + (4 + 3) + 4 + 4 = 31. The length is passed to
    // std::string because the data holds zero bytes.
    EXPECT_EQ(Bytes(s), std::string("\xFE\xFF\xFF\xFF"
                                    "\x00\x00\x00\x00\x00\x00\x0A\x40"
                                    "\x01\x00\x00\x00"
                                    "\x03\x00\x00\x00h\xC3\xA9"
                                    "\x00\x00\x00\x00\x00\x00\x00\x00",
                                    31));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadInteger(), -2);
    EXPECT_EQ(s.ReadReal(), 3.25);
    EXPECT_TRUE(s.ReadBoolean());
    // The text comes back as a managed block that the caller has to free.
    char* text = s.ReadString();
    EXPECT_STREQ(text, "hé");
    MemoryManager::Free(text);
    // Starts from a non-null junk pointer, so the check proves that the call overwrites its
    // argument. A null text and an empty one are both stored as length 0, and both read back as
    // null.
    char* none = reinterpret_cast<char*>(1);
    s.ReadString(none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(s.ReadString(), nullptr);
}

TEST(Stream, ReadsPastTheEnd)
{
    CStream s(0);
    s.WriteInteger(10);  // a string record claiming 10 bytes
    s.Write("abc", 3);
    s.WriteInteger(0);
    s.Seek(0, 0);
    CStream data(0);
    // Seven bytes are the 4-byte length word and "abc", so the length still claims 10 while 3
    // bytes follow.
    data.CopyFrom(&s, 7);  // the record without its last bytes
    data.SetPosition(0);
    // Read as data of its own: size is the bytes held.
    CStream reader(0);
    // The block goes in before it holds any data; the copy below fills it through GetMemory. This
    // gives a stream of exactly 7 bytes with its position at the start.
    reader.LoadFromMemory(MemoryManager::Alloc(7), 7);
    std::memcpy(reader.GetMemory(), data.GetMemory(), 7);
    // The claimed 10 is cut to the 3 bytes that remain, and the block is sized for those plus a
    // terminator, 4 in all, not 11.
    char* cut = reader.ReadString();
    EXPECT_STREQ(cut, "abc");
    EXPECT_EQ(MemoryManager::GetSize(cut), 4);
    MemoryManager::Free(cut);
    EXPECT_EQ(reader.GetPosition(), 7);
    // At the end each typed read gives its zero value, and the position stays at 7 instead of
    // moving by the size asked for.
    EXPECT_EQ(reader.ReadInteger(), 0);
    EXPECT_EQ(reader.GetPosition(), 7);
    EXPECT_EQ(reader.ReadReal(), 0.0);
    EXPECT_EQ(reader.ReadString(), nullptr);
    char buffer[4];
    EXPECT_EQ(reader.Read(buffer, 4), 0);
    EXPECT_EQ(reader.Read(nullptr, 4), 0);
    // From position 7 this relative seek asks for -93. Writing there is refused as well as
    // reading.
    reader.Seek(-100, 1);  // a position before the data reads nothing
    EXPECT_EQ(reader.Read(buffer, 4), 0);
    EXPECT_EQ(reader.Write("x", 1), 0);
}

TEST(Stream, SeekAndCopy)
{
    CStream s(10);
    // The second argument picks the origin: 0 the start, 1 the current position, 2 the end of the
    // block. So 10 - 4 = 6, then 6 + 1 = 7, then 2. An unknown origin such as 9 leaves the
    // position alone and returns it.
    EXPECT_EQ(s.Seek(-4, 2), 6);
    EXPECT_EQ(s.Seek(1, 1), 7);
    EXPECT_EQ(s.Seek(2, 0), 2);
    EXPECT_EQ(s.Seek(5, 9), 2);

    CStream source(0);
    source.Write("0123456789", 10);
    source.SetPosition(4);
    CStream all(0);
    all.Write("<", 1);
    // A count of 0 means the whole source from its start, so the position of 4 set above has no
    // effect. The source ends up at 10.
    EXPECT_EQ(all.CopyFrom(&source, 0), 10);
    EXPECT_EQ(Bytes(all), "<0123456789");
    EXPECT_EQ(source.GetPosition(), 10);

    source.SetPosition(2);
    CStream part(0);
    // A positive count starts at the source's own position and moves it on: from 2, three bytes,
    // to 5.
    EXPECT_EQ(part.CopyFrom(&source, 3), 3);
    EXPECT_EQ(Bytes(part), "234");
    EXPECT_EQ(source.GetPosition(), 5);
    EXPECT_FALSE(part.IsView());

    CStream view(0);
    // Only 5 bytes remain after position 5, so the request for 100 is cut to 5. The view points
    // into the source's block and therefore depends on that block staying alive.
    EXPECT_EQ(view.CopyFrom(&source, 100, true), 5);
    EXPECT_TRUE(view.IsView());
    EXPECT_EQ(view.GetMemory(), source.GetMemory() + 5);
    EXPECT_EQ(view.GetSize(), 5);
    EXPECT_EQ(view.GetPosition(), 5);
    EXPECT_EQ(source.GetPosition(), 10);
    view.Write("!", 1);  // growing a view takes a copy; the source is untouched
    EXPECT_FALSE(view.IsView());
    EXPECT_EQ(std::string(view.GetMemory(), 6), "56789!");
    EXPECT_EQ(std::string(source.GetMemory(), 10), "0123456789");
}

TEST(Stream, CompressedSubStreamRoundTrip)
{
    CStream source(0);
    for (int i = 0; i < 5000; ++i) source.WriteInteger(i * 7);
    // A position in the middle shows that packing takes the whole block whatever the position is,
    // and puts the position back afterwards.
    source.SetPosition(1234);
    CStream out(0);
    // The markers 99 and -99 stand on both sides of the packed record. Reading -99 right after it
    // proves that exactly the record's bytes were consumed.
    out.WriteInteger(99);
    testing::internal::CaptureStdout();
    out.WriteStreamC(&source);
    EXPECT_EQ(source.GetPosition(), 1234);
    out.WriteInteger(-99);
    out.SetPosition(0);
    EXPECT_EQ(out.ReadInteger(), 99);
    CStream* back = out.ReadStreamC();
    // The capture ends before the assertions, so that a failing one cannot leave standard output
    // redirected for later tests.
    std::string console = testing::internal::GetCapturedStdout();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPosition(), 0);
    // Sizes are compared, not positions, so the part of the block beyond the last written integer
    // has to survive the round trip too.
    ASSERT_EQ(back->GetSize(), source.GetSize());
    EXPECT_EQ(std::memcmp(back->GetMemory(), source.GetMemory(), static_cast<size_t>(source.GetSize())), 0);
    EXPECT_EQ(out.ReadInteger(), -99);
    EXPECT_EQ(console.find("ZDecompressStream "), 0u);
    EXPECT_NE(console.find("Done ZDecompressStream\n"), std::string::npos);
    CStream::Free(back);

    // Offset 4 lies just behind the marker 99, on the record's length word. Skipping has to land
    // on the same place as reading did.
    out.SetPosition(4);
    out.SkipStreamC();
    EXPECT_EQ(out.ReadInteger(), -99);
}

TEST(Stream, SubStreamWrittenByZlib)
{
    std::string plain;
    for (int i = 0; i < 3000; ++i) plain += "record " + std::to_string(i) + ";";
    // compressBound gives the worst case, and compress2 then replaces packedSize with the real
    // length. The vector keeps its worst-case size, so everything below must count by packedSize
    // and not by packed.size().
    uLongf packedSize = compressBound(plain.size());
    std::vector<Bytef> packed(packedSize);
    ASSERT_EQ(compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 9),
              Z_OK);
    // The record is a 4-byte packed length followed by an ordinary zlib stream.
    CStream record(0);
    record.WriteInteger(static_cast<int32_t>(packedSize));
    record.Write(packed.data(), static_cast<int>(packedSize));
    record.SetPosition(0);
    testing::internal::CaptureStdout();
    CStream* back = record.ReadStreamC();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ZDecompressStream " + std::to_string(packedSize) + "\nDone ZDecompressStream\n");
    ASSERT_NE(back, nullptr);
    // The unpacked stream's size is the exact length of the plain text, with no spare room at its
    // end.
    EXPECT_EQ(std::string(back->GetMemory(), static_cast<size_t>(back->GetSize())), plain);
    CStream::Free(back);
    EXPECT_EQ(record.GetPosition(), static_cast<int64_t>(4 + packedSize));

    // Damaged, cut short or empty sub-streams give null.
    for (int damage = 0; damage < 3; ++damage) {
        CStream bad(0);
        // Case 0 flips bits in the middle byte, case 1 keeps only half of the data, and case 2
        // stores length 0 with no data. In case 1 the length word matches the shortened data, so
        // the failure has to come from the zlib stream ending early.
        int n = damage == 1 ? static_cast<int>(packedSize) / 2 : static_cast<int>(packedSize);
        bad.WriteInteger(damage == 2 ? 0 : n);
        std::vector<Bytef> bytes(packed.begin(), packed.begin() + n);
        if (damage == 0) bytes[n / 2] ^= 0x55;
        if (damage != 2) bad.Write(bytes.data(), n);
        bad.SetPosition(0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(bad.ReadStreamC(), nullptr) << damage;
        // The text is dropped, but the capture must be closed before the next round opens another.
        testing::internal::GetCapturedStdout();
        if (damage == 2) {
            EXPECT_EQ(bad.GetPosition(), 4);
        }
    }
}

TEST(Stream, PlainSubStream)
{
    CStream s(0);
    // The length says 3 while 4 bytes follow, so the sub-stream must stop before "w".
    s.WriteInteger(3);
    s.Write("xyzw", 4);
    s.WriteInteger(0);
    s.SetPosition(0);
    CStream* sub = s.ReadStream();
    EXPECT_EQ(sub->GetSize(), 3);
    EXPECT_EQ(sub->GetPosition(), 0);
    EXPECT_EQ(std::string(sub->GetMemory(), 3), "xyz");
    CStream::Free(sub);
    // Offset 11 is the last byte of the zero integer at 8 to 11, so the length read from there is
    // 0. An empty plain sub-stream gives an empty stream, whereas ReadStreamC gives null for one.
    s.SetPosition(11);
    CStream* empty = s.ReadStream();
    EXPECT_EQ(empty->GetSize(), 0);
    CStream::Free(empty);
    CStream::Free(nullptr);
}

TEST(Stream, HexText)
{
    CStream s(0);
    s.Write("\x00\xAB\x7F", 3);
    char* text = nullptr;
    s.ConvertToString(text);
    EXPECT_STREQ(text, "00AB7F");
    MemoryManager::Free(text);
    // This stream has 8 bytes of room but its position is 0, so the conversion gives null: it
    // covers what lies before the position, not the whole block.
    CStream none(8);
    none.ConvertToString(text);
    EXPECT_EQ(text, nullptr);

    // Text is taken two characters at a time, and a bad pair is dropped as a pair: "01g2ff" loses
    // "g2" and gives 01 FF. Skipping just the "g" would have paired "2f" instead. An odd last
    // digit is dropped, as in "0A1".
    struct Case {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"00ab7f", std::string("\x00\xAB\x7F", 3)},
        {"00AB7F", std::string("\x00\xAB\x7F", 3)},
        // Only well-formed pairs count, and their own bytes are kept.
        {"zz01ff", std::string("\x01\xFF", 2)},
        {"01g2ff", std::string("\x01\xFF", 2)},
        {"0A1", std::string("\x0A", 1)},
        {"xyz", std::string()},
    };
    for (const Case& c : cases) {
        CStream t(0);
        // The old content shows that a conversion replaces the stream instead of appending to it.
        t.Write("old", 3);
        t.ConvertFromString(c.text);
        EXPECT_EQ(t.GetSize(), static_cast<int64_t>(c.bytes.size())) << c.text;
        EXPECT_EQ(t.GetPosition(), 0) << c.text;
        if (!c.bytes.empty()) {
            EXPECT_EQ(std::string(t.GetMemory(), c.bytes.size()), c.bytes) << c.text;
        } else {
            // A text without one good pair still clears the stream, unlike the empty text below.
            EXPECT_EQ(t.GetMemory(), nullptr);
        }
    }
    CStream kept(0);
    kept.Write("ab", 2);
    kept.ConvertFromString("");
    EXPECT_EQ(kept.GetPosition(), 2);  // an empty text changes nothing
}

TEST(Stream, FilePositions)
{
    // The position travels through a pointer in both directions, and a negative value is kept as
    // it is.
    int64_t position = 0;
    SetFPOS(-5, &position);
    EXPECT_EQ(position, -5);
    EXPECT_EQ(GetFPOS(&position), -5);
}

TEST_F(FileAreaTest, StreamFiles)
{
    Put(m_game + "/model.bin", "HEADbody");
    CStream s(0);
    // The second argument is how many bytes at the front of the file to skip, here "HEAD".
    s.LoadFromFile("model.bin", 4);
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(std::string(s.GetMemory(), 4), "body");

    ASSERT_TRUE(LoadSave::WriteFile("model.bin", "HEADsaved", 9));
    CStream saved(0);
    saved.LoadFromFile("model.bin", 4);  // the save area comes first
    EXPECT_EQ(std::string(saved.GetMemory(), static_cast<size_t>(saved.GetSize())), "saved");

    CStream missing(0);
    // Content from before makes it visible that a failed load empties the stream.
    missing.Write("zz", 2);
    missing.LoadFromFile("nothing.bin", 0);
    EXPECT_EQ(missing.GetMemory(), nullptr);
    EXPECT_EQ(missing.GetSize(), 0);

    // Only the 7 bytes before the position reach the file, not the 64 of the block. A stream that
    // holds nothing creates no file.
    CStream out(64);
    out.Write("written", 7);
    out.SaveToFile("out/stream.bin");
    EXPECT_EQ(Get(SaveFolder() + "/out/stream.bin"), "written");
    CStream empty(0);
    empty.SaveToFile("never.bin");
    EXPECT_FALSE(FileExists("never.bin"));
}
