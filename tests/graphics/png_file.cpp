// Reads PNG files with libpng's own reader, independent of the runner's decoder.
#include "graphics/png_file.h"

#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "gamedata/game_paths.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// libpng reports a failure by a long jump back to its setjmp: these two hold it, and no
// object of their own that the jump could leave behind.
bool ReadInfo(png_structp png, png_infop info, FILE* file)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_read_info(png, info);
    return true;
}

bool ReadRows(png_structp png, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// Reads the open file, which stays open for the caller to close.
PNGFile ReadPNGFrom(FILE* file)
{
    PNGFile result;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || !ReadInfo(png, info, file)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PNGFile();
    }
    result.width = static_cast<int>(png_get_image_width(png, info));
    result.height = static_cast<int>(png_get_image_height(png, info));
    result.bitDepth = png_get_bit_depth(png, info);
    result.colourType = png_get_color_type(png, info);
    bool ok = true;
    if (result.bitDepth == 8 && result.colourType == PNG_COLOR_TYPE_RGBA) {
        result.pixels.resize(static_cast<size_t>(result.width) * result.height);
        std::vector<png_bytep> rows(static_cast<size_t>(result.height));
        for (int y = 0; y < result.height; ++y)
            rows[static_cast<size_t>(y)] =
                reinterpret_cast<png_bytep>(&result.pixels[static_cast<size_t>(y) * result.width]);
        ok = ReadRows(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return PNGFile();
    result.ok = true;
    return result;
}

}  // namespace

PNGFile ReadPNG(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return PNGFile();
    PNGFile result = ReadPNGFrom(file);
    std::fclose(file);
    return result;
}

namespace {
char* Managed(const std::string& text)
{
    auto* copy = static_cast<char*>(MemoryManager::Alloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Names resolve against the game's folder: a game file there, as the loader sets it.
void SetGame(const std::string& folder)
{
    MemoryManager::Free(g_pGameName);
    MemoryManager::Free(g_pWorkingDirectory);
    g_pGameName = folder.empty() ? nullptr : Managed(folder + "/game.ios");
    g_pWorkingDirectory = folder.empty() ? nullptr : Managed(folder);
    g_FileAreas.g_InitFilePathBuffer = false;
}
}  // namespace

TemporarySaveArea::TemporarySaveArea()
{
    char pattern[] = "/tmp/runner-graphics-XXXXXX";
    m_root = mkdtemp(pattern) ? pattern : "/tmp";
    const char* old = std::getenv("XDG_DATA_HOME");
    m_hadDataHome = old != nullptr;
    m_oldDataHome = old ? old : "";
    setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
    std::filesystem::create_directories(m_root + "/game");
    SetGame(m_root + "/game");
    SetSaveFolderName("graphics");
}

TemporarySaveArea::~TemporarySaveArea()
{
    if (m_hadDataHome)
        setenv("XDG_DATA_HOME", m_oldDataHome.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    SetSaveFolderName(nullptr);
    SetGame("");
    std::error_code ignored;
    if (m_root != "/tmp") std::filesystem::remove_all(m_root, ignored);
}
