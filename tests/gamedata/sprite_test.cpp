// Sprites from the game file: records, mask unpacking, the maximum radius, the box modes,
// the flags that drop and bring back masks, the five pixel tests and the table.
#include "gamedata/sprite.h"
#include "gamedata/texture_pages.h"
#include "network/network_state.h"
#include "support/resource_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

namespace {
using resfix::SpriteOf;
using resfix::Stencil;

// Solid pixels at (0, 0), (1, 0) and (3, 3) of a 4 x 4 image.
const std::vector<std::string> kCorners = {"##..", "....", "....", "...#"};

TEST(SpriteRecord, FieldsFramesAndMasksComeFromTheChunk)
{
    gamepack::Project p = resfix::Game();
    // 10 pixels wide: two mask bytes a row, six bits of padding.
    const std::vector<std::string> a0 = {"#........#", "..........", ".###......"};
    const std::vector<std::string> a1 = {"..........", "....#.....", ".........#"};
    gamepack::Sprite a = SpriteOf("spr_a", {Stencil(a0), Stencil(a1)}, 2, 1, true);
    a.smooth = true;
    a.preload = false;
    gamepack::Sprite one = SpriteOf("spr_one", {Stencil(kCorners), Stencil(kCorners), Stencil(kCorners)}, 0, 0, true);
    one.singleMask = true;
    gamepack::Sprite plain = SpriteOf("spr_plain", {Stencil(kCorners)});
    plain.transparent = false;
    p.sprites = {a, one, plain};
    resfix::Load(p);

    ASSERT_EQ(Sprite_Number(), 3);
    const CSprite* s = Sprite_Data(0);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(Sprite_Name(0), "spr_a");
    EXPECT_EQ(s->GetWidth(), 10);
    EXPECT_EQ(s->GetHeight(), 3);
    EXPECT_EQ(s->GetXOrigin(), 2);
    EXPECT_EQ(s->GetYOrigin(), 1);
    EXPECT_EQ(s->GetCount(), 2);
    EXPECT_TRUE(s->GetTransparent());
    EXPECT_TRUE(s->GetSmooth());
    EXPECT_FALSE(s->GetPreload());
    EXPECT_TRUE(s->GetPrecise());
    EXPECT_EQ(s->GetBBoxMode(), BBOX_MODE_AUTOMATIC);
    const tagKVRECT box = s->GetBoundingBox();
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 9);
    EXPECT_EQ(box.bottom, 2);
    EXPECT_TRUE(s->BorrowsPageEntries());
    ASSERT_NE(s->PageEntry(1), nullptr);
    EXPECT_EQ(s->PageEntry(1)->ow, 10);

    // Each mask byte is 1 exactly where the frame has a visible pixel.
    ASSERT_EQ(s->MaskCount(), 2);
    for (int f = 0; f < 2; ++f) {
        const auto& rows = f == 0 ? a0 : a1;
        const uint8_t* mask = s->Mask(f);
        ASSERT_NE(mask, nullptr);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(mask[x + 10 * y], rows[size_t(y)][size_t(x)] == '#' ? 1 : 0) << f << " " << x << "," << y;
    }

    // One mask for three frames serves every frame; no masks for a sprite that is not precise.
    const CSprite* single = Sprite_Data(1);
    EXPECT_EQ(single->MaskCount(), 1);
    EXPECT_EQ(single->Mask(5), single->Mask(0));
    EXPECT_EQ(single->Mask(-1), single->Mask(0));
    EXPECT_EQ(Sprite_Data(2)->MaskCount(), 0);
    EXPECT_FALSE(Sprite_Data(2)->MasksPresent());
    EXPECT_EQ(Sprite_Data(2)->GetMaxRadius(), 6);
}

TEST(SpriteRecord, FrameNumbersWrapOntoMasksAndFrames)
{
    gamepack::Project p = resfix::Game();
    std::vector<gamepack::Image> frames;
    for (int f = 0; f < 4; ++f)
        frames.push_back(Stencil({std::string(size_t(f), '.') + "#" + std::string(size_t(3 - f), '.')}));
    p.sprites = {SpriteOf("spr_four", frames, 0, 0, true)};
    resfix::Load(p);
    const CSprite* s = Sprite_Data(0);
    ASSERT_EQ(s->MaskCount(), 4);
    EXPECT_EQ(s->Mask(-1), s->Mask(3));
    EXPECT_EQ(s->Mask(5), s->Mask(1));
    EXPECT_EQ(s->WrapFrame(5), 1);
    EXPECT_EQ(s->WrapFrame(-1), 3);
    EXPECT_EQ(s->WrapFrame(-8), 0);
    EXPECT_EQ(s->GetTexture(-1), s->GetTexture(3));
    EXPECT_NE(s->GetTexture(0), s->GetTexture(1));
}

