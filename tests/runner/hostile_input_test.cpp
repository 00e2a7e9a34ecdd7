// The runner against hostile and heavy input: games whose numbers sit at the ends of the
// integers, game files that are not games, and archives that expand too far. Each run ends
// by itself with a clear message, never with a signal or a sanitizer report.
#include "support/game_run.h"
#include "support/zip_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using gamerun::Play;
using gamerun::RunOptions;

namespace {

bool Has(const gamerun::Run& run, const std::string& line)
{
    const std::vector<std::string> lines = run.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Packs tests/games/<project> into the folder's game.ios, as source text or as bytecode;
// the game file's path.
std::string PackInto(const gamerun::TempFolder& folder, const char* project, bool source)
{
    const std::string game = folder.Path() + "/game.ios";
    std::vector<std::string> extra;
    if (source) extra.push_back("--source");
    EXPECT_EQ(gamerun::Pack(gamerun::GameProject(project), game, extra), "");
    return game;
}

// Packs the project as bytecode and as source and plays each: the game ends by itself
// with the status and no sanitizer report, having printed the log and these lines.
void ExpectGameRunsTo(const char* project, const std::vector<std::string>& log,
                      const std::vector<std::string>& lines = {}, int status = 0)
{
    for (const bool source : {false, true}) {
        SCOPED_TRACE(std::string(project) + (source ? " as source" : " as bytecode"));
        gamerun::TempFolder folder;
        gamerun::Run run = Play(PackInto(folder, project, source));
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, status) << run.output << run.errors;
        EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << run.errors;
        EXPECT_EQ(run.GameLog(), log) << run.output;
        for (const std::string& line : lines) EXPECT_TRUE(Has(run, line)) << line << "\n" << run.output;
    }
}

// A sprite's origin and box set to the ends of the integers (and past them) while an
// instance shows it, collides with another and is drawn: the box, the radius and the cull
// are measured without overflow, and the game goes on to its end.
TEST(HostileGame, SpriteOriginsAndBoxesAtTheEndsOfTheIntegers)
{
    ExpectGameRunsTo("huge_sprites",
                     {"offset 2147483647 -2147483648", "box -2147483648 2147483647", "collision", "steps 5 hit 1"});
}

// A size from game code beyond what one block of memory holds: a clear error, which
// ends the game through its ending with a failure status, as every run-time error does.
TEST(HostileGame, RequestsBeyondTheLargestBlockAreErrors)
{
    ExpectGameRunsTo("huge_requests", {"before", "after", "game end"},
                     {"ds_grid_create: a grid of 100000 x 100000 cells is too large"}, 1);
}

// Surfaces asked for without end: those past the surfaces' budget (1 GiB) are refused
// with -1 and a line, and the game goes on.
TEST(HostileGame, SurfacesStayWithinTheirBudget)
{
    ExpectGameRunsTo("surface_flood", {"made 256, then -1", "after a free 1", "one more -1"},
                     {"A 1024 x 1024 surface is not made: with the 1024 MiB of the surfaces there are, it would take "
                      "more than the 1024 MiB surfaces may have"});
}

// Files that are no game end the runner with status 1 and a line that says why; those
// that can be told by their first bytes are refused before the rest is read (the large
// ones here are sparse: reading them whole would take gigabytes).
TEST(HostileGameFile, FilesThatAreNoGameSayWhy)
{
    gamerun::TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t size;  // the file is extended to this size with zeros (0: as written)
        const char* reason;
    };
    const std::string form = std::string("FORM") + std::string("\x08\x00\x00\x00", 4);
    const Case cases[] = {
        {"empty.ios", "", 0, "the file is empty"},
        {"random.ios", "\x93\x1f\xe2\x07\x55\x00\xc8\x9a\x10\x64\x3b\xd1", 0,
         "the file is not a game file: it does not begin with a FORM container"},
        {"text.ios", "not a game", 0, "the file is not a game file: it does not begin with a FORM container"},
        {"tag only.ios", "FORM", 0, "the file is not a game file: it does not begin with a FORM container"},
        {"no chunks.ios", std::string("FORM\0\0\0\0", 8), 0, "the game file holds no chunks"},
        {"huge.ios", form, (uint64_t(3) << 30),
         "the file's 3221225472 bytes are more than a game file can hold (2147483631)"},
        {"long.ios", form, (uint64_t(1) << 30),
         "the container's length word does not match the file's 1073741824 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path() + "/" + c.name;
        {
            std::ofstream out(path, std::ios::binary);
            out.write(c.bytes.data(), std::streamsize(c.bytes.size()));
        }
        if (c.size) std::filesystem::resize_file(path, c.size);
        RunOptions logged;
        logged.startupLog = true;
        gamerun::Run run = Play(path, logged);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 1) << run.output;
        EXPECT_TRUE(Has(run, "Cannot play " + path + ": " + c.reason)) << run.output;
        EXPECT_FALSE(Has(run, "Reading File " + path)) << run.output;
        EXPECT_FALSE(Has(run, "Entering main loop."));
    }
}

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// What lies outside the save area: every file below the folder with its contents.
std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string file = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file())
            file.append("=").append(ReadFile(entry.path()));
        else
            file.append("/");
        files.push_back(file);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Bytecode from a game file is not checked against the argument counts the built-ins are
