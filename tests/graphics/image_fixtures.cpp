// Image blobs for the tests.
#include "graphics/image_fixtures.h"

#include "graphics/pvrtc.h"

#include <algorithm>
#include <cstring>

namespace {
// The write callback of libpng. The io pointer is the vector handed to png_set_write_fn, and each
// piece of the file is added at its end.
void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Stores v with its lowest byte first on any host: 52 becomes 34 00 00 00 in hexadecimal. The four
// bytes from at must already exist, since nothing here grows the vector.
void Put32(std::vector<unsigned char>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
}  // namespace

// Writes the image in memory in the order libpng requires: header, palette and transparency, rows,
// end.
std::vector<unsigned char> EncodePNG(const PNGSpec& spec)
{
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so a spec it refuses gives an empty vector.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // No flush callback is needed, as the bytes go straight to memory.
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    // The colour key goes in the same chunk as the palette alpha, so a spec should set just one of
    // them.
    if (spec.hasTransparentColour) png_set_tRNS(png, info, nullptr, 0, &spec.transparentColour);
    png_write_info(png, info);
    // Taken from the data so that packed depths work: 10 pixels of 1 bit need 2 bytes a row. The
    // height must not be 0, and rows must hold whole rows of equal length.
    size_t rowBytes = spec.rows.size() / spec.height;
    for (int y = 0; y < spec.height; ++y) png_write_row(png, const_cast<png_bytep>(spec.rows.data() + y * rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<unsigned char> RGBA8PNG(int width, int height, const std::vector<uint32_t>& pixels)
{
    PNGSpec spec;
    spec.width = width;
    spec.height = height;
    spec.rows.resize(pixels.size() * 4);
    // On a little-endian host 0xFF0000FF is stored as FF 00 00 FF, which is opaque red in RGBA
    // order.
    std::memcpy(spec.rows.data(), pixels.data(), spec.rows.size());
    return EncodePNG(spec);
}

// A 16-byte header, then the texels as given. Their length is not compared with the size, so the
// caller must make them agree.
std::vector<unsigned char> RawBlob(int width, int height, int format, const std::vector<unsigned char>& texels)
{
    std::vector<unsigned char> blob(16 + texels.size());
    std::memcpy(blob.data(), "RAW ", 4);
    Put32(blob, 4, static_cast<uint32_t>(width));
    Put32(blob, 8, static_cast<uint32_t>(height));
    Put32(blob, 12, static_cast<uint32_t>(format));
    std::copy(texels.begin(), texels.end(), blob.begin() + 16);
    return blob;
}

std::vector<unsigned char> RawRGBA(int width, int height, const std::vector<uint32_t>& pixels)
{
    std::vector<unsigned char> texels(pixels.size() * 4);
    std::memcpy(texels.data(), pixels.data(), texels.size());
    return RawBlob(width, height, 0, texels);
}

std::vector<uint32_t> Quadrants()
{
    const uint32_t red = 0xFF0000FF, green = 0xFF00FF00, blue = 0xFFFF0000, white = 0xFFFFFFFF;
    std::vector<uint32_t> pixels(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) pixels[y * 4 + x] = y < 2 ? (x < 2 ? red : green) : (x < 2 ? blue : white);
    return pixels;
}

std::vector<uint32_t> Solid(int width, int height, uint32_t pixel)
{
    return std::vector<uint32_t>(static_cast<size_t>(width) * height, pixel);
}

// The header takes 52 bytes, with the height before the width. Fields not set here stay 0, as the
// vector starts zeroed.
std::vector<unsigned char> UniformPVR(int width, int height, bool twoBit, uint32_t modulation, uint32_t colours)
{
    unsigned dataSize = PVRTCDataSize(twoBit, width, height);
    std::vector<unsigned char> blob(52 + dataSize);
    Put32(blob, 0, 52);
    Put32(blob, 4, static_cast<uint32_t>(height));
    Put32(blob, 8, static_cast<uint32_t>(width));
    Put32(blob, 20, dataSize);
    Put32(blob, 24, twoBit ? 2 : 4);
    std::memcpy(blob.data() + 44, "PVR!", 4);
    Put32(blob, 48, 1);
    // A block is 8 bytes, modulation first. A data size of 32 fills blocks at 52, 60, 68 and 76;
    // it must be a multiple of 8 or the last write would overrun.
    for (unsigned at = 52; at < blob.size(); at += 8) {
        Put32(blob, at, modulation);
        Put32(blob, at + 4, colours);
    }
    return blob;
}
