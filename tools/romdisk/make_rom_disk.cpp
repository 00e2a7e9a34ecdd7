// Generates the runner's built-in images (particle shapes and the debug font page)
// as a C++ source holding the table of "RAW " blobs and the font's glyph table.
// Usage: make_rom_disk OUTPUT.cpp
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {
struct Image {
    int width, height;
    std::vector<uint8_t> alpha;
};

constexpr float kPi = 3.14159265f;

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Deterministic value noise for the soft shapes.
float Hash(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float Noise(float x, float y, int seed)
{
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed), c = Hash(ix, iy + 1, seed),
          d = Hash(ix + 1, iy + 1, seed);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

float Fractal(float x, float y, int seed)
{
    float sum = 0, amplitude = 0.5f;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * Noise(x, y, seed + octave);
        x *= 2;
        y *= 2;
        amplitude *= 0.5f;
    }
    return sum;
}

// A 64 x 64 shape from a function of the offset from the centre (in pixels) to coverage 0..1.
Image Shape(const std::function<float(float, float)>& coverage)
{
    Image image{64, 64, std::vector<uint8_t>(64 * 64)};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.alpha[y * 64 + x] =
                static_cast<uint8_t>(std::lround(255 * Clamp01(coverage(x + 0.5f - 32, y + 0.5f - 32))));
    return image;
}

float Edge(float distanceInside) { return Clamp01(distanceInside + 0.5f); }

bool InStar(float x, float y, int points, float outer, float inner)
{
    float r = std::sqrt(x * x + y * y);
    float angle = std::atan2(x, -y);
    float sector = 2 * kPi / points;
    float a = std::fmod(angle + 2 * kPi, sector) / sector;  // 0..1 across one point
    float t = std::fabs(a - 0.5f) * 2;                      // 1 at the tips, 0 between
    return r <= inner + (outer - inner) * t;
}

std::vector<Image> ParticleShapes()
{
    std::vector<Image> shapes;
    // pixel, disk, square, line, star, circle, ring, sphere, flare, spark, explosion, cloud, smoke, snow
    shapes.push_back(Shape([](float x, float y) { return (std::fabs(x) < 2 && std::fabs(y) < 2) ? 1.0f : 0.0f; }));
    shapes.push_back(Shape([](float x, float y) { return Edge(30 - std::sqrt(x * x + y * y)); }));
    shapes.push_back(Shape([](float x, float y) { return Edge(30 - std::max(std::fabs(x), std::fabs(y))); }));
    shapes.push_back(Shape([](float x, float y) { return Edge(2.5f - std::fabs(y)) * Edge(30 - std::fabs(x)); }));
    shapes.push_back(Shape([](float x, float y) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx) hits += InStar(x + (sx - 1.5f) / 4, y + (sy - 1.5f) / 4, 5, 30, 12);
        return hits / 16.0f;
    }));
    shapes.push_back(Shape([](float x, float y) { return Edge(2 - std::fabs(std::sqrt(x * x + y * y) - 28)); }));
    shapes.push_back(Shape([](float x, float y) {
        float d = std::sqrt(x * x + y * y) - 22;
        return std::exp(-d * d / 30);
    }));
    shapes.push_back(Shape([](float x, float y) { return Clamp01(1 - (x * x + y * y) / 900); }));
    shapes.push_back(Shape([](float x, float y) {
        float r = std::sqrt(x * x + y * y);
        return Clamp01(std::exp(-r / 6) + 0.25f * Clamp01(1 - r / 30));
    }));
    shapes.push_back(Shape([](float x, float y) {
        float rays = std::max(std::exp(-std::fabs(x) / 1.5f) * Clamp01(1 - std::fabs(y) / 30),
                              std::exp(-std::fabs(y) / 1.5f) * Clamp01(1 - std::fabs(x) / 30));
        return Clamp01(rays + std::exp(-(x * x + y * y) / 20));
    }));
    shapes.push_back(Shape([](float x, float y) {
        float r = std::sqrt(x * x + y * y) / 30;
        return Clamp01((1 - r) * 1.5f * (0.4f + Fractal(x / 8 + 10, y / 8 + 10, 11)));
    }));
    shapes.push_back(Shape([](float x, float y) {
        float r = std::sqrt(x * x + y * y) / 31;
        return Clamp01((1 - r * r) * (Fractal(x / 12 + 3, y / 12 + 3, 23) * 1.6f - 0.2f));
    }));
    shapes.push_back(Shape([](float x, float y) {
        float r = std::sqrt(x * x + y * y) / 31;
        return Clamp01((1 - r) * (Fractal(x / 16 + 7, y / 16 + 7, 37) * 1.2f));
    }));
    shapes.push_back(Shape([](float x, float y) {
        float r = std::sqrt(x * x + y * y);
        float angle = std::atan2(y, x);
        float arm = std::fabs(std::sin(3 * angle)) * r;  // distance from the nearest of six arms
        float branches = std::fabs(std::sin(3 * angle + kPi / 2)) * std::fabs(r - 18);
        float cover = std::max(Edge(1.5f - arm), Edge(1.2f - branches) * Edge(6 - std::fabs(r - 18)));
        return cover * Edge(28 - r);
    }));
    return shapes;
}