// registered with (source text is: the compiler refuses such a call). A packed game whose
// calls give built-ins fewer arguments than they take: each missing one reads as 0, never
// as a value of the caller's that lies beside the call's own ("foreign" here). The calls are
// packed as other built-ins of names as long with the counts given, then renamed in the file.
TEST(HostileGameFile, BuiltInsCalledWithFewerArgumentsReadTheMissingOnesAsZero)
{
    const std::vector<std::pair<std::string, std::string>> renamed = {
        {"ds_queue_tail", "ds_stack_push"},     {"ds_queue_dequeue", "ds_queue_enqueue"},
        {"ds_map_size", "ds_list_add"},         {"string_pos", "ds_map_add"},
        {"string_copy", "ds_grid_set"},         {"path_get_length", "ds_priority_add"},
        {"variable_global_get", "variable_global_set"},
    };
    // Each call stands as the first argument of a call whose later ones ("foreign", 1)
    // were pushed before it.
    auto beside = [](const std::string& call) {
        return "t = string_insert(string(" + call + "), \"foreign\", 1);\n";
    };
    std::string code = "var st, q, l, m, g, p, t;\nst = ds_stack_create(); q = ds_queue_create(); l = "
                       "ds_list_create();\nm = ds_map_create(); g = ds_grid_create(2, 2); p = ds_priority_create();\n";
    code += beside("ds_queue_tail(st)") + beside("ds_queue_dequeue(q)") + beside("ds_map_size(l)") +
            beside("string_pos(m, \"k\")") + beside("string_copy(g, 1, 1)") + beside("path_get_length(p)") +
            beside("variable_global_get(\"gv\")");
    code += "show_debug_message(\"| \" + string(ds_stack_top(st)) + \" \" + string(ds_queue_head(q)) + \" \" + "
            "string(ds_list_find_value(l, 0)) + \" \" + string(ds_map_find_value(m, \"k\")) + \" \" + "
            "string(ds_grid_get(g, 1, 1)) + \" \" + string(ds_priority_find_min(p)) + \" \" + "
            "string(ds_priority_find_priority(p, ds_priority_find_min(p))) + \" \" + string(global.gv));\n"
            "game_end();\n";
    gamerun::TempFolder folder;
    const std::string project = folder.Path() + "/project", game = folder.Path() + "/game.ios";
    WriteText(project + "/game.json",
              "{ \"name\": \"fewer\", \"objects\": { \"obj_main\": { \"events\": { \"create\": \"create.tsl\" } } }, "
              "\"rooms\": [ { \"name\": \"room0\", \"width\": 64, \"height\": 64, \"speed\": 30, \"instances\": "
              "[ { \"object\": \"obj_main\", \"x\": 0, \"y\": 0 } ] } ] }");
    WriteText(project + "/create.tsl", code);
    ASSERT_EQ(gamerun::Pack(project, game), "");
    std::string bytes = ReadFile(game);
    for (const auto& [packed, called] : renamed) {
        ASSERT_EQ(packed.size(), called.size());
        const size_t at = bytes.find(packed);
        ASSERT_NE(at, std::string::npos) << packed;
        ASSERT_EQ(bytes.find(packed, at + 1), std::string::npos) << packed << " is named once";
        bytes.replace(at, packed.size(), called);
    }
    WriteText(game, bytes);
    gamerun::Run run = Play(game);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(run.GameLog(), std::vector<std::string>{"0 0 0 0 0 0 0 0"}) << run.output;
}

