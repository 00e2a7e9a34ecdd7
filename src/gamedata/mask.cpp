// What collisions need of a sprite: the maximum radius, the bounding box by its mode,
// the collision masks, and the five pixel tests against another sprite, a point, a
// rectangle, an ellipse and a line.
#include "gamedata/sprite.h"

#include "foundation/memory_manager.h"
#include "gamedata/texture_pages.h"
#include "graphics/bitmap32.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
constexpr float kPi = 3.1415927f;

// The distance from the origin to a corner, rounded up. Origins and sizes may be any
// 32-bit words (from the game file or from the script), so the corner offsets are taken
// in 64 bits and the radius is held to the largest int.
int CeilRadius(int64_t dx, int64_t dy)
{
    const double r = std::ceil(double(std::sqrt(float(dx) * float(dx) + float(dy) * float(dy))));
    return r < double(INT32_MAX) ? int(r) : INT32_MAX;
}

// A mapped mask position as a 64-bit integer: far outside any mask (and never past what
// 64 bits hold) when the origin or the offset is huge.
int64_t MaskPosition(double v)
{
    constexpr double kFar = 4611686018427387904.0;  // 2^62
    if (!(v > -kFar)) return -int64_t(kFar);
    return v < kFar ? int64_t(v) : int64_t(kFar);
}

// Whether mask pixel (mx, my) of the sprite is solid: nothing outside the frame, all of it
// when the frame has no mask.
bool MaskPixelSolid(const CSprite& sprite, const uint8_t* mask, int64_t mx, int64_t my)
{
    const int64_t w = sprite.GetWidth(), h = sprite.GetHeight();
    if (mx < 0 || my < 0 || mx >= w || my >= h) return false;
    return mask == nullptr || (mask[size_t(mx) + size_t(w) * size_t(my)] & 1);
}

// Room pixels into one sprite's mask pixels for the point, rectangle, ellipse and line
// tests: exact integers when unscaled and unturned, else the floor of the turned and
// scaled offset.
class MaskMapping {
public:
    MaskMapping(const CSprite& sprite, int frame, int x, int y, float xscale, float yscale, float angle)
        : m_sprite(sprite), m_mask(sprite.Mask(frame)), m_x(x), m_y(y), m_sx(xscale), m_sy(yscale)
    {
        const bool turned = std::fabs(angle) >= 0.0001f;
        m_exact = xscale == 1.0f && yscale == 1.0f && !turned;
        if (turned) {
            const float a = -angle * kPi / 180.0f;
            m_cos = std::cos(a);
            m_sin = std::sin(a);
        }
    }

    // Whether the room position (real coordinates) lands on a solid mask pixel.
    bool Solid(float px, float py) const
    {
        const float dx = px - float(m_x), dy = py - float(m_y);
        int64_t mx, my;
        if (m_exact) {
            mx = MaskPosition(std::floor(dx)) + m_sprite.GetXOrigin();
            my = MaskPosition(std::floor(dy)) + m_sprite.GetYOrigin();
        } else {
            mx = MaskPosition(std::floor(float(m_sprite.GetXOrigin()) + (dx * m_cos + dy * m_sin) / m_sx));
            my = MaskPosition(std::floor(float(m_sprite.GetYOrigin()) + (dy * m_cos - dx * m_sin) / m_sy));
        }
        return MaskPixelSolid(m_sprite, m_mask, mx, my);
    }

private:
    const CSprite& m_sprite;
    const uint8_t* m_mask;
    int m_x, m_y;
    float m_sx, m_sy;
    float m_cos = 1.0f, m_sin = 0.0f;
    bool m_exact;
};

// The instance-against-instance form: the reciprocals of the scales multiply, and the
// mapped position is truncated toward zero.
class CollisionMapping {
public:
    CollisionMapping(const CSprite& sprite, int frame, int x, int y, float xscale, float yscale, float angle)
        : m_sprite(sprite), m_mask(sprite.Mask(frame)), m_x(x), m_y(y)
    {
        m_exact = xscale == 1.0f && yscale == 1.0f && angle == 0.0f;
        m_rx = 1.0f / xscale;
        m_ry = 1.0f / yscale;
        const float a = -angle * kPi / 180.0f;
        m_cos = std::cos(a);
        m_sin = std::sin(a);
    }

