// The gamepack command: packing project folders, and its messages for bad projects.
#include "audio/audio_state.h"
#include "audio/sound_lookup.h"
#include "gamedata/background.h"
#include "gamedata/font.h"
#include "gamedata/loader.h"
#include "gamedata/sprite.h"
#include "gamedata/texture_pages.h"
#include "script/engine_state.h"
#include "support/game_loading.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// What one run of the command left behind: the status tells success, a bad project and a bad
// command line apart, and the output holds the text the tests compare.
struct CommandRun {
    int status;
    std::string output;
};

// What gamepack printed (both streams, or with `errors` "2>/dev/null" standard output alone).
CommandRun Gamepack(const std::string& args, const char* errors = "2>&1")
{
    // The arguments go through the shell as they stand, so a caller must quote anything the shell
    // would split or expand. The redirection comes last and decides whether the error stream ends
    // up in the pipe.
    const std::string command = std::string(RUNNER_BINARY_DIR) + "/gamepack " + args + " " + errors;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // The pipe has been read to its end by now, so the command is not cut off while still writing.
    // pclose then waits for it and returns a wait status, which is not yet the exit code.
    const int status = pclose(pipe);
    // A command ended by a signal has no exit code and gives -1, which matches none of the
    // expected statuses 0, 1 and 2.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Gives each test a temporary folder of its own, which serves both as the project folder and as
// the place for the packed game. Tests write their input there, run the command on it and either
// load the result or compare the messages.
class GamepackCommand : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // array and not a string literal. The path is copied into m_dir before the array goes out
        // of scope.
        char folderTemplate[] = "/tmp/gamepack_test_XXXXXX";
        m_dir = mkdtemp(folderTemplate);
    }
    // Removes the folder with whatever is in it, so the packed games and the music files placed
    // beside them go too.
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    // An existing file of the same name is replaced. The stream is a temporary that closes at the
    // end of the statement, so the text is on disk before the command runs.
    void Write(const std::string& name, const std::string& text) { std::ofstream(m_dir + "/" + name) << text; }
    // A w x h PNG file, opaque white where the pixel function says so, transparent elsewhere.
    template <class Fn>
    void WritePicture(const std::string& name, int w, int h, Fn opaque)
    {
        gamepack::Image image;
        image.width = w;
        image.height = h;
        // Pixels go in row by row, four bytes each. One answer sets all four bytes, so a pixel is
        // either 255, 255, 255, 255 or 0, 0, 0, 0.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 4; ++k) image.rgba.push_back(opaque(x, y) ? 255 : 0);
        std::vector<uint8_t> bytes;
        std::string error;
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // without the picture.
        ASSERT_TRUE(gamepack::WritePng(image, bytes, error)) << error;
        std::ofstream(m_dir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Packs the test's folder with the code kept as source text, then loads the file just written.
    // The status is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value; on failure the command's output is shown.
    GameLoad PackAndLoad()
    {
        CommandRun run = Gamepack(m_dir + " -o " + m_dir + "/game.ios --source");
        EXPECT_EQ(run.status, 0) << run.output;
        std::ifstream in(m_dir + "/game.ios", std::ios::binary);
        return LoadGameBytes(
            std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    // Holds no slash at the end, so each use adds its own before a file name.
    std::string m_dir;
};

TEST_F(GamepackCommand, PacksTheSmallestProjectIntoAFileTheLoaderReads)
{
    // The project comes from the source tree, but the output goes to the temporary folder, so the
    // tree is not written to.
    const std::string project = std::string(RUNNER_SOURCE_DIR) + "/tests/gamedata/minimal_game";
    CommandRun run = Gamepack(project + " -o " + m_dir + "/game.ios --source --version 9");
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(m_dir + "/game.ios", std::ios::binary);
    // The parentheses around the first iterator are needed: without them the line would declare a
    // function called bytes. The contents are kept for the comparison at the end of the test.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GameLoad load = LoadGameBytes(bytes);
    EXPECT_TRUE(load.prepared) << load.console;
    // Shows that the number given with --version reached the header and was read back by the
    // loader.
    EXPECT_EQ(g_Loader.g_wadVersion, 9);

    // Without --source the code is compiled by the runner's compiler into the code,
    // variable and function chunks.
    ASSERT_EQ(Gamepack(project + " -o " + m_dir + "/compiled.ios").status, 0);
    std::ifstream compiledIn(m_dir + "/compiled.ios", std::ios::binary);
    GameLoad compiled = LoadGameBytes(
        std::vector<uint8_t>((std::istreambuf_iterator<char>(compiledIn)), std::istreambuf_iterator<char>()));
    EXPECT_TRUE(compiled.prepared) << compiled.console;
    // Tells that the loader took the compiled route; a successful load alone would not distinguish
    // it from the source route.
    EXPECT_TRUE(g_ScriptEngine.code.g_fCompiledToVM);
    EXPECT_EQ(g_Loader.code.g_nKVCode, 2);  // scr_fib and the create event
    EXPECT_NE(compiled.console.find("Process Chunk: FUNC"), std::string::npos);

    // The same project packs to the same bytes every time.
    ASSERT_EQ(Gamepack(project + " -o " + m_dir + "/again.ios --source --version 9").status, 0);
    std::ifstream again(m_dir + "/again.ios", std::ios::binary);
    // The two runs differ in their output name, so neither that name nor anything else that
    // changes between runs, such as the time, may find its way into the bytes.
    EXPECT_EQ(bytes, std::vector<uint8_t>((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()));
}

// What game.json says of sprites, backgrounds and fonts reaches the runner: a manual box,
// one mask for every frame, trimmed page entries that keep the full size, a font drawn
// from a glyph image (its glyphs sorted) and the code-page table.
TEST_F(GamepackCommand, SpritesBackgroundsAndFontsFromTheProjectFile)
{
    // 6 x 5 frames visible only inside (1, 1)-(3, 2) and (2, 1)-(4, 3).
    WritePicture("a.png", 6, 5, [](int x, int y) { return x >= 1 && x <= 3 && y >= 1 && y <= 2; });
    // This frame shows pixels that the first one lacks, (4, 3) among them. That difference is what
    // later proves which frame the shared mask came from.
    WritePicture("b.png", 6, 5, [](int x, int y) { return x >= 2 && x <= 4 && y >= 1 && y <= 3; });
    // The visible part is 4 x 2: x from 2 to 5 and y from 3 to 4. The trimmed entry is checked
    // against these numbers.
    WritePicture("bg.png", 8, 8, [](int x, int y) { return x >= 2 && x < 6 && y >= 3 && y < 5; });
    // Column 3 is left clear between the two glyphs: the one for 65 takes columns 0 to 2 and the
    // one for 66 columns 4 to 7.
    WritePicture("glyphs.png", 8, 4, [](int x, int) { return x != 3; });
    std::string page;
    // Each of the 256 entries maps a code to itself except 65, which becomes 0x410. One changed
    // entry is enough to tell a table that was read from a plain identity.
    for (int i = 0; i < 256; ++i) page += (i ? "," : "") + std::to_string(i == 65 ? 0x410 : i);
    // The glyph for 66 is listed before the one for 65 to exercise the sorting. In a glyph's seven
    // numbers the first is the character, the second its x in the image and the last its offset.
    Write("game.json", "{\"name\":\"t\",\"rooms\":[{\"name\":\"r\"}],"
                       "\"sprites\":{\"spr\":{\"frames\":[\"a.png\",\"b.png\"],\"xorigin\":3,\"yorigin\":2,"
                       "\"precise\":true,\"transparent\":true,\"single_mask\":true,\"trim\":true,\"bbox\":[0,1,4,3]},"
                       "\"spr_full\":{\"frames\":[\"a.png\"],\"transparent\":true,\"bbox_mode\":1}},"
                       "\"backgrounds\":{\"bg\":{\"image\":\"bg.png\",\"trim\":true}},"
                       "\"fonts\":{\"fnt\":{\"image\":\"glyphs.png\",\"face\":\"Blocks\",\"size\":7,\"first\":65,"
                       "\"last\":66,\"glyphs\":[[66,4,0,4,4,5,0],[65,0,0,3,4,4,1]]}},"
                       "\"code_page\":[" +
                           page + "]}");
    GameLoad load = PackAndLoad();
    ASSERT_TRUE(load.walk) << load.console;

    const CSprite* s = Sprite_Data(Sprite_Find("spr"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetWidth(), 6);
    EXPECT_EQ(s->GetHeight(), 5);
    EXPECT_EQ(s->GetCount(), 2);
    EXPECT_EQ(s->GetXOrigin(), 3);
    // The file gives a box but no mode for this sprite, so the box alone selects the manual mode.
    EXPECT_EQ(s->GetBBoxMode(), BBOX_MODE_MANUAL);
    const tagKVRECT box = s->GetBoundingBox();
    // The box comes back as written, with the left edge at 0, although no frame has a visible
    // pixel in column 0.
    EXPECT_EQ(std::vector<int>({box.left, box.top, box.right, box.bottom}), std::vector<int>({0, 1, 4, 3}));
    // Two frames share one mask because of single_mask. ASSERT is used since the next lines read
    // from it.
    ASSERT_EQ(s->MaskCount(), 1);
    // The mask holds one byte per pixel, row by row in the full width of 6, so (x, y) is at x + 6
    // * y. Here that is byte 7, a pixel visible in frame 0.
    EXPECT_EQ(s->Mask(0)[1 + 6 * 1], 1);
    EXPECT_EQ(s->Mask(0)[4 + 6 * 3], 0);  // frame 1's pixel: the mask is frame 0's
    // The entries hold only the visible pixels, placed in the full frame.
    const KVTPageEntry* second = s->PageEntry(1);
    ASSERT_NE(second, nullptr);
    // The second frame shows x 2 to 4 and y 1 to 3, hence 3 x 3, while ow and oh still carry the 6
    // x 5 of the whole frame.
    EXPECT_EQ(second->w, 3);
    EXPECT_EQ(second->h, 3);
    EXPECT_EQ(second->ow, 6);
    EXPECT_EQ(second->oh, 5);
    const tagKVRECT full = Sprite_Data(Sprite_Find("spr_full"))->GetBoundingBox();
    // Mode 1 takes the whole frame and not the visible pixels. The edges are inclusive, so a 6 x 5
    // frame ends at 5 and 4.
    EXPECT_EQ(std::vector<int>({full.left, full.top, full.right, full.bottom}), std::vector<int>({0, 0, 5, 4}));

    const CBackground* bg = Background_Data(Background_Find("bg"));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->GetWidth(), 8);
    EXPECT_EQ(bg->GetHeight(), 8);
    ASSERT_NE(bg->PageEntry(), nullptr);
    // Trimming shrinks the page entry to 4 x 2, while the background still reports 8 x 8 above.
    EXPECT_EQ(bg->PageEntry()->w, 4);
    EXPECT_EQ(bg->PageEntry()->h, 2);

    const CFontTS* f = Font_Data(Font_Find("fnt"));
    ASSERT_NE(f, nullptr);
    // The font's name is its face from the project file, whereas the lookup above goes by the key
    // "fnt".
    EXPECT_STREQ(f->GetName(), "Blocks");
    EXPECT_EQ(f->GetFirst(), 65);
    EXPECT_EQ(f->GetLast(), 66);
    ASSERT_EQ(f->GlyphCount(), 2);
    // Character 65 was listed second and is now first. Its offset of 1 shows that the glyph's
    // other numbers moved along with it.
    EXPECT_EQ(f->Glyph(0).ch, 65);
    EXPECT_EQ(f->Glyph(0).offset, 1);
    // 'B' is character 66, so this is the glyph that begins at column 4 of the image.
    EXPECT_EQ(f->GetGlyph('B')->x, 4);
    EXPECT_EQ(f->TextHeight(nullptr), 4);
    ASSERT_NE(g_pFontCodePageTranslation, nullptr);
    // The changed entry and its untouched neighbour are both checked, so a table shifted by one
    // place would not pass.
    EXPECT_EQ(g_pFontCodePageTranslation[65], 0x410);
    EXPECT_EQ(g_pFontCodePageTranslation[66], 66);
}

// Sounds: a WAV file packed into the audio-data chunk under the sound's name, an Ogg file
// and an MP3 file placed beside the game as music, and a stored name without data.
TEST_F(GamepackCommand, SoundsArePackedAndMusicIsPlacedBesideTheGame)
{
    const std::string audio = std::string(RUNNER_SOURCE_DIR) + "/tests/games/audio/";
    const std::string music = std::string(RUNNER_SOURCE_DIR) + "/tests/games/music/";
    // The sounds are copied into the project folder because the "file" names in game.json are
    // looked up there.
    std::system(
        ("cp '" + audio + "beep.wav' '" + audio + "theme.ogg' '" + music + "theme.mp3' '" + m_dir + "'").c_str());
    // The four sounds get the indices 0 to 3 in the order written, and the checks below rely on
    // that. The first is embedded data, the second and fourth are music files, and the third has a
    // stored name without a file.
    Write("game.json", R"({"name": "t", "options": {"new_audio": true},
        "sounds": {"snd_beep": {"file": "beep.wav", "volume": 0.5},
                   "Snd_Theme": {"file": "theme.ogg"},
                   "snd_midi": {"file_name": "tune.mid", "kind": 3, "preload": false},
                   "snd_level": {"file": "theme.mp3", "file_name": "Level.MP3"}},
        "rooms": [{"name": "r"}]})");
    const GameLoad load = PackAndLoad();
    ASSERT_TRUE(load.prepared) << load.console;
    EXPECT_TRUE(std::ifstream(m_dir + "/snd_theme.ogg").good()) << "under the lower-cased name";
    // The copy is compared byte for byte with the file it came from, so the MP3 must be passed on
    // unchanged.
    std::ifstream mp3(m_dir + "/level.mp3", std::ios::binary), original(music + "theme.mp3", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mp3), {}), std::string(std::istreambuf_iterator<char>(original), {}))
        << "the MP3 under the record's name, lower-cased";
    // Stops the test here if a sound is missing, since the lines below fetch the records by index.
    ASSERT_EQ(Audio().assets.items.size(), 4u);
    // The record keeps the spelling from the project file, while the file on disk is level.mp3.
    EXPECT_EQ(Audio().assets.Get(3)->m_fileName, "Level.MP3");
    EXPECT_TRUE(Audio().assets.Get(3)->m_music);
    EXPECT_FALSE(Audio().assets.Get(3)->m_wav.Present());
    // A reference into the global audio state, so it must not be used after the reset at the end
    // of the test.
    const cAudio_Sound& beep = *Audio().assets.Get(0);
    // The name is made from the sound's key and the file's extension: beep.wav under the key
    // snd_beep becomes snd_beep.wav.
    EXPECT_EQ(beep.m_fileName, "snd_beep.wav");
    EXPECT_EQ(beep.m_gain, 0.5f);
    std::ifstream wav(audio + "beep.wav", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
    // The sizes must agree before the contents are compared, because std::equal reads as many
    // bytes from the packed data as the original file has.
    ASSERT_EQ(beep.m_wav.size, bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), beep.m_wav.data));
    // The record says Snd_Theme.mp3 although the file placed beside the game is snd_theme.ogg, so
    // the two differ in extension as well as in case.
    EXPECT_EQ(Audio().assets.Get(1)->m_fileName, "Snd_Theme.mp3");
    EXPECT_TRUE(Audio().assets.Get(1)->m_music);
    EXPECT_FALSE(Audio().assets.Get(1)->m_wav.Present());
    // With no "file" given, the "file_name" is stored as it stands.
    EXPECT_EQ(Audio().assets.Get(2)->m_fileName, "tune.mid");
    EXPECT_EQ(Audio_Find("snd_beep"), 0);
    // The audio state is global, so the sounds loaded here are dropped before another test runs.
    Audio_ResetState();
}

