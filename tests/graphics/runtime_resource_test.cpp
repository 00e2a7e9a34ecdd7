// Sprites and backgrounds made while the game runs: from PNG files of the save area and
// the bundle, duplicates of game-file resources (trimmed page entries come back at full
// size), boxes and masks from their pixels, merging, saving, generated backgrounds and the
// completion of a sprite download.
#include "graphics/resource_draw_fixture.h"

#include "foundation/resource_files.h"
#include "gamedata/game_paths.h"
#include "gamedata/texture_pages.h"
#include "graphics/bitmap32.h"
#include "graphics/builtin_calls.h"

#include <filesystem>
#include <fstream>

namespace {
using namespace resdraw;

// Writes the picture as a PNG file at the full path.
void WriteFile(const std::string& path, const gamepack::Image& image)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // ASSERT_TRUE returns only from this helper, which must return void for that. The calling test
    // is marked failed but carries on with its next line.
    ASSERT_TRUE(gamepack::WritePng(image, bytes, error)) << error;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before anything loads it. Binary mode keeps newline translation from
    // altering PNG bytes.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string BundlePath(const char* name) { return std::string(g_pWorkingDirectory) + "/" + name; }

void WriteSaveFile(const char* name, const gamepack::Image& image)
{
    const std::string path = SavePath(name);
    // An output stream does not create missing folders, so they have to exist before the write.
    // Folders that are already there are no error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, image);
}

using testgfx::Real;
using testgfx::Reported;

// Adds nothing to the fixture; the tests get their own suite name while using its resources and
// helpers.
class RuntimeResources : public ResourceDraw {};

TEST_F(RuntimeResources, StripsFromTheSaveAreaBeforeTheBundle)
{
    // 100 x 4 as three frames: 33 wide each, the last column unused.
    WriteSaveFile("strip.png", Picture(100, 4, [](int x, int) {
                      // 100 / 3 gives 33, so the frames are columns 0-32, 33-65 and 66-98. Column
                      // 99 is white, a colour no probe expects, so a wrong frame width would show.
                      return x == 99 ? kWhite : x < 33 ? kRed : x < 66 ? kGreen : kBlue;
                  }));
    // The same name gets a different colour in each place, so the colour drawn later tells which
    // file was loaded: blue for the save area, red for the bundle.
    WriteFile(BundlePath("both.png"), Solid(2, 2, kRed));
    WriteSaveFile("both.png", Solid(2, 2, kBlue));
    WriteFile(BundlePath("bundle_only.png"), Solid(3, 2, kGreen));

    // A new sprite goes at the end of the list, so its index equals the count taken before the
    // call.
    const int before = Sprite_Number();
    const double strip = Real("sprite_add(\"strip.png\", 3, 0, 0, 1, 2)");
    EXPECT_EQ(strip, before);
    EXPECT_EQ(Real("sprite_get_number(" + std::to_string(int(strip)) + ")"), 3);
    EXPECT_EQ(Real("sprite_get_width(" + std::to_string(int(strip)) + ")"), 33);
    EXPECT_EQ(Real("sprite_get_height(" + std::to_string(int(strip)) + ")"), 4);
    EXPECT_EQ(Real("sprite_get_xoffset(" + std::to_string(int(strip)) + ")"), 1);
    EXPECT_EQ(Real("sprite_get_precise(" + std::to_string(int(strip)) + ")"), 0);
    EXPECT_EQ(RunExpression("sprite_get_name(" + std::to_string(int(strip)) + ")").text,
              "__newsprite" + std::to_string(int(strip)));
    const double both = Real("sprite_add(\"both.png\", 1, 0, 0, 0, 0)");
    const double bundle = Real("sprite_add(\"bundle_only.png\", 1, 0, 0, 0, 0)");
    EXPECT_EQ(Sprite_Data(int(bundle))->GetWidth(), 3);
    // Taken after the three successful adds, so the comparison below shows that refused calls
    // leave no empty slot behind.
    const int count = Sprite_Number();
    EXPECT_EQ(Real("sprite_add(\"missing.png\", 1, 0, 0, 0, 0)"), -1);
    EXPECT_EQ(Real("sprite_add(5, 1, 0, 0, 0, 0)"), -1);
    // More frames than the strip has columns is refused, however large the count.
    EXPECT_EQ(Real("sprite_add(\"both.png\", 3, 0, 0, 0, 0)"), -1);
    // both.png is only 2 pixels wide, so either count would leave less than one column per frame.
    // This count still fits a signed 32-bit integer, so the refusal cannot rest on a failed
    // conversion.
    EXPECT_EQ(Real("sprite_add(\"both.png\", 2000000000, 0, 0, 0, 0)"), -1);
    EXPECT_EQ(Sprite_Number(), count);

    const std::string s = std::to_string(int(strip));
    // The strip has its origin at (1, 2), so drawing at (11, 12) puts the top left pixel at (10,
    // 10). A 33 x 4 frame then covers x 10-42 and y 10-13, which makes x 43 the first column that
    // must stay black.
    ExpectProbes("strip",
                 "draw_sprite(" + s + ", 0, 11, 12); draw_sprite(" + s + ", 1, 11, 22); draw_sprite(" + s +
                     ", 2, 11, 32); draw_sprite(" + std::to_string(int(both)) +
                     ", 0, 60, 60);"
                     "draw_sprite(" +
                     std::to_string(int(bundle)) + ", 0, 70, 60);",
                 {{10, 10, kRed},
                  {42, 13, kRed},
                  {43, 10, kBlack},
                  {10, 20, kGreen},
                  {42, 23, kGreen},
                  {10, 30, kBlue},
                  {42, 33, kBlue},
                  {43, 30, kBlack},
                  {60, 60, kBlue},
                  {72, 61, kGreen}});
    // Replacing keeps the index and name; a missing file gives 0 and changes nothing.
    EXPECT_EQ(Real("sprite_replace(" + s + ", \"both.png\", 1, 0, 0, 0, 0)"), 1);
    // The width going from 33 to 2 under the old index shows that the sprite was changed in place.
    EXPECT_EQ(Sprite_Data(int(strip))->GetWidth(), 2);
    // The added sprite reported 0 here; after a replace with the same kind of arguments the flag
    // reads 1.
    EXPECT_EQ(Real("sprite_get_precise(" + s + ")"), 1);
    EXPECT_EQ(Real("sprite_replace(" + s + ", \"missing.png\", 1, 0, 0, 0, 0)"), 0);
    EXPECT_EQ(Sprite_Data(int(strip))->GetWidth(), 2);
}

TEST_F(RuntimeResources, BoxesAndMasksFromTheFramePixels)
{
    // Black around a red block at (5, 2)-(9, 4); with the background removed it is transparent.
    WriteSaveFile("block.png",
                  Picture(20, 10, [](int x, int y) { return (x >= 5 && x <= 9 && y >= 2 && y <= 4) ? kRed : kBlack; }));
    const int index = Sprite_Add("block.png", 1, true, true, false, true, 0, 0);
    ASSERT_GE(index, 0);
    CSprite* s = Sprite_Data(index);
    // Reads the box afresh on each call, since changing the mode changes it. A vector lets one
    // comparison check and print all four edges.
    auto box = [&] {
        const tagKVRECT& b = s->GetBoundingBox();
        return std::vector<int>{b.left, b.top, b.right, b.bottom};
    };
    // Right and bottom are inclusive: the last red pixel is (9, 4), and the full box of a 20 x 10
    // picture ends at (19, 9).
    EXPECT_EQ(box(), (std::vector<int>{5, 2, 9, 4}));
    s->SetBoundingBoxMode(BBOX_MODE_FULL);
    EXPECT_EQ(box(), (std::vector<int>{0, 0, 19, 9}));
    // Going back to automatic has to find the tight box again after the full one took its place.
    s->SetBoundingBoxMode(BBOX_MODE_AUTOMATIC);
    EXPECT_EQ(box(), (std::vector<int>{5, 2, 9, 4}));
    ASSERT_TRUE(s->MasksPresent());
    // The box covers the whole picture, so both points tested below lie inside it. Only the mask
    // can tell red (5, 2) from its transparent neighbour (4, 2).
    const tagKVRECT at0 = {0, 0, 19, 9};
    EXPECT_TRUE(s->PreciseCollisionPoint(0, at0, 0, 0, 1, 1, 0, 5, 2));
    EXPECT_FALSE(s->PreciseCollisionPoint(0, at0, 0, 0, 1, 1, 0, 4, 2));
    // Toggling the flag rebuilds the masks from the pixels.
    s->SetCollisionChecking(false);
    EXPECT_FALSE(s->MasksPresent());
    s->SetCollisionChecking(true);
    // The rebuilt mask is tested at a pixel outside the block and at its opposite corner, so a
    // mask that came back all set or all clear would fail.
    EXPECT_FALSE(s->PreciseCollisionPoint(0, at0, 0, 0, 1, 1, 0, 4, 2));
    EXPECT_TRUE(s->PreciseCollisionPoint(0, at0, 0, 0, 1, 1, 0, 9, 4));
}

TEST_F(RuntimeResources, DuplicatesOfTrimmedEntriesComeBackAtFullSize)
{
    const int trimmed = Sprite_Find("spr_trim");
    // Guards the premise: were the entry not trimmed, the full-size checks below would prove
    // nothing.
    ASSERT_EQ(Sprite_Data(trimmed)->PageEntry(0)->w, 2);  // the page holds only the centre
    const int copy = int(Real("sprite_duplicate(spr_trim)"));
    const CSprite* s = Sprite_Data(copy);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->HasPageEntries());  // drawn by texture id
    // The caller owns the returned bitmap, hence the unique_ptr.
    std::unique_ptr<CBitmap32> frame(s->GetBitmap32(0));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetWidth(), 6);
    ASSERT_EQ(frame->GetHeight(), 6);
    EXPECT_EQ(frame->Pixels()[0] >> 24, 0u);        // the trimmed border is transparent
    // Pixels are stored row by row, so (x, y) is at x + width * y: (2, 2) in a 6 wide frame is
    // element 14.
    EXPECT_EQ(frame->Pixels()[2 + 6 * 2], kGreen);  // the centre as it was
    EXPECT_EQ(frame->Pixels()[5 + 6 * 5] >> 24, 0u);
    // The sprite has one frame, so 1 is just past the end; an index out of range on either side
    // gives null.
    EXPECT_EQ(s->GetBitmap32(1), nullptr);
    EXPECT_EQ(s->GetBitmap32(-1), nullptr);
    // Both draw the same picture at the same place.
    ExpectProbes("duplicate", "draw_sprite(spr_trim, 0, 10, 10); draw_sprite(" + std::to_string(copy) + ", 0, 30, 10);",
                 {{12, 12, kGreen},
                  {13, 13, kGreen},
                  {11, 12, kBlack},
                  {14, 12, kBlack},
                  {32, 12, kGreen},
                  {33, 13, kGreen},
                  {31, 12, kBlack},
                  {34, 12, kBlack}});

    // A copy is saved at the size of its pixels; a game-file sprite has none to save.
    EXPECT_EQ(Reported("sprite_save(" + std::to_string(copy) + ", 0, \"copy.png\");"), "");
    PNGFile saved = ReadPNG(SavePath("copy.png"));
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.width, 6);
    EXPECT_EQ(saved.At(2, 2), kGreen);
    EXPECT_EQ(saved.At(0, 0) >> 24, 0u);
    EXPECT_NE(
        Reported("sprite_save(spr_trim, 0, \"no.png\");").find("sprite_save() failed - no bitmap data available\n"),
        std::string::npos);
    // The report is about the empty name, although this sprite also has no bitmap to save.
    EXPECT_NE(
        Reported("sprite_save(spr_trim, 0, \"\");").find("Trying to save sprite bitmap to empty image file name."),
        std::string::npos);
    EXPECT_NE(Reported("sprite_save(999, 0, \"x.png\");").find("Trying to save non-existing sprite bitmap."),
              std::string::npos);
}

