// 3D model files (d3d_model_load reads them from the save folder or the bundle): each
// input is a file's bytes, parsed into commands and, when accepted, written back as text
// and parsed again. With a display (the suite's), the first commands of an accepted file
// are also drawn as d3d_model_draw draws them, with the drawing device of the runner: the
// recording's triangles through GL vertex buffers, its lines and points through the batch.
#include "fuzz_target.h"
#include "graphics/graphics_3d.h"
#include "graphics/model_3d.h"
#include "graphics/render_device.h"
#include "graphics/rom_disk.h"
#include "shell/platform/game_view.h"
#include "shell/platform/window.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 64;
// Enough commands for every kind and a few primitives; more only make a draw slow.
constexpr size_t kMostDrawnCommands = 64;
std::unique_ptr<KVGLView> s_view;  // the device's view, once opened

void OpenDevice()
{
    if (!std::getenv("DISPLAY") || !CreateDesktopWindow(kSide, kSide)) return;
    RomDisk::Init(g_RomDiskData);
    s_view = std::make_unique<KVGLView>();
    s_view->setRenderSize(kSide, kSide);
    s_view->beginRender(true);
    GR_D3D_Init(nullptr, kSide, kSide, 0);
    s_view->endRender(kSide, kSide, false);
}

void Draw(const std::vector<C3DModelEntry>& entries)
{
    C3D_Model model;
    for (size_t i = 0; i < std::min(entries.size(), kMostDrawnCommands); ++i) {
        const float* n = entries[i].n;
        model.AddEntry(entries[i].kind, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9]);
    }
    s_view->beginRender(true);
    GR_D3D_Start_Frame();
    GR_3D_Set_Mode(true);
    model.Draw(0, 0, 0, -1);
    GR_3D_Set_Mode(false);
    GR_D3D_Finish_Frame(false);
    s_view->endRender(kSide, kSide, false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInit();
    OpenDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<C3DModelEntry> entries;
    if (!Model_ParseText(reinterpret_cast<const char*>(data), static_cast<int>(size), entries)) return 0;
    // A file of n lines holds at most n - 2 commands, whatever its count line says.
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i) lines += data[i] == '\n' || data[i] == '\r' || data[i] == '\0';
    if (entries.size() > lines) __builtin_trap();
    const std::vector<char> text = Model_FileText(entries);
    std::vector<C3DModelEntry> again;
    // What the runner writes it reads back, with as many commands.
    if (!Model_ParseText(text.data(), static_cast<int>(text.size()), again) || again.size() != entries.size())
        __builtin_trap();
    if (s_view) Draw(entries);
    return 0;
}
