// Measures the per-pixel collision walk and text drawing: instance-against-instance tests
// of a ring and a disc inside its hole (the whole intersection walked, no hit) unscaled
// and turned, point tests, and lines of the debug font drawn through the vertex batch
// and measured. Prints calls and pixels or glyphs per second. Needs a display (Xvfb).
// Usage: bench_resource [collision calls] [text frames]
#include "bench_display.h"
#include "foundation/rect.h"
#include "foundation/timing.h"
#include "gamedata/sprite.h"
#include "gamedata/text.h"
#include "graphics/bitmap.h"
#include "graphics/render_device.h"
#include "shell/platform/game_view.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {
constexpr int kWidth = 640, kHeight = 480;

double Seconds(uint64_t from, uint64_t to) { return static_cast<double>(to - from) / 1e6; }

// A size x size sprite, origin at its centre, opaque where the distance from the centre
// lies within [inner, outer).
std::unique_ptr<CSprite> Ring(int size, float inner, float outer)
{
    std::unique_ptr<IBitmap> bitmap(IBitmap::Create());
    bitmap->SetPixelFormat(pf32Bit);
    bitmap->SetWidth(size);
    bitmap->SetHeight(size);
    uint32_t* p = nullptr;
    bitmap->LockBits(0, reinterpret_cast<void**>(&p), nullptr);
    const float c = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c, d2 = dx * dx + dy * dy;
            p[y * size + x] = (d2 >= inner * inner && d2 < outer * outer) ? 0xFFFFFFFFu : 0u;
        }
    auto sprite = std::make_unique<CSprite>();
    sprite->CreateFromBitmap(bitmap.get(), true, true, false, false, size / 2, size / 2, true);
    return sprite;
}

template <class Fn>
double Best(int rounds, Fn fn)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const uint64_t start = Timing_Time();
        fn();
        best = std::min(best, Seconds(start, Timing_Time()));
    }
    return best;
}
}  // namespace

int main(int argc, char** argv)
{
    const int calls = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 100;
    KVGLView view;
    if (!OpenBenchDisplay(view, kWidth, kHeight)) return 1;

    // A 64 x 64 ring with a hole of radius 24, a 32 x 32 disc of radius 14 in the hole:
    // the boxes meet over the disc's 32 x 32, no pixel of both is solid.
    const std::unique_ptr<CSprite> ring = Ring(64, 24, 31), disc = Ring(32, 0, 14);
    const tagKVRECT ringBox = {68, 68, 131, 131}, turnedBox = {52, 52, 147, 147}, discBox = {84, 84, 115, 115};
    const double pixels = 32.0 * 32.0;
    int hits = 0;
    auto collide = [&](const tagKVRECT& box, float scale, float angle) {
        return Best(5, [&] {
            for (int i = 0; i < calls; ++i)
                hits += ring->PreciseCollision(0, box, 100, 100, scale, scale, angle, disc.get(), 0, discBox, 100, 100,
                                               1, 1, 0);
        });
    };
    const double plain = collide(ringBox, 1, 0), turned = collide(turnedBox, 1.5f, 30);
    int pointHits = 0;
    const double points = Best(5, [&] {
        for (int i = 0; i < calls; ++i)
            pointHits +=
                ring->PreciseCollisionPoint(0, ringBox, 100, 100, 1.5f, 1.5f, 30, 68 + i % 64, 68 + (i / 64) % 64);
    });
    std::printf("instance against instance, unscaled: %.0f calls/s, %.1f Mpixels/s\n", calls / plain,
                calls * pixels / plain / 1e6);
    std::printf("instance against instance, scale 1.5, 30 degrees: %.0f calls/s, %.1f Mpixels/s\n", calls / turned,
                calls * pixels / turned / 1e6);
    std::printf("point, scale 1.5, 30 degrees: %.1f M calls/s (%d of %d on the ring)\n", calls / points / 1e6,
                pointHits / 5, calls);
    if (hits) std::printf("(the disc met the ring %d times: the walk stopped early)\n", hits);

    // Text: 40 lines of 54 characters a frame in the debug font, and the same measured.
    const std::string line = "The quick brown fox jumps over the lazy dog 0123456789";
    constexpr int kLines = 40;
    GR_Text_Set_Font(-1);
    std::string copy;
    const double drawn = Best(3, [&] {
        for (int f = 0; f < frames; ++f) {
            view.beginRender(true);
            GR_Device_Start_Frame();
            for (int l = 0; l < kLines; ++l) {
                copy = line;
                GR_Text_Draw(0, float(l * 12), copy.data(), -1, -1);
            }
            GR_Device_Finish_Frame(false);
            view.endRender(kWidth, kHeight, false);
        }
    });
    int width = 0;
    const double measured = Best(3, [&] {
        for (int i = 0; i < frames * kLines; ++i) {
            copy = line;
            width += GR_Text_Width(copy.data(), -1, -1);
        }
    });
    const double glyphs = double(frames) * kLines * double(line.size());
    std::printf("draw_text, debug font: %.1f M glyphs/s (%.0f frames of %d lines/s)\n", glyphs / drawn / 1e6,
                frames / drawn, kLines);
    std::printf("string_width, debug font: %.1f M glyphs/s (width %d)\n", glyphs / measured / 1e6,
                width / (frames * kLines));
    return 0;
}