    bool Solid(int i, int j) const
    {
        const int64_t dx = int64_t(i) - m_x, dy = int64_t(j) - m_y;
        int64_t mx, my;
        if (m_exact) {
            mx = dx + m_sprite.GetXOrigin();
            my = dy + m_sprite.GetYOrigin();
        } else {
            mx = MaskPosition(float(m_sprite.GetXOrigin()) + (float(dx) * m_cos + float(dy) * m_sin) * m_rx);
            my = MaskPosition(float(m_sprite.GetYOrigin()) + (float(dy) * m_cos - float(dx) * m_sin) * m_ry);
        }
        return MaskPixelSolid(m_sprite, m_mask, mx, my);
    }

private:
    const CSprite& m_sprite;
    const uint8_t* m_mask;
    int m_x, m_y;
    float m_rx, m_ry, m_cos, m_sin;
    bool m_exact;
};

tagKVRECT Intersect(const tagKVRECT& a, const tagKVRECT& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// One unscaled, unturned sprite frame placed in the room: the room pixels of its image and
// its mask (null: every pixel of the image is solid).
struct PlacedImage {
    int64_t left, top, width, height;
    const uint8_t* mask;
    PlacedImage(const CSprite& sprite, int frame, int x, int y)
        : left(int64_t(x) - sprite.GetXOrigin()), top(int64_t(y) - sprite.GetYOrigin()),
          width(std::max(sprite.GetWidth(), 0)), height(std::max(sprite.GetHeight(), 0)), mask(sprite.Mask(frame))
    {}
    const uint8_t* Row(int64_t roomX, int64_t roomY) const
    {
        return mask + size_t(roomY - top) * size_t(width) + size_t(roomX - left);
    }
    const uint8_t* End() const { return mask + size_t(width) * size_t(height); }
};

// The rows and columns of the area within both images: empty when left > right or
// top > bottom.
struct Overlap {
    int64_t left, right, top, bottom;
    template <class A, class B>
    Overlap(const A& a, const B& b, const tagKVRECT& area)
        : left(std::max(std::max(int64_t(area.left), a.left), b.left)),
          right(std::min(std::min(int64_t(area.right), a.left + a.width - 1), b.left + b.width - 1)),
          top(std::max(std::max(int64_t(area.top), a.top), b.top)),
          bottom(std::min(std::min(int64_t(area.bottom), a.top + a.height - 1), b.top + b.height - 1))
    {}
    bool Empty() const { return left > right || top > bottom; }
};

// Whether two unscaled, unturned frames share a solid pixel within the area: which pixel
// is found first does not change the answer, so the area is clipped to both images and
// walked a row at a time, eight mask bytes at once.
bool ExactImagesMeet(const PlacedImage& a, const PlacedImage& b, const tagKVRECT& area)
{
    const Overlap o(a, b, area);
    if (o.Empty()) return false;
    if (a.mask == nullptr && b.mask == nullptr) return true;
    const int64_t left = o.left;
    const size_t n = size_t(o.right - left + 1);
    constexpr uint64_t kLowBits = 0x0101010101010101ull;
    for (int64_t row = o.top; row <= o.bottom; ++row) {
        if (a.mask == nullptr || b.mask == nullptr) {
            const uint8_t* m = (a.mask != nullptr ? a : b).Row(left, row);
            for (size_t k = 0; k < n; ++k)
                if (m[k] & 1) return true;
            continue;
        }
        const uint8_t* ma = a.Row(left, row);
        const uint8_t* mb = b.Row(left, row);
        size_t k = 0;
        for (; k + 8 <= n; k += 8) {
            uint64_t wa, wb;
            std::memcpy(&wa, ma + k, 8);
            std::memcpy(&wb, mb + k, 8);
            if (wa & wb & kLowBits) return true;
        }
        if (k == n) continue;
        // The last bytes of the row as one word too, where both masks have eight bytes left.
        if (ma + k + 8 <= a.End() && mb + k + 8 <= b.End()) {
            uint64_t wa, wb;
            std::memcpy(&wa, ma + k, 8);
            std::memcpy(&wb, mb + k, 8);
            if (wa & wb & kLowBits & (~uint64_t(0) >> (8 * (8 - (n - k))))) return true;
            continue;
        }
        for (; k < n; ++k)
            if (ma[k] & mb[k] & 1) return true;
    }
    return false;
}

// One unscaled, unturned frame placed in the room, its mask a bit a pixel (rows null: every
// pixel of the image is solid).
struct PlacedBits {
    int64_t left, top, width, height;
    const uint64_t* rows = nullptr;
    size_t stride = 0;
    bool ready;  // false: the sprite holds no bit masks of its present size
    PlacedBits(const CSprite& sprite, int frame, int x, int y)
        : left(int64_t(x) - sprite.GetXOrigin()), top(int64_t(y) - sprite.GetYOrigin()),
          width(std::max(sprite.GetWidth(), 0)), height(std::max(sprite.GetHeight(), 0)),
          ready(sprite.MaskBits(frame, &rows, &stride))
    {}
};

// The 64 pixels of a bit row from column `column` on, the first at bit 0: two words, the
// closing zero word standing in past the row's end.
uint64_t BitsFrom(const uint64_t* row, uint64_t column)
{
    const uint64_t* w = row + (column >> 6);
    const unsigned shift = unsigned(column & 63);
    return (w[0] >> shift) | ((w[1] << 1) << (63 - shift));
}

// ExactImagesMeet on the bit masks: a row of the area is a shift and an AND of a word from
// each side while the area's columns lie within one word of each mask (all of them for
// frames up to 64 pixels wide), else 64 columns at a time.
bool ExactBitsMeet(const PlacedBits& a, const PlacedBits& b, const tagKVRECT& area)
{
    const Overlap o(a, b, area);
    if (o.Empty()) return false;
    if (a.rows == nullptr && b.rows == nullptr) return true;
    static const uint64_t kSolid[2] = {~uint64_t(0), ~uint64_t(0)};
    // Each side's first row and column; a side without a mask reads one solid row throughout.
    const uint64_t* ra = a.rows != nullptr ? a.rows + size_t(o.top - a.top) * a.stride : kSolid;
    const uint64_t* rb = b.rows != nullptr ? b.rows + size_t(o.top - b.top) * b.stride : kSolid;
    const uint64_t ca = a.rows != nullptr ? uint64_t(o.left - a.left) : 0;
    const uint64_t cb = b.rows != nullptr ? uint64_t(o.left - b.left) : 0;
    const size_t sa = a.rows != nullptr ? a.stride : 0, sb = b.rows != nullptr ? b.stride : 0;
    const uint64_t n = uint64_t(o.right - o.left + 1);
    const uint64_t rows = uint64_t(o.bottom - o.top + 1);
    if ((ca & 63) + n <= 64 && (cb & 63) + n <= 64) {
        const uint64_t keep = ~uint64_t(0) >> (64 - n);
        const unsigned shiftA = unsigned(ca & 63), shiftB = unsigned(cb & 63);
        ra += ca >> 6;
        rb += cb >> 6;
        for (uint64_t r = 0; r < rows; ++r, ra += sa, rb += sb)
            if ((*ra >> shiftA) & (*rb >> shiftB) & keep) return true;
        return false;
    }
    for (uint64_t r = 0; r < rows; ++r, ra += sa, rb += sb)
        for (uint64_t k = 0; k < n; k += 64) {
            uint64_t both =
                (sa != 0 ? BitsFrom(ra, ca + k) : ~uint64_t(0)) & (sb != 0 ? BitsFrom(rb, cb + k) : ~uint64_t(0));
            if (n - k < 64) both &= ~uint64_t(0) >> (64 - (n - k));
            if (both != 0) return true;
        }
    return false;
}

// Whether the scales are both exactly 1 and the angle 0 (or -0), by the floats' bits.
bool Unchanged(float xscale, float yscale, float angle)
{
    uint32_t x, y, a;
    std::memcpy(&x, &xscale, 4);
    std::memcpy(&y, &yscale, 4);
    std::memcpy(&a, &angle, 4);
    return ((x ^ 0x3F800000u) | (y ^ 0x3F800000u) | (a << 1)) == 0;
}

// One term of the ellipse test: (d / r)^2, with a radius of 0 meeting only its own axis.
float EllipseTerm(int64_t d, int64_t r)
{
    if (r == 0) return d == 0 ? 0.0f : 2.0f;
    const float t = float(d) / float(r);
    return t * t;
}
}  // namespace