// A command line gamepack cannot use: one line saying what is wrong, then the usage, and
// status 2. The usage asked for goes to standard output with status 0.
TEST_F(GamepackCommand, WrongCommandLinesSayWhatIsWrongAndGetTheUsage)
{
    // The project itself is valid, so each complaint below can come from the command line alone.
    Write("game.json", "{\"name\":\"t\",\"rooms\":[{\"name\":\"r\"}]}");
    // DIR in the arguments and in the expected line stands for the temporary folder, whose name is
    // not known until the test runs.
    struct Case {
        std::string args;
        std::string said;
    } cases[] = {
        {"", "gamepack: no project folder given"},
        {"DIR --source", "gamepack: no game file to write given (-o OUT.ios)"},
        {"DIR -o x.ios --fast", "gamepack: unknown switch \"--fast\""},
        {"DIR -o", "gamepack: -o needs the game file to write after it"},
        {"DIR -o --source", "gamepack: -o needs the game file to write after it"},
        {"DIR -o x.ios --version 256", "gamepack: --version needs a header version from 0 to 255 after it, not \"256\""},
        {"DIR -o x.ios --version -1", "gamepack: --version needs a header version from 0 to 255 after it, not \"-1\""},
        {"DIR -o x.ios --version", "gamepack: --version needs a header version from 0 to 255 after it"},
        {"DIR other -o x.ios", "gamepack: one project folder only: \"DIR\" and \"other\""},
    };
    for (const Case& c : cases) {
        std::string args = c.args, said = c.said;
        for (std::string* text : {&args, &said})
            for (size_t at; (at = text->find("DIR")) != std::string::npos;) text->replace(at, 3, m_dir);
        CommandRun run = Gamepack(args);
        // Status 2 is for a command line that cannot be used; a project that cannot be packed
        // gives 1.
        EXPECT_EQ(run.status, 2) << args;
        // The output is cut at the first line break, so the message has to be the whole first line
        // with nothing before or after it.
        EXPECT_EQ(run.output.substr(0, run.output.find('\n')), said) << args;
        // The line break in front requires the usage to begin on a line of its own below the
        // message.
        EXPECT_NE(run.output.find("\nusage: gamepack"), std::string::npos) << args << ": " << run.output;
        EXPECT_FALSE(std::filesystem::exists(m_dir + "/x.ios")) << args;
    }
    // The last entry is a complete packing command with --help added, which shows that the request
    // for help wins over packing.
    for (const char* help : {"--help", "-h", "DIR -o x.ios --help"}) {
        std::string args = help;
        if (args.rfind("DIR", 0) == 0) args.replace(0, 3, m_dir);
        // The error stream is thrown away here, so a usage text sent to the wrong stream would
        // leave the output empty and the next checks would fail.
        const CommandRun run = Gamepack(args, "2>/dev/null");
        EXPECT_EQ(run.status, 0) << help;
        // Searching backwards from position 0 can match nowhere but at the start, so the usage
        // must come first, with no message above it.
        EXPECT_EQ(run.output.rfind("usage: gamepack", 0), 0u) << help << ": " << run.output;
        EXPECT_FALSE(std::filesystem::exists(m_dir + "/x.ios")) << help;
    }
}