TEST(SpriteRecord, MaximumRadiusIsTheFarthestCornerRoundedUp)
{
    struct Case {
        int w, h, xo, yo, radius;
    };
    const Case cases[] = {
        {32, 32, 16, 16, 23},  // sqrt(512) = 22.63
        {10, 10, 0, 0, 15},    // sqrt(200) = 14.14
        {1, 1, 0, 0, 2},       // sqrt(2)
        {4, 3, 0, 0, 5},       // exactly 5
        {20, 10, 25, 0, 27},   // an origin outside the image: sqrt(625 + 100) = 26.9
        {6, 8, 6, 8, 10},
        // Origins at the ends of the 32-bit words: the radius stops at the largest int.
        {4, 3, INT32_MIN, 0, INT32_MAX},
        {4, 3, INT32_MAX, INT32_MIN, INT32_MAX},
        {4, 3, 0, INT32_MAX, INT32_MAX},
    };
    gamepack::Project p = resfix::Game();
    for (const Case& c : cases)
        p.sprites.push_back(SpriteOf("spr_" + std::to_string(p.sprites.size()),
                                     {resfix::Picture(c.w, c.h, [](int, int) { return 0xFFFFFFFFu; })}, c.xo, c.yo));
    resfix::Load(p);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Sprite_Data(int(i))->GetMaxRadius(), cases[i].radius) << i;
}

TEST(SpriteBoundingBox, ModesOfAGameFileSprite)
{
    gamepack::Project p = resfix::Game();
    // Visible pixels from (2, 1) to (5, 3) of an 8 x 6 image.
    gamepack::Sprite s =
        SpriteOf("spr_box", {Stencil({"........", "..##....", "...###..", "..#.....", "........", "........"})});
    gamepack::Sprite manual = s;
    manual.name = "spr_manual";
    manual.bbox[0] = 1, manual.bbox[1] = 1, manual.bbox[2] = 4, manual.bbox[3] = 2;
    manual.bboxMode = BBOX_MODE_MANUAL;
    gamepack::Sprite opaque = s;
    opaque.name = "spr_opaque";
    opaque.transparent = false;
    p.sprites = {s, manual, opaque};
    resfix::Load(p);

    auto boxOf = [](const CSprite* sprite) {
        const tagKVRECT& b = sprite->GetBoundingBox();
        return std::vector<int>{b.left, b.top, b.right, b.bottom};
    };
    CSprite* sprite = Sprite_Data(0);
    EXPECT_EQ(boxOf(sprite), (std::vector<int>{2, 1, 5, 3}));
    sprite->SetBoundingBoxMode(BBOX_MODE_FULL);
    EXPECT_EQ(boxOf(sprite), (std::vector<int>{0, 0, 7, 5}));
    // Frames only on the texture pages: the automatic box is the one the file gave.
    sprite->SetBoundingBoxMode(BBOX_MODE_AUTOMATIC);
    EXPECT_EQ(boxOf(sprite), (std::vector<int>{2, 1, 5, 3}));
    // A mode outside 0-2, the current mode, and a manual box outside the manual mode change nothing.
    sprite->SetBoundingBoxMode(3);
    sprite->SetBoundingBoxMode(BBOX_MODE_AUTOMATIC);
    sprite->SetBoundingBox({0, 0, 1, 1});
    EXPECT_EQ(sprite->GetBBoxMode(), BBOX_MODE_AUTOMATIC);
    EXPECT_EQ(boxOf(sprite), (std::vector<int>{2, 1, 5, 3}));
    sprite->SetBoundingBoxMode(BBOX_MODE_MANUAL);
    sprite->SetBoundingBox({0, 0, 1, 1});
    EXPECT_EQ(boxOf(sprite), (std::vector<int>{0, 0, 1, 1}));

    CSprite* fromFile = Sprite_Data(1);
    EXPECT_EQ(fromFile->GetBBoxMode(), BBOX_MODE_MANUAL);
    EXPECT_EQ(boxOf(fromFile), (std::vector<int>{1, 1, 4, 2}));
    // Leaving the manual mode for the automatic one measures what the page entries cover.
    fromFile->SetBoundingBoxMode(BBOX_MODE_AUTOMATIC);
    EXPECT_EQ(boxOf(fromFile), (std::vector<int>{0, 0, 7, 5}));

    // Without the transparent flag every mode but the manual one covers the whole image.
    CSprite* opaqueSprite = Sprite_Data(2);
    opaqueSprite->SetBoundingBoxMode(BBOX_MODE_FULL);
    opaqueSprite->SetBoundingBoxMode(BBOX_MODE_AUTOMATIC);
    EXPECT_EQ(boxOf(opaqueSprite), (std::vector<int>{0, 0, 7, 5}));
}

