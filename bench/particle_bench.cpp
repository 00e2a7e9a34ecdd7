// Measures a particle system of 10,000 live particles: an emitter streams 100 particles a
// step that live 100 steps, with speed, direction, gravity, wiggles and three colours over
// the life, and every step the system is updated and drawn as small disks through the
// vertex batch. Prints the time of one update and of one draw (GL finished) and their
// sum as frames per second. Needs a display (Xvfb).
// Usage: bench_particles [live particles] [frames]
#include "bench_display.h"
#include "foundation/random.h"
#include "foundation/timing.h"
#include "graphics/render_device.h"
#include "graphics/rom_disk.h"
#include "particles/particle_records.h"
#include "particles/particle_system.h"
#include "shell/platform/game_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kWidth = 640, kHeight = 480;
constexpr int kLife = 100;

// A system whose emitter keeps `live` particles alive once it has run kLife steps.
int MakeSystem(int live, bool additiveHalf)
{
    const int ps = ParticleSystem_Create();
    const int em = ParticleSystem_Emitter_Create(ps);
    ParticleSystem_Emitter_Region(ps, em, 200, 440, 140, 340, PS_SHAPE_ELLIPSE, PS_DISTR_GAUSSIAN);
    int types[2];
    for (int& t : types) {
        t = ParticleType_Create();
        ParticleType_Shape(t, PT_SHAPE_DISK);
        ParticleType_Size(t, 0.1f, 0.2f, 0, 0.05f);
        ParticleType_Speed(t, 0.5f, 2, 0, 0.2f);
        ParticleType_Direction(t, 0, 360, 0, 10);
        ParticleType_Gravity(t, 0.02f, 270);
        ParticleType_Color3(t, 0x00FFFF, 0x0080FF, 0x0000FF);
        ParticleType_Alpha3(t, 1, 0.8f, 0);
        ParticleType_Life(t, kLife, kLife);
    }
    ParticleType_Blend(types[1], true);
    ParticleSystem_Emitter_Stream(ps, em, types[0], additiveHalf ? live / kLife / 2 : live / kLife);
    if (additiveHalf) {
        const int second = ParticleSystem_Emitter_Create(ps);
        ParticleSystem_Emitter_Region(ps, second, 200, 440, 140, 340, PS_SHAPE_ELLIPSE, PS_DISTR_GAUSSIAN);
        ParticleSystem_Emitter_Stream(ps, second, types[1], live / kLife / 2);
    }
    for (int i = 0; i < kLife; ++i) ParticleSystem_Update(ps);
    return ps;
}

struct Timing {
    double update = 1e30, draw = 1e30;  // seconds per frame, the best round
};

Timing Measure(KVGLView& view, int ps, int frames)
{
    Timing best;
    for (int round = 0; round < 3; ++round) {
        double update = 0, draw = 0;
        for (int f = 0; f < frames; ++f) {
            const uint64_t start = Timing_Time();
            ParticleSystem_Update(ps);
            const uint64_t updated = Timing_Time();
            view.beginRender(true);
            GR_Device_Start_Frame();
            ParticleSystem_Draw(ps);
            GR_Device_Finish_Frame(false);
            view.endRender(kWidth, kHeight, false);  // ends with glFinish
            update += static_cast<double>(updated - start) / 1e6;
            draw += static_cast<double>(Timing_Time() - updated) / 1e6;
        }
        best.update = std::min(best.update, update / frames);
        best.draw = std::min(best.draw, draw / frames);
    }
    return best;
}
}  // namespace

int main(int argc, char** argv)
{
    const int live = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 200;
    KVGLView view;
    if (!OpenBenchDisplay(view, kWidth, kHeight)) return 1;
    RomDisk::Init(g_RomDiskData);
    INITIALIZE_Particle_Main();
    Part_CreateTextures();
    InitRandom(1);

    std::printf("%d live particles, %d frames (best of 3 rounds)\n", live, frames);
    const struct {
        const char* what;
        bool additiveHalf;
    } cases[] = {{"one normal type", false}, {"normal and additive types mixed", true}};
    for (const auto& c : cases) {
        INITIALIZE_Particle_Main();
        const int ps = MakeSystem(live, c.additiveHalf);
        const Timing t = Measure(view, ps, frames);
        std::printf("%-32s update %.3f ms, draw %.3f ms, %.0f frames/s (%d live)\n", c.what, t.update * 1e3,
                    t.draw * 1e3, 1 / (t.update + t.draw), ParticleSystem_Particles_Count(ps));
    }
    FINALIZE_Particle_Main();
    return 0;
}