TEST_F(RuntimeResources, MergingAndSavingStrips)
{
    // Neither sprite is a duplicate here and the report names the destination. Once the
    // destination is a copy, the same call names the source.
    EXPECT_NE(Reported("sprite_merge(spr_rgb, spr_bar);")
                  .find("sprite_merge() requires the destination sprite to have been duplicated"),
              std::string::npos);
    const int copy = int(Real("sprite_duplicate(spr_rgb)"));
    const std::string c = std::to_string(copy);
    EXPECT_NE(Reported("sprite_merge(" + c + ", spr_bar);")
                  .find("sprite_merge() requires the source sprite to have been duplicated"),
              std::string::npos);
    EXPECT_NE(Reported("sprite_merge(999, spr_bar);").find("Trying to merge to non-existing sprite."),
              std::string::npos);
    EXPECT_NE(Reported("sprite_merge(" + c + ", 999);").find("Trying to merge from non-existing sprite."),
              std::string::npos);
    const int bar = int(Real("sprite_duplicate(spr_bar)"));
    EXPECT_EQ(Reported("sprite_merge(" + c + ", " + std::to_string(bar) + ");").find("Trying"), std::string::npos);
    // Three frames of the destination plus the single one of the bar.
    EXPECT_EQ(Sprite_Data(copy)->GetCount(), 4);
    EXPECT_EQ(Sprite_Data(copy)->GetWidth(), 4);  // the merged frame is stretched to 4 x 4

    // Called for its effect only; the file read back next shows whether it worked.
    Reported("sprite_save_strip(" + c + ", \"strip4.png\");");
    PNGFile strip = ReadPNG(SavePath("strip4.png"));
    ASSERT_TRUE(strip.ok);
    // Four frames of 4 pixels side by side, so frame n starts at x = 4 * n: 0 red, 4 green, 8
    // blue, 12 the bar.
    EXPECT_EQ(strip.width, 16);
    EXPECT_EQ(strip.height, 4);
    EXPECT_EQ(strip.At(0, 0), kRed);
    EXPECT_EQ(strip.At(4, 3), kGreen);
    EXPECT_EQ(strip.At(8, 0), kBlue);
    // Row 3 lies below the bar's own two rows, so red here shows the stretch and not just a copy.
    EXPECT_EQ(strip.At(12, 3), kRed);  // the bar, stretched from 4 x 2
    // The merged frame is placed by the destination's origin: drawn at (12, 12), it covers 10-13
    // both ways.
    ExpectProbes("merged", "draw_sprite(" + c + ", 3, 12, 12);", {{10, 10, kRed}, {13, 13, kRed}});
}

