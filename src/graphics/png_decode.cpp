// The PNG decoder front end. libpng reports errors by a long jump, so the decoding
// steps keep no C++ objects with destructors on the stack.
#include "graphics/png_decode.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"

#include <csetjmp>
#include <cstdint>
#include <cstring>

kvPNGFile* g_pPNGFile = nullptr;

namespace {
// Nothing a game ships should be larger; a damaged header must not ask for gigabytes.
constexpr int kMaxPNGSide = 16384;

// Whether every chunk up to the end chunk lies inside the data. libpng takes (and clears)
// the memory for an ancillary chunk before it reads it, whatever its limits say: a damaged
// length word would ask for gigabytes.
bool ChunksFit(const unsigned char* data, int size)
{
    for (int64_t at = 8; at + 8 <= size;) {
        const uint32_t length = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
                                uint32_t(data[at + 3]);
        if (int64_t(length) + 12 > size - at) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += int64_t(length) + 12;
    }
    return false;
}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* file = static_cast<kvPNGFile*>(png_get_io_ptr(png));
    if (file->cursor + static_cast<long long>(length) > file->size) png_error(png, "read past the end of the data");
    std::memcpy(out, file->data + file->cursor, length);
    file->cursor += static_cast<int>(length);
}

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

bool CheckSignature(const unsigned char* data, int size)
{
    return data != nullptr && size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

// Creates the libpng structures and reads the header; false on failure.
bool OpenPNG(kvPNGFile* file)
{
    file->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, file, OnError, OnWarning);
    if (file->png == nullptr) return false;
    file->info = png_create_info_struct(file->png);
    file->endInfo = png_create_info_struct(file->png);
    if (file->info == nullptr || file->endInfo == nullptr) return false;
    png_set_user_limits(file->png, kMaxPNGSide, kMaxPNGSide);
    file->cursor = 8;
    png_set_read_fn(file->png, file, ReadFromMemory);
    png_set_sig_bytes(file->png, 8);
    return true;
}

// Sets up every conversion to 8-bit RGBA: palette to RGB, grey to RGB, low bit depths
// widened, 16-bit samples cut to 8, a transparency chunk to alpha, and an opaque filler
// for images without alpha.
void ConvertToRGBA8(png_structp png, png_infop info)
{
    int colourType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}
}  // namespace

bool ReadPNG(kvPNGFile* file)
{
    if (!CheckSignature(file->data, file->size)) {
        dbg_csol->Output("Not a PNG\n");
        file->failed = true;
        return false;
    }
    if (!ChunksFit(file->data, file->size) || !OpenPNG(file)) {
        file->failed = true;
    } else if (setjmp(png_jmpbuf(file->png)) != 0) {
        file->failed = true;
    } else {
        png_read_info(file->png, file->info);
        ConvertToRGBA8(file->png, file->info);
        file->width = static_cast<int>(png_get_image_width(file->png, file->info));
        file->height = static_cast<int>(png_get_image_height(file->png, file->info));
        file->rowBytes = static_cast<int>(png_get_rowbytes(file->png, file->info));
        if (file->rowBytes != file->width * 4) png_error(file->png, "not converted to RGBA");
        file->pixels = static_cast<unsigned char*>(
            MemoryManager::Alloc(static_cast<size_t>(file->rowBytes) * file->height, __FILE__, __LINE__, false));
        file->rows =
            static_cast<png_bytep*>(MemoryManager::Alloc(sizeof(png_bytep) * file->height, __FILE__, __LINE__, false));
        for (int y = 0; y < file->height; ++y) file->rows[y] = file->pixels + static_cast<size_t>(y) * file->rowBytes;
        png_read_image(file->png, file->rows);
        png_read_end(file->png, file->endInfo);
    }
    if (file->failed) {
        dbg_csol->Output("ReadPNG :: a PNG error occured\n");
        FreePNG(file);
        return false;
    }
    return true;
}

void FreePNG(kvPNGFile* file)
{
    if (file->png != nullptr) png_destroy_read_struct(&file->png, &file->info, &file->endInfo);
    file->png = nullptr;
    file->info = file->endInfo = nullptr;
    MemoryManager::Free(file->pixels);
    MemoryManager::Free(file->rows);
    file->pixels = nullptr;
    file->rows = nullptr;
}

unsigned char* ReadPNGFile(const void* data, int size, int* width, int* height, bool)
{
    // The texture scale is 1 on this platform, so images are never halved.
    if (g_pPNGFile == nullptr) {
        auto* file = new kvPNGFile;
        file->data = static_cast<const unsigned char*>(data);
        file->size = size;
        if (!ReadPNG(file)) {
            delete file;
            *width = *height = -1;
            return nullptr;
        }
        g_pPNGFile = file;
    }
    *width = g_pPNGFile->width;
    *height = g_pPNGFile->height;
    return g_pPNGFile->pixels;
}

void FreePNGFile()
{
    if (g_pPNGFile == nullptr) return;
    FreePNG(g_pPNGFile);
    delete g_pPNGFile;
    g_pPNGFile = nullptr;
}

bool ReadPNGSize(const unsigned char* data, int size, int* width, int* height)
{
    if (!CheckSignature(data, size)) {
        dbg_csol->Output("Not a PNG\n");
        return false;
    }
    kvPNGFile* file = new kvPNGFile;
    file->data = data;
    file->size = size;
    file->failed = true;
    if (ChunksFit(data, size) && OpenPNG(file)) {
        if (setjmp(png_jmpbuf(file->png)) == 0) {
            png_read_info(file->png, file->info);
            file->width = static_cast<int>(png_get_image_width(file->png, file->info));
            file->height = static_cast<int>(png_get_image_height(file->png, file->info));
            file->failed = false;
        }
    }
    bool ok = !file->failed;
    if (ok) {
        *width = file->width;
        *height = file->height;
    } else {
        dbg_csol->Output("getTextureInfo :: a PNG error occured\n");
    }
    FreePNG(file);
    delete file;
    return ok;
}