// Links planted in the save area to a file and a folder outside it: no read or write of
// the game goes through them (each refusal says why), deleting a link removes only the
// link, and writes that stay inside still land.
TEST(HostileSaveArea, WritesNeverFollowALinkOutOfTheSaveArea)
{
    for (const bool source : {false, true}) {
        SCOPED_TRACE(source ? "source" : "bytecode");
        gamerun::TempFolder folder;
        const std::string game = PackInto(folder, "save_links", source);
        const std::string outside = folder.Path() + "/outside", save = folder.Path() + "/data/save_links";
        WriteText(outside + "/victim.txt", "victim");
        WriteText(outside + "/file.txt", "[s]\nk=outside\n");
        WriteText(save + "/mine.txt", "mine");
        fs::create_symlink(outside + "/file.txt", save + "/to_file");
        fs::create_directory_symlink(outside, save + "/to_folder");
        const std::vector<std::string> before = FilesBelow(outside);

        RunOptions options;
        options.environment = {"XDG_DATA_HOME=" + folder.Path() + "/data"};
        gamerun::Run run = Play(game, options);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
        EXPECT_EQ(FilesBelow(outside), before) << run.output;
        EXPECT_EQ(run.GameLog(),
                  (std::vector<std::string>{
                      "read through a file link -1", "read through a folder link -1", "ini through a file link none",
                      "copy from a file link -1", "text through a file link -1", "text through a folder link -1",
                      "append through a file link -1", "binary through a file link -1", "copy through a file link -1",
                      "copy through a folder link -1", "link deleted 1", "inside 1"}))
            << run.output;
        for (const char* done : {"read", "written"})
            EXPECT_TRUE(
                Has(run, "The save area's " + save + "/to_file is a symbolic link: nothing is " + done + " through it"))
                << run.output;
        EXPECT_TRUE(Has(run, "The save area's " + save + "/to_folder is a symbolic link: nothing is read through it"))
            << run.output;
        EXPECT_TRUE(
            Has(run, "The save area's " + save + "/to_folder is a symbolic link: nothing is written through it"))
            << run.output;
        EXPECT_EQ(ReadFile(save + "/mine.txt"), "mine") << "not moved out";
        EXPECT_FALSE(fs::exists(save + "/taken.txt")) << "nothing moved in through the link";
        EXPECT_FALSE(fs::is_symlink(save + "/to_file"));
        EXPECT_EQ(ReadFile(save + "/inside/kept.txt"), "kept");
    }
}

// Save and high-score files from outside: a save with a byte of it damaged is refused by
// the digest that follows it (one without a digest, as older saves are, still loads), and
// files far larger than their kind can be are refused with a line before any of it is
// read (both are sparse here: reading them whole would take gigabytes).
TEST(HostileSaveArea, DamagedAndHugeSavesAreRefused)
{
    for (const bool source : {false, true}) {
        SCOPED_TRACE(source ? "source" : "bytecode");
        gamerun::TempFolder folder;
        const std::string game = PackInto(folder, "save_damage", source);
        const std::string save = folder.Path() + "/data/save_damage";
        WriteText(save + "/hiscore.dat", "HISC");
        fs::resize_file(save + "/hiscore.dat", uint64_t(3) << 29);  // 1.5 GiB
        WriteText(save + "/huge.sav", "");
        fs::resize_file(save + "/huge.sav", uint64_t(3) << 30);
        RunOptions options;
        options.environment = {"XDG_DATA_HOME=" + folder.Path() + "/data"};
        gamerun::Run run = Play(game, options);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
        EXPECT_EQ(run.GameLog(), (std::vector<std::string>{"best score 0", "damaged saves refused 40",
                                                           "a save without a digest loads 1", "after the huge save 0"}))
            << run.output;
        EXPECT_TRUE(
            Has(run, "hiscore.dat is refused: it is 1610612736 bytes, more than the 2648 a high-score table takes"))
            << run.output;
        EXPECT_TRUE(Has(run, "Load game failed: the saved game \"huge.sav\" is refused: it is 3221225472 bytes, more "
                             "than the 268435456 a save file may hold"))
            << run.output;
        EXPECT_TRUE(Has(run, "Load game failed: the saved game is refused: its digest does not match its bytes: it "
                             "is damaged"))
            << run.output;
        EXPECT_LT(run.peakMemoryKB, 768 * 1024) << "a file was read whole";
        // The table the game ended with replaced the file.
        const std::string table = ReadFile(save + "/hiscore.dat");
        EXPECT_LT(table.size(), 200u);
        EXPECT_NE(table.find("kept"), std::string::npos);
    }
}

