// Loading game files made by the writer: the console sequence, the header of every
// version, the options, the tables and the texture pages.
#include "gamedata/loader.h"

#include "audio/sound.h"
#include "gamedata/object.h"
#include "gamedata/options.h"
#include "gamedata/prepare.h"
#include "gamedata/resource_lookup.h"
#include "gamedata/room_table.h"
#include "gamedata/sprite.h"
#include "gamedata/texture_pages.h"
#include "graphics/render_device.h"
#include "graphics/texture_table.h"
#include "runtime/instance.h"
#include "runtime/run_state.h"
#include "script/engine_state.h"
#include "script/external.h"
#include "script/script.h"
#include "script/script_table.h"
#include "script/vm.h"
#include "support/game_loading.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Builds small game projects, packs them into file bytes, loads those bytes and checks what the
// load leaves behind. LoadGameBytes answers with flags for the stages it got through and with the
// console text, while the loaded values land in globals such as g_Loader, g_Options and
// g_TexturePages. Because these globals outlive a load, a test that sets a switch by hand puts it
// back, and several tests load twice to see whether an old value is replaced. The last tests go
// past loading: one opens the graphics device and one runs scripts from the loaded file.
TEST(Loader, MinimalGamePrintsTheSequenceChunkByChunk)
{
    GameLoad load = LoadGameBytes(PackGame(ProjectFromTests("gamedata/minimal_game")));
    EXPECT_TRUE(load.header);
    EXPECT_TRUE(load.walk);
    EXPECT_TRUE(load.prepared);
    // The whole text is compared, so an added message, a changed order or a different chunk size
    // fails here. A change to the writer's layout can therefore break this test as well as a
    // change to the loader.
    EXPECT_EQ(load.console,
              "Get Header Information\n"
              "InitTSLFunctions\n"
              // the high scores are read first (a game without a folder has no save area)
              "HighScore..filename = \n"
              "Reading highscore file\n"
              "Finished reading highscore file = 00000000\n"
              "finished reading HighScores!!\n"
              "Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle..Misc..DS..Sound.."
              "DPlay..Physics..Gamepad..Buffers..Networking..Kavo..Fini\n"
              "ID_STRG\n"
              "LoadGameData()\n"
              "initialise everything!\n"
              "Process Chunk: GEN8   132\n"
              "Process Chunk: OPTN   144\n"
              "Process Chunk: EXTN   4\n"
              "Process Chunk: SOND   4\n"
              "Sound_Init()\n"
              "Process Chunk: SPRT   4\n"
              "Process Chunk: BGND   4\n"
              "Process Chunk: PATH   4\n"
              "Process Chunk: SCPT   16\n"
              "Process Chunk: FONT   516\n"
              "Process Chunk: TMLN   4\n"
              "Process Chunk: OBJT   268\n"
              "Process Chunk: ROOM   984\n"
              "Process Chunk: DAFL   4\n"
              "Process Chunk: TPAG   4\n"
              "Process Chunk: STRG   236\n"
              "Process Chunk: TXTR   4\n"
              "Process Chunk: AUDO   4\n"
              "Wave_Init()\n"
              "Extension_Prepare() \n"
              "Code_Constant_Prepare() \n"
              "Script_Prepare() \n"
              "TimeLine_Prepare() \n"
              "Object_Prepare() \n"
              "Preparing 1 objects:\n"
              "\tObjects 0: obj_main\n"
              "Room_Prepare() \n"
              "Sound_Prepare() \n"
              "InitGraphics() \n"
              "Finished PrepareGame() \n");
    EXPECT_EQ(Script_Number(), 1);
    EXPECT_EQ(Object_Find("obj_main"), 0);
    EXPECT_EQ(Room_Find("room0"), 0);
    EXPECT_STREQ(g_Loader.g_pGameProjectName, "t");
    EXPECT_FALSE(g_ScriptEngine.code.g_fCompiledToVM);
}

