// The gamepack command: packing project folders, and its messages for bad projects.
#include "audio/audio_state.h"
#include "audio/sound_lookup.h"
#include "gamedata/background.h"
#include "gamedata/font.h"
#include "gamedata/loader.h"
#include "gamedata/sprite.h"
#include "gamedata/texture_pages.h"
#include "support/game_loading.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

struct CommandRun {
    int status;
    std::string output;
};

CommandRun Gamepack(const std::string& args)
{
    const std::string command = std::string(RUNNER_BINARY_DIR) + "/gamepack " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class GamepackCommand : public testing::Test {
protected:
    void SetUp() override
    {
        char folderTemplate[] = "/tmp/gamepack_test_XXXXXX";
        m_dir = mkdtemp(folderTemplate);
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(m_dir + "/" + name) << text; }
    // A w x h PNG file, opaque white where the pixel function says so, transparent elsewhere.
    template <class Fn>
    void WritePicture(const std::string& name, int w, int h, Fn opaque)
    {
        gamepack::Image image;
        image.width = w;
        image.height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 4; ++k) image.rgba.push_back(opaque(x, y) ? 255 : 0);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(gamepack::WritePng(image, bytes, error)) << error;
        std::ofstream(m_dir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    GameLoad PackAndLoad()
    {
        CommandRun run = Gamepack(m_dir + " -o " + m_dir + "/game.ios --source");
        EXPECT_EQ(run.status, 0) << run.output;
        std::ifstream in(m_dir + "/game.ios", std::ios::binary);
        return LoadGameBytes(
            std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    std::string m_dir;
};

TEST_F(GamepackCommand, PacksTheSmallestProjectIntoAFileTheLoaderReads)
{
    const std::string project = std::string(RUNNER_SOURCE_DIR) + "/tests/gamedata/minimal_game";
    CommandRun run = Gamepack(project + " -o " + m_dir + "/game.ios --source --version 9");
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(m_dir + "/game.ios", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GameLoad load = LoadGameBytes(bytes);
    EXPECT_TRUE(load.prepared) << load.console;
    EXPECT_EQ(g_wadVersion, 9);

    // Without --source the code is compiled by the runner's compiler into the code,
    // variable and function chunks.
    ASSERT_EQ(Gamepack(project + " -o " + m_dir + "/compiled.ios").status, 0);
    std::ifstream compiledIn(m_dir + "/compiled.ios", std::ios::binary);
    GameLoad compiled = LoadGameBytes(
        std::vector<uint8_t>((std::istreambuf_iterator<char>(compiledIn)), std::istreambuf_iterator<char>()));
    EXPECT_TRUE(compiled.prepared) << compiled.console;
    EXPECT_TRUE(g_fCompiledToVM);
    EXPECT_EQ(g_nKVCode, 2);  // scr_fib and the create event
    EXPECT_NE(compiled.console.find("Process Chunk: FUNC"), std::string::npos);

    // The same project packs to the same bytes every time.
    ASSERT_EQ(Gamepack(project + " -o " + m_dir + "/again.ios --source --version 9").status, 0);
    std::ifstream again(m_dir + "/again.ios", std::ios::binary);
    EXPECT_EQ(bytes, std::vector<uint8_t>((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()));
}

// What game.json says of sprites, backgrounds and fonts reaches the runner: a manual box,
// one mask for every frame, trimmed page entries that keep the full size, a font drawn
// from a glyph image (its glyphs sorted) and the code-page table.
TEST_F(GamepackCommand, SpritesBackgroundsAndFontsFromTheProjectFile)
{
    // 6 x 5 frames visible only inside (1, 1)-(3, 2) and (2, 1)-(4, 3).
    WritePicture("a.png", 6, 5, [](int x, int y) { return x >= 1 && x <= 3 && y >= 1 && y <= 2; });
    WritePicture("b.png", 6, 5, [](int x, int y) { return x >= 2 && x <= 4 && y >= 1 && y <= 3; });
    WritePicture("bg.png", 8, 8, [](int x, int y) { return x >= 2 && x < 6 && y >= 3 && y < 5; });
    WritePicture("glyphs.png", 8, 4, [](int x, int) { return x != 3; });
    std::string page;
    for (int i = 0; i < 256; ++i) page += (i ? "," : "") + std::to_string(i == 65 ? 0x410 : i);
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
    EXPECT_EQ(s->GetBBoxMode(), BBOX_MODE_MANUAL);
    const tagKVRECT box = s->GetBoundingBox();
    EXPECT_EQ(std::vector<int>({box.left, box.top, box.right, box.bottom}), std::vector<int>({0, 1, 4, 3}));
    ASSERT_EQ(s->MaskCount(), 1);
    EXPECT_EQ(s->Mask(0)[1 + 6 * 1], 1);
    EXPECT_EQ(s->Mask(0)[4 + 6 * 3], 0);  // frame 1's pixel: the mask is frame 0's
    // The entries hold only the visible pixels, placed in the full frame.
    const KVTPageEntry* second = s->PageEntry(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->w, 3);
    EXPECT_EQ(second->h, 3);
    EXPECT_EQ(second->ow, 6);
    EXPECT_EQ(second->oh, 5);
    const tagKVRECT full = Sprite_Data(Sprite_Find("spr_full"))->GetBoundingBox();
    EXPECT_EQ(std::vector<int>({full.left, full.top, full.right, full.bottom}), std::vector<int>({0, 0, 5, 4}));

    const CBackground* bg = Background_Data(Background_Find("bg"));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->GetWidth(), 8);
    EXPECT_EQ(bg->GetHeight(), 8);
    ASSERT_NE(bg->PageEntry(), nullptr);
    EXPECT_EQ(bg->PageEntry()->w, 4);
    EXPECT_EQ(bg->PageEntry()->h, 2);

    const CFontTS* f = Font_Data(Font_Find("fnt"));
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->GetName(), "Blocks");
    EXPECT_EQ(f->GetFirst(), 65);
    EXPECT_EQ(f->GetLast(), 66);
    ASSERT_EQ(f->GlyphCount(), 2);
    EXPECT_EQ(f->Glyph(0).ch, 65);
    EXPECT_EQ(f->Glyph(0).offset, 1);
    EXPECT_EQ(f->GetGlyph('B')->x, 4);
    EXPECT_EQ(f->TextHeight(nullptr), 4);
    ASSERT_NE(g_pFontCodePageTranslation, nullptr);
    EXPECT_EQ(g_pFontCodePageTranslation[65], 0x410);
    EXPECT_EQ(g_pFontCodePageTranslation[66], 66);
}

// Sounds: a WAV file packed into the audio-data chunk under the sound's name, an Ogg file
// and an MP3 file placed beside the game as music, and a stored name without data.
TEST_F(GamepackCommand, SoundsArePackedAndMusicIsPlacedBesideTheGame)
{
    const std::string audio = std::string(RUNNER_SOURCE_DIR) + "/tests/games/audio/";
    const std::string music = std::string(RUNNER_SOURCE_DIR) + "/tests/games/music/";
    std::system(
        ("cp '" + audio + "beep.wav' '" + audio + "theme.ogg' '" + music + "theme.mp3' '" + m_dir + "'").c_str());
    Write("game.json", R"({"name": "t", "options": {"new_audio": true},
        "sounds": {"snd_beep": {"file": "beep.wav", "volume": 0.5},
                   "Snd_Theme": {"file": "theme.ogg"},
                   "snd_midi": {"file_name": "tune.mid", "kind": 3, "preload": false},
                   "snd_level": {"file": "theme.mp3", "file_name": "Level.MP3"}},
        "rooms": [{"name": "r"}]})");
    const GameLoad load = PackAndLoad();
    ASSERT_TRUE(load.prepared) << load.console;
    EXPECT_TRUE(std::ifstream(m_dir + "/snd_theme.ogg").good()) << "under the lower-cased name";
    std::ifstream mp3(m_dir + "/level.mp3", std::ios::binary), original(music + "theme.mp3", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mp3), {}), std::string(std::istreambuf_iterator<char>(original), {}))
        << "the MP3 under the record's name, lower-cased";
    ASSERT_EQ(Audio().assets.items.size(), 4u);
    EXPECT_EQ(Audio().assets.Get(3)->m_fileName, "Level.MP3");
    EXPECT_TRUE(Audio().assets.Get(3)->m_music);
    EXPECT_FALSE(Audio().assets.Get(3)->m_wav.Present());
    const cAudio_Sound& beep = *Audio().assets.Get(0);
    EXPECT_EQ(beep.m_fileName, "snd_beep.wav");
    EXPECT_EQ(beep.m_gain, 0.5f);
    std::ifstream wav(audio + "beep.wav", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
    ASSERT_EQ(beep.m_wav.size, bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), beep.m_wav.data));
    EXPECT_EQ(Audio().assets.Get(1)->m_fileName, "Snd_Theme.mp3");
    EXPECT_TRUE(Audio().assets.Get(1)->m_music);
    EXPECT_FALSE(Audio().assets.Get(1)->m_wav.Present());
    EXPECT_EQ(Audio().assets.Get(2)->m_fileName, "tune.mid");
    EXPECT_EQ(Audio_Find("snd_beep"), 0);
    Audio_ResetState();
}

