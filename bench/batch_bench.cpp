// Draws N textured quads per frame through the vertex batch into the primary render
// target, and the same quads with a minimal raw-GL loop (one glDrawArrays per frame),
// and prints quads per second for both and their ratio. Needs a display (Xvfb).
// Usage: bench_batch [quads per frame] [frames] [quad size in pixels]
#include "bench_display.h"
#include "foundation/memory_manager.h"
#include "foundation/timing.h"
#include "gamedata/texture_pages.h"
#include "graphics/graphics.h"
#include "graphics/platform/gl.h"
#include "graphics/render_device.h"
#include "graphics/texture_table.h"
#include "shell/platform/game_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
constexpr int kWidth = 640, kHeight = 480;

// A 64 x 64 "RAW " page, each 16 x 16 cell its own colour.
int MakePage()
{
    std::vector<unsigned char> blob(16 + 64 * 64 * 4);
    std::memcpy(blob.data(), "RAW ", 4);
    blob[4] = 64, blob[8] = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            unsigned char* p = &blob[16 + (y * 64 + x) * 4];
            p[0] = static_cast<unsigned char>(x * 4), p[1] = static_cast<unsigned char>(y * 4), p[2] = 128, p[3] = 255;
        }
    auto* managed = static_cast<unsigned char*>(MemoryManager::Alloc(blob.size(), __FILE__, __LINE__, false));
    std::memcpy(managed, blob.data(), blob.size());
    return GR_Texture_Create(managed, static_cast<unsigned>(blob.size()), false, true);
}

struct Quad {
    float x, y;
};

double Seconds(uint64_t from, uint64_t to) { return static_cast<double>(to - from) / 1e6; }
}  // namespace

int main(int argc, char** argv)
{
    const int quads = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 200;
    const float size = argc > 3 ? static_cast<float>(std::atof(argv[3])) : 8.0f;
    KVGLView view;
    if (!OpenBenchDisplay(view, kWidth, kHeight)) return 1;

    int page = MakePage();
    KVTPageEntry entry{16, 16, 16, 16, 0, 0, 16, 16, 16, 16, static_cast<int16_t>(page)};
    const float scale = size / 16.0f;
    std::vector<Quad> positions(quads);
    uint32_t seed = 12345;
    for (Quad& q : positions) {
        seed = seed * 1664525u + 1013904223u;
        q.x = static_cast<float>(seed % (kWidth - 16));
        seed = seed * 1664525u + 1013904223u;
        q.y = static_cast<float>(seed % (kHeight - 16));
    }

    // The batch: every quad a page-entry draw, batched into triangle lists.
    auto batchLoop = [&] {
        uint64_t start = Timing_Time();
        for (int f = 0; f < frames; ++f) {
            view.beginRender(true);
            GR_Device_Start_Frame();
            for (const Quad& q : positions) GR_Texture_Draw(&entry, 0, 0, q.x, q.y, scale, scale, 0, 0xFFFFFF, 1);
            GR_Device_Finish_Frame(false);
            view.endRender(kWidth, kHeight, false);  // ends with glFinish
        }
        return Seconds(start, Timing_Time());
    };

    // The raw loop: the same quads written into one client array and drawn at once, under
    // the same GL state the batch leaves (texture, blending, projection).
    Texture* texture = GR_Texture_Get_Surface(page);
    const float u0 = 16 / 64.0f, v0 = 16 / 64.0f, u1 = 32 / 64.0f, v1 = 32 / 64.0f;
    std::vector<SVertex_Float> vertices(static_cast<size_t>(quads) * 6);
    auto rawLoop = [&] {
        uint64_t start = Timing_Time();
        for (int f = 0; f < frames; ++f) {
            view.beginRender(true);
            GR_Device_Start_Frame();
            Graphics::SetTexture(0, texture);
            SVertex_Float* v = vertices.data();
            for (const Quad& q : positions) {
                const float x1 = q.x + size, y1 = q.y + size;
                v[0] = {q.x, q.y, 0, 0xFFFFFFFF, u0, v0};
                v[1] = {x1, q.y, 0, 0xFFFFFFFF, u1, v0};
                v[2] = {x1, y1, 0, 0xFFFFFFFF, u1, v1};
                v[3] = v[2];
                v[4] = {q.x, y1, 0, 0xFFFFFFFF, u0, v1};
                v[5] = v[0];
                v += 6;
            }
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glVertexPointer(2, GL_FLOAT, sizeof(SVertex_Float), &vertices[0].x);
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(SVertex_Float), &vertices[0].colour);
            glTexCoordPointer(2, GL_FLOAT, sizeof(SVertex_Float), &vertices[0].u);
            glDrawArrays(GL_TRIANGLES, 0, quads * 6);
            GR_Device_Finish_Frame(false);
            view.endRender(kWidth, kHeight, false);
        }
        return Seconds(start, Timing_Time());
    };

    // Rounds alternate so that a busy machine slows both alike; the best round of each counts.
    constexpr int kRounds = 3;
    double batchSeconds = 1e30, rawSeconds = 1e30;
    g_Batch.g_numVertexBatches = 0;
    for (int round = 0; round < kRounds; ++round) {
        batchSeconds = std::min(batchSeconds, batchLoop());
        rawSeconds = std::min(rawSeconds, rawLoop());
    }
    const int batchesPerFrame = g_Batch.g_numVertexBatches / (frames * kRounds);

    double batchRate = quads * static_cast<double>(frames) / batchSeconds;
    double rawRate = quads * static_cast<double>(frames) / rawSeconds;
    std::printf("quads per frame %d, frames %d, quad size %.0f px\n", quads, frames, size);
    std::printf("batch: %.0f quads/s (%d draw calls per frame)\n", batchRate, batchesPerFrame);
    std::printf("raw:   %.0f quads/s (1 draw call per frame)\n", rawRate);
    std::printf("batch time / raw time: %.3f (goal: at most 1.25)\n", batchSeconds / rawSeconds);
    return 0;
}