TEST(SpriteMasks, ThePreciseFlagKeepsTheMasksTheFileGave)
{
    gamepack::Project p = resfix::Game();
    p.sprites = {SpriteOf("spr_c", {Stencil(kCorners)}, 0, 0, true)};
    resfix::Load(p);
    CSprite* s = Sprite_Data(0);
    const std::vector<uint8_t> loaded(s->Mask(0), s->Mask(0) + 16);
    const tagKVRECT box = {100, 100, 103, 103};

    s->SetCollisionChecking(false);
    EXPECT_FALSE(s->MasksPresent());
    // Without masks the pixel tests meet the whole box.
    EXPECT_TRUE(s->PreciseCollisionPoint(0, box, 100, 100, 1, 1, 0, 102, 102));

    s->SetCollisionChecking(true);
    ASSERT_TRUE(s->MasksPresent());
    EXPECT_EQ(std::vector<uint8_t>(s->Mask(0), s->Mask(0) + 16), loaded);
    EXPECT_FALSE(s->PreciseCollisionPoint(0, box, 100, 100, 1, 1, 0, 102, 102));

    // sprite_collision_mask's rebuild keeps them too.
    s->SetPrecise(true);
    s->ComputeCollisionMask();
    ASSERT_TRUE(s->MasksPresent());
    EXPECT_EQ(std::vector<uint8_t>(s->Mask(0), s->Mask(0) + 16), loaded);
}

class PixelTests : public testing::Test {
protected:
    void SetUp() override
    {
        gamepack::Project p = resfix::Game();
        gamepack::Sprite dot = SpriteOf("spr_dot", {Stencil({"#"})});
        p.sprites = {SpriteOf("spr_c", {Stencil(kCorners)}, 0, 0, true), dot};
        resfix::Load(p);
        sprite = Sprite_Data(0);
        dotSprite = Sprite_Data(1);
    }
    const CSprite* sprite = nullptr;
    const CSprite* dotSprite = nullptr;
    // A box large enough for every instance below.
    const tagKVRECT wide = {90, 90, 110, 110};
};

TEST_F(PixelTests, PointMapsExactlyOrByTheFloor)
{
    struct Case {
        int x, y;
        float xscale, yscale, angle;
        int px, py;
        bool hit;
    };
    const Case cases[] = {
        {100, 100, 1, 1, 0, 100, 100, true},  // room (100, 100) is mask (0, 0)
        {100, 100, 1, 1, 0, 101, 100, true},  // mask (1, 0)
        {100, 100, 1, 1, 0, 102, 100, false},
        {100, 100, 1, 1, 0, 103, 103, true},
        {100, 100, 1, 1, 0, 99, 100, false},         // left of the image
        {100, 100, 2, 2, 0, 101, 100, true},         // 1 / 2 floors to mask (0, 0)
        {100, 100, 2, 2, 0, 103, 100, true},         // 1.5: mask (1, 0)
        {100, 100, 2, 2, 0, 104, 100, false},        // mask (2, 0)
        {100, 100, 2, 2, 0, 99, 100, false},         // -0.5 floors to -1: outside
        {100, 100, 1, 1, 0.00005f, 101, 100, true},  // below 0.0001: not turned
        {100, 100, 1, 1, 90, 100, 99, true},         // turned a quarter: room (100, 99) is mask (1, 0)
        {100, 100, 1, 1, 90, 101, 100, false},
        {100, 100, -1, 1, 0, 99, 100, true},  // mirrored: room (99, 100) is mask (1, 0)
    };
    for (const Case& c : cases)
        EXPECT_EQ(sprite->PreciseCollisionPoint(0, wide, c.x, c.y, c.xscale, c.yscale, c.angle, c.px, c.py), c.hit)
            << c.px << "," << c.py << " scale " << c.xscale << " angle " << c.angle;
}

