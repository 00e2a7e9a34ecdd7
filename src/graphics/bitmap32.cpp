// The CPU-side 32-bit image: made from a colour, a gradient, a part of another image, a
// bitmap or a stream record; background removal, smoothing, stretching and exports.
#include "graphics/bitmap32.h"

#include "graphics/bitmap.h"

#include "foundation/memory_manager.h"
#include "foundation/rect.h"
#include "foundation/stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Record 540 carries an existence flag ahead of the sizes and passes its pixels through
// ReadStreamC; record 800 starts with the sizes and uses ReadStream. SaveToStream writes 540, so
// its flag and its WriteStreamC call must stay matched with the reading constructor.
constexpr int kStreamVersionCompressed = 540;
constexpr int kStreamVersionPlain = 800;
constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;

// A script colour 0x00BBGGRR as a pixel with bytes R, G, B, A.
uint32_t OpaquePixel(uint32_t colour) { return (colour & kColourMask) | kAlphaMask; }
// Alpha sits in the top byte, so a word above 0x00FFFFFF has a nonzero alpha; an alpha of 1
// already counts as visible.
bool Visible(uint32_t pixel) { return pixel > kColourMask; }
int Alpha(uint32_t pixel) { return static_cast<int>(pixel >> 24); }
// The byte length of an image is an int.
bool FitsRecord(int w, int h) { return w >= 0 && h >= 0 && static_cast<int64_t>(w) * h * 4 <= 0x7FFFFFFF; }

// Weights a by 1 - f and b by f. In the default rounding mode ties go to the even number: 10 and
// 20 at 0.25 give 12.5, then 12. An f outside 0 to 1 wraps instead of clamping: 0 and 200 at 2
// give 400, whose low byte is 144. NaN fails the range test and gives 0.
uint8_t MergeChannel(uint32_t a, uint32_t b, double f)
{
    double mixed = std::nearbyint(static_cast<double>(a) * (1.0 - f) + static_cast<double>(b) * f);
    return static_cast<uint8_t>(mixed > -2147483648.0 && mixed < 2147483648.0 ? static_cast<int>(mixed) : 0);
}

// The pixels of a bitmap of format 6 or 7 through its locked rows.
struct LockedRows {
    IBitmap* bitmap;
    void* token;
    uint8_t* first;
    int stride;

    // Format and size must be set before this, because the first lock allocates the block from
    // them. The bitmap is borrowed and has to outlive this object, whose destructor hands the
    // token back.
    explicit LockedRows(IBitmap* b) : bitmap(b)
    {
        void* bits = nullptr;
        token = bitmap->LockBits(0, &bits, &stride);
        first = static_cast<uint8_t*>(bits);
    }
    ~LockedRows() { bitmap->UnlockBits(token); }
    LockedRows(const LockedRows&) = delete;
    LockedRows& operator=(const LockedRows&) = delete;
    uint8_t* Row(int y) const { return first + static_cast<ptrdiff_t>(y) * stride; }
};
}  // namespace

// The top bytes of c1 and c2 are ignored and that of the result is 0, so it needs OpaquePixel or a
// 24-bit target before it can show as a visible pixel.
uint32_t Graphics_Bitmap32::Color_Merge(uint32_t c1, uint32_t c2, double f)
{
    return MergeChannel(c1 & 0xFF, c2 & 0xFF, f) |
           static_cast<uint32_t>(MergeChannel(c1 >> 8 & 0xFF, c2 >> 8 & 0xFF, f)) << 8 |
           static_cast<uint32_t>(MergeChannel(c1 >> 16 & 0xFF, c2 >> 16 & 0xFF, f)) << 16;
}