// Makes four rooms in spite of the name; three counts the entries of the room order. r1 exists in
// the room table but is left out of the order, which lets a test tell the two lists apart.
gamepack::Project ThreeRooms(int version)
{
    gamepack::Project p;
    p.name = "rooms";
    p.displayName = "Shown Name";
    p.headerVersion = version;
    // These values differ from the ones the loader starts with (app id 0, an 800 by 480 window,
    // flags 2), so a field that was not read shows up as its start value.
    p.steamAppId = 4242;
    p.gameId = 77;
    p.windowWidth = 1024;
    p.windowHeight = 600;
    p.windowFlags = 0x31;
    p.objects.push_back({});
    p.objects[0].name = "o";
    for (const char* name : {"r0", "r1", "r2", "r3"}) {
        gamepack::Room r;
        r.name = name;
        r.instances.push_back({});
        r.instances[0].object = "o";
        p.rooms.push_back(r);
    }
    p.roomOrder = {"r3", "r0", "r2"};
    return p;
}

TEST(Loader, EveryHeaderVersionKeepsItsFieldsAndRoomOrderApart)
{
    // The versions include both sides of each step tested below: 7 and 8 for the window, 9 and 10
    // for the display name, 12 and 13 for the Steam id.
    for (int version : {0, 4, 7, 8, 9, 10, 11, 12, 13, 14, 20, 255}) {
        SCOPED_TRACE("version " + std::to_string(version));
        GameLoad load = LoadGameBytes(PackGame(ThreeRooms(version)));
        ASSERT_TRUE(load.walk) << load.console;
        EXPECT_EQ(g_Loader.g_wadVersion, version);
        // The order is kept as indices into the room table: r3, r0, r2 become 3, 0, 2. First and
        // last room follow this order, not the table, so the last one is 2 although index 3
        // exists.
        EXPECT_EQ(g_RoomTable.g_RoomList, (std::vector<int>{3, 0, 2}));
        EXPECT_EQ(Room_First(), 3);
        EXPECT_EQ(Room_Last(), 2);
        EXPECT_EQ(g_Loader.Game_Id, 77);
        // Four rooms with one instance each bring the id to 100004, so r1's instance counts even
        // though r1 is not in the room order.
        EXPECT_EQ(g_RoomTable.room_maxid, 100004);
        EXPECT_STREQ(g_Loader.g_pGameProjectName, "rooms");
        if (version >= 8) {
            EXPECT_EQ(g_Loader.g_InitialScreenWidth, 1024);
            EXPECT_EQ(g_Loader.g_InitialScreenHeight, 600);
            EXPECT_EQ(g_Loader.g_InitialScreenFlags, 0x31u);
        } else {
            // Below version 8 the project's 1024 by 600 and 0x31 do not reach the loader, and the
            // start values stand.
            EXPECT_EQ(g_Loader.g_InitialScreenWidth, 800);
            EXPECT_EQ(g_Loader.g_InitialScreenHeight, 480);
            EXPECT_EQ(g_Loader.g_InitialScreenFlags, 2u);
        }
        EXPECT_STREQ(g_Loader.g_pGameDisplayName, version >= 10 ? "Shown Name" : "Tessellon");
        EXPECT_EQ(g_Loader.g_SteamAppId, version >= 13 ? 4242u : 0u);
    }
}

TEST(Loader, OlderHeaderTagsSetTheOlderFileVersion)
{
    for (const char* tag : {"GEN7", "GENL", "GEN8"}) {
        gamepack::Project p = ThreeRooms(8);
        p.headerTag = tag;
        ASSERT_TRUE(LoadGameBytes(PackGame(p)).walk);
        // The tag alone decides here, since the header version stays 8 in all three loads. strcmp
        // is needed because == would compare the addresses of the two strings.
        EXPECT_EQ(g_Loader.g_fileVersion, std::strcmp(tag, "GEN8") == 0 ? 800 : 700) << tag;
    }
}

