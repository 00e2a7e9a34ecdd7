// Draws N small ellipsoids a frame in 3D perspective three ways and prints frames and
// triangles per second for each: as one model drawn N times (its recording replayed from
// GL vertex buffers), the same solids through the primitive builder every time, and the
// model again with the drawing colour changed on every draw (each draw recolours the
// recording in place and uploads it again). Needs a display (Xvfb).
// Usage: bench_model [solids per frame] [frames] [steps]
#include "bench_display.h"
#include "graphics/draw_colour.h"
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/model_3d.h"
#include "graphics/render_device.h"
#include "graphics/solids_3d.h"
#include "shell/platform/game_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
constexpr int kWidth = 320, kHeight = 240;
constexpr float kRadius = 3;

struct Place {
    float x, y, z;
};

double Seconds(uint64_t from, uint64_t to) { return static_cast<double>(to - from) / 1e6; }
}  // namespace

int main(int argc, char** argv)
{
    const int solids = argc > 1 ? std::atoi(argv[1]) : 400;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 100;
    const int steps = std::clamp(argc > 3 ? std::atoi(argv[3]) : 24, 3, 128);
    KVGLView view;
    if (!OpenBenchDisplay(view, kWidth, kHeight)) return 1;

    std::vector<Place> places(static_cast<size_t>(solids));
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed % static_cast<uint32_t>(range)) - static_cast<float>(range / 2);
    };
    for (Place& p : places) p = {next(200), next(150), next(100)};

    const int model = GR_3DM_Create();
    GR_3DM_Ellipsoid(model, -kRadius, -kRadius, -kRadius, kRadius, kRadius, kRadius, 1, 1, steps);

    const unsigned colours[2] = {0xFFFFFF, 0x80FF80};
    auto loop = [&](auto drawOne) {
        const uint64_t start = Timing_Time();
        for (int f = 0; f < frames; ++f) {
            view.beginRender(true);
            GR_Device_Start_Frame();
            GR_3D_Set_Mode(true);
            GR_3D_Projection_LookAt_Ext(0, 0, -300, 0, 0, 0, 0, 1, 0, 60, static_cast<float>(kWidth) / kHeight, 1,
                                        1000);
            for (int i = 0; i < solids; ++i) drawOne(i, places[static_cast<size_t>(i)]);
            GR_3D_Transform_Set_Identity();
            GR_3D_Set_Mode(false);
            GR_Device_Finish_Frame(false);
            view.endRender(kWidth, kHeight, false);  // ends with glFinish
        }
        return Seconds(start, Timing_Time());
    };
    auto recorded = [&] {
        GR_Draw_Set_Color(colours[0]);
        return loop([&](int, const Place& p) { GR_3DM_Draw(model, p.x, p.y, p.z, -1); });
    };
    auto direct = [&] {
        GR_Draw_Set_Color(colours[0]);
        return loop([&](int, const Place& p) {
            GR_3D_Transform_Set_Translation(p.x, p.y, p.z);
            GR_3D_Draw_Ellipsoid(-kRadius, -kRadius, -kRadius, kRadius, kRadius, kRadius, -1, 1, 1, steps);
        });
    };
    auto recoloured = [&] {
        return loop([&](int i, const Place& p) {
            GR_Draw_Set_Color(colours[i & 1]);
            GR_3DM_Draw(model, p.x, p.y, p.z, -1);
        });
    };

    // Rounds alternate so that a busy machine slows all alike; the best round of each counts.
    constexpr int kRounds = 3;
    double best[3] = {1e30, 1e30, 1e30};
    for (int round = 0; round < kRounds; ++round) {
        best[0] = std::min(best[0], recorded());
        best[1] = std::min(best[1], direct());
        best[2] = std::min(best[2], recoloured());
    }
    const int rings = (steps + 1) / 2;
    const double triangles = static_cast<double>(rings) * 2 * steps * solids * frames;
    std::printf("solids per frame %d, frames %d, steps %d (%d triangles a solid)\n", solids, frames, steps,
                rings * 2 * steps);
    const char* names[3] = {"model, recorded:     ", "solids, builder:     ", "model, recoloured:   "};
    for (int i = 0; i < 3; ++i)
        std::printf("%s%.1f ms a frame, %.0f triangles/s\n", names[i], best[i] * 1000 / frames, triangles / best[i]);
    std::printf("builder time / recorded time: %.2f\n", best[1] / best[0]);
    GR_3DM_Destroy(model);
    return 0;
}