// ---- Radius and bounding box ----

void CSprite::ComputeMaxRadius()
{
    const int64_t w = m_width, h = m_height, xo = m_xorigin, yo = m_yorigin;
    m_maxradius = std::max(std::max(CeilRadius(xo, yo), CeilRadius(w - xo, yo)),
                           std::max(CeilRadius(xo, h - yo), CeilRadius(w - xo, h - yo)));
}

void CSprite::SetBoundingBox(const tagKVRECT& rect)
{
    if (m_bboxmode == BBOX_MODE_MANUAL) m_bbox = rect;
}

void CSprite::SetBoundingBoxMode(int mode)
{
    if (mode < BBOX_MODE_AUTOMATIC || mode > BBOX_MODE_MANUAL || mode == m_bboxmode) return;
    m_bboxmode = mode;
    ComputeBoundingBox();
}

void CSprite::ComputeBoundingBox()
{
    ComputeMaxRadius();
    if (m_bboxmode == BBOX_MODE_MANUAL) return;
    if (m_bboxmode == BBOX_MODE_FULL || !m_transparent) {
        m_bbox = {0, 0, m_width - 1, m_height - 1};
        return;
    }
    if (m_numb <= 0) {
        m_bbox = {0, 0, 0, 0};
        return;
    }
    if (m_bitmaps.empty()) {
        m_bbox = m_autoBox;
        return;
    }
    tagKVRECT box = {m_width - 1, m_height - 1, 0, 0};
    for (const auto& bitmap : m_bitmaps) {
        if (!bitmap) continue;
        tagKVRECT* frame = bitmap->BoundingBox();
        if (!frame) continue;
        box.left = std::min(box.left, frame->left);
        box.top = std::min(box.top, frame->top);
        box.right = std::max(box.right, frame->right);
        box.bottom = std::max(box.bottom, frame->bottom);
        MemoryManager::Free(frame);
    }
    m_bbox = box;
}

