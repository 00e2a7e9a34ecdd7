// Damaged game files: each one is refused with a clear message, never a crash.
// Files are made by the writer (with bytecode from the tests' assembler) and then
// damaged at a named place.
#include "gamedata/loader.h"

#include "foundation/console.h"
#include "gamedata/code_tables.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "script/opcodes.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "error_capture.h"
#include "runtime/startup.h"
#include "support/game_loading.h"
#include "support/test_assembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

// Makes PackGame turn code into bytecode with the tests' assembler, so the instruction words are
// known and the tests below can address them by number.
gamepack::WriteOptions Compiled()
{
    gamepack::WriteOptions o;
    o.compile = AssembleForTest;
    return o;
}

// Builds a small game with a script, an object whose create event calls it, a sprite and a room
// holding that object. The tests below rely on its exact layout: word numbers, reference counts,
// one frame and one texture. A change to the code here shifts those numbers.
gamepack::Project CodeGame()
{
    gamepack::Project p;
    p.name = "damaged";
    gamepack::Script s;
    s.name = "scr_one";
    // Each instruction with an operand takes two words, the operand second. So x stands in words 1
    // and 3, abs in 5, y in 7 and the string in 9.
    s.code = {"scr_one", "push x\npush x\ncall abs 1\npop y\nstr hello\npopz\n"};
    p.scripts.push_back(s);
    gamepack::Object o;
    o.name = "obj";
    o.events.push_back({0, 0, "", {"obj.create", "push x\ncall scr_one 0\npopz\nstr hello\npopz\nreal 2.5\npop x\n"}});
    p.objects.push_back(o);
    gamepack::Sprite spr;
    spr.name = "spr";
    gamepack::Image im;
    im.width = im.height = 4;
    // 4 x 4 pixels of 4 bytes each make 64 bytes.
    im.rgba.assign(64, 0xFF);
    spr.frames = {im};
    p.sprites.push_back(spr);
    gamepack::Room r;
    r.name = "room0";
    r.instances.push_back({});
    // The room refers to the object by name, so this must match the name given above.
    r.instances[0].object = "obj";
    p.rooms.push_back(r);
    return p;
}

TEST(DamagedFile, TheUndamagedFileLoadsAndResolvesItsCode)
{
    Bytes good = PackGame(CodeGame(), Compiled());
    GameLoad load = LoadGameBytes(good);
    ASSERT_TRUE(load.walk) << load.console;
    EXPECT_TRUE(load.prepared);
    EXPECT_TRUE(g_ScriptEngine.code.g_fCompiledToVM);
    // One block for the script and one for the create event, the script first.
    ASSERT_EQ(g_Loader.code.g_nKVCode, 2);
    EXPECT_STREQ(g_Loader.code.g_ppKVCode[0]->pName, "scr_one");
    EXPECT_NE(load.console.find("Code_Load()\nVARI_Load()\nID_STRG\n"), std::string::npos) << load.console;

    // Variable operands keep their kind bits and get the variable's id; the call
    // operand becomes the function's index; the string operand names "hello".
    const uint32_t* w = g_Loader.code.g_ppKVCode[0]->pCode;
    int x = -1, y = -1, abs = -1;
    // The ids are looked up after loading, so the test does not depend on which numbers were
    // handed out.
    x = Code_Variable_Find("x");
    y = Code_Variable_Find("y");
    ASSERT_TRUE(Code_Function_Find("abs", &abs));
    EXPECT_EQ(w[1], VM_VAR_NO_INDEX | VM_VAR_IMMEDIATE | uint32_t(x));
    EXPECT_EQ(w[3], VM_VAR_NO_INDEX | VM_VAR_IMMEDIATE | uint32_t(x));
    EXPECT_EQ(w[5], uint32_t(abs));
    EXPECT_EQ(w[7], VM_VAR_NO_INDEX | VM_VAR_IMMEDIATE | uint32_t(y));
    // A number that names no string gives null, so this has to hold before the text is read.
    ASSERT_NE(VM_ConstantString(int(w[9])), nullptr);
    EXPECT_STREQ(VM_ConstantString(int(w[9]))->Text(), "hello");
    // A call to a script resolves to 100000 + its number.
    EXPECT_EQ(g_Loader.code.g_ppKVCode[1]->pCode[3], 100000u);
}