// Drops the old image first, so a refused size leaves the object empty. The size test must precede
// the int product w * h * 4: 23170 x 23170 needs 2147395600 bytes and passes, 23171 x 23171 is
// refused. A width or height of 0 passes and gives an image that exists with length 0. Without
// clear, the caller has to fill the pixels.
bool CBitmap32::Allocate(int w, int h, bool clear)
{
    Release();
    if (!FitsRecord(w, h)) return false;
    m_exists = true;
    m_width = w;
    m_height = h;
    m_data.length = w * h * 4;
    m_data.pixels =
        static_cast<uint32_t*>(MemoryManager::Alloc(static_cast<size_t>(w) * h * 4, __FILE__, __LINE__, clear));
    return true;
}

// Also runs on fresh objects, through Allocate and Assign, so Free is then handed a null pointer.
// Resetting the fields lets the destructor run after it without a second free of the block.
void CBitmap32::Release()
{
    MemoryManager::Free(m_data.pixels);
    m_data = {0, nullptr};
    m_exists = false;
    m_width = m_height = 0;
}

CBitmap32::~CBitmap32() { Release(); }

// An early return before Allocate leaves the empty image set up by the member initialisers. The
// pixels are cleared because the stream may be null or short; a null one leaves an existing image
// of the recorded size, wholly transparent.
CBitmap32::CBitmap32(CStream* stream)
{
    if (stream == nullptr) return;
    int version = stream->ReadInteger();
    if (version != kStreamVersionCompressed && version != kStreamVersionPlain) return;
    if (version == kStreamVersionCompressed && !stream->ReadBoolean()) return;
    int w = stream->ReadInteger(), h = stream->ReadInteger();
    if (!Allocate(w, h, true)) return;
    CStream* pixels = version == kStreamVersionCompressed ? stream->ReadStreamC() : stream->ReadStream();
    if (pixels == nullptr) return;
    pixels->SetPosition(0);
    pixels->Read(m_data.pixels, m_data.length);
    CStream::Free(pixels);
}

CBitmap32::CBitmap32(const CBitmap32& other) { Assign(other); }

void CBitmap32::Assign(const CBitmap32& other)
{
    // Release would free the source's own pixels on self-assignment.
    if (&other == this) return;
    Release();
    if (!other.m_exists) return;
    Allocate(other.m_width, other.m_height, false);
    if (other.m_data.pixels != nullptr && m_data.pixels != nullptr)
        std::memcpy(m_data.pixels, other.m_data.pixels, static_cast<size_t>(m_data.length));
}

CBitmap32::CBitmap32(const CBitmap32* other, int x, int y, int w, int h)
{
    if (other == nullptr || !other->m_exists || x < 0 || y < 0 || w < 0 || h < 0 || x + w > other->m_width ||
        y + h > other->m_height)
        return;
    if (!Allocate(w, h, false)) return;
    // Rows are copied singly because the source rows are wider than the part: a 3 x 2 part at (2,
    // 1) of an image 10 wide starts at source pixels 12 and 22.
    for (int row = 0; row < h; ++row)
        std::memcpy(m_data.pixels + static_cast<size_t>(row) * w,
                    other->m_data.pixels + static_cast<size_t>(y + row) * other->m_width + x,
                    static_cast<size_t>(w) * 4);
}

CBitmap32::CBitmap32(int w, int h, uint32_t colour)
{
    if (!Allocate(std::max(w, 1), std::max(h, 1), false)) return;
    std::fill(m_data.pixels, m_data.pixels + static_cast<size_t>(m_width) * m_height, OpaquePixel(colour));
}