TEST_F(PixelTests, RectangleEllipseAndLineWalkTheirIntersections)
{
    const tagKVRECT box = {100, 100, 103, 103};
    EXPECT_TRUE(sprite->PreciseCollisionRectangle(0, box, 100, 100, 1, 1, 0, {102, 102, 110, 110}));
    EXPECT_FALSE(sprite->PreciseCollisionRectangle(0, box, 100, 100, 1, 1, 0, {102, 100, 102, 102}));
    EXPECT_FALSE(sprite->PreciseCollisionRectangle(0, box, 100, 100, 1, 1, 0, {104, 100, 120, 120}));

    // The ellipse over (0, 0, 5, 3): centre (2, 1), radii (2, 1). An instance at (2, 0) is
    // solid at (2, 0), inside; one at (3, 0) is solid at (3, 0) and (4, 0), inside the
    // rectangle but outside the ellipse.
    const tagKVRECT ellipse = {0, 0, 5, 3};
    EXPECT_TRUE(sprite->PreciseCollisionEllipse(0, {2, 0, 5, 3}, 2, 0, 1, 1, 0, ellipse));
    EXPECT_FALSE(sprite->PreciseCollisionEllipse(0, {3, 0, 6, 3}, 3, 0, 1, 1, 0, ellipse));
    EXPECT_TRUE(sprite->PreciseCollisionRectangle(0, {3, 0, 6, 3}, 3, 0, 1, 1, 0, ellipse));

    EXPECT_TRUE(sprite->PreciseCollisionLine(0, box, 100, 100, 1, 1, 0, 100, 100, 103, 103));
    EXPECT_TRUE(sprite->PreciseCollisionLine(0, box, 100, 100, 1, 1, 0, 101, 101, 103, 103));
    EXPECT_FALSE(sprite->PreciseCollisionLine(0, box, 100, 100, 1, 1, 0, 100, 103, 103, 100));
    EXPECT_FALSE(sprite->PreciseCollisionLine(0, box, 100, 100, 1, 1, 0, 101, 101, 102, 102));
    // Steep segments sample rows, shallow ones columns.
    EXPECT_TRUE(sprite->PreciseCollisionLine(0, box, 100, 100, 1, 1, 0, 103, 107, 103, 101));
    EXPECT_TRUE(sprite->PreciseCollisionLine(0, box, 100, 100, 1, 1, 0, 103, 103, 102, 90));
    // A horizontal segment drawn right to left meets what left to right meets.
    EXPECT_TRUE(sprite->PreciseCollisionLine(0, box, 100, 100, 1, 1, 0, 103, 103, 100, 103));
    EXPECT_TRUE(sprite->PreciseCollisionLine(0, box, 100, 100, 1, 1, 0, 100, 103, 103, 103));
    EXPECT_FALSE(sprite->PreciseCollisionLine(0, box, 100, 100, 1, 1, 0, 102, 102, 100, 102));
}

TEST_F(PixelTests, InstanceAgainstInstanceTruncatesTowardZero)
{
    const tagKVRECT a = {100, 100, 103, 103};
    // B's mask (0, 0) falls on A's solid (3, 3); then B's (1, 0) on it; then nothing meets.
    EXPECT_TRUE(sprite->PreciseCollision(0, a, 100, 100, 1, 1, 0, sprite, 0, {103, 103, 106, 106}, 103, 103, 1, 1, 0));
    EXPECT_TRUE(sprite->PreciseCollision(0, a, 100, 100, 1, 1, 0, sprite, 0, {102, 103, 105, 106}, 102, 103, 1, 1, 0));
    EXPECT_FALSE(sprite->PreciseCollision(0, a, 100, 100, 1, 1, 0, sprite, 0, {104, 103, 107, 106}, 104, 103, 1, 1, 0));
    // At scale 2 the room pixel left of the origin truncates onto mask (0, 0): a hit here,
    // where the point test's floor misses it. The dot sprite has no masks: all of it is solid.
    EXPECT_TRUE(
        sprite->PreciseCollision(0, wide, 100, 100, 2, 2, 0, dotSprite, 0, {99, 100, 99, 100}, 99, 100, 1, 1, 0));
    EXPECT_FALSE(sprite->PreciseCollisionPoint(0, wide, 100, 100, 2, 2, 0, 99, 100));
    // A sprite without frames meets nothing.
    CSprite empty;
    EXPECT_FALSE(empty.PreciseCollision(0, a, 100, 100, 1, 1, 0, sprite, 0, a, 100, 100, 1, 1, 0));
    EXPECT_FALSE(empty.PreciseCollisionRectangle(0, a, 100, 100, 1, 1, 0, a) && empty.MasksPresent());
}

