// Extension packages at work: preparation (the maker's packages dropped,
// constants, the per-id tables, binding), the name and argument lookups, calls
// by id, and the initialisation and finalisation functions. Every game here is
// packed by the game-file writer and loaded as the runner loads it; the test
// calls Extension_Initialize and Extension_Finalize where the game start and
// the game end do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/random.h"
#include "gamedata/loader.h"
#include "runtime/instance.h"
#include "script/code.h"
#include "script/constants.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/extension.h"
#include "script/function_registry.h"
#include "support/game_loading.h"
#include "support/script_harness.h"

namespace {

using gamepack::Extension;
using gamepack::ExtensionFile;
using gamepack::ExtensionFunction;

// Describes one function for the game-file writer. The argument count follows from the type list,
// so a function that takes any number of arguments cannot be described here; tests set its count
// to -1 after loading.
ExtensionFunction Function(const char* name, int id, std::vector<int> types = {}, int returnType = 2)
{
    ExtensionFunction f;
    f.name = name;
    f.externalName = std::string("ext_") + name;
    f.id = id;
    f.argTypes = types;
    f.argCount = int(types.size());
    f.returnType = returnType;
    return f;
}

// An empty init or final name means that the file has nothing to run at the game start or end.
ExtensionFile File(const char* name, int kind, std::vector<ExtensionFunction> functions, const char* init = "",
                   const char* final = "")
{
    ExtensionFile file;
    file.name = name;
    file.kind = kind;
    file.init = init;
    file.final = final;
    file.functions = std::move(functions);
    return file;
}

Extension Package(const char* name, const char* folder, std::vector<ExtensionFile> files)
{
    Extension x;
    x.name = name;
    x.folder = folder;
    x.files = std::move(files);
    return x;
}

// The smallest game the tests load: one object, one room, and the given packages and scripts. The
// order of the packages in the list becomes their slot in Extension_Main_packages.
gamepack::Project Game(std::vector<Extension> extensions, std::vector<std::pair<const char*, const char*>> scripts = {})
{
    gamepack::Project p;
    p.name = "ext";
    p.extensions = std::move(extensions);
    for (const auto& s : scripts) p.scripts.push_back({s.first, {s.first, s.second}});
    p.objects.push_back({});
    p.objects[0].name = "obj_main";
    p.rooms.push_back({});
    p.rooms[0].name = "room0";
    return p;
}

// Loading fills engine-wide tables, so the script state is reset on both sides of every test. A
// test loads its game first and then runs code against the tables this left.
class Extensions : public testing::Test {
protected:
    void SetUp() override { ResetScriptState(); }
    void TearDown() override { ResetScriptState(); }

    // Packs and loads the game; prepared unless asked otherwise.
    GameLoad Load(const gamepack::Project& project, bool prepare = true)
    {
        // Without preparation the packages are loaded but their tables are not built, so a test
        // can still change files and functions and then call Extension_Prepare itself.
        GameLoad load = LoadGameBytes(PackGame(project), prepare);
        EXPECT_TRUE(load.walk) << load.console;
        aborterror = false;
        return load;
    }

