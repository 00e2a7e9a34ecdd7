// The digest and Base64 built-ins against the published test vectors, the
// "unicode" forms, files in the two areas, and the calls they refuse.
#include "textmath_call.h"

#include "foundation/file_fixture.h"

#include <string>

using namespace textmath;

namespace {

// Used for digests and for Base64 in both directions: a built-in, its only argument and the
// expected text.
struct DigestCase {
    const char* name;
    std::string text;
    const char* expected;
};

class Digests : public BuiltinTest {};

TEST_F(Digests, StandardVectors)
{
    // 80 digits, longer than one 64-byte MD5 block, so the digest has to carry its state from one
    // block to the next.
    const std::string digits = "1234567890123456789012345678901234567890123456789012345678901234567890123456789"
                               "0";
    // The UTF-8 forms digest the bytes as they stand, including the two-byte and three-byte
    // characters. The 56-letter SHA-1 text fits one block, but its padding and length do not,
    // which forces a second block. In the "unicode" rows, "abc" is digested as 61 00 62 00 63 00,
    // and the two bytes C3 A9 become the single unit E9 00.
    const DigestCase cases[] = {
        {"md5_string_utf8", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5_string_utf8", "a", "0cc175b9c0f1b6a831c399e269772661"},
        {"md5_string_utf8", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"md5_string_utf8", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"md5_string_utf8", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"md5_string_utf8", digits, "57edf4a22be3c955ac49da2e2107b67a"},
        {"md5_string_utf8", "h\xC3\xA9llo \xE2\x82\xAC", "6a1950b864488746748ba6312d3ce712"},
        {"sha1_string_utf8", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"sha1_string_utf8", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"sha1_string_utf8", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"sha1_string_utf8", "h\xC3\xA9llo \xE2\x82\xAC", "144bed3790b0177516d8ea116d60f267a163fe62"},
        // The "unicode" forms digest one 16-bit unit per character, low byte first.
        {"md5_string_unicode", "abc", "ce1473cf80c6b3fda8e3dfc006adc315"},
        {"md5_string_unicode", "\xC3\xA9", "ed71e8ffd3d8c47c1a2e22c53cd384aa"},
        {"md5_string_unicode", "h\xC3\xA9llo \xE2\x82\xAC", "7ccd190cae24b8ea46e88574a709e583"},
        {"sha1_string_unicode", "abc", "9f04f41a848514162050e3d68c1a7abb441dc2b5"},
        {"sha1_string_unicode", "\xC3\xA9", "29cb44b6fba6968e58a7088a126fedc445f76645"},
        {"sha1_string_unicode", "h\xC3\xA9llo \xE2\x82\xAC", "78c4b3aed5032c41b22e18124e16d440a8793c8f"},
    };
    for (const DigestCase& c : cases) EXPECT_EQ(Text(c.name, {c.text}), c.expected) << c.name << "(" << c.text << ")";
}

TEST_F(Digests, Base64Vectors)
{
    // Three bytes make four characters, so inputs of one to six bytes cover each padding length.
    // "YWJj\nZGVm" loses all that follows the line break. In "YW Jj" two characters are read
    // before the space, 12 bits, which give one whole byte, and the spare four bits are dropped.
    // "YQBi" decodes to 61 00 62 and so ends after "a"; "AGI=" starts with the zero byte and gives
    // nothing.
    const DigestCase cases[] = {
        {"base64_encode", "", ""},
        {"base64_encode", "f", "Zg=="},
        {"base64_encode", "fo", "Zm8="},
        {"base64_encode", "foo", "Zm9v"},
        {"base64_encode", "foob", "Zm9vYg=="},
        {"base64_encode", "fooba", "Zm9vYmE="},
        {"base64_encode", "foobar", "Zm9vYmFy"},
        {"base64_encode", "abc", "YWJj"},
        {"base64_encode", "\xC3\xA9", "w6k="},
        {"base64_decode", "", ""},
        {"base64_decode", "Zg==", "f"},
        {"base64_decode", "Zm8=", "fo"},
        {"base64_decode", "Zm9vYmE=", "fooba"},
        {"base64_decode", "Zm9vYmFy", "foobar"},
        {"base64_decode", "YWJj", "abc"},
        {"base64_decode", "w6k=", "\xC3\xA9"},
        // Decoding stops at the first character outside the alphabet...
        {"base64_decode", "YWJj\nZGVm", "abc"},
        {"base64_decode", "YW Jj", "a"},
        // ...and the text ends at the first zero byte decoded.
        {"base64_decode", "YQBi", "a"},
        {"base64_decode", "AGI=", ""},
    };
    for (const DigestCase& c : cases) EXPECT_EQ(Text(c.name, {c.text}), c.expected) << c.name << "(" << c.text << ")";
}

TEST_F(Digests, RefusedCallsGiveTheEmptyString)
{
    // Each built-in is tried with no argument, with a real, with one string too many and with an
    // argument that has no value.
    for (const char* name : {"base64_encode", "base64_decode", "md5_string_unicode", "md5_string_utf8", "md5_file",
                             "sha1_string_unicode", "sha1_string_utf8", "sha1_file"}) {
        for (const std::vector<Arg>& args :
             {std::vector<Arg>{}, std::vector<Arg>{5}, std::vector<Arg>{"a", "b"}, std::vector<Arg>{Arg::None()}}) {
            Result r = Call(name, args);
            // The result is of string kind but carries no text, and the check after the loops
            // shows that no error is raised either.
            EXPECT_TRUE(r.IsString()) << name;
            EXPECT_FALSE(r.hasText) << name;
        }
    }
    EXPECT_EQ(TakeError(), "");
}

// The bundle is a temporary game folder, the save area a temporary data home.
class DigestFiles : public FileAreaTest {};

TEST_F(DigestFiles, SaveAreaCopyFirstThenBundle)
{
    // Only the bundle copy exists at first, so this digest shows the fallback. The save copy must
    // be written after it, since from then on it hides the bundle's.
    Put(m_game + "/notes.txt", "bundle copy");
    EXPECT_EQ(Text("md5_file", {"notes.txt"}), "733c32a937c01d85e37301c5df4eb898");

    Put(SaveFolder() + "/notes.txt", "save copy");
    EXPECT_EQ(Text("md5_file", {"notes.txt"}), "0a3da00edef4b5059db16c1b0799bbfb");
    EXPECT_EQ(Text("sha1_file", {"notes.txt"}), "0390d8cb720695eeed6646a5639c5af504f93499");

    // A missing file gives an empty string. The empty file below gives the digest of zero bytes,
    // so a script can tell the two apart.
    EXPECT_EQ(Text("md5_file", {"missing.bin"}), "");
    EXPECT_EQ(Text("sha1_file", {"missing.bin"}), "");
    Put(m_game + "/empty.bin", "");
    EXPECT_EQ(Text("md5_file", {"empty.bin"}), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(DigestFiles, FilesLongerThanOneReadBlock)
{
    // 20 * 256 = 5120 bytes with every byte value, zero included, so a read that stops at a zero
    // byte or after a short first block gives another digest.
    std::string big;
    for (int i = 0; i < 20; ++i)
        for (int b = 0; b < 256; ++b) big.push_back(static_cast<char>(b));
    Put(SaveFolder() + "/big.bin", big);
    // A different name, so the save area copy cannot stand in for this one and the bundle is read
    // at full length too.
    Put(m_game + "/big2.bin", big);
    EXPECT_EQ(Text("md5_file", {"big.bin"}), "cdf42aa40dd5d52b504e8a068136b905");
    EXPECT_EQ(Text("sha1_file", {"big.bin"}), "d647a462d5de1caa4d73a5e6b465ab5124c1cddc");
    EXPECT_EQ(Text("md5_file", {"big2.bin"}), "cdf42aa40dd5d52b504e8a068136b905");
    EXPECT_EQ(Text("sha1_file", {"big2.bin"}), "d647a462d5de1caa4d73a5e6b465ab5124c1cddc");
}

TEST_F(Digests, RegisteredInOrder)
{
    RegisterFamilies();
    // The expected order of registration: each name must sit exactly one index after the one
    // before it.
    const char* names[] = {"base64_encode", "base64_decode",       "md5_string_unicode", "md5_string_utf8",
                           "md5_file",      "sha1_string_unicode", "sha1_string_utf8",   "sha1_file"};
    int first = -1;
    // Stops the test if the first name is missing, as the indexes below are all measured from it.
    ASSERT_TRUE(Code_Function_Find(names[0], &first));
    for (int i = 0; i < 8; ++i) {
        int index = -1;
        ASSERT_TRUE(Code_Function_Find(names[i], &index));
        EXPECT_EQ(index, first + i) << names[i];
        // One argument is declared for each of them, in line with the refusal of calls with none
        // or two.
        EXPECT_EQ(Function_GetArguments(index), 1);
    }
}

}  // namespace