TEST_F(GamepackCommand, BadProjectsAndCommandLinesSayWhatIsWrong)
{
    struct Case {
        const char* what;
        const char* json;  // null: no game.json at all
        const char* args;  // after the project folder
        int status;
        const char* message;
    } cases[] = {
        {"no output", "{\"name\":\"t\"}", "--source", 2, "usage: gamepack"},
        {"unknown switch", "{\"name\":\"t\"}", "-o x.ios --fast", 2, "usage: gamepack"},
        {"no manifest", nullptr, "-o OUT --source", 1, "game.json"},
        {"not JSON", "{\"name\": ", "-o OUT --source", 1, "game.json"},
        {"no name", "{}", "-o OUT --source", 1, "\"name\" is missing"},
        {"unknown object", "{\"name\":\"t\",\"rooms\":[{\"name\":\"r\",\"instances\":[{\"object\":\"nope\"}]}]}",
         "-o OUT --source", 1, "room r places the unknown object \"nope\""},
        {"unknown event", "{\"name\":\"t\",\"objects\":{\"o\":{\"events\":{\"jump\":{\"code\":\"\"}}}}}",
         "-o OUT --source", 1, "unknown event \"jump\""},
        {"missing code file", "{\"name\":\"t\",\"scripts\":{\"s\":\"s.tsl\"}}", "-o OUT --source", 1,
         "cannot read s.tsl"},
        {"unknown option", "{\"name\":\"t\",\"options\":{\"turbo\":true}}", "-o OUT --source", 1,
         "unknown option \"turbo\""},
        {"extensions not a list", "{\"name\":\"t\",\"extensions\":{}}", "-o OUT --source", 1,
         "\"extensions\" must be a list"},
        {"unknown file kind",
         "{\"name\":\"t\",\"extensions\":[{\"name\":\"x\",\"files\":[{\"name\":\"f\",\"kind\":\"dll\"}]}]}",
         "-o OUT --source", 1, "extension x: file f: \"kind\" must be"},
        {"argc below the arguments",
         "{\"name\":\"t\",\"extensions\":[{\"name\":\"x\",\"files\":[{\"name\":\"f\",\"functions\":"
         "[{\"name\":\"g\",\"args\":[\"real\",\"string\"],\"argc\":1}]}]}]}",
         "-o OUT --source", 1, "extension x: function g: \"argc\" is smaller"},
        {"missing sprite image", "{\"name\":\"t\",\"sprites\":{\"s\":{\"frames\":[\"a.png\"]}}}", "-o OUT --source", 1,
         "sprite s"},
        {"short box", "{\"name\":\"t\",\"sprites\":{\"s\":{\"frames\":[\"g.png\"],\"bbox\":[0,0,1]}}}",
         "-o OUT --source", 1, "sprite s: \"bbox\" must list left, top, right and bottom"},
        {"origin far off the image",
         "{\"name\":\"t\",\"sprites\":{\"s\":{\"frames\":[\"g.png\"],\"xorigin\":2147483647}}}", "-o OUT --source", 1,
         "sprite s: the origin 2147483647, 0 lies further than 16777216 pixels"},
        {"origin beyond 32 bits",
         "{\"name\":\"t\",\"sprites\":{\"s\":{\"frames\":[\"g.png\"],\"yorigin\":-4294967296}}}", "-o OUT --source", 1,
         "sprite s: the origin 0, -4294967296 lies further"},
        {"box edge far off the image",
         "{\"name\":\"t\",\"sprites\":{\"s\":{\"frames\":[\"g.png\"],\"bbox\":[0,0,16777217,1]}}}", "-o OUT --source",
         1, "sprite s: a \"bbox\" edge lies further than 16777216 pixels"},
        {"font without glyphs", "{\"name\":\"t\",\"fonts\":{\"f\":{\"image\":\"g.png\"}}}", "-o OUT --source", 1,
         "font f: needs \"file\", or \"image\" with \"glyphs\""},
        {"glyph of six numbers", "{\"name\":\"t\",\"fonts\":{\"f\":{\"image\":\"g.png\",\"glyphs\":[[65,0,0,1,1,1]]}}}",
         "-o OUT --source", 1, "font f: glyph 0 must list 7 numbers"},
        {"glyph off the image",
         "{\"name\":\"t\",\"fonts\":{\"f\":{\"image\":\"g.png\",\"glyphs\":[[65,0,0,1,1,1,0],[66,3,0,2,1,2,0]]}}}",
         "-o OUT --source", 1, "font f: glyph 1 lies outside g.png"},
        {"missing font file", "{\"name\":\"t\",\"fonts\":{\"f\":{\"file\":\"none.ttf\"}}}", "-o OUT --source", 1,
         "font f:"},
        {"short code page", "{\"name\":\"t\",\"code_page\":[1,2,3]}", "-o OUT --source", 1,
         "\"code_page\" must list 256 character codes"},
        {"sound without a file", "{\"name\":\"t\",\"sounds\":{\"s\":{}}}", "-o OUT --source", 1,
         "sound s: \"file\" must name a WAV, Ogg or MP3 file"},
        {"sound of another kind of file", "{\"name\":\"t\",\"sounds\":{\"s\":{\"file\":\"g.png\"}}}", "-o OUT --source",
         1, "sound s: g.png is not a WAV, Ogg or MP3 file"},
        {"a .mp3 that is not one", "{\"name\":\"t\",\"sounds\":{\"s\":{\"file\":\"fake.mp3\"}}}", "-o OUT --source", 1,
         "sound s: fake.mp3 is not an MP3 file"},
        {"MP3 as a sound", "{\"name\":\"t\",\"sounds\":{\"s\":{\"file\":\"t.mp3\",\"kind\":0}}}", "-o OUT --source", 1,
         "sound s: an MP3 file plays only as music"},
        {"a .wav that is not one", "{\"name\":\"t\",\"sounds\":{\"s\":{\"file\":\"fake.wav\"}}}", "-o OUT --source", 1,
         "sound s: fake.wav is not a WAV file"},
        {"Ogg as a sound", "{\"name\":\"t\",\"sounds\":{\"s\":{\"file\":\"t.ogg\",\"kind\":0}}}", "-o OUT --source", 1,
         "sound s: an Ogg file plays only as music"},
        {"missing WAV", "{\"name\":\"t\",\"sounds\":{\"s\":{\"file\":\"none.wav\"}}}", "-o OUT --source", 1,
         "cannot read none.wav"},
    };
    Write("fake.wav", "not a RIFF file");
    Write("fake.mp3", "not an MPEG frame");
    Write("t.ogg", "OggS");
    Write("t.mp3", "ID3");
    WritePicture("g.png", 4, 2, [](int, int) { return true; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove((m_dir + "/game.json").c_str());
        if (c.json) Write("game.json", c.json);
        std::string args = c.args;
        if (size_t at = args.find("OUT"); at != std::string::npos) args.replace(at, 3, m_dir + "/out.ios");
        CommandRun run = Gamepack(m_dir + " " + args);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

}  // namespace
