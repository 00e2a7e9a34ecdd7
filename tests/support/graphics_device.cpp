// Opens the real device for drawing tests.
#include "support/graphics_device.h"

#include "foundation/memory_manager.h"
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/render_device.h"
#include "graphics/render_states.h"
#include "graphics/rom_disk.h"
#include "shell/platform/game_view.h"
#include "shell/platform/window.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace testgfx {
namespace {
// Keeps one window, view and device for the whole process and lets tests draw frames and read them
// back. OpenDevice fills this shared state once, and later calls only repeat its answer.
// BeginFrame, EndFrame and View dereference g_View, which is null until OpenDevice has returned
// true.
std::string g_Failure;
bool g_Open = false;
std::unique_ptr<KVGLView> g_View;

}  // namespace

bool OpenDevice()
{
    if (g_Open) return true;
    // A failed attempt is final: the stored reason blocks any second try at opening a window.
    if (!g_Failure.empty()) return false;
    if (std::getenv("DISPLAY") == nullptr) {
        g_Failure = "no DISPLAY: drawing tests need an X server such as Xvfb";
        return false;
    }
    if (!CreateDesktopWindow(kWidth, kHeight)) {
        g_Failure = "the window could not be opened";
        return false;
    }
    RomDisk::Init(g_RomDiskData);
    g_View = std::make_unique<KVGLView>();
    g_View->setRenderSize(kWidth, kHeight);
    g_View->beginRender(true);
    // The device is set up inside a beginRender/endRender pair, the same bracket that BeginFrame
    // and EndFrame put around drawing.
    GR_Device_Init(nullptr, kWidth, kHeight, 0);
    g_View->endRender(kWidth, kHeight, false);
    g_Open = true;
    return true;
}

const std::string& Failure() { return g_Failure; }
KVGLView& View() { return *g_View; }

void BeginFrame()
{
    g_View->beginRender(true);
    GR_Device_Start_Frame();
}

void EndFrame()
{
    GR_Device_Finish_Frame(false);
    g_View->endRender(kWidth, kHeight, g_Device.g_fFlip);
}

void ResetSettings()
{
    GR_Device_Settings_Reset();
    GR_3D_Reset();
}

std::vector<uint32_t> Pixels(int x, int y, int w, int h)
{
    uint32_t* block = Graphics::GrabScreenRect(0, 0, x, y, w, h);
    // The vector takes its own copy, so the grabbed block can be freed before returning.
    std::vector<uint32_t> result(block, block + static_cast<size_t>(w) * h);
    MemoryManager::Free(block);
    return result;
}

uint32_t Pixel(int x, int y) { return Pixels(x, y, 1, 1)[0]; }

std::string Hex(uint32_t word)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", word);
    return text;
}

unsigned char* ManagedCopy(const std::vector<unsigned char>& bytes)
{
    // The block comes from MemoryManager, so its new owner must release it with
    // MemoryManager::Free.
    auto* block = static_cast<unsigned char*>(MemoryManager::Alloc(bytes.size(), __FILE__, __LINE__, false));
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

}  // namespace testgfx