// Paints into a temporary 24-bit bitmap, then takes it over as an opaque image. The bitmap is at
// least 1 x 1, but the loops use the original w and h, so the divisions by them happen only when
// both are positive.
CBitmap32::CBitmap32(int w, int h, uint32_t colour1, uint32_t colour2, int kind)
{
    const int W = std::max(w, 1), H = std::max(h, 1);
    if (!FitsRecord(W, H)) return;
    IBitmap* bitmap = IBitmap::Create();
    bitmap->SetPixelFormat(pf24Bit);
    bitmap->SetWidth(W);
    bitmap->SetHeight(H);
    {
        LockedRows rows(bitmap);
        // Writes the low byte first, the order ReadBitmap assembles it in, so the script colour's
        // red stays in byte 0.
        auto put = [&](int x, int y, double f) {
            uint32_t c = Graphics_Bitmap32::Color_Merge(colour1, colour2, f);
            uint8_t* p = rows.Row(y) + x * 3;
            p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c >> 16);
        };
        // Half the shorter side scales the distance to the nearest edge: at 100 x 100, g is 50 and
        // the pixel (49, 49) gets 49 / 50 = 0.98.
        const double g = std::min(w, h) * 0.5;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) switch (kind) {
                // The last column stops short of colour2: a width of 4 gives 0, 0.25, 0.5 and
                // 0.75.
                case 0: put(x, y, static_cast<double>(x) / w); break;
                case 1: put(x, y, static_cast<double>(y) / h); break;
                case 2: put(x, y, std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y)) / g); break;
                // Lays down plain colour1 first, which the corners outside the largest ellipse
                // keep.
                case 3: put(x, y, 0); break;
                case 4: put(x, y, std::min(x, w - 1 - x) / (w * 0.5)); break;
                case 5: put(x, y, std::min(y, h - 1 - y) / (h * 0.5)); break;
                default: break;
                }
        if (kind == 3) {
            // Each ring paints the ellipse inside the next inset, so the centre ends nearest colour2.
            for (int r = 0; r < g; ++r) {
                // Since r stays below half the shorter side, both half-axes are positive and can
                // be divided by. At 100 x 100, ring 10 has half-axes of 40 and a mix of 0.2.
                const double ax = (w - 2.0 * r) / 2, ay = (h - 2.0 * r) / 2;
                for (int y = r; y < h - r; ++y)
                    for (int x = r; x < w - r; ++x) {
                        double dx = x - w / 2.0, dy = y - h / 2.0;
                        if (dx * dx / (ax * ax) + dy * dy / (ay * ay) <= 1) put(x, y, r / g);
                    }
            }
        }
    }
    // The block above has ended the lock by now. The bitmap can be deleted after Assign because
    // made holds its own copy of the pixels.
    CBitmap32 made(bitmap, false, false);
    Assign(made);
    delete bitmap;
}

// Keeping alpha needs the fourth byte, so a 24-bit bitmap is refused then. The checks on format
// and size come before Allocate, and the rows are locked only once there is somewhere to put them.
bool CBitmap32::ReadBitmap(IBitmap* bitmap, bool keepAlpha)
{
    const int format = bitmap->GetPixelFormat();
    if (format != pf32Bit && (keepAlpha || format != pf24Bit)) return false;
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    if (w <= 0 || h <= 0 || !Allocate(w, h, false)) return false;
    LockedRows rows(bitmap);
    const int bytes = format == pf24Bit ? 3 : 4;
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = rows.Row(y);
        uint32_t* out = m_data.pixels + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x, in += bytes) {
            uint32_t word = in[0] | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16;
            out[x] = keepAlpha ? word | static_cast<uint32_t>(in[3]) << 24 : word | kAlphaMask;
        }
    }
    return true;
}

void CBitmap32::Finish(bool removeBack, bool smooth)
{
    // Smoothing depends on the transparent pixels that the removal makes, so smooth has no effect
    // without removeBack.
    if (!removeBack) return;
    RemoveBackground();
    if (smooth) SmoothEdges();
}

CBitmap32::CBitmap32(IBitmap* bitmap, bool removeBack, bool smooth)
{
    if (bitmap == nullptr || !ReadBitmap(bitmap, false)) return;
    Finish(removeBack, smooth);
}

CBitmap32::CBitmap32(IBitmap* bitmap, bool removeBack, bool smooth, bool keepAlpha)
{
    if (bitmap == nullptr || !ReadBitmap(bitmap, keepAlpha)) return;
    Finish(removeBack, smooth);
}