// ---- Masks ----

void CSprite::SetCollisionChecking(bool precise)
{
    if (precise == m_precise) return;
    m_precise = precise;
    CreateMask();
}

void CSprite::FreeMask()
{
    m_masks.clear();
    m_maskExists = false;
    PackMaskBits();
}

bool CSprite::MasksFromPixels(const std::vector<std::vector<uint32_t>>& frames)
{
    const size_t w = size_t(std::max(m_width, 0)), h = size_t(std::max(m_height, 0));
    for (const auto& pixels : frames) {
        std::vector<uint8_t> mask(w * h, 0);
        for (size_t i = 0; i < mask.size() && i < pixels.size(); ++i) mask[i] = (pixels[i] >> 24) != 0;
        m_masks.push_back(std::move(mask));
    }
    m_maskExists = !m_masks.empty();
    PackMaskBits();
    return m_maskExists;
}

void CSprite::CreateMask()
{
    FreeMask();
    if (!m_precise || m_numb <= 0) return;
    if (!m_bitmaps.empty()) {
        if (!m_transparent) return;
        // One mask per frame from the alpha of its bitmap, read at the sprite's size.
        std::vector<std::vector<uint32_t>> frames;
        for (const auto& bitmap : m_bitmaps) {
            std::vector<uint32_t> pixels(size_t(std::max(m_width, 0)) * size_t(std::max(m_height, 0)), 0);
            if (bitmap && bitmap->Pixels())
                for (int y = 0; y < std::min(m_height, bitmap->GetHeight()); ++y)
                    for (int x = 0; x < std::min(m_width, bitmap->GetWidth()); ++x)
                        pixels[size_t(x) + size_t(m_width) * size_t(y)] =
                            bitmap->Pixels()[size_t(x) + size_t(bitmap->GetWidth()) * size_t(y)];
            frames.push_back(std::move(pixels));
        }
        MasksFromPixels(frames);
        return;
    }
    // Game-file frames: the masks the file gave come back; a sprite loaded without any
    // gets them from the pixels of its texture pages, where those can be read.
    if (!m_fileMasks.empty()) {
        m_masks = m_fileMasks;
        m_maskExists = true;
        PackMaskBits();
        return;
    }
    if (!m_transparent || !BorrowsPageEntries()) return;
    std::vector<std::vector<uint32_t>> frames(static_cast<size_t>(m_numb));
    for (int i = 0; i < m_numb; ++i) {
        const KVTPageEntry* entry = PageEntry(i);
        if (!GrabFramePixels(i, frames[size_t(i)]) || !entry) return;
        // A page entry whose full size differs from the sprite's is read at the sprite's size.
        std::vector<uint32_t> sized(size_t(std::max(m_width, 0)) * size_t(std::max(m_height, 0)), 0);
        for (int y = 0; y < std::min<int>(m_height, entry->oh); ++y)
            for (int x = 0; x < std::min<int>(m_width, entry->ow); ++x)
                sized[size_t(x) + size_t(m_width) * size_t(y)] =
                    frames[size_t(i)][size_t(x) + size_t(entry->ow) * size_t(y)];
        frames[size_t(i)] = std::move(sized);
    }
    MasksFromPixels(frames);
    m_fileMasks = m_masks;
}