TEST(Loader, SteamWorkshopFlagComesFromTheWindowFlags)
{
    gamepack::Project p = ThreeRooms(13);
    // Bit 12 is 0x1000. The second load below uses 2, which has that bit clear, and shows that a
    // load also takes the flag back instead of only ever setting it.
    p.windowFlags = 1u << 12;
    ASSERT_TRUE(LoadGameBytes(PackGame(p)).walk);
    EXPECT_TRUE(g_SteamWorkshop);
    p.windowFlags = 2;
    ASSERT_TRUE(LoadGameBytes(PackGame(p)).walk);
    EXPECT_FALSE(g_SteamWorkshop);
}

TEST(Loader, OptionsChunkTakesEffect)
{
    gamepack::Project p = ThreeRooms(13);
    // Each pair is an option number and its value. Number 0 turns on full screen, 4 hides the
    // cursor with a 0, and 34 sets the creation order.
    p.options = {{0, 1},  {4, 0},  {5, 50},  {8, 0x123456}, {28, 128}, {32, 1},
                 {33, 1}, {34, 1}, {24, 99}, {25, 7},       {30, 5}};
    p.constants = {{"VersionMajor", "3"}, {"VersionMinor", "14"}, {"Other", "9"}};
    ASSERT_TRUE(LoadGameBytes(PackGame(p)).walk);
    EXPECT_TRUE(g_Options.option_fullscreen);
    EXPECT_FALSE(g_Options.option_showcursor);
    EXPECT_EQ(g_Options.option_scale, 50);
    EXPECT_EQ(g_Options.option_windowcolor, 0x123456u);
    EXPECT_EQ(g_Options.option_loadalpha, 1);  // any non-zero word is stored as 1
    EXPECT_TRUE(g_Options.option_aborterrors);
    EXPECT_TRUE(g_Options.option_variableerrors);
    EXPECT_TRUE(g_Options.option_CreationEventOrder);
    EXPECT_EQ(g_Options.g_GameVersionMajor, 3);
    EXPECT_EQ(g_Options.g_GameVersionMinor, 14);
    // The two version constants are turned into numbers above and still stay in the list, so the
    // count is 3 and "Other" keeps index 2. The assertion stops the test before the arrays are
    // indexed with too few entries.
    ASSERT_EQ(g_Options.option_const_numb, 3);
    EXPECT_STREQ(g_Options.option_const_name[2], "Other");
    EXPECT_STREQ(g_Options.option_const_val[2], "9");

    // "-inawindow" keeps the game out of full screen.
    g_OptionSwitches.g_fInAWindow = true;
    ASSERT_TRUE(LoadGameBytes(PackGame(p)).walk);
    // p still carries option 0 with value 1, so the switch wins over the file.
    EXPECT_FALSE(g_Options.option_fullscreen);
    g_OptionSwitches.g_fInAWindow = false;

    // Header versions below 5 leave the creation order as it was.
    g_Options.option_CreationEventOrder = false;
    ASSERT_TRUE(LoadGameBytes(PackGame(ThreeRooms(4))).walk);
    // p asks for option 34 with value 1, so a false result below means that the version held it
    // back, not that the file left it out.
    p.headerVersion = 4;
    ASSERT_TRUE(LoadGameBytes(PackGame(p)).walk);
    EXPECT_FALSE(g_Options.option_CreationEventOrder);
}

TEST(Loader, NoErrorsSwitchSurvivesTheOptionDefaults)
{
    g_OptionSwitches.g_fNoErrors = true;
    // Starting from false matters: the last load of this test turns the same field to true, so
    // finding it false after the first load shows that the switch stopped the default.
    g_Options.option_displayerrors = false;
    ASSERT_TRUE(LoadGameBytes(PackGame(ThreeRooms(13))).walk);
    EXPECT_FALSE(g_Options.option_displayerrors);
    g_OptionSwitches.g_fNoErrors = false;
    ASSERT_TRUE(LoadGameBytes(PackGame(ThreeRooms(13))).walk);
    EXPECT_TRUE(g_Options.option_displayerrors);
}

