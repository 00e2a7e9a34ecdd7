// CRC-32, MD5, SHA-1, SHA-256 and Base64 against the published test vectors.
#include "foundation/base64.h"
#include "foundation/crc.h"
#include "foundation/md5.h"
#include "foundation/sha1.h"
#include "foundation/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the start, update, finish and text calls in the order the context needs. A piece of 0 feeds
// the data in one call; any other value feeds it in chunks of that many bytes.
std::string Md5(const std::string& data, size_t piece = 0)
{
    MD5_CTX c;
    MD5Init(&c);
    // One more than the size gives a single pass and a step that is never zero. Empty data makes
    // no update call, so the digest then comes from start and finish alone.
    if (piece == 0) piece = data.size() + 1;
    // The last chunk is cut to what is left: 80 bytes in pieces of 7 make eleven full chunks and
    // one of 3.
    for (size_t at = 0; at < data.size(); at += piece)
        MD5Update(&c, data.data() + at, static_cast<unsigned>(std::min(piece, data.size() - at)));
    MD5Final(&c);
    // 32 hex digits and the terminator.
    char text[33];
    MD5DigestText(&c, text);
    return text;
}

std::string Sha1(const std::string& data, size_t piece = 0)
{
    SHA1Context c;
    SHA1Reset(&c);
    if (piece == 0) piece = data.size() + 1;
    for (size_t at = 0; at < data.size(); at += piece)
        SHA1Input(&c, data.data() + at, static_cast<unsigned>(std::min(piece, data.size() - at)));
    // SHA1Result does the padding, so it must come before the digest is read. It returns false for
    // a corrupted context, which would fail the calling test here.
    EXPECT_TRUE(SHA1Result(&c));
    char text[41];
    SHA1DigestText(&c, text);
    return text;
}

std::string Sha256(const std::string& data, size_t piece = 0)
{
    SHA256Context c;
    SHA256Init(&c);
    if (piece == 0) piece = data.size() + 1;
    for (size_t at = 0; at < data.size(); at += piece)
        SHA256Update(&c, data.data() + at, std::min(piece, data.size() - at));
    SHA256Final(&c);
    // 64 hex digits and the terminator; SHA-1 above needs 40 and one.
    char text[65];
    SHA256DigestText(&c, text);
    return text;
}

const std::string kMillionA(1000000, 'a');
// Longer than one 64-byte block, so a full block is processed and 16 bytes are left for the padded
// one.
const std::string kDigits80 = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";

}  // namespace

