// Built-ins that read the screen: saving it (or a part of it) as a PNG file and the
// colour of one pixel.
#include "graphics/graphic_functions.h"

#include "graphics/graphics.h"
#include "graphics/png_writer.h"
#include "graphics/render_device.h"
#include "graphics/window.h"
#include "script/builtin_args.h"

#include "foundation/memory_manager.h"
#include "script/error.h"
#include "script/function_registry.h"

#include <algorithm>

namespace {
// Grabs the rectangle of the drawing region and writes it; an unwritable file is not
// reported to the script.
void SaveScreenRect(const char* name, int x, int y, int w, int h)
{
    uint32_t* pixels =
        Graphics::GrabScreenRect(GR_Window_Get_Region_Width(), GR_Window_Get_Region_Height(), x, y, w, h);
    if (pixels == nullptr) return;
    WritePNG32(name, pixels, w, h);
    MemoryManager::Free(pixels);
}

// The file name, or null after reporting a missing or empty one.
const char* FileNameArg(int argc, RValue* args)
{
    const char* name = Arg_Text(argc, args, 0);
    if (name == nullptr || name[0] == '\0') {
        Error_Show_Action("Trying to save screen to empty image file name.", false);
        return nullptr;
    }
    return name;
}

BUILTIN(F_ScreenSave)
{
    const char* name = FileNameArg(argc, args);
    if (name == nullptr) return;
    SaveScreenRect(name, 0, 0, GR_Window_Get_Region_Width(), GR_Window_Get_Region_Height());
}

BUILTIN(F_ScreenSavePart)
{
    const char* name = FileNameArg(argc, args);
    if (name == nullptr) return;
    const int W = GR_Window_Get_Region_Width(), H = GR_Window_Get_Region_Height();
    const int x = Arg_Round(argc, args, 1), y = Arg_Round(argc, args, 2);
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // 64-bit sums: the sizes come from the script.
    int64_t w = static_cast<int64_t>(Arg_Round(argc, args, 3)) + std::min(x, 0);
    int64_t h = static_cast<int64_t>(Arg_Round(argc, args, 4)) + std::min(y, 0);
    if (x0 + w > W) w = W - x0;
    if (y0 + h > H) h = H - y0;
    if (w <= 0 || h <= 0) return;
    SaveScreenRect(name, x0, y0, static_cast<int>(w), static_cast<int>(h));
}

BUILTIN(F_DrawGetPixel)
{
    int wx, wy;
    GR_Window_View_Convert_World(g_Window.Current_View, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), wx, wy);
    // Nothing can be read outside the screen.
    if (wx < 0 || wy < 0 || wx >= GR_Window_Get_Width() || wy >= GR_Window_Get_Height()) return;
    Result_Real(result, GR_Device_GetPixel(wx, wy));
}

const FunctionEntry kScreenFunctions[] = {
    {"screen_save", F_ScreenSave, 1},
    {"screen_save_part", F_ScreenSavePart, 5},
    {"draw_getpixel", F_DrawGetPixel, 2},
};
}  // namespace

void InitScreenFunctions() { Function_Add_Table(kScreenFunctions); }
