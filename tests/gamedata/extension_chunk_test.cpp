// The extension chunk: a project with packages packed by the game-file writer and
// loaded as the runner loads it, its records read field by field, the odd records
// the format allows, and damaged records refused with a message.
#include "gamedata/loader.h"

#include "script/engine_state.h"
#include "script/error.h"
#include "script/extension.h"
#include "support/game_loading.h"
#include "support/script_harness.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

// Offsets of the records: package p, its file f, that file's function k.
uint32_t PackageAt(const Bytes& b, int p) { return U32(b, ChunkBody(b, "EXTN") + 4 + 4 * p); }
// File offsets start 12 bytes into a package record, after three words, the last of which (+8)
// holds the file count. File 1's offset is therefore at 12 + 4 = 16. Nothing checks p or f, so
// they must name slots that are filled in the bytes given.
uint32_t FileAt(const Bytes& b, int p, int f) { return U32(b, PackageAt(b, p) + 12 + 4 * f); }
// Function offsets start 20 bytes into a file record, after five words; the one at +8 is the
// offset of the init name. Function 1's offset is at 20 + 4 = 24.
uint32_t FunctionAt(const Bytes& b, int p, int f, int k) { return U32(b, FileAt(b, p, f) + 20 + 4 * k); }

// Packs the project again on each call and returns the bytes by value, so a test can overwrite its
// own copy.
Bytes Fixture() { return PackGame(ProjectFromTests("gamedata/extension_game")); }

// The extension tables live in the global g_ScriptEngine, so the state is reset on both sides of
// each test: packages from one load must not show up in the next test.
class ExtensionChunk : public testing::Test {
protected:
    void SetUp() override { ResetScriptState(); }
    void TearDown() override { ResetScriptState(); }
};

TEST_F(ExtensionChunk, EveryFieldOfThePackagesIsRead)
{
    // With false the load stops after the chunk walk and prepares nothing, so slot 0 still holds
    // the maker's package, which preparing would drop.
    GameLoad load = LoadGameBytes(Fixture(), false);
    ASSERT_TRUE(load.walk) << load.console;
    // This must be an ASSERT, because the next lines index the package array up to slot 1.
    ASSERT_EQ(g_ScriptEngine.extensions.Extension_Main_number, 3);
    const CExtensionPackage* maker = g_ScriptEngine.extensions.Extension_Main_packages[0];
    const CExtensionPackage* net = g_ScriptEngine.extensions.Extension_Main_packages[1];
    ASSERT_NE(maker, nullptr);
    ASSERT_NE(net, nullptr);
    EXPECT_STREQ(maker->GetFolder(), "KavoGames");
    EXPECT_STREQ(net->GetName(), "NetTools");
    EXPECT_STREQ(net->GetFolder(), "NetTools");
    ASSERT_EQ(net->GetIncludesCount(), 2);

    const CExtensionFile* library = net->GetIncludes(0);
    EXPECT_STREQ(library->GetFilename(), "nettools.dylib");
    EXPECT_EQ(library->GetKind(), EXTENSION_FILE_LIBRARY);
    EXPECT_STREQ(library->GetInitFunction(), "net_init");
    EXPECT_STREQ(library->GetFinalFunction(), "net_final");
    EXPECT_EQ(library->GetConstantsCount(), 0);
    ASSERT_EQ(library->GetFunctionsCount(), 2);
    const CExtensionFunction* ping = library->GetFunction(0);
    EXPECT_STREQ(ping->GetName(), "net_ping");
    EXPECT_STREQ(ping->GetExternalName(), "NetPing");
    // Ids come from the record and not from the position: functions 0 and 1 of this file have ids
    // 3 and 7.
    EXPECT_EQ(ping->GetId(), 3);
    EXPECT_EQ(ping->GetKind(), EXTENSION_KIND_CDECL);
    EXPECT_EQ(ping->GetReturnType(), EXTENSION_TYPE_REAL);
    EXPECT_EQ(ping->GetArgCount(), 2);
    EXPECT_EQ(ping->GetArgType(0), EXTENSION_TYPE_STRING);
    EXPECT_EQ(ping->GetArgType(1), EXTENSION_TYPE_REAL);
    const CExtensionFunction* host = library->GetFunction(1);
    EXPECT_EQ(host->GetId(), 7);
    EXPECT_NE(host->GetKind(), EXTENSION_KIND_CDECL);
    EXPECT_EQ(host->GetReturnType(), EXTENSION_TYPE_STRING);
    EXPECT_EQ(host->GetArgCount(), 0);

    const CExtensionFile* script = net->GetIncludes(1);
    EXPECT_EQ(script->GetKind(), EXTENSION_FILE_SCRIPT);
    EXPECT_STREQ(script->GetFinalFunction(), "") << "an empty name is an empty text";
    EXPECT_EQ(script->GetFunction(0)->GetArgCount(), -1);
    EXPECT_EQ(script->GetFunction(0)->GetScript(), nullptr) << "the chunk carries no script text";
}