const uint8_t* CSprite::Mask(int frame) const
{
    if (m_masks.empty()) return nullptr;
    const int count = int(m_masks.size());
    int index = frame % count;
    if (index < 0) index += count;
    const std::vector<uint8_t>& mask = m_masks[size_t(index)];
    return mask.size() == size_t(std::max(m_width, 0)) * size_t(std::max(m_height, 0)) ? mask.data() : nullptr;
}

void CSprite::PackMaskBits()
{
    m_maskBits.clear();
    m_maskBitsStart.clear();
    const size_t w = size_t(std::max(m_width, 0)), h = size_t(std::max(m_height, 0));
    m_maskBitsStride = (w + 63) / 64 + 1;
    // Kept to a little more than the bytes (narrow frames pay the closing word of each row).
    if (h * m_maskBitsStride * 8 > 2 * w * h + 4096) {
        m_maskBitsWidth = m_maskBitsHeight = -1;
        return;
    }
    m_maskBitsWidth = int(w);
    m_maskBitsHeight = int(h);
    for (const std::vector<uint8_t>& mask : m_masks) {
        if (mask.size() != w * h || mask.empty()) {
            m_maskBitsStart.push_back(SIZE_MAX);
            continue;
        }
        const size_t start = m_maskBits.size();
        m_maskBitsStart.push_back(start);
        m_maskBits.resize(start + h * m_maskBitsStride, 0);
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                if (mask[x + w * y] & 1) m_maskBits[start + y * m_maskBitsStride + x / 64] |= uint64_t(1) << (x % 64);
    }
}

bool CSprite::MaskBits(int frame, const uint64_t** rows, size_t* stride) const
{
    if (m_maskBitsWidth != std::max(m_width, 0) || m_maskBitsHeight != std::max(m_height, 0)) return false;
    *rows = nullptr;
    *stride = m_maskBitsStride;
    if (m_maskBitsStart.empty()) return true;
    // Frame numbers within the masks (nearly all of them) skip the division.
    const size_t count = m_maskBitsStart.size();
    size_t index = size_t(unsigned(frame));
    if (index >= count) {
        const int wrapped = frame % int(count);
        index = size_t(wrapped < 0 ? wrapped + int(count) : wrapped);
    }
    const size_t start = m_maskBitsStart[index];
    if (start != SIZE_MAX) *rows = m_maskBits.data() + start;
    return true;
}

// ---- Pixel tests ----