// A project that cannot be packed gets one line (a compile error adds the source line):
// the file, the line and the column, and what is wrong. DIR stands for the project folder.
TEST_F(GamepackCommand, BadProjectsGetOneLineThatSaysWhereAndWhat)
{
    // Line and column count from 1 within the JSON text, so changing a case's text usually moves
    // its expected column. With {"name": "t", "rooms": [ the open bracket is the 24th character,
    // hence 1:24. A value of the wrong kind is often reported at its key, and a missing member at
    // the object that lacks it.
    struct Case {
        const char* what;
        // Null and an empty text are different cases: the first leaves no file to read, the second
        // gives a file with nothing in it, and each has its own message.
        const char* json;  // null: no game.json at all
        // Written without the "gamepack: " in front and the line break at the end, which are added
        // in the comparison. Compile errors hold a second line with the source text.
        const char* message;
        // The cases leave this at its default except the last, which points into a folder that
        // does not exist so that writing fails after a valid project was read.
        const char* out = "out.ios";
    } cases[] = {
        {"no manifest", nullptr, R"~(cannot read DIR/game.json: No such file or directory)~"},
        {"empty file", R"~()~", R"~(DIR/game.json:1:1: the file is empty (it holds no JSON value))~"},
        {"cut off", R"~({"name": "t", "rooms": [)~",
         R"~(DIR/game.json:1:24: the file ends inside the list that begins here (no closing ]))~"},
        {"cut off in a text", R"~({"name": "t)~",
         R"~(DIR/game.json:1:10: the file ends inside the text that begins here (no closing "))~"},
        {"missing comma", R"~({"name": "t" "rooms": []})~",
         R"~(DIR/game.json:1:14: ',' or '}' is expected after the value of "name", not '"')~"},
        {"trailing comma", R"~({"name": "t", "rooms":[{"name":"r"}],})~",
         R"~(DIR/game.json:1:38: a key is expected after the ',' (the last member has none))~"},
        {"single quotes", R"~({'name': 't'})~",
         R"~(DIR/game.json:1:2: keys are written in double quotes ("..."), not single ones)~"},
        {"unclosed comment", R"~({"name": "t", /* "rooms":[{"name":"r"}]})~",
         R"~(DIR/game.json:1:15: the comment that begins here is never closed with */)~"},
        {"text after the value", R"~({"name": "t", "rooms":[{"name":"r"}]} x)~",
         R"~(DIR/game.json:1:39: more text after the end of the JSON value that begins at 1:1)~"},
        {"top level list", R"~([1, 2])~",
         R"~(DIR/game.json:1:1: the top level must be an object ({ ... }), not a list)~"},
        {"bare word", R"~({"name": t})~",
         R"~(DIR/game.json:1:10: unexpected word "t" (a text is written in double quotes))~"},
        {"key twice", R"~({"name": "t", "rooms":[{"name":"r"}], "name": "u"})~",
         R"~(DIR/game.json:1:39: "name" is given twice in this object (first at 1:2))~"},
        {"object twice", R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {}, "o": {}}})~",
         R"~(DIR/game.json:1:60: "o" is given twice in this object (first at 1:51))~"},
        {"room twice", R"~({"name": "t", "rooms": [{"name": "r"}, {"name": "r"}]})~",
         R"~(DIR/game.json:1:40: room r is given twice (first at 1:25))~"},
        {"no rooms", R"~({"name": "t"})~",
         R"~(DIR/game.json:1:1: the game has no rooms: "rooms" must list at least one (the game starts in the first))~"},
        {"empty rooms", R"~({"name": "t", "rooms": []})~",
         R"~(DIR/game.json:1:15: the game has no rooms: "rooms" must list at least one (the game starts in the first))~"},
        {"no name", R"~({"rooms":[{"name":"r"}]})~",
         R"~(DIR/game.json:1:1: "name" is missing: every game needs a name)~"},
        {"misspelt top key", R"~({"name": "t", "rooms":[{"name":"r"}], "sprits": {}})~",
         R"~(DIR/game.json:1:39: unknown key "sprits" (did you mean "sprites"?))~"},
        {"misspelt object key", R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"sprte": "s"}}})~",
         R"~(DIR/game.json:1:57: object o: unknown key "sprte" (did you mean "sprite"?))~"},
        {"unknown key far from any", R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"colour": 1}}})~",
         R"~(DIR/game.json:1:57: object o: unknown key "colour")~"},
        {"width as a text", R"~({"name": "t", "rooms": [{"name": "r", "width": "64"}]})~",
         R"~(DIR/game.json:1:39: room r: "width" must be a whole number, not a text)~"},
        {"depth with a fraction", R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"depth": 1.5}}})~",
         R"~(DIR/game.json:1:57: object o: "depth" must be a whole number, not a number with a fraction)~"},
        {"flag as a text", R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"visible": "yes"}}})~",
         R"~(DIR/game.json:1:57: object o: "visible" must be true, false or a number, not a text)~"},
        {"instance x as a text",
         R"~({"name": "t", "rooms": [{"name": "r", "instances": [{"object": "o", "x": "0"}]}], "objects": {"o": {}}})~",
         R"~(DIR/game.json:1:69: room r instance 0: "x" must be a whole number, not a text)~"},
        {"rooms not a list", R"~({"name": "t", "rooms": {}})~",
         R"~(DIR/game.json:1:15: "rooms" must be a list ([ ... ]), not an object)~"},
        {"code of the wrong kind",
         R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"events": {"create": 5}}}})~",
         R"~(DIR/game.json:1:78: object o event create: code must be a file name or {"code": text}, not a whole number)~"},
        {"code object with another key",
         R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"events": {"create": {"text": "x = 1;"}}}}})~",
         R"~(DIR/game.json:1:78: object o event create: code must be a file name or {"code": text}, not an object)~"},
        {"unknown event",
         R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"events": {"jump": {"code": ""}}}}})~",
         R"~(DIR/game.json:1:68: object o: unknown event "jump")~"},
        {"misspelt event",
         R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"events": {"stepp": {"code": ""}}}}})~",
         R"~(DIR/game.json:1:68: object o: unknown event "stepp" (did you mean "step"?))~"},
        {"event that takes no suffix",
         R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"events": {"create:1": {"code": ""}}}}})~",
         R"~(DIR/game.json:1:68: object o: event "create:1": "create" takes nothing after it)~"},
        {"keyboard without a key",
         R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"events": {"keyboard": {"code": ""}}}}})~",
         R"~(DIR/game.json:1:68: object o: event "keyboard": "keyboard:" needs a key: a vk_ name (vk_left), a letter (A) or a key code up to 128 (37))~"},
        {"unknown key name",
         R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"events": {"keyboard:vk_lft": {"code": ""}}}}})~",
         R"~(DIR/game.json:1:68: object o: event "keyboard:vk_lft": "vk_lft" is not a key: a vk_ name (vk_left), a letter (A) or a key code up to 128 (37))~"},
        {"key past 128",
         R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"events": {"keyboard:vk_lshift": {"code": ""}}}}})~",
         R"~(DIR/game.json:1:68: object o: event "keyboard:vk_lshift": 160 is beyond 128, the last keyboard event the runner raises)~"},
        {"alarm 12",
         R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"events": {"alarm12": {"code": ""}}}}})~",
         R"~(DIR/game.json:1:68: object o: event "alarm12": 12 is beyond 11, the last alarm event the runner raises)~"},
        {"user 16",
         R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"events": {"user:16": {"code": ""}}}}})~",
         R"~(DIR/game.json:1:68: object o: event "user:16": 16 is beyond 15, the last user event the runner raises)~"},
        {"event twice",
         R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"events": {"alarm0": {"code": ""}, "alarm:0": {"code": ""}}}}})~",
         R"~(DIR/game.json:1:92: object o: event "alarm:0" is the event given before as "alarm0")~"},
        {"missing code file", R"~({"name": "t", "rooms":[{"name":"r"}], "scripts": {"s": "s.tsl"}})~",
         R"~(DIR/game.json:1:56: script s: cannot read DIR/s.tsl: No such file or directory)~"},
        {"code file is a folder", R"~({"name": "t", "rooms":[{"name":"r"}], "scripts": {"s": "folder"}})~",
         R"~(DIR/game.json:1:56: script s: cannot read DIR/folder: it is a folder, not a file)~"},
        {"compile error in a file", R"~({"name": "t", "rooms":[{"name":"r"}], "scripts": {"s": "bad.tsl"}})~",
         R"~(DIR/bad.tsl:2:13: script s: Unexpected symbol in expression.
    return (1 + ;)~"},
        {"unknown function in a file",
         R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"events": {"step": "unknown.tsl"}}}})~",
         R"~(DIR/unknown.tsl:2:5: object o event step: Unknown function or script: nosuch
    y = nosuch(x);)~"},
        {"compile error inline", R"~({"name": "t",
 "rooms": [{"name": "r", "code": {"code": "a = 1;\nb = (2;"}}]})~",
         R"~(DIR/game.json:2:34: room r code, line 2 column 7 of its code: Symbol ) expected.
    b = (2;)~"},
        {"unknown option", R"~({"name": "t", "rooms":[{"name":"r"}], "options": {"turbo": true}})~",
         R"~(DIR/game.json:1:51: unknown option "turbo")~"},
        {"misspelt option", R"~({"name": "t", "rooms":[{"name":"r"}], "options": {"closeesk": true}})~",
         R"~(DIR/game.json:1:51: unknown option "closeesk" (did you mean "closeesc"?))~"},
        {"option as a text", R"~({"name": "t", "rooms":[{"name":"r"}], "options": {"fullscreen": "no"}})~",
         R"~(DIR/game.json:1:51: option "fullscreen" must be true, false or a number, not a text)~"},
        {"title in ini", R"~({"name": "t", "rooms":[{"name":"r"}], "ini": {"Mac": {"DisplayName": "x"}}})~",
         R"~(DIR/game.json:1:55: the title is "display_name", not an ini key)~"},
        {"ini value of the wrong kind",
         R"~({"name": "t", "rooms":[{"name":"r"}], "ini": {"Mac": {"Copyright": [1]}}})~",
         R"~(DIR/game.json:1:55: ini key "Copyright" must be a text, a number or true/false, not a list)~"},
        {"constant of the wrong kind", R"~({"name": "t", "rooms":[{"name":"r"}], "constants": {"C": [1]}})~",
         R"~(DIR/game.json:1:53: constant C: the value must be a text of code ("2*8") or a number, not a list)~"},
        {"unknown object in a room", R"~({"name": "t", "rooms": [{"name": "r", "instances": [{"object": "nope"}]}]})~",
         R"~(DIR/game.json:1:25: room r places the unknown object "nope")~"},
        {"instance without an object", R"~({"name": "t", "rooms": [{"name": "r", "instances": [{"x": 1}]}]})~",
         R"~(DIR/game.json:1:53: room r instance 0: "object" is missing)~"},
        {"unknown sprite of an object",
         R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"sprite": "nope"}}})~",
         R"~(DIR/game.json:1:51: object o names the unknown sprite nope)~"},
        {"object its own parent", R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"o": {"parent": "o"}}})~",
         R"~(DIR/game.json:1:51: object o is its own ancestor: o -> o)~"},
        {"parents in a ring",
         R"~({"name": "t", "rooms":[{"name":"r"}], "objects": {"a": {}, "b": {"parent": "c"}, "c": {"parent": "b"}}})~",
         R"~(DIR/game.json:1:60: object b is its own ancestor: b -> c -> b)~"},
        {"room of no width", R"~({"name": "t", "rooms": [{"name": "r", "width": 0}]})~",
         R"~(DIR/game.json:1:25: room r: "width" must be at least 1)~"},
        {"room of a negative height", R"~({"name": "t", "rooms": [{"name": "r", "height": -64}]})~",
         R"~(DIR/game.json:1:25: room r: "height" must be at least 1)~"},
        {"unknown room in the order", R"~({"name": "t", "rooms":[{"name":"r"}], "room_order": ["r", "q"]})~",
         R"~(DIR/game.json:1:39: the room order names the unknown room q)~"},
        {"missing font file", R"~({"name": "t", "rooms":[{"name":"r"}], "fonts": {"f": {"file": "none.ttf"}}})~",
         R"~(DIR/game.json:1:49: font f: cannot read DIR/none.ttf: No such file or directory)~"},
        {"font file that is not one", R"~({"name": "t", "rooms":[{"name":"r"}], "fonts": {"f": {"file": "g.png"}}})~",
         R"~(DIR/game.json:1:49: font f: DIR/g.png: not a font file FreeType reads)~"},
        {"font without glyphs", R"~({"name":"t","rooms":[{"name":"r"}],"fonts":{"f":{"image":"g.png"}}})~",
         R"~(DIR/game.json:1:45: font f: needs "file", or "image" with "glyphs")~"},
        {"glyph of six numbers",
         R"~({"name":"t","rooms":[{"name":"r"}],"fonts":{"f":{"image":"g.png","glyphs":[[65,0,0,1,1,1]]}}})~",
         R"~(DIR/game.json:1:76: font f: glyph 0 must list 7 numbers)~"},
        {"glyph off the image",
         R"~({"name":"t","rooms":[{"name":"r"}],"fonts":{"f":{"image":"g.png","glyphs":[[65,0,0,1,1,1,0],[66,3,0,2,1,2,0]]}}})~",
         R"~(DIR/game.json:1:93: font f: glyph 1 lies outside g.png)~"},
        {"short code page", R"~({"name":"t","rooms":[{"name":"r"}],"code_page":[1,2,3]})~",
         R"~(DIR/game.json:1:36: "code_page" must list 256 character codes)~"},
        {"missing sprite image", R"~({"name": "t", "rooms":[{"name":"r"}], "sprites": {"s": {"frames": ["a.png"]}}})~",
         R"~(DIR/game.json:1:68: sprite s: cannot read DIR/a.png: No such file or directory)~"},
        {"sprite image that is not one",
         R"~({"name": "t", "rooms":[{"name":"r"}], "sprites": {"s": {"frames": ["fake.wav"]}}})~",
         R"~(DIR/game.json:1:68: sprite s: DIR/fake.wav is not a PNG image (Not a PNG file))~"},
        {"frame name not a text", R"~({"name": "t", "rooms":[{"name":"r"}], "sprites": {"s": {"frames": [1]}}})~",
         R"~(DIR/game.json:1:67: sprite s: each frame is a PNG file's name)~"},
        {"box of texts",
         R"~({"name": "t", "rooms":[{"name":"r"}], "sprites": {"s": {"frames": ["g.png"], "bbox": [0, 0, "1", 1]}}})~",
         R"~(DIR/game.json:1:93: sprite s: "bbox": each value must be a number, not a text)~"},
        {"short box", R"~({"name":"t","rooms":[{"name":"r"}],"sprites":{"s":{"frames":["g.png"],"bbox":[0,0,1]}}})~",
         R"~(DIR/game.json:1:47: sprite s: "bbox" must list left, top, right and bottom)~"},
        {"origin far off the image",
         R"~({"name":"t","rooms":[{"name":"r"}],"sprites":{"s":{"frames":["g.png"],"xorigin":2147483647}}})~",
         R"~(DIR/game.json:1:47: sprite s: the origin 2147483647, 0 lies further than 16777216 pixels from the image)~"},
        {"origin beyond 32 bits",
         R"~({"name":"t","rooms":[{"name":"r"}],"sprites":{"s":{"frames":["g.png"],"yorigin":-4294967296}}})~",
         R"~(DIR/game.json:1:47: sprite s: the origin 0, -4294967296 lies further than 16777216 pixels from the image)~"},
        {"box edge far off the image",
         R"~({"name":"t","rooms":[{"name":"r"}],"sprites":{"s":{"frames":["g.png"],"bbox":[0,0,16777217,1]}}})~",
         R"~(DIR/game.json:1:47: sprite s: a "bbox" edge lies further than 16777216 pixels from the image)~"},
        {"path point of texts", R"~({"name": "t", "rooms":[{"name":"r"}], "paths": {"p": {"points": [[0, "a"]]}}})~",
         R"~(DIR/game.json:1:70: path p: point 0: each value must be a number, not a text)~"},
        {"extensions not a list", R"~({"name":"t","rooms":[{"name":"r"}],"extensions":{}})~",
         R"~(DIR/game.json:1:36: "extensions" must be a list ([ ... ]), not an object)~"},
        {"extension package not an object", R"~({"name": "t", "rooms":[{"name":"r"}], "extensions": [1]})~",
         R"~(DIR/game.json:1:54: extension 0: must be an object ({ ... }), not a whole number)~"},
        {"unknown file kind",
         R"~({"name":"t","rooms":[{"name":"r"}],"extensions":[{"name":"x","files":[{"name":"f","kind":"dll"}]}]})~",
         R"~(DIR/game.json:1:90: extension x: file f: "kind" must be "library", "script" or a number)~"},
        {"argc below the arguments",
         R"~({"name":"t","rooms":[{"name":"r"}],"extensions":[{"name":"x","files":[{"name":"f","functions":[{"name":"g","args":["real","string"],"argc":1}]}]}]})~",
         R"~(DIR/game.json:1:140: extension x: function g: "argc" is smaller than the list of arguments)~"},
        {"sound without a file", R"~({"name":"t","rooms":[{"name":"r"}],"sounds":{"s":{}}})~",
         R"~(DIR/game.json:1:46: sound s: "file" must name a WAV, Ogg or MP3 file, or "file_name" a name)~"},
        {"sound of another kind of file", R"~({"name":"t","rooms":[{"name":"r"}],"sounds":{"s":{"file":"g.png"}}})~",
         R"~(DIR/game.json:1:46: sound s: g.png is not a WAV, Ogg or MP3 file)~"},
        {"a .mp3 that is not one", R"~({"name":"t","rooms":[{"name":"r"}],"sounds":{"s":{"file":"fake.mp3"}}})~",
         R"~(DIR/game.json:1:46: sound s: fake.mp3 is not an MP3 file)~"},
        {"MP3 as a sound", R"~({"name":"t","rooms":[{"name":"r"}],"sounds":{"s":{"file":"t.mp3","kind":0}}})~",
         R"~(DIR/game.json:1:46: sound s: an MP3 file plays only as music (kind 1 or 3))~"},
        {"a .wav that is not one", R"~({"name":"t","rooms":[{"name":"r"}],"sounds":{"s":{"file":"fake.wav"}}})~",
         R"~(DIR/game.json:1:46: sound s: fake.wav is not a WAV file)~"},
        {"Ogg as a sound", R"~({"name":"t","rooms":[{"name":"r"}],"sounds":{"s":{"file":"t.ogg","kind":0}}})~",
         R"~(DIR/game.json:1:46: sound s: an Ogg file plays only as music (kind 1 or 3))~"},
        {"missing WAV", R"~({"name": "t", "rooms":[{"name":"r"}], "sounds": {"s": {"file": "none.wav"}}})~",
         R"~(DIR/game.json:1:50: sound s: cannot read DIR/none.wav: No such file or directory)~"},
        {"output folder missing", R"~({"name": "t", "rooms":[{"name":"r"}]})~",
         R"~(cannot write DIR/nowhere/out.ios: No such file or directory)~", "nowhere/out.ios"},
    };
    // The text has the right extension but the wrong contents. It also serves as the sprite frame
    // that is not a PNG.
    Write("fake.wav", "not a RIFF file");
    Write("fake.mp3", "not an MPEG frame");
    // These four characters are enough for the file to count as Ogg, so the case gets as far as
    // the complaint about its kind.
    Write("t.ogg", "OggS");
    // Likewise enough to pass as an MP3, in contrast to fake.mp3 above, which is turned down for
    // its contents.
    Write("t.mp3", "ID3");
    Write("bad.tsl", "// a script\nreturn (1 + ;\n");
    // The unknown name begins at the fifth character of the second line, hence 2:5. The first line
    // compiles, which shows that the position is that of the call.
    Write("unknown.tsl", "x = 1;\ny = nosuch(x);\n");
    // Lets a script name something that exists but is not a file, which must read differently from
    // a missing file.
    std::filesystem::create_directory(m_dir + "/folder");
    // At 4 x 2 pixels this image makes the glyph at x 3 with width 2 end at 5, beyond the right
    // edge. It also stands in where a font or a sound file is expected.
    WritePicture("g.png", 4, 2, [](int, int) { return true; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's manifest must go first, or the case without one would read it.
        std::remove((m_dir + "/game.json").c_str());
        // The test is for null, so an empty text still writes an empty file.
        if (c.json) Write("game.json", c.json);
        // Without --source the code is compiled while packing, which the cases with compile errors
        // depend on.
        CommandRun run = Gamepack(m_dir + " -o " + m_dir + "/" + c.out);
        std::string expected = c.message;
        // Repeats until no DIR is left, because some messages name the folder twice: once for
        // game.json and once for the file it refers to.
        for (size_t at; (at = expected.find("DIR")) != std::string::npos;) expected.replace(at, 3, m_dir);
        EXPECT_EQ(run.status, 1);
        // Both streams are compared as a whole, so an extra warning, a usage text or a missing
        // line break at the end makes the case fail.
        EXPECT_EQ(run.output, "gamepack: " + expected + "\n");
    }
}

}  // namespace