// The whole road: load, prepare (the maker's package dropped, tables of the
// largest kept id + 1), code calling the functions, then the game start's and
// the game end's functions in package and file order.
TEST_F(ExtensionChunk, TheFixtureGameLoadsPreparesStartsAndEnds)
{
    GameLoad load = LoadGameBytes(Fixture());
    ASSERT_TRUE(load.prepared) << load.console;
    EXPECT_NE(load.console.find("Process Chunk: EXTN   "), std::string::npos);
    // Dropping a package empties its slot but does not close the gap, so the other packages keep
    // their indexes.
    EXPECT_EQ(g_ScriptEngine.extensions.Extension_Main_packages[0], nullptr);
    // The largest id left is 7, from the second function of NetTools. The bound in the loop below
    // is inclusive because ids 0 to 7 make eight entries.
    EXPECT_EQ(g_ScriptEngine.extensions.maxfunction, 7);
    for (int id = 0; id <= g_ScriptEngine.extensions.maxfunction; ++id)
        EXPECT_EQ(g_ScriptEngine.extensions.calllist[id], -1) << id;
    // Functions of the dropped package can no longer be found by name, and -1 is the answer for an
    // unknown name.
    EXPECT_EQ(Extension_Function_GetId("kavo_track"), -1);
    EXPECT_EQ(Extension_Function_GetId("net_ping"), 3) << "the first package supplies the id";
    EXPECT_EQ(Extension_Function_GetArguments(4), 1);
    // Id 12 lies past the tables, which end at 7. The answer is -100 and not -1, because -1 is an
    // argument count that a function can really have, as the script file's first function shows.
    EXPECT_EQ(Extension_Function_GetArguments(12), -100);

    ConsoleCapture start;
    EXPECT_TRUE(Extension_Initialize());
    EXPECT_EQ(start.Text(), "net_init\nscores_init 1\n");
    // The first capture is still alive here, yet this one must hold only what the finalizers
    // print.
    ConsoleCapture end;
    EXPECT_TRUE(Extension_Finalize());
    EXPECT_EQ(end.Text(), "net_final\nscores_final\n");
    EXPECT_FALSE(aborterror);
}

TEST_F(ExtensionChunk, TheFixtureLoadsFromBytecodeToo)
{
    // Passing WriteOptions explicitly makes the packer write bytecode. The extension results must
    // match those of the plain fixture: the same largest id and the same start output.
    GameLoad load = LoadGameBytes(PackGame(ProjectFromTests("gamedata/extension_game"), gamepack::WriteOptions()));
    ASSERT_TRUE(load.prepared) << load.console;
    EXPECT_EQ(g_ScriptEngine.extensions.maxfunction, 7);
    ConsoleCapture start;
    EXPECT_TRUE(Extension_Initialize());
    EXPECT_EQ(start.Text(), "net_init\nscores_init 1\n");
}

// Twenty argument types: the count stays 20, sixteen types are kept.
TEST_F(ExtensionChunk, TypesPastTheSixteenthAreNotKept)
{
    gamepack::Project p = ProjectFromTests("gamedata/extension_game");
    // This is the function read back below through GetIncludes(0)->GetFunction(1), so both index
    // paths must change together.
    gamepack::ExtensionFunction& f = p.extensions[1].files[0].functions[1];
    f.argTypes.assign(20, 2);
    // In the project a 2 is a real and a 1 is a string. Indexes 15 to 19 become strings, so the
    // sixteenth type, index 15, is the last one that can be kept.
    for (int i = 15; i < 20; ++i) f.argTypes[size_t(i)] = 1;
    f.argCount = 20;
    GameLoad load = LoadGameBytes(PackGame(p), false);
    ASSERT_TRUE(load.walk) << load.console;
    const CExtensionFunction* host =
        g_ScriptEngine.extensions.Extension_Main_packages[1]->GetIncludes(0)->GetFunction(1);
    EXPECT_EQ(host->GetArgCount(), 20);
    EXPECT_EQ(host->GetArgType(14), EXTENSION_TYPE_REAL);
    EXPECT_EQ(host->GetArgType(15), EXTENSION_TYPE_STRING);
    // Index 16 was written as a string but reads as a real, which proves the stored type was
    // dropped and not merely hidden by the count.
    EXPECT_EQ(host->GetArgType(16), EXTENSION_TYPE_REAL);
    EXPECT_EQ(host->GetArgType(19), EXTENSION_TYPE_REAL);
}