bool CSprite::PreciseCollision(int frame, const tagKVRECT& box, int x, int y, float xscale, float yscale, float angle,
                               const CSprite* other, int otherFrame, const tagKVRECT& otherBox, int ox, int oy,
                               float oxscale, float oyscale, float oangle) const
{
    if (!other || m_numb <= 0 || other->m_numb <= 0) return false;
    const tagKVRECT area = Intersect(box, otherBox);
    if (Unchanged(xscale, yscale, angle) && Unchanged(oxscale, oyscale, oangle)) {
        const PlacedBits a(*this, frame, x, y), b(*other, otherFrame, ox, oy);
        if (a.ready && b.ready) return ExactBitsMeet(a, b, area);
        return ExactImagesMeet(PlacedImage(*this, frame, x, y), PlacedImage(*other, otherFrame, ox, oy), area);
    }
    const CollisionMapping self(*this, frame, x, y, xscale, yscale, angle);
    const CollisionMapping that(*other, otherFrame, ox, oy, oxscale, oyscale, oangle);
    for (int i = area.left; i <= area.right; ++i)
        for (int j = area.top; j <= area.bottom; ++j)
            if (self.Solid(i, j) && that.Solid(i, j)) return true;
    return false;
}

bool CSprite::PreciseCollisionPoint(int frame, const tagKVRECT&, int x, int y, float xscale, float yscale, float angle,
                                    int px, int py) const
{
    if (m_masks.empty()) return true;
    if (m_numb <= 0) return false;
    return MaskMapping(*this, frame, x, y, xscale, yscale, angle).Solid(float(px), float(py));
}

bool CSprite::PreciseCollisionRectangle(int frame, const tagKVRECT& box, int x, int y, float xscale, float yscale,
                                        float angle, const tagKVRECT& rect) const
{
    if (m_masks.empty()) return true;
    if (m_numb <= 0) return false;
    const MaskMapping map(*this, frame, x, y, xscale, yscale, angle);
    const tagKVRECT area = Intersect(box, rect);
    for (int i = area.left; i <= area.right; ++i)
        for (int j = area.top; j <= area.bottom; ++j)
            if (map.Solid(float(i), float(j))) return true;
    return false;
}

bool CSprite::PreciseCollisionEllipse(int frame, const tagKVRECT& box, int x, int y, float xscale, float yscale,
                                      float angle, const tagKVRECT& rect) const
{
    if (m_masks.empty()) return true;
    if (m_numb <= 0) return false;
    // In 64 bits: a rectangle may reach the ends of the integers.
    const int64_t cx = (int64_t(rect.left) + rect.right) / 2, cy = (int64_t(rect.top) + rect.bottom) / 2;
    const int64_t rx = (int64_t(rect.right) - rect.left) / 2, ry = (int64_t(rect.bottom) - rect.top) / 2;
    const MaskMapping map(*this, frame, x, y, xscale, yscale, angle);
    const tagKVRECT area = Intersect(box, rect);
    for (int i = area.left; i <= area.right; ++i)
        for (int j = area.top; j <= area.bottom; ++j) {
            if (EllipseTerm(i - cx, rx) + EllipseTerm(j - cy, ry) > 1.0f) continue;
            if (map.Solid(float(i), float(j))) return true;
        }
    return false;
}

bool CSprite::PreciseCollisionLine(int frame, const tagKVRECT& box, int x, int y, float xscale, float yscale,
                                   float angle, int x1, int y1, int x2, int y2) const
{
    if (m_masks.empty()) return true;
    if (m_numb <= 0) return false;
    if (x1 == x2 || y1 == y2) {
        // Either end may come first: the rectangle runs from the smaller to the larger.
        const tagKVRECT rect = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        return PreciseCollisionRectangle(frame, box, x, y, xscale, yscale, angle, rect);
    }
    const MaskMapping map(*this, frame, x, y, xscale, yscale, angle);
    // Differences in 64 bits: the ends may lie at the ends of the integers.
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    if (std::llabs(dx) < std::llabs(dy)) {
        // One sample per pixel row, from the end with the smaller y.
        if (y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
        const float slope = float(int64_t(x2) - x1) / float(int64_t(y2) - y1);
        for (int64_t j = std::max(box.top, y1); j <= std::min(box.bottom, y2); ++j)
            if (map.Solid(float(x1) + float(j - y1) * slope, float(j))) return true;
    } else {
        if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
        const float slope = float(int64_t(y2) - y1) / float(int64_t(x2) - x1);
        for (int64_t i = std::max(box.left, x1); i <= std::min(box.right, x2); ++i)
            if (map.Solid(float(i), float(y1) + float(i - x1) * slope)) return true;
    }
    return false;
}