// The answer of the unscaled, unturned instance test read pixel by pixel from the mask bytes
// (a frame without a mask is solid throughout).
bool PixelsMeet(const CSprite& a, int fa, const tagKVRECT& boxA, int xa, int ya, const CSprite& b, int fb,
                const tagKVRECT& boxB, int xb, int yb)
{
    if (a.GetCount() <= 0 || b.GetCount() <= 0) return false;
    const int64_t la = int64_t(xa) - a.GetXOrigin(), ta = int64_t(ya) - a.GetYOrigin();
    const int64_t lb = int64_t(xb) - b.GetXOrigin(), tb = int64_t(yb) - b.GetYOrigin();
    const int64_t left = std::max({int64_t(boxA.left), int64_t(boxB.left), la, lb});
    const int64_t right =
        std::min({int64_t(boxA.right), int64_t(boxB.right), la + a.GetWidth() - 1, lb + b.GetWidth() - 1});
    const int64_t top = std::max({int64_t(boxA.top), int64_t(boxB.top), ta, tb});
    const int64_t bottom =
        std::min({int64_t(boxA.bottom), int64_t(boxB.bottom), ta + a.GetHeight() - 1, tb + b.GetHeight() - 1});
    const uint8_t* ma = a.Mask(fa);
    const uint8_t* mb = b.Mask(fb);
    for (int64_t y = top; y <= bottom; ++y)
        for (int64_t x = left; x <= right; ++x) {
            const bool sa = ma == nullptr || ma[size_t(x - la) + size_t(a.GetWidth()) * size_t(y - ta)];
            const bool sb = mb == nullptr || mb[size_t(x - lb) + size_t(b.GetWidth()) * size_t(y - tb)];
            if (sa && sb) return true;
        }
    return false;
}

TEST(PixelTable, UnscaledInstanceTestMatchesThePixelsOfTheMasks)
{
    // Frames 1, 63, 64, 65 and 200 pixels wide, sparse and dense, three frames each with
    // masks and without, at origins inside, outside and negative.
    std::mt19937 random(46);
    gamepack::Project p = resfix::Game();
    const int widths[] = {1, 63, 64, 65, 200};
    int n = 0;
    for (int w : widths)
        for (int dense = 0; dense < 2; ++dense) {
            std::vector<gamepack::Image> frames;
            const int h = 1 + int(random() % 9);
            for (int f = 0; f < 3; ++f) {
                std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
                for (std::string& row : rows)
                    for (char& c : row)
                        if (random() % (dense ? 2 : 24) == 0) c = '#';
                frames.push_back(Stencil(rows));
            }
            const int xo = int(random() % 300) - 100, yo = int(random() % 20) - 10;
            p.sprites.push_back(SpriteOf("spr_" + std::to_string(n++), frames, xo, yo, dense == 0 || w != 64));
        }
    resfix::Load(p);
    std::vector<const CSprite*> sprites;
    for (int i = 0; i < n; ++i) sprites.push_back(Sprite_Data(i));
    ASSERT_EQ(sprites[5]->MaskCount(), 0);  // 64 wide, dense: not precise, so solid
    ASSERT_EQ(sprites[4]->MaskCount(), 3);

    const int bases[] = {0, -1000, INT32_MAX - 1000, INT32_MIN + 1000};
    int hits = 0, cases = 0;
    for (const CSprite* a : sprites)
        for (const CSprite* b : sprites)
            for (int k = 0; k < 150; ++k) {
                const int base = bases[k % 4];
                const int xa = base + int(random() % 101) - 50, ya = base + int(random() % 21) - 10;
                // B's image from just left of A's to just right of it.
                const int dx = int(random() % unsigned(a->GetWidth() + b->GetWidth() + 4)) - b->GetWidth() - 2;
                const int dy = int(random() % unsigned(a->GetHeight() + b->GetHeight() + 4)) - b->GetHeight() - 2;
                const int xb = xa - a->GetXOrigin() + b->GetXOrigin() + dx;
                const int yb = ya - a->GetYOrigin() + b->GetYOrigin() + dy;
                const int fa = int(random() % 9) - 4, fb = int(random() % 9) - 4;
                // The boxes: everything, or a part of the room around each image.
                auto boxNear = [&](const CSprite* s, int x, int y) {
                    if (random() % 3 == 0) return tagKVRECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
                    const int64_t l = int64_t(x) - s->GetXOrigin() - random() % 8;
                    const int64_t t = int64_t(y) - s->GetYOrigin() - random() % 4;
                    return tagKVRECT{int(l), int(t), int(l + random() % unsigned(s->GetWidth() + 16)),
                                     int(t + random() % unsigned(s->GetHeight() + 8))};
                };
                const tagKVRECT boxA = boxNear(a, xa, ya), boxB = boxNear(b, xb, yb);
                const bool expected = PixelsMeet(*a, fa, boxA, xa, ya, *b, fb, boxB, xb, yb);
                hits += expected;
                ++cases;
                ASSERT_EQ(a->PreciseCollision(fa, boxA, xa, ya, 1, 1, 0, b, fb, boxB, xb, yb, 1, 1, -0.0f), expected)
                    << "widths " << a->GetWidth() << " and " << b->GetWidth() << " at " << xa << "," << ya << " and "
                    << xb << "," << yb << " frames " << fa << " " << fb;
            }
    // Both answers turn up often.
    EXPECT_GT(hits, cases / 10);
    EXPECT_LT(hits, cases - cases / 10);
}

