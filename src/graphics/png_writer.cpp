// The PNG writer: libpng encodes into memory, and the file layer writes the bytes into
// the save area (creating its folders), so a failed encoding leaves no file behind.
#include "graphics/png_writer.h"

#include "foundation/console.h"
#include "foundation/load_save.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace {
struct PNGBytes {
    std::vector<unsigned char> bytes;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<PNGBytes*>(png_get_io_ptr(png));
    out->bytes.insert(out->bytes.end(), data, data + length);
}

void NoFlush(png_structp) {}

// Each stage runs under libpng's error recovery; a failure prints the stage's line.
// No object with a destructor lives inside this function, so the long jump is safe.
bool Encode(PNGBytes* out, const png_bytep* rows, int w, int h)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        dbg_csol->Output("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        dbg_csol->Output("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const char* volatile stage = "[write_png_file] Error during init_io\n";
    if (setjmp(png_jmpbuf(png))) {
        dbg_csol->Output("%s", stage);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    stage = "[write_png_file] Error during writing header\n";
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    stage = "[write_png_file] Error during writing bytes";
    png_write_image(png, const_cast<png_bytepp>(rows));
    stage = "[write_png_file] Error during end of write";
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

bool WritePNG32(const char* name, const void* pixels, int w, int h)
{
    if (name == nullptr || pixels == nullptr || w <= 0 || h <= 0) return false;
    char path[kFileNameBufferSize];
    LoadSave::_GetSaveFileName(path, sizeof path, name);
    if (path[0] == '\0') return false;
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    auto* first = static_cast<png_bytep>(const_cast<void*>(pixels));
    for (int i = 0; i < h; ++i) rows[static_cast<size_t>(i)] = first + static_cast<size_t>(i) * w * 4;
    PNGBytes out;
    if (!Encode(&out, rows.data(), w, h)) return false;
    return LoadSave::WriteFile(name, out.bytes.data(), static_cast<int>(out.bytes.size()));
}