    // Compiles and runs source text in the loaded game.
    double Run(const char* source, std::string* output = nullptr)
    {
        CCode code(source, false);
        // The error string may be null, and streaming a null pointer into the message must be
        // avoided.
        EXPECT_TRUE(code.Compile("test")) << (Code_Error_String ? Code_Error_String : "");
        // One temporary instance serves as both self and other, so variables that the source sets
        // on self are gone after the call; only globals carry over from one Run to the next.
        CInstance self(0, 0, 100001, 0, false);
        RValue result;
        // Starts after compiling, so the output holds only what the running code prints.
        ConsoleCapture capture;
        Code_Execute(&self, &self, &code, &result);
        if (output) *output = capture.Text();
        // The number is read out before the result is released. It means something only when the
        // source returns a real.
        const double real = result.real;
        result.Free();
        return real;
    }
};

// With no packages the largest id is 0, and tables from 0 to 0 still have one entry. That entry is
// unbound: -1 in calllist and 0 in callkind.
TEST_F(Extensions, AGameWithoutPackagesStillBuildsOneEntryTables)
{
    Load(Game({}));
    EXPECT_EQ(g_ScriptEngine.extensions.Extension_Main_number, 0);
    EXPECT_EQ(g_ScriptEngine.extensions.maxfunction, 0);
    ASSERT_NE(g_ScriptEngine.extensions.calllist, nullptr);
    EXPECT_EQ(g_ScriptEngine.extensions.calllist[0], -1);
    EXPECT_EQ(g_ScriptEngine.extensions.callkind[0], 0);
    EXPECT_EQ(Extension_Function_GetId("anything"), -1);
    // -100 says that no function has this id. It differs from -1, which is a valid count meaning
    // any number of arguments.
    EXPECT_EQ(Extension_Function_GetArguments(0), -100);
    EXPECT_TRUE(Extension_Initialize());
    EXPECT_TRUE(Extension_Finalize());
    // The 7 is a marker: it has to come back untouched from a call that is not made.
    RValue result(7.0);
    EXPECT_FALSE(Extension_Call_DLL_Function(1, 0, nullptr, &result));
    EXPECT_EQ(result.real, 7) << "an id outside the tables leaves the result";
}

// The tables run from 0 to the largest id that counts. The maker's 40 goes with its package and -4
// is below the range, so net_b's 7 decides and there are eight entries.
TEST_F(Extensions, IdsGiveTablesUpToTheLargestIdOfTheKeptPackages)
{
    Load(Game({
        Package("Maker", "KavoGames", {File("maker.so", 1, {Function("maker_fn", 40)})}),
        Package("Net", "Net",
                {File("net.so", 1, {Function("net_a", 3), Function("net_b", 7, {1, 2})}),
                 File("skip.bin", 5, {Function("other_kind", 1)}), File("neg.so", 1, {Function("net_negative", -4)})}),
    }));
    // Dropping a package empties its slot without moving the others, so code that walks the slots
    // has to expect null.
    ASSERT_EQ(g_ScriptEngine.extensions.Extension_Main_number, 2);
    EXPECT_EQ(g_ScriptEngine.extensions.Extension_Main_packages[0], nullptr) << "the maker's package is dropped";
    ASSERT_NE(g_ScriptEngine.extensions.Extension_Main_packages[1], nullptr);
    EXPECT_EQ(g_ScriptEngine.extensions.maxfunction, 7);
    for (int id = 0; id <= 7; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(g_ScriptEngine.extensions.calllist[id], -1) << "nothing binds on this platform";
        EXPECT_EQ(g_ScriptEngine.extensions.callkind[id], 0);
        EXPECT_EQ(g_ScriptEngine.extensions.callcode[id], nullptr);
    }
    // Calls of bound ids make a call that yields the real 0; others make none.
    RValue args[2] = {RValue::String("a"), RValue(2.0)};
    // The range decides whether a call is made, not whether a function owns the id: 0 belongs to
    // none and still yields 0, while 8 is the first id past the tables and 40 is the dropped one.
    struct Case {
        int id;
        bool called;
    } cases[] = {{3, true}, {7, true}, {0, true}, {1, true}, {8, false}, {40, false}, {-4, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A fresh 5 for each case tells a call that was made, which overwrites it with 0, from one
        // that was not.
        RValue result(5.0);
        EXPECT_EQ(Extension_Call_DLL_Function(c.id, 2, args, &result), c.called);
        EXPECT_EQ(result.real, c.called ? 0.0 : 5.0);
    }
    // The same arguments serve all eight calls, which leave the string to the caller, so it is
    // released once at the end.
    args[0].Free();
}

// The search goes through the packages in order and passes over functions with a negative id:
// neg_first has -2 in the first package that names it, so the 5 of the second one is found.
TEST_F(Extensions, NamesResolveToTheFirstPackageThatHasThem)
{
    Load(Game({
        Package("Maker", "KavoGames", {File("maker.so", 1, {Function("maker_fn", 2, {2})})}),
        Package("First", "First", {File("a.so", 1, {Function("shared", 4, {1, 1}), Function("neg_first", -2)})}),
        Package("Second", "Second", {File("b.so", 1, {Function("shared", 6, {2}), Function("neg_first", 5)})}),
        Package("Third", "Third", {File("c.so", 1, {Function("any", 1)})}),
    }));
    // The maker's names resolve as if the package were absent.
    struct Name {
        const char* name;
        int id;
    } names[] = {{"shared", 4}, {"neg_first", 5}, {"maker_fn", -1}, {"any", 1}, {"nothing", -1}};
    for (const Name& n : names) EXPECT_EQ(Extension_Function_GetId(n.name), n.id) << n.name;

    // The dropped package keeps slot 0, so the third kept package is in slot 3.
    g_ScriptEngine.extensions.Extension_Main_packages[3]->GetIncludes(0)->GetFunction(0)->SetArgCount(-1);
    // Lookup by id reaches functions that lookup by name hides: 6 is the second "shared", with one
    // argument. Id 2 belonged to the maker's package and is as unknown as 99.
    struct Count {
        int id;
        int count;
    } counts[] = {{4, 2}, {6, 1}, {2, -100}, {1, -1}, {99, -100}};
    for (const Count& c : counts) EXPECT_EQ(Extension_Function_GetArguments(c.id), c.count) << c.id;

    int index = 0;
    ASSERT_TRUE(Code_Function_Find("shared", &index));
    // Compiled code refers to an extension function by its id added to CALLABLE_EXTENSION_BASE,
    // here 4 for the first "shared".
    EXPECT_EQ(index, CALLABLE_EXTENSION_BASE + 4);
}

TEST_F(Extensions, GameCodeCallsExtensionFunctionsThroughTheirIds)
{
    Load(Game({Package("Net", "Net", {File("net.so", 1, {Function("net_ping", 3, {1, 2}), Function("net_any", 5)})})}));
    // This is net_any. The count has to change before the next sources are compiled, because the
    // compiler checks each call against it.
    g_ScriptEngine.extensions.Extension_Main_packages[0]->GetIncludes(0)->GetFunction(1)->SetArgCount(-1);
    // Nothing is bound, so the call gives 0 and the sum is the 5 that was added.
    EXPECT_EQ(Run("return net_ping('host', 2) + 5;"), 5);
    // With the count at -1, calls with no argument and with three both compile; 0 + 0 + 1 gives 1.
    EXPECT_EQ(Run("return net_any() + net_any(1, 2, 3) + 1;"), 1);
    CCode wrong("net_ping(1);", false);
    EXPECT_FALSE(wrong.Compile("wrong")) << "the compiler holds a call to the function's count";
}

TEST_F(Extensions, TheMakersNamesAreUnknownToCodeCompiledAfterPreparation)
{
    gamepack::Project p = Game({Package("Maker", "KavoGames", {File("m.so", 1, {Function("maker_fn", 0)})})},
                               {{"scr_uses", "return maker_fn();"}});
    GameLoad load = LoadGameBytes(PackGame(p));
    // A script that does not compile makes the preparation of the whole game fail.
    EXPECT_FALSE(load.prepared);
    EXPECT_NE(load.console.find("Unknown function or script"), std::string::npos) << load.console;
    aborterror = false;
}

// Bytecode names its calls when it is loaded, before the packages are prepared:
// the maker's function gets its id, is never bound, and a call yields the real 0.
TEST_F(Extensions, BytecodeResolvesTheMakersNamesBeforePreparation)
{
    gamepack::Project p = Game({Package("Maker", "KavoGames", {File("m.so", 1, {Function("maker_fn", 0)})}),
                                Package("Kept", "Kept", {File("k.so", 1, {Function("kept_fn", 1)})})},
                               {{"scr_uses", "return maker_fn() + kept_fn() + 3;"}});
    // Passing write options packs the script as bytecode, so no source has to be compiled once the
    // maker's package is gone.
    GameLoad load = LoadGameBytes(PackGame(p, gamepack::WriteOptions()));
    ASSERT_TRUE(load.prepared) << load.console;
    // Neither function is bound, so the script returns 0 + 0 + 3. The line given to Run is
    // compiled now, but it names only the script.
    EXPECT_EQ(Run("return scr_uses();"), 3);
}

TEST_F(Extensions, ConstantsOfTheKeptPackagesJoinTheTable)
{
    Load(Game({Package("Maker", "KavoGames", {File("m.so", 1, {})}), Package("Net", "Net", {File("n.so", 1, {})})}),
         false);
    // The chunk carries no constants; a package's files can hold them all the same.
    auto give = [](int slot, const char* name) {
        // Valid only before preparation, while slot 0 still holds the maker's package.
        CExtensionFile* file = g_ScriptEngine.extensions.Extension_Main_packages[slot]->GetIncludes(0);
        file->SetConstantsCount(1);
        file->GetConstant(0)->SetName(name);
        file->GetConstant(0)->SetValue("12");
    };
    give(0, "MAKER_CONSTANT");
    give(1, "NET_CONSTANT");
    // Taken after both constants are set and before preparation, which is the step that adds them
    // to the table.
    const int before = g_ScriptEngine.constants.const_numb;
    ASSERT_TRUE(Extension_Prepare());
    // Two packages hold a constant, but only the kept one adds to the count.
    EXPECT_EQ(g_ScriptEngine.constants.const_numb, before + 1);
    RValue value;
    EXPECT_TRUE(Code_Constant_Find("NET_CONSTANT", &value));
    EXPECT_FALSE(Code_Constant_Find("MAKER_CONSTANT", &value));
}

// A script-file function with source is compiled under its package's name;
// its id then has code, which no call runs.
TEST_F(Extensions, ScriptFileFunctionsCompileOrStopThePreparation)
{
    const auto project =
        Game({Package("Tools", "Tools", {File("tools.tsl", 2, {Function("tool_a", 2), Function("tool_b", 3)})})});
    // Loaded unprepared because the source has to be in place before preparation compiles it.
    Load(project, false);
    g_ScriptEngine.extensions.Extension_Main_packages[0]->GetIncludes(0)->GetFunction(0)->SetScript("return 9;");
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_EQ(g_ScriptEngine.extensions.maxfunction, 3);
    ASSERT_NE(g_ScriptEngine.extensions.callcode[2], nullptr);
    // The code is named "Extension.", then the package, a dot and the function.
    EXPECT_STREQ(g_ScriptEngine.extensions.callcode[2]->m_pName, "Extension.Tools.tool_a");
    EXPECT_EQ(g_ScriptEngine.extensions.callkind[2], 1);
    EXPECT_EQ(g_ScriptEngine.extensions.callcode[3], nullptr) << "a function without source has no code";
    EXPECT_EQ(g_ScriptEngine.extensions.callkind[3], 0);
    RValue result(4.0);
    // Id 2 is within the tables, yet having code makes the call refuse and leave the 4 alone. Id 3
    // has no code, so its call is made and sets the result to 0.
    EXPECT_FALSE(Extension_Call_DLL_Function(2, 0, nullptr, &result));
    EXPECT_EQ(result.real, 4);
    EXPECT_TRUE(Extension_Call_DLL_Function(3, 0, nullptr, &result));
    EXPECT_EQ(result.real, 0);

    // Starts again from the same packed description, this time with broken source in tool_b and
    // none in tool_a.
    Load(project, false);
    g_ScriptEngine.extensions.Extension_Main_packages[0]->GetIncludes(0)->GetFunction(1)->SetScript("return (;");
    // Opened after loading, so only the messages of the preparation are searched.
    ConsoleCapture capture;
    EXPECT_FALSE(Extension_Prepare());
    EXPECT_NE(capture.Text().find("COMPILATION ERROR in extension package Tools\n"), std::string::npos)
        << capture.Text();
    EXPECT_TRUE(aborterror);
}

// The game start and the game end: each file's function in package and file
// order, a script of that name first, else the package's own function.
TEST_F(Extensions, InitialisationAndFinalisationRunInOrder)
{
    // The names cover each way a lookup can go: scripts, no name at all, net_start, which only the
    // package has as a function, and scr_both, which is both. The maker's scripts exist as well
    // but must stay silent, since their package is dropped.
    Load(Game(
        {
            Package("Maker", "KavoGames", {File("m.so", 1, {}, "scr_maker_init", "scr_maker_final")}),
            Package("Net", "Net",
                    {File("net.so", 1, {Function("net_start", 1), Function("scr_both", 2)}, "scr_net_init",
                          "scr_net_final"),
                     File("plain.so", 1, {}, "", ""), File("own.so", 1, {}, "net_start", "net_start"),
                     File("both.so", 1, {}, "scr_both", "")}),
            Package("Pad", "Pad", {File("pad.so", 1, {}, "scr_pad_init", "scr_pad_final")}),
        },
        {{"scr_maker_init", "show_debug_message('maker init');"},
         {"scr_maker_final", "show_debug_message('maker final');"},
         {"scr_net_init", "show_debug_message('net init'); global.inits += 1; return 'dropped';"},
         {"scr_net_final", "show_debug_message('net final');"},
         {"scr_both", "show_debug_message('script before function');"},
         {"scr_pad_init", "show_debug_message('pad init ' + string(global.inits));"},
         {"scr_pad_final", "show_debug_message('pad final'); return 'freed';"}}));
    // scr_net_init adds to this global, so it needs a value before the initialisation runs.
    Run("global.inits = 0;");
    {
        ConsoleCapture capture;
        EXPECT_TRUE(Extension_Initialize());
        // net_start runs between the first two lines but is unbound and prints nothing. The 1 in
        // the last line shows that the later package sees what the earlier one did; the string
        // returned by scr_net_init is discarded.
        EXPECT_EQ(capture.Text(), "net init\nscript before function\npad init 1\n");
    }
    {
        ConsoleCapture capture;
        EXPECT_TRUE(Extension_Finalize());
        // Finalisation goes forward through the packages too, not in reverse.
        EXPECT_EQ(capture.Text(), "net final\npad final\n");
    }
}

TEST_F(Extensions, AMissingFunctionStopsTheOtherFiles)
{
    struct Case {
        bool initialise;
        const char* message;
    } cases[] = {{true, "Could not locate initialization function other_fn"},
                 {false, "Could not locate finalization function other_fn"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // SetUp runs once for the whole test, so the second case needs its own reset; the first
        // one ends with aborterror raised.
        ResetScriptState();
        // The name is a function of another package only: not this package's own.
        Load(Game(
            {Package("Other", "Other", {File("o.so", 1, {Function("other_fn", 0)})}),
             Package("Net", "Net",
                     {File("a.so", 1, {}, "other_fn", "other_fn"), File("b.so", 1, {}, "scr_after", "scr_after")})},
            {{"scr_after", "show_debug_message('after');"}}));
        ConsoleCapture capture;
        EXPECT_FALSE(c.initialise ? Extension_Initialize() : Extension_Finalize());
        EXPECT_NE(capture.Text().find(c.message), std::string::npos) << capture.Text();
        // scr_after belongs to the second file of the same package, so its output would show that
        // the walk went on after the failure.
        EXPECT_EQ(capture.Text().find("after"), std::string::npos) << "the later files are not visited";
        EXPECT_TRUE(aborterror);
    }
}

TEST_F(Extensions, EachPackageDrawsOneRandomNumber)
{
    // Returns the first random number after loading, which marks how far the load has moved the
    // generator. The game is packed before seeding, so packing cannot shift the sequence.
    auto drawAfterLoading = [&](int packages) {
        std::vector<Extension> list;
        for (int i = 0; i < packages; ++i) list.push_back(Package("P", "P", {}));
        gamepack::Project p = Game(list);
        std::vector<uint8_t> bytes = PackGame(p);
        InitRandom(1234);
        LoadGameBytes(bytes, false);
        return KVRandom();
    };
    // Loading may draw numbers of its own: the packages' draws come on top of them.
    const uint32_t none = drawAfterLoading(0);
    // Three more packages should move the generator exactly three numbers further.
    const uint32_t three = drawAfterLoading(3);
    InitRandom(1234);
    std::vector<uint32_t> sequence;
    for (int i = 0; i < 64; ++i) sequence.push_back(KVRandom());
    // Counts the numbers a load without packages uses up by finding its next number in the
    // sequence of the same seed. If it uses none, k is 0 and three must equal sequence[3].
    size_t k = 0;
    while (k < sequence.size() && sequence[k] != none) ++k;
    // Also fails when the number was not found, since k is then 64, and keeps the index below
    // within the vector.
    ASSERT_LT(k + 3, sequence.size());
    EXPECT_EQ(three, sequence[k + 3]);
}

TEST_F(Extensions, PackageFilesAndFunctionsKeepTheirCountsAndDefaults)
{
    // The constructor names the folder with one random number. Seeding again with the same value
    // and drawing KVRandom(999) gives that number a second time.
    InitRandom(99);
    CExtensionPackage package;
    InitRandom(99);
    EXPECT_EQ(std::string(package.GetFolder()), "temp" + std::to_string(KVRandom(999)));
    package.SetIncludesCount(3);
    // An ASSERT, because the next line uses the third file and would go through a null pointer if
    // it did not exist.
    ASSERT_EQ(package.GetIncludesCount(), 3);
    package.GetIncludes(2)->SetFunctionsCount(2);
    package.SetIncludesCount(1);
    EXPECT_EQ(package.GetIncludesCount(), 1);
    // An index past the count gives null, also for a file that existed before the list was
    // shortened.
    EXPECT_EQ(package.GetIncludes(1), nullptr);
    package.SetIncludesCount(-5);
    // A negative count empties the list.
    EXPECT_EQ(package.GetIncludesCount(), 0);

    CExtensionFunction f;
    EXPECT_EQ(f.GetArgCount(), -1);
    EXPECT_EQ(f.GetReturnType(), 2);
    EXPECT_EQ(f.GetKind(), 0);
    EXPECT_EQ(f.GetName(), nullptr);
    // Argument types have the indices 0 to 15. Setting one outside that range is ignored and
    // reading one gives 2, which is why the test writes 1.
    f.SetArgType(15, 1);
    f.SetArgType(16, 1);
    f.SetArgType(-1, 1);
    EXPECT_EQ(f.GetArgType(15), 1);
    EXPECT_EQ(f.GetArgType(16), 2);
    EXPECT_EQ(f.GetArgType(-1), 2);
    // A shorter name after a longer one must not show the rest of the old text, and a null name
    // brings back the unnamed state.
    f.SetName("a rather long name that needs a new block");
    f.SetName("short");
    EXPECT_STREQ(f.GetName(), "short");
    f.SetName(nullptr);
    EXPECT_EQ(f.GetName(), nullptr);
}

}  // namespace