TEST(SpriteTable, NamesLookupsAndEmptySlots)
{
    gamepack::Project p = resfix::Game();
    p.sprites = {SpriteOf("spr_same", {Stencil({"#"})}), SpriteOf("spr_other", {Stencil({"#"})})};
    resfix::Load(p);
    EXPECT_EQ(Sprite_Find("spr_other"), 1);
    EXPECT_EQ(Sprite_Find("spr_missing"), -1);
    EXPECT_STREQ(Sprite_Name(-1), "<undefined>");
    EXPECT_STREQ(Sprite_Name(7), "<undefined>");
    EXPECT_EQ(Sprite_Data(7), nullptr);

    const int added = Sprite_AddEmpty();
    EXPECT_EQ(added, 2);
    EXPECT_STREQ(Sprite_Name(added), "__newsprite2");
    EXPECT_EQ(Sprite_Data(added)->GetCount(), 0);
    EXPECT_EQ(Sprite_Data(added)->GetTexture(0), -1);
    Sprite_SetName(added, "spr_same");
    EXPECT_EQ(Sprite_Find("spr_same"), 0);  // the lowest of two equal names

    EXPECT_TRUE(Sprite_Delete(0));
    EXPECT_FALSE(Sprite_Delete(0));
    EXPECT_FALSE(Sprite_Exists(0));
    EXPECT_EQ(Sprite_Find("spr_same"), added);  // empty slots never match
    EXPECT_EQ(Sprite_AddEmpty(), 3);            // an index is never handed out again

    // Assigning needs an existing source and a destination inside the table.
    EXPECT_FALSE(Sprite_Assign(1, 0));
    EXPECT_FALSE(Sprite_Assign(9, 1));
    EXPECT_TRUE(Sprite_Assign(1, 1));
    EXPECT_TRUE(Sprite_Assign(0, 1));  // an empty slot gets a sprite, without a name
    EXPECT_TRUE(Sprite_Exists(0));
    EXPECT_EQ(Sprite_Name(0), nullptr);
    EXPECT_EQ(Sprite_Data(0)->GetCount(), 1);
    EXPECT_TRUE(Sprite_Data(0)->BorrowsPageEntries());

    // Missing files give -1 and leave the table as it was.
    const int before = Sprite_Number();
    EXPECT_EQ(Sprite_Add("no_such_file.png", 1, false, false, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_Add(nullptr, 1, false, false, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_Number(), before);
    // An address gives a new, empty sprite at once; its frames come with the download.
    EXPECT_EQ(Sprite_Add("http://127.0.0.1:9/a.png", 1, false, false, false, false, 0, 0), before);
    EXPECT_EQ(Sprite_Data(before)->GetCount(), 0);
    Network_Reset();  // the download is dropped
    ASSERT_TRUE(Sprite_Delete(before));
    EXPECT_FALSE(Sprite_Replace(1, "no_such_file.png", 1, false, false, false, false, 0, 0));
    EXPECT_FALSE(Sprite_Replace(99, "no_such_file.png", 1, false, false, false, false, 0, 0));
}

}  // namespace