TEST(Crc, CheckValueAndContinuation)
{
    // Called before anything reads g_crcTable or computes a checksum.
    InitFastCRC();
    EXPECT_TRUE(CheckFastCRC());
    EXPECT_EQ(g_crcTable[1], 0x77073096u);
    EXPECT_EQ(g_crcTable[255], 0x2D02EF8Du);
    // CalcCRC leaves out the final inversion of standard CRC-32. The usual check value for these
    // nine digits is 0xCBF43926, and its complement is 0x340BC6D9.
    EXPECT_EQ(CalcCRC("123456789", 9), 0x340BC6D9u);
    EXPECT_EQ(~CalcCRC("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(CalcCRC("123456789"), 0x340BC6D9u);
    EXPECT_EQ(CalcCRC_string("123456789"), 0x340BC6D9u);
    // The second argument here is a starting value, not a length. Because the result is not
    // inverted, it can be passed straight back in to continue over the next piece.
    EXPECT_EQ(CalcCRC("6789", CalcCRC("12345")), 0x340BC6D9u);
    EXPECT_EQ(CalcCRC("56789", 5, CalcCRC("1234", 4)), 0x340BC6D9u);
    // No bytes leave the starting value of 0xFFFFFFFF untouched.
    EXPECT_EQ(CalcCRC("", 0), 0xFFFFFFFFu);
    double key = 1.5;  // map keys hash the eight bytes of a real
    EXPECT_EQ(CalcCRC(&key, 8), CalcCRC(reinterpret_cast<const unsigned char*>(&key), 8, 0xFFFFFFFFu));
}

TEST(Md5, Rfc1321Vectors)
{
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {kDigits80, "57edf4a22be3c955ac49da2e2107b67a"},
        {kMillionA, "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const Case& c : cases) {
        // The message shows at most 20 characters, so a failure on the million-letter input stays
        // readable.
        EXPECT_EQ(Md5(c.input), c.digest) << c.input.substr(0, 20);
        // 7 does not divide the 64-byte block: the tenth piece covers bytes 63 to 69 and straddles
        // the first boundary, so the context has to carry partial blocks between calls.
        EXPECT_EQ(Md5(c.input, 7), c.digest) << "fed in pieces";
    }
}

TEST(Sha1, Rfc3174Vectors)
{
    std::string repeated;
    // The literal is 64 characters, so the input is 640 bytes, exactly ten blocks, and the padding
    // needs a block of its own.
    for (int i = 0; i < 10; ++i) repeated += "0123456701234567012345670123456701234567012345670123456701234567";
    // The third input is 56 bytes. The padding bit and the 8-byte length no longer fit behind it
    // in 64 bytes, so padding spills into a second block.
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {repeated, "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sha1(c.input), c.digest) << c.input.substr(0, 20);
        EXPECT_EQ(Sha1(c.input, 13), c.digest) << "fed in pieces";
    }
}

TEST(Sha1, FinishedOrCorruptedContext)
{
    SHA1Context c;
    SHA1Reset(&c);
    SHA1Input(&c, "abc", 3);
    ASSERT_TRUE(SHA1Result(&c));
    // A second padding pass would change the digest, so the text below is compared after both
    // calls.
    ASSERT_TRUE(SHA1Result(&c));  // pads only once
    char text[41];
    SHA1DigestText(&c, text);
    EXPECT_STREQ(text, "a9993e364706816aba3e25717850c26c9cd0d89d");
    SHA1Input(&c, "x", 0);  // a length of 0 does nothing
    EXPECT_TRUE(SHA1Result(&c));
    SHA1Input(&c, "x", 1);  // feeding a finished context corrupts it
    // The corruption is reported by the next SHA1Result; SHA1Input itself is not checked for an
    // error.
    EXPECT_FALSE(SHA1Result(&c));
}

TEST(Sha256, Fips180Vectors)
{
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {kMillionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sha256(c.input), c.digest) << c.input.substr(0, 20);
        // The sixth piece of 11 covers bytes 55 to 65 and so crosses the first 64-byte block
        // boundary.
        EXPECT_EQ(Sha256(c.input, 11), c.digest) << "fed in pieces";
    }
}

TEST(Digests, AContextCanBeStartedAgainAndLeftUnfinished)
{
    MD5_CTX md5;
    MD5Init(&md5);
    MD5Update(&md5, "discarded", 9);
    MD5Init(&md5);  // a new start drops the digest in progress
    MD5Update(&md5, "abc", 3);
    MD5Final(&md5);
    char text[33];
    MD5DigestText(&md5, text);
    // This is the digest of "abc" alone; any trace of the discarded bytes would change it.
    EXPECT_STREQ(text, "900150983cd24fb0d6963f7d28e17f72");

    SHA256Context left;  // started and never finished: freed with the context
    SHA256Init(&left);
    SHA256Update(&left, "abc", 3);
}

TEST(Base64, Rfc4648Vectors)
{
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
    };
    for (const Case& c : cases) {
        int n = static_cast<int>(std::strlen(c.plain));
        // Each started group of 3 bytes becomes 4 characters, plus the terminator: 4 bytes need 4
        // * 2 + 1 = 9. The 0x7f fill makes sure that a terminator found afterwards was written by
        // the encoder.
        std::vector<char> out(4 * ((n + 2) / 3) + 1, '\x7f');
        base64_encode(c.plain, n, out.data());
        EXPECT_STREQ(out.data(), c.encoded);

        char decoded[16];
        std::memset(decoded, '\x7f', sizeof decoded);
        // With true the decoder ends the output with a zero byte, which is not part of the
        // returned count. The fill above would expose one left out.
        EXPECT_EQ(base64_decode(c.encoded, sizeof decoded, decoded, true), n);
        EXPECT_STREQ(decoded, c.plain);
    }
    unsigned char all[256];
    for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
    // 256 bytes are 85 full groups and one byte over, so 86 groups of 4 characters and a
    // terminator.
    char text[4 * 86 + 1];
    base64_encode(all, 256, text);
    unsigned char back[257];
    EXPECT_EQ(base64_decode(text, sizeof back, back, false), 256);
    // The data starts with a zero byte, so a string comparison would end at once; all 256 bytes
    // are compared instead.
    EXPECT_EQ(std::memcmp(all, back, 256), 0);
}

TEST(Base64, DecodingStopsAndRespectsCapacity)
{
    char out[16];
    EXPECT_EQ(base64_decode("Zm9v\nYmFy", sizeof out, out, true), 3);  // stops at the line break
    EXPECT_STREQ(out, "foo");
    // A character outside the alphabet ends the decoding like the line break does, and what came
    // before it is kept.
    EXPECT_EQ(base64_decode("Zm9v*", sizeof out, out, true), 3);
    EXPECT_EQ(base64_decode("Zm9vY", sizeof out, out, true), 3);  // a lone final character gives nothing
    char small[4];
    std::memset(small, '\x7f', sizeof small);
    // The input holds 6 bytes but only 3 fit beside the terminator. The count returned is what was
    // written, not what the whole text would need.
    EXPECT_EQ(base64_decode("Zm9vYmFy", sizeof small, small, true), 3);
    EXPECT_STREQ(small, "foo");  // capacity - 1 bytes, then the terminator
    char tiny[1] = {'\x7f'};
    // A capacity of 1 has room for the terminator only, so nothing is decoded.
    EXPECT_EQ(base64_decode("Zm9v", 1, tiny, true), 0);
    EXPECT_EQ(tiny[0], '\0');
}