// What the format allows besides the writer's records: empty slots, and a text
// offset of 0, which is the text at the file's first byte.
TEST_F(ExtensionChunk, EmptySlotsAndTheTextAtOffsetZero)
{
    Bytes bytes = Fixture();
    // The package offsets start after the body's first word, so slot 2 is at 4 + 4 * 2 = 12. The
    // two edits below still find their records because they go through package 1 and its file 0,
    // whose offsets stay intact.
    Put(bytes, ChunkBody(bytes, "EXTN") + 4 * 3, 0);  // package 2
    Put(bytes, PackageAt(bytes, 1) + 12 + 4, 0);      // package 1, file 1
    Put(bytes, FileAt(bytes, 1, 0) + 8, 0);           // package 1, file 0: init name
    // The object's code calls a function of the emptied file: prepare the packages alone.
    GameLoad load = LoadGameBytes(bytes, false);
    ASSERT_TRUE(load.walk) << load.console;
    ASSERT_TRUE(Extension_Prepare());
    ASSERT_EQ(g_ScriptEngine.extensions.Extension_Main_number, 3);
    EXPECT_EQ(g_ScriptEngine.extensions.Extension_Main_packages[2], nullptr);
    const CExtensionPackage* net = g_ScriptEngine.extensions.Extension_Main_packages[1];
    // An emptied file slot still yields a file object, with no name and no functions, whereas an
    // emptied package slot yields a null pointer.
    const CExtensionFile* empty = net->GetIncludes(1);
    EXPECT_EQ(empty->GetFilename(), nullptr);
    EXPECT_EQ(empty->GetFunctionsCount(), 0);
    const char* init = net->GetIncludes(0)->GetInitFunction();
    ASSERT_NE(init, nullptr);
    // Only four characters are compared, because the text does not end after FORM: it runs on
    // through the file's next bytes up to the first zero.
    EXPECT_EQ(std::string(init, 4), "FORM");
    EXPECT_EQ(Extension_Function_GetId("net_sum"), -1) << "the empty file has no functions";

    ConsoleCapture start;
    EXPECT_FALSE(Extension_Initialize());
    EXPECT_NE(start.Text().find("Could not locate initialization function FORM"), std::string::npos) << start.Text();
}

// One way to break a good file. The edit works on a copy of the fixture, and the message is a
// fragment to search for, not the whole text.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* message;
};

TEST_F(ExtensionChunk, DamagedRecordsAreRefusedWithAMessage)
{
    const Bytes good = Fixture();
    const uint32_t beyond = uint32_t(good.size()) + 64;
    // Record ends are tested by leaving too few bytes: size - 4 leaves one word of a package, size
    // - 8 two words of a function. A count of 0x10000000 files would need 1 GiB of offsets. An
    // offset of 0, allowed for packages and files, is an error for a function. The id 0x7FFFFFFF
    // is 2147483647, for which a table of id + 1 entries would overflow an int.
    const Damage cases[] = {
        {"package offset outside the file", [&](Bytes& b) { Put(b, ChunkBody(b, "EXTN") + 4, beyond); },
         "lies outside the file"},
        {"package record at the file's end",
         [&](Bytes& b) { Put(b, ChunkBody(b, "EXTN") + 4, uint32_t(b.size() - 4)); }, "extension package record"},
        {"file count too large", [](Bytes& b) { Put(b, PackageAt(b, 1) + 8, 0x10000000); }, "does not fit"},
        {"file offset outside the file", [&](Bytes& b) { Put(b, PackageAt(b, 1) + 12, beyond); },
         "lies outside the file"},
        {"function offset of 0", [](Bytes& b) { Put(b, FileAt(b, 1, 0) + 20, 0); }, "function 0 has no record"},
        {"function record at the file's end", [](Bytes& b) { Put(b, FileAt(b, 1, 0) + 20, uint32_t(b.size() - 8)); },
         "extension function record"},
        {"argument types past the file", [](Bytes& b) { Put(b, FunctionAt(b, 1, 0, 0) + 20, 0x20000000); },
         "argument types run past the file"},
        {"function id beyond the call tables", [](Bytes& b) { Put(b, FunctionAt(b, 1, 0, 0) + 4, 0x7FFFFFFF); },
         "the id 2147483647 is beyond"},
        {"name offset outside the file", [&](Bytes& b) { Put(b, FunctionAt(b, 1, 0, 0), beyond); },
         "lies outside the file"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the good bytes, since its edit follows the stored offsets and an
        // earlier case's damage would lead it astray.
        Bytes bytes = good;
        c.damage(bytes);
        GameLoad load = LoadGameBytes(bytes, false);
        EXPECT_FALSE(load.walk);
        EXPECT_NE(load.console.find("Game file is damaged"), std::string::npos) << load.console;
        EXPECT_NE(load.console.find(c.message), std::string::npos) << load.console;
    }
}

}  // namespace