// The literal true selects the bool overload; an int there would make this constructor delegate to
// itself.
CBitmap32::CBitmap32(IBitmap* bitmap, bool removeBack, bool smooth, int) : CBitmap32(bitmap, removeBack, smooth, true)
{}

void CBitmap32::RemoveBackground()
{
    if (!m_exists || m_data.pixels == nullptr || m_width <= 0 || m_height <= 0) return;
    // The comparison ignores alpha and covers the whole image, so matching pixels enclosed by the
    // figure vanish too. Writing back key, whose top byte is 0, is what makes them transparent.
    const uint32_t key = m_data.pixels[static_cast<size_t>(m_height - 1) * m_width] & kColourMask;
    for (size_t i = 0, n = static_cast<size_t>(m_width) * m_height; i < n; ++i)
        if ((m_data.pixels[i] & kColourMask) == key) m_data.pixels[i] = key;
    ImproveBoundary();
}

void CBitmap32::ImproveBoundary()
{
    if (!m_exists || m_data.pixels == nullptr) return;
    uint32_t* p = m_data.pixels;
    const int w = m_width, h = m_height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& pixel = p[static_cast<size_t>(y) * w + x];
            if (Alpha(pixel) != 0) continue;
            // Left, right, above, below: the first visible neighbour wins. The recoloured pixel
            // keeps alpha 0 and so can't serve as a source later in the scan, which limits the
            // spread to one pixel.
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || nx[k] >= w || ny[k] < 0 || ny[k] >= h) continue;
                uint32_t neighbour = p[static_cast<size_t>(ny[k]) * w + nx[k]];
                if (Visible(neighbour)) {
                    pixel = (pixel & kAlphaMask) | (neighbour & kColourMask);
                    break;
                }
            }
        }
}

// Each transparent pixel takes 32 off the alpha of the pixels around it, diagonals included. An
// opaque pixel on a straight edge touches three of them and drops from 255 to 159.
void CBitmap32::SmoothEdges()
{
    if (!m_exists || m_data.pixels == nullptr) return;
    uint32_t* p = m_data.pixels;
    const int w = m_width, h = m_height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (Alpha(p[static_cast<size_t>(y) * w + x]) != 0) continue;
            for (int by = std::max(y - 1, 0); by <= std::min(y + 1, h - 1); ++by)
                for (int bx = std::max(x - 1, 0); bx <= std::min(x + 1, w - 1); ++bx) {
                    uint32_t& pixel = p[static_cast<size_t>(by) * w + bx];
                    // The test stops the subtraction from borrowing below zero. An opaque pixel
                    // with eight transparent neighbours ends at 31, so it does not become
                    // transparent itself.
                    if (Alpha(pixel) >= 0x20) pixel -= 0x20u << 24;
                }
        }
}

void CBitmap32::SetAlphaFromBitmap(const CBitmap32* other)
{
    if (!m_exists || m_data.pixels == nullptr || other == nullptr || other->m_data.pixels == nullptr) return;
    // Pixels outside the overlap of the two images keep their alpha.
    const int w = std::min(m_width, other->m_width), h = std::min(m_height, other->m_height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& pixel = m_data.pixels[static_cast<size_t>(y) * m_width + x];
            uint32_t source = other->m_data.pixels[static_cast<size_t>(y) * other->m_width + x];
            // Bytes 255, 128 and 0 give 383 / 3 = 127: an alpha of 255 falls to 127, one of 100
            // stays.
            int mean = static_cast<int>((source & 0xFF) + (source >> 8 & 0xFF) + (source >> 16 & 0xFF)) / 3;
            int alpha = std::min(Alpha(pixel), mean);
            pixel = (pixel & kColourMask) | static_cast<uint32_t>(alpha) << 24;
        }
}