// A save folder that is itself a link: nothing is written through it, and the game says so.
TEST(HostileSaveArea, ASaveFolderThatIsALinkIsNotWrittenThrough)
{
    gamerun::TempFolder folder;
    const std::string game = folder.Path() + "/game.ios";
    ASSERT_EQ(gamerun::Pack(gamerun::GameProject("savearea"), game), "");
    const std::string outside = folder.Path() + "/outside";
    fs::create_directories(outside);
    fs::create_directories(folder.Path() + "/data");
    fs::create_directory_symlink(outside, folder.Path() + "/data/savearea");
    RunOptions options;
    options.environment = {"XDG_DATA_HOME=" + folder.Path() + "/data"};
    gamerun::Run run = Play(game, options);
    ASSERT_FALSE(run.timedOut);
    // The game then writes to the file it could not open: a run-time error, which ends it.
    EXPECT_EQ(run.exitStatus, 1) << run.output << run.errors;
    EXPECT_TRUE(fs::is_empty(outside)) << run.output;
    EXPECT_TRUE(Has(run, "The save folder " + folder.Path() +
                             "/data/savearea is a symbolic link: nothing is written through it"))
        << run.output;
}

// A game played from an archive: one that expands too far is refused with the reason
// before anything is written, and a link planted where the archive is expanded carries
// nothing out of the save area.
TEST(HostileSaveArea, GameArchivesStayInTheirBoundsAndInTheSaveArea)
{
    gamerun::TempFolder folder;
    const std::string game = folder.Path() + "/game.ios";
    ASSERT_EQ(gamerun::Pack(gamerun::GameProject("savearea"), game), "");
    const std::string bytes = ReadFile(game), data = folder.Path() + "/data", outside = folder.Path() + "/outside";
    struct Case {
        const char* what;
        std::vector<testzip::Entry> entries;
        bool plantLink;  // the expansion folder is a link to a folder outside
        int status;
        std::string text;  // what the runner prints (the expansion's first line has no line end)
    } cases[] = {
        {"a game", {{"assets/game.ios", bytes}}, false, 0, "Entering main loop."},
        {"an entry of 1.5 GiB",
         {{"assets/game.ios", bytes}, {"assets/music.ogg", "0000000000000000", 0x60000000}},
         false,
         1,
         "The archive " + folder.Path() +
             "/bomb.zip is refused: its entry assets/music.ogg expands to 1610612736 "
             "bytes, more than 1073741824"},
        {"a planted link",
         {{"assets/game.ios", bytes}},
         true,
         1,
         "The save area's " + data + "/runner/game is a symbolic link: nothing is written through it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        fs::remove_all(outside);
        fs::create_directories(data + "/runner");
        fs::create_directories(outside);
        if (c.plantLink) fs::create_directory_symlink(outside, data + "/runner/game");
        const std::string archive = folder.Path() + "/bomb.zip";
        ASSERT_EQ(testzip::Write(archive, c.entries), "");
        RunOptions options;
        options.environment = {"XDG_DATA_HOME=" + data};
        options.startupLog = true;
        gamerun::Run run = Play(archive, options);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, c.status) << run.output << run.errors;
        EXPECT_NE(run.output.find(c.text), std::string::npos) << run.output;
        EXPECT_TRUE(fs::is_empty(outside)) << run.output;
        if (c.status) {
            EXPECT_FALSE(fs::exists(data + "/runner/game/assets/music.ogg"));
        }
    }
}

}  // namespace