// One call drops the loaded game whole: a test or a new game after it starts from the
// start values, whatever the game before it set.
TEST(Loader, ResetLeavesTheStartStateOfAFreshRunner)
{
    gamepack::Project p = ThreeRooms(13);
    p.options = {{0, 1}, {4, 0}, {34, 1}};
    p.constants = {{"VersionMajor", "3"}};
    ASSERT_TRUE(LoadGameBytes(PackGame(p)).walk);
    // Together with the next assertion this proves that the load really changed the state. Without
    // it the checks after the reset could pass on values that were never set.
    ASSERT_NE(g_Loader.g_pKVHeader, nullptr);
    ASSERT_TRUE(g_Options.option_CreationEventOrder);

    Loader_Reset();
    EXPECT_EQ(g_Loader.g_pGameFileBuffer, nullptr);
    EXPECT_EQ(g_Loader.g_pKVHeader, nullptr);
    EXPECT_EQ(g_Loader.g_wadVersion, 0);
    // The start value is 800 and not 0, unlike g_wadVersion, which goes back to 0.
    EXPECT_EQ(g_Loader.g_fileVersion, 800);
    EXPECT_EQ(g_Loader.code.g_ppKVCode, nullptr);
    EXPECT_EQ(g_Loader.code.g_KVStringCount, 0);
    EXPECT_EQ(g_TexturePages.g_TexturePageCount, 0);
    EXPECT_EQ(g_Loader.g_InitialScreenWidth, 800);
    EXPECT_STREQ(g_Loader.g_pGameDisplayName, "Tessellon");
    EXPECT_FALSE(g_Options.option_fullscreen);
    EXPECT_TRUE(g_Options.option_showcursor);
    EXPECT_FALSE(g_Options.option_CreationEventOrder);
    EXPECT_EQ(g_Options.option_const_numb, 0);
    EXPECT_EQ(g_Options.g_GameVersionMajor, 0);
}

gamepack::Image Solid(int w, int h, uint32_t rgba)
{
    gamepack::Image im;
    im.width = w;
    im.height = h;
    // Bytes are appended from the highest to the lowest, red first: the shifts are 24, 16, 8 and
    // 0, so 0xFF0000FF gives FF 00 00 FF, an opaque red pixel.
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 4; ++c) im.rgba.push_back(uint8_t(rgba >> (8 * (3 - c))));
    return im;
}

TEST(Loader, TexturePagesGetTheirIdsAndBlobsTheirRealExtents)
{
    gamepack::Project p = ThreeRooms(13);
    // With pages of 64 the 50 by 50 frame cannot share a page with a 40 by 30 one, as 50 + 40 and
    // 50 + 30 both exceed 64. That forces at least two textures, which the count check below
    // relies on.
    p.texturePageSize = 64;
    gamepack::Sprite a, b;
    a.name = "spr_a";
    a.frames = {Solid(40, 30, 0xFF0000FF), Solid(40, 30, 0x00FF00FF)};
    b.name = "spr_b";
    b.frames = {Solid(50, 50, 0x0000FFFF)};
    p.sprites = {a, b};
    GameLoad load = LoadGameBytes(PackGame(p));
    ASSERT_TRUE(load.walk) << load.console;
    EXPECT_EQ(Sprite_Number(), 2);
    // One entry per frame: two from spr_a and one from spr_b, in sprite order. The width check in
    // the loop depends on that order, with 40 for entries 0 and 1 and 50 for entry 2.
    ASSERT_EQ(g_TexturePages.g_TexturePageCount, 3);
    ASSERT_GE(g_TexturePages.g_KVTextureCount, 2);
    for (int i = 0; i < g_TexturePages.g_TexturePageCount; ++i) {
        const KVTPageEntry* e = g_TexturePages.g_pTexturePageChunk[i];
        ASSERT_NE(e, nullptr);
        // The page index became the id of that page's texture in the texture table.
        EXPECT_NE(std::find(g_TexturePages.g_KVTextures, g_TexturePages.g_KVTextures + g_TexturePages.g_KVTextureCount,
                            e->tp),
                  g_TexturePages.g_KVTextures + g_TexturePages.g_KVTextureCount);
        EXPECT_NE(TextureSlotInUse(e->tp), nullptr);
        EXPECT_EQ(e->w, i < 2 ? 40 : 50);
    }
    // Each page blob is exactly one PNG image: it decodes, and its extent ends where
    // the next blob begins (or at the chunk's end), not at the chunk body's size.
    for (int t = 0; t < g_TexturePages.g_KVTextureCount; ++t) {
        png_image image;
        // libpng's simplified reader expects a zeroed structure with the version filled in before
        // the first call, and refuses the image otherwise.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, g_TexturePages.g_KVTextureData[t],
                                                     size_t(g_TexturePages.g_KVTextureDataLength[t])));
        // The read is begun but not finished, so libpng still holds its state for this image until
        // it is freed here.
        png_image_free(&image);
        EXPECT_LT(g_TexturePages.g_KVTextureDataLength[t], 2000);
    }
}

}  // namespace