void CBitmap32::Stretch(int w, int h)
{
    if (!m_exists || m_data.pixels == nullptr || (w == m_width && h == m_height) || w <= 0 || h <= 0 ||
        !FitsRecord(w, h))
        return;
    auto* stretched =
        static_cast<uint32_t*>(MemoryManager::Alloc(static_cast<size_t>(w) * h * 4, __FILE__, __LINE__, false));
    for (int y = 0; y < h; ++y) {
        // Rounding down keeps the index inside the source: going from 2 rows to 4 reads 0, 0, 1,
        // 1. The product is 64-bit because it can exceed an int.
        const int sy = static_cast<int>(static_cast<int64_t>(y) * m_height / h);
        for (int x = 0; x < w; ++x) {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * m_width / w);
            stretched[static_cast<size_t>(y) * w + x] = m_data.pixels[static_cast<size_t>(sy) * m_width + sx];
        }
    }
    // The old block is freed only now, as the loops above read from it.
    MemoryManager::Free(m_data.pixels);
    m_data.pixels = stretched;
    m_width = w;
    m_height = h;
    m_data.length = w * h * 4;
}

// Right and bottom are inclusive: a lone visible pixel at (3, 2) gives 3, 2, 3, 2. The box starts
// inverted so that the first visible pixel sets all sides; with none it stays so, 7, 5, 0, 0 for
// an 8 x 6 image.
tagKVRECT* CBitmap32::BoundingBox() const
{
    auto* box = static_cast<tagKVRECT*>(MemoryManager::Alloc(sizeof(tagKVRECT), __FILE__, __LINE__, true));
    *box = {0, 0, 0, 0};
    if (!m_exists || m_data.pixels == nullptr || m_width == 0 || m_height == 0) return box;
    *box = {m_width - 1, m_height - 1, 0, 0};
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (Visible(m_data.pixels[static_cast<size_t>(y) * m_width + x])) {
                box->left = std::min(box->left, x);
                box->top = std::min(box->top, y);
                box->right = std::max(box->right, x);
                box->bottom = std::max(box->bottom, y);
            }
    return box;
}

// Alpha is dropped, so transparent pixels come out in their stored colour. The caller owns the
// result, and the lock ends as the function returns.
IBitmap* CBitmap32::CreateBitmap24() const
{
    if (!m_exists || m_data.pixels == nullptr) return nullptr;
    IBitmap* bitmap = IBitmap::Create();
    bitmap->SetPixelFormat(pf24Bit);
    bitmap->SetWidth(m_width);
    bitmap->SetHeight(m_height);
    LockedRows rows(bitmap);
    for (int y = 0; y < m_height; ++y) {
        uint8_t* out = rows.Row(y);
        const auto* in = reinterpret_cast<const uint8_t*>(m_data.pixels + static_cast<size_t>(y) * m_width);
        for (int x = 0; x < m_width; ++x, out += 3, in += 4) out[0] = in[0], out[1] = in[1], out[2] = in[2];
    }
    return bitmap;
}

IBitmap* CBitmap32::CreateBitmap32() const
{
    if (!m_exists || m_data.pixels == nullptr) return nullptr;
    IBitmap* bitmap = IBitmap::Create();
    bitmap->SetPixelFormat(pf32Bit);
    bitmap->SetWidth(m_width);
    bitmap->SetHeight(m_height);
    LockedRows rows(bitmap);
    for (int y = 0; y < m_height; ++y)
        std::memcpy(rows.Row(y), m_data.pixels + static_cast<size_t>(y) * m_width, static_cast<size_t>(m_width) * 4);
    return bitmap;
}

void CBitmap32::SaveToStream(CStream* stream) const
{
    stream->WriteInteger(kStreamVersionCompressed);
    stream->WriteBoolean(m_exists);
    // An empty image is just the version and a false flag, where the reading constructor stops as
    // well.
    if (!m_exists) return;
    stream->WriteInteger(m_width);
    stream->WriteInteger(m_height);
    CStream pixels(m_data.length);
    if (m_data.length > 0) pixels.Write(m_data.pixels, m_data.length);
    stream->WriteStreamC(&pixels);
}