// One way to break a good file: the function edits the bytes in place, and the message is a part
// of the console text that has to appear.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* message;  // part of what the console shows
};

// Damage that ends the load with a message (and the runner with a failure).
TEST(DamagedFile, EachDamageGivesItsMessage)
{
    const Bytes good = PackGame(CodeGame(), Compiled());
    // In the edits, a chunk's tag lies 8 bytes and its size 4 bytes before ChunkBody. The word at
    // offset 4 holds the file size less 8. The number in the unknown-tag message is "ABCD" read as
    // a little-endian word, 0x44434241.
    const Damage cases[] = {
        {"container length word", [](Bytes& b) { Put(b, 4, U32(b, 4) + 4); }, "container's length word"},
        {"cut after a chunk header",
         [](Bytes& b) {
             // Two bytes of the body remain while the chunk's size still claims all of it. The
             // container's length word is set to the new file size, otherwise that earlier check
             // would report first.
             b.resize(ChunkBody(b, "TXTR") + 2);
             Put(b, 4, uint32_t(b.size() - 8));
         },
         "bytes but only 2 remain"},
        {"cut inside a chunk header",
         [](Bytes& b) {
             // The 8-byte header starts 8 before the body, so cutting at 5 before it leaves 3
             // bytes of the header.
             b.resize(ChunkBody(b, "AUDO") - 5);
             Put(b, 4, uint32_t(b.size() - 8));
         },
         "too few for a chunk header"},
        {"unknown tag", [](Bytes& b) { std::memcpy(&b[ChunkBody(b, "DAFL") - 8], "ABCD", 4); },
         "unknown Chunk ABCD:1145258561"},
        {"chunk size past the end", [](Bytes& b) { Put(b, ChunkBody(b, "SOND") - 4, 0x7FFFFFF0); },
         "claims 2147483632 bytes"},
        {"record offset outside the file", [](Bytes& b) { Put(b, ChunkBody(b, "OBJT") + 4, 0xFFFFFF00); },
         "record 0 at offset 4294967040 lies outside the file"},
        {"record count past the chunk", [](Bytes& b) { Put(b, ChunkBody(b, "ROOM"), 0x10000000); },
         "record count 268435456 does not fit"},
        {"string count past the chunk", [](Bytes& b) { Put(b, ChunkBody(b, "STRG"), 0x40000001); }, "does not fit"},
        {"string length past its terminator", [](Bytes& b) { Put(b, U32(b, ChunkBody(b, "STRG") + 4), 1000000); },
         "does not end on its terminator"},
        {"name offset outside the file", [](Bytes& b) { Put(b, U32(b, ChunkBody(b, "SPRT") + 4), 0x00FFFFFF); },
         "text offset 16777215 lies outside the file"},
        {"options chunk too short",
         [](Bytes& b) {
             // Shrinks the chunk to 8 bytes and covers the rest with a made-up HELP chunk: 8 kept,
             // 8 for the new header and 128 of body make the old 144. The walk from chunk to chunk
             // stays intact, and only the options reader has cause to complain.
             Put(b, ChunkBody(b, "OPTN") - 4, 8);
             std::memcpy(&b[ChunkBody(b, "OPTN") + 8], "HELP", 4);
             Put(b, ChunkBody(b, "OPTN") + 12, 144 - 16);
         },
         "options chunk of 8 bytes is shorter"},
        {"too many constants", [](Bytes& b) { Put(b, ChunkBody(b, "OPTN") + 4 * 35, 0x20000000); },
         "constants do not fit"},
        {"room order longer than the header", [](Bytes& b) { Put(b, ChunkBody(b, "GEN8") + 4 * 31, 0x01000000); },
         "room order of 16777216 rooms does not fit"},
        {"header too short for its version",
         [](Bytes& b) {
             // The same trick for the header chunk: 8 + 8 + 116 = 132.
             Put(b, ChunkBody(b, "GEN8") - 4, 8);
             std::memcpy(&b[ChunkBody(b, "GEN8") + 8], "HELP", 4);
             Put(b, ChunkBody(b, "GEN8") + 12, 132 - 16);
         },
         "header of version 13 needs 128 bytes, the chunk has 8"},
        {"code block length", [](Bytes& b) { Put(b, U32(b, ChunkBody(b, "CODE") + 4) + 4, 0x7FFFFFF0); },
         "claims 2147483632 bytes of instructions"},
        {"code block not on a word",
         [](Bytes& b) { Put(b, ChunkBody(b, "CODE") + 4, U32(b, ChunkBody(b, "CODE") + 4) + 2); },
         "is not on a word boundary"},
        {"operand past the block's end", [](Bytes& b) { Put(b, U32(b, ChunkBody(b, "CODE") + 4) + 4, 4); },
         "runs past the block's end"},
        {"variable chain loops",
         [](Bytes& b) {
             // A VARI entry is three words: name, number of references and the offset of the first
             // one. The operand after each reference keeps its kind in the top three bits and the
             // distance to the next reference in the rest, so the mask changes the distance alone.
             const uint32_t first = U32(b, ChunkBody(b, "VARI") + 8);
             Put(b, first + 4, (U32(b, first + 4) & 0xE0000000u) | 0);  // distance 0: itself again
         },
         "comes back to offset"},
        {"variable chain too long", [](Bytes& b) { Put(b, ChunkBody(b, "VARI") + 4, 1000); }, "claims 1000 references"},
        {"variable chain leaves the code",
         [](Bytes& b) {
             // The kind bits stay, but the distance now leads far beyond the code.
             const uint32_t first = U32(b, ChunkBody(b, "VARI") + 8);
             Put(b, first + 4, (U32(b, first + 4) & 0xE0000000u) | 0x0FFFFFF0u);
         },
         "is not a variable instruction"},
        {"variable reference off an instruction", [](Bytes& b) { Put(b, ChunkBody(b, "VARI") + 8, 4); },
         "is not a variable instruction"},
        {"variable chunk of broken entries",
         [](Bytes& b) { Put(b, ChunkBody(b, "VARI") - 4, U32(b, ChunkBody(b, "VARI") - 4) - 4); },
         "not a whole number of 12-byte entries"},
        {"function reference on a variable instruction",
         [](Bytes& b) { Put(b, ChunkBody(b, "FUNC") + 8, U32(b, ChunkBody(b, "VARI") + 8)); },
         "is not a call instruction"},
        {"function chain too long", [](Bytes& b) { Put(b, ChunkBody(b, "FUNC") + 4, 3); }, "claims 3 references"},
        {"call left unresolved", [](Bytes& b) { Put(b, ChunkBody(b, "FUNC") + 4, 0); }, "call instruction at offset"},
        {"string operand out of range",
         [](Bytes& b) {
             // A code block starts with two words, the second its length, so instructions begin 8
             // bytes in. Word 9 is the operand of "str hello" in scr_one.
             const uint32_t words = U32(b, ChunkBody(b, "CODE") + 4) + 8;
             Put(b, words + 4 * 9, 5000);
         },
         "names string 5000"},
        {"bad texture index",
         [](Bytes& b) {
             // The texture number lies 20 bytes into the entry. The game has a single texture, so
             // 9 is out of range.
             const uint32_t entry = U32(b, ChunkBody(b, "TPAG") + 4);
             b[entry + 20] = 9;
         },
         "what!!!!\nGame file is damaged: texture-page entry 0 names texture 9, the file has 1"},
        {"texture-page entry misaligned",
         [](Bytes& b) { Put(b, ChunkBody(b, "TPAG") + 4, U32(b, ChunkBody(b, "TPAG") + 4) + 1); },
         "is not a whole, aligned entry"},
        {"sprite of a negative width", [](Bytes& b) { Put(b, U32(b, ChunkBody(b, "SPRT") + 4) + 4, 0x80000000); },
         "has a -2147483648 x"},
        {"masks whose size overflows 64 bits",
         [](Bytes& b) {
             // 2^28 bytes a row, 2^16 rows, 2^20 masks: 2^64 bytes in all.
             const uint32_t sprite = U32(b, ChunkBody(b, "SPRT") + 4);
             // A row takes (0x7FFFFFF9 + 7) / 8 = 2^28 bytes, so one mask of 2^16 rows takes 2^44.
             // Multiplied by 2^20 masks in 64 bits the product wraps to 0, which a plain
             // comparison with the file size would accept.
             Put(b, sprite + 4, 0x7FFFFFF9);
             Put(b, sprite + 8, 0x10000);
             // The mask count stands behind the frame list, so its place depends on the frame
             // count at offset 56, with 4 bytes for each frame.
             Put(b, sprite + 60 + 4 * U32(b, sprite + 56), 0x100000);
         },
         "1048576 masks of 17592186044416 bytes do not fit the file"},
        {"texture data outside its chunk", [](Bytes& b) { Put(b, U32(b, ChunkBody(b, "TXTR") + 4) + 4, 8); },
         "lies outside the texture chunk"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so damages do not add up.
        Bytes bad = good;
        c.damage(bad);
        GameLoad load = LoadGameBytes(bad);
        // The refusal may come while the header is read or during the walk over the chunks; either
        // one is enough.
        EXPECT_FALSE(load.header && load.walk) << load.console;
        EXPECT_NE(load.console.find(c.message), std::string::npos) << load.console;
    }
}

// Every cut of the file fails cleanly, whether or not its length word was fixed up
// (a cut between two chunks with its length fixed is a sound, shorter file).
TEST(DamagedFile, EveryTruncationIsRefused)
{
    const Bytes good = PackGame(CodeGame(), Compiled());
    std::vector<size_t> boundaries;
    // Collects where each chunk header starts: the first at 8, behind the container's header, the
    // next after 8 header bytes and the body.
    for (uint32_t at = 8; at < good.size(); at += 8 + U32(good, at + 4)) boundaries.push_back(at);
    // Steps of 3 are not a multiple of the word size, so the cuts fall at each alignment within a
    // word while the number of loads stays lower.
    for (size_t cut = 0; cut < good.size(); cut += 3) {
        for (bool fixLength : {false, true}) {
            if (fixLength && std::count(boundaries.begin(), boundaries.end(), cut)) continue;
            Bytes bad(good.begin(), good.begin() + long(cut));
            // Below 8 bytes there is no complete length word to correct, and cut - 8 would wrap to
            // a huge value.
            if (fixLength && cut >= 8) Put(bad, 4, uint32_t(cut - 8));
            GameLoad load = LoadGameBytes(bad);
            EXPECT_FALSE(load.header && load.walk) << "cut at " << cut;
        }
    }
}

// Names that resolve to nothing fail the load after an aborting error report: the
// run ends with status 1.
TEST(DamagedFile, UnresolvableNamesFailTheLoad)
{
    gamepack::Project p = CodeGame();
    // The assembler accepts the unknown name, so the failure comes only when the loader tries to
    // resolve it.
    p.scripts[0].code.source = "call no_such_function 0\npopz\n";
    Bytes noName = PackGame(CodeGame(), Compiled());
    // The first word of an entry is the offset of its name.
    Put(noName, ChunkBody(noName, "VARI"), 0);  // the first variable has no name
    const struct {
        Bytes bytes;
        const char* message;
    } cases[] = {
        {PackGame(p, Compiled()), "Unable to find function no_such_function"},
        {noName, "Unable to find variable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Has to exist before the load, since it records the error report made during it. A new
        // one for each case keeps an earlier message from satisfying a later check.
        ErrorCapture errors;
        GameLoad load = LoadGameBytes(c.bytes);
        EXPECT_FALSE(load.header && load.walk) << load.console;
        EXPECT_NE(errors.Message().find(c.message), std::string::npos) << errors.Message();
        EXPECT_TRUE(errors.Aborted());
        EXPECT_EQ(g_ExitStatus, 1);
        // The status is a global, so it is put back for the next case and for later tests.
        g_ExitStatus = 0;
    }
}

}  // namespace