TEST_F(RuntimeResources, BackgroundsMadeAndCopiedWhileRunning)
{
    // A duplicate of a trimmed background has its full size, so saving reads no further
    // than its pixels.
    const int copy = int(Real("background_duplicate(bg_trim)"));
    EXPECT_EQ(Real("background_get_width(" + std::to_string(copy) + ")"), 8);
    ASSERT_NE(Background_Data(copy)->Bitmap(), nullptr);
    EXPECT_EQ(Background_Data(copy)->Bitmap()->GetWidth(), 8);
    EXPECT_EQ(Reported("background_save(" + std::to_string(copy) + ", \"bg.png\");"), "");
    PNGFile saved = ReadPNG(SavePath("bg.png"));
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.width, 8);
    EXPECT_EQ(saved.height, 8);
    EXPECT_EQ(saved.At(2, 2), kBlue);
    EXPECT_EQ(saved.At(1, 1) >> 24, 0u);
    EXPECT_NE(
        Reported("background_save(bg_trim, \"no.png\");").find("background_save() failed - no bitmap data available\n"),
        std::string::npos);
    EXPECT_NE(Reported("background_set_alpha_from_background(bg_trim, bg_halves);")
                  .find("Both bitmaps need to be duplicated first\n"),
              std::string::npos);

    const double colour = Real("background_create_color(4, 4, c_red)");
    EXPECT_EQ(Real("background_get_preload(" + std::to_string(int(colour)) + ")"), 1);
    const double gradient = Real("background_create_gradient(10, 4, c_black, c_white, 0)");
    const double duplicate = Real("background_duplicate(bg_halves)");
    // A new background is appended, so the latest one holds the highest index.
    EXPECT_EQ(duplicate, Background_Number() - 1);
    // The copy is drawn at (30, 10), so its blue pixel (2, 2) lands on (32, 12), while the
    // transparent border pixel (1, 1) leaves (31, 11) black.
    ExpectProbes("made",
                 "draw_background(" + std::to_string(int(colour)) +
                     ", 10, 10);"
                     "draw_background(" +
                     std::to_string(int(gradient)) +
                     ", 10, 20);"
                     "draw_background(" +
                     std::to_string(copy) + ", 30, 10);",
                 {{10, 10, kRed},
                  {13, 13, kRed},
                  {14, 10, kBlack},
                  {10, 21, kBlack, 30},
                  {19, 21, kWhite, 30},
                  {32, 12, kBlue},
                  {31, 11, kBlack}});
    // Success gives 0 here, unlike sprite_replace, which gives 1. The width going from 4 to 8
    // confirms the assignment.
    EXPECT_EQ(Real("background_assign(" + std::to_string(int(colour)) + ", bg_halves)"), 0);
    EXPECT_EQ(Background_Data(int(colour))->GetWidth(), 8);
    EXPECT_NE(Reported("background_assign(999, bg_halves);").find("Error assigning a background."), std::string::npos);
}