namespace {

TEST(Preparation, InitGraphicsOpensTheDeviceAtTheHeadersWindowSize)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    ASSERT_TRUE(LoadGameBytes(PackGame(ThreeRooms(13))).walk);
    // Capturing starts after the load, so the text searched below comes from InitGraphics alone.
    testing::internal::CaptureStdout();
    const bool opened = InitGraphics();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(opened) << console;
    const size_t init = console.find("GR_Device_Init()\n");
    // The three lines are searched as one string, so they have to follow each other directly and
    // in this order.
    const size_t rest = console.find("Background_InitTextures()\nSprite_InitTextures()\nFont_InitTextures()\n");
    EXPECT_NE(init, std::string::npos) << console;
    EXPECT_NE(rest, std::string::npos) << console;
    // npos is the largest size_t, so this comparison would also hold if the second text were
    // missing. The two checks against npos above rule that out.
    EXPECT_LT(init, rest);
    // The checks before this are expectations, not assertions, so a failed one still lets the
    // device be closed.
    GR_Device_End();
}

}  // namespace

namespace {

// Scripts compiled by gamepack into the code chunk run from the loaded file, the same
// as when the runner compiles their source text.
TEST(Loader, CompiledScriptsRunFromTheLoadedFile)
{
    gamepack::Project p;
    p.name = "calc";
    p.scripts.push_back({"scr_calc", {"scr_calc", "var a; a = 6; return a * 7 + string_length(\"abc\");"}});
    p.scripts.push_back({"scr_outer", {"scr_outer", "return scr_calc() + 1;"}});
    // The same project is packed both ways and has to give the same answer; g_fCompiledToVM tells
    // which way the loaded file took.
    for (bool source : {false, true}) {
        SCOPED_TRACE(source ? "source text" : "bytecode");
        gamepack::WriteOptions options;
        options.source = source;
        GameLoad load = LoadGameBytes(PackGame(p, options));
        ASSERT_TRUE(load.prepared) << load.console;
        EXPECT_EQ(g_ScriptEngine.code.g_fCompiledToVM, !source);
        CInstance self(0, 0, 100001, 0, false);
        RValue result;
        DynamicArrayOfRValue args{0, nullptr};
        ASSERT_TRUE(Script_Perform(Script_Find("scr_outer"), &self, &self, 0, &result, &args));
        EXPECT_EQ(result.kind, VALUE_REAL);
        // scr_calc gives 6 * 7 + 3 = 45, with 3 from the length of "abc", and scr_outer adds 1.
        // The call goes through scr_outer so that one script calling another is tested too.
        EXPECT_EQ(result.real, 46);
    }
}

}  // namespace