// 5 x 7 glyphs of character codes 32-126, one byte per row, bit 4 the leftmost column.
const uint8_t kGlyphs[95][7] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04},
    {0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A},
    {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04}, {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03},
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}, {0x04, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}, {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08},
    {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}, {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}, {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}, {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00},
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}, {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08},
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}, {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00},
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},
    {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E}, {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11},
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}, {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}, {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}, {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E},
    {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00}, {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E},
    {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F},
    {0x08, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F},
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E}, {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E},
    {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}, {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E},
    {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}, {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E},
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}, {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E},
    {0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C}, {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12},
    {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11},
    {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}, {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E},
    {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10}, {0x00, 0x00, 0x0D, 0x13, 0x0F, 0x01, 0x01},
    {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}, {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E},
    {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}, {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D},
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A},
    {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}, {0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E},
    {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F}, {0x02, 0x04, 0x04, 0x08, 0x04, 0x04, 0x02},
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x08, 0x04, 0x04, 0x02, 0x04, 0x04, 0x08},
    {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00},
};
// Codes 127-136 show an empty box.
const uint8_t kBoxGlyph[7] = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

constexpr int kFirstChar = 32, kLastChar = 136;
constexpr int kGlyphHeight = 13, kGlyphWidth = 11, kSpaceWidth = 7;
constexpr int kCellWidth = 12, kCellHeight = 16, kCellsPerRow = 21;

// Draws each 5 x 7 glyph twice as wide and 13 rows high (the last row once) into cells of the page.
Image DebugFontPage(std::vector<uint8_t>& glyphTable)
{
    Image page{256, 128, std::vector<uint8_t>(256 * 128)};
    for (int code = kFirstChar; code <= kLastChar; ++code) {
        int cell = code - kFirstChar;
        int cx = (cell % kCellsPerRow) * kCellWidth, cy = (cell / kCellsPerRow) * kCellHeight;
        const uint8_t* rows = code <= 126 ? kGlyphs[code - kFirstChar] : kBoxGlyph;
        for (int y = 0; y < kGlyphHeight; ++y)
            for (int x = 0; x < 10; ++x)
                if (rows[y * 7 / kGlyphHeight] & (0x10 >> (x / 2))) page.alpha[(cy + y) * 256 + cx + x] = 255;
        glyphTable.insert(glyphTable.end(), {static_cast<uint8_t>(cx), static_cast<uint8_t>(cy),
                                             static_cast<uint8_t>(code == ' ' ? kSpaceWidth : kGlyphWidth),
                                             static_cast<uint8_t>(kGlyphHeight)});
    }
    return page;
}

void PutLE32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A "RAW " blob in 8-bit RGBA: white, the picture in the alpha channel.
std::vector<uint8_t> RawBlob(const Image& image)
{
    std::vector<uint8_t> blob(16 + image.alpha.size() * 4);
    blob[0] = 'R', blob[1] = 'A', blob[2] = 'W', blob[3] = ' ';
    PutLE32(blob, 4, image.width);
    PutLE32(blob, 8, image.height);
    PutLE32(blob, 12, 0);
    for (size_t i = 0; i < image.alpha.size(); ++i) {
        blob[16 + 4 * i] = blob[17 + 4 * i] = blob[18 + 4 * i] = 255;
        blob[19 + 4 * i] = image.alpha[i];
    }
    return blob;
}

void WriteArray(FILE* out, const std::vector<uint8_t>& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) std::fprintf(out, "%u,%s", bytes[i], (i % 32 == 31) ? "\n" : "");
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_rom_disk OUTPUT.cpp\n");
        return 2;
    }
    std::vector<Image> images;
    images.push_back(Image{64, 64, std::vector<uint8_t>(64 * 64, 255)});
    for (Image& shape : ParticleShapes()) images.push_back(shape);
    std::vector<uint8_t> glyphTable;
    images.push_back(DebugFontPage(glyphTable));

    // Entry count, then per entry {size, offset}; each blob starts on a 128-byte boundary.
    const uint32_t count = static_cast<uint32_t>(images.size());
    std::vector<uint8_t> table(4 + 8 * count);
    PutLE32(table, 0, count);
    for (uint32_t i = 0; i < count; ++i) {
        std::vector<uint8_t> blob = RawBlob(images[i]);
        table.resize((table.size() + 127) & ~size_t{127});
        PutLE32(table, 4 + 8 * i, static_cast<uint32_t>(blob.size()));
        PutLE32(table, 8 + 8 * i, static_cast<uint32_t>(table.size()));
        table.insert(table.end(), blob.begin(), blob.end());
    }

    std::string path = argv[1];
    std::string temporary = path + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr) {
        std::perror(temporary.c_str());
        return 1;
    }
    std::fprintf(out, "// Generated by tools/romdisk/make_rom_disk.cpp: do not edit.\n");
    std::fprintf(out, "#include \"graphics/rom_disk.h\"\n\n");
    std::fprintf(out, "alignas(128) extern const unsigned char g_RomDiskData[] = {\n");
    WriteArray(out, table);
    std::fprintf(out, "};\n\nextern const unsigned char g_DebugFontGlyphs[%d][4] = {\n", kLastChar - kFirstChar + 1);
    WriteArray(out, glyphTable);
    std::fprintf(out, "};\n");
    bool ok = std::fclose(out) == 0;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        return 1;
    }
    return 0;
}