TEST_F(RuntimeResources, ADownloadThatDoesNotDecodeReportsMinusOne)
{
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(gamepack::WritePng(Solid(3, 3, kRed), png, error)) << error;
    // The slot exists before its picture does and holds no frames until a download decodes.
    const int slot = Sprite_AddEmpty();
    const SpriteDownload request{slot, 1, 0, 0, 0};
    auto status = [](int map) { return Real("ds_map_find_value(" + std::to_string(map) + ", \"status\")"); };
    // Each completion call writes the id of its result map here, so status has to be read after
    // the call it belongs to.
    int map = -1;
    const char junk[] = "<html>not an image</html>";
    // The return value is the same for good and bad data; success or failure is told only by the
    // status entry in the map.
    EXPECT_EQ(ASYNCFunc_SpriteAdd("https://host.test/a.png", request, junk, int(sizeof junk), &map), 60);
    EXPECT_EQ(status(map), -1);
    EXPECT_EQ(Sprite_Data(slot)->GetCount(), 0);
    // A download without any data is answered like one that does not decode.
    EXPECT_EQ(ASYNCFunc_SpriteAdd("https://host.test/a.png", request, nullptr, 0, &map), 60);
    EXPECT_EQ(status(map), -1);
    // The two failures left the slot usable: the same request now fills it.
    EXPECT_EQ(ASYNCFunc_SpriteAdd("https://host.test/a.png", request, png.data(), int(png.size()), &map), 60);
    EXPECT_EQ(status(map), 0);
    EXPECT_EQ(Real("ds_map_find_value(" + std::to_string(map) + ", \"id\")"), slot);
    EXPECT_EQ(RunExpression("ds_map_find_value(" + std::to_string(map) + ", \"filename\")").text,
              "https://host.test/a.png");
    EXPECT_EQ(Sprite_Data(slot)->GetCount(), 1);
    EXPECT_EQ(Sprite_Data(slot)->GetWidth(), 3);
    // A slot deleted meanwhile loads nothing and still answers.
    Sprite_Delete(slot);
    // Status 0 therefore does not prove that the sprite still exists.
    EXPECT_EQ(ASYNCFunc_SpriteAdd("https://host.test/a.png", request, png.data(), int(png.size()), &map), 60);
    EXPECT_EQ(status(map), 0);
}

}  // namespace
