// The sprite resource: loading game-file records, textures and local page entries,
// copying, frame pixels from the texture pages, queries, and the table of sprites.
#include "gamedata/sprite.h"

#include "foundation/memory_manager.h"
#include "gamedata/texture_pages.h"
#include "graphics/bitmap32.h"
#include "graphics/graphics.h"
#include "graphics/texture_handles.h"
#include "graphics/texture_table.h"

#include <algorithm>
#include <cstring>

namespace {
// Record fields of the sprite chunk, by byte offset.
enum : uint32_t {
    kSprName = 0,
    kSprWidth = 4,
    kSprHeight = 8,
    kSprLeft = 12,
    kSprRight = 16,
    // The record stores the box as left, right, bottom, top, so bottom comes before top.
    kSprBottom = 20,
    kSprTop = 24,
    kSprTransparent = 28,
    kSprSmooth = 32,
    kSprPreload = 36,
    kSprBBoxMode = 40,
    kSprPrecise = 44,
    kSprXOrigin = 48,
    kSprYOrigin = 52,
    kSprFrameCount = 56,
    kSprFrames = 60,
};
}  // namespace

CSprite::CSprite() { Clear(); }

CSprite::~CSprite()
{
    FreeTexture();
    FreeLocalTPE();
}

void CSprite::Clear()
{
    // Textures and local entries are released before their vectors are emptied, since the ids and
    // entry addresses needed for that are held there.
    FreeTexture();
    FreeLocalTPE();
    m_pageEntries.clear();
    m_ownsPageEntries = false;
    m_bitmaps.clear();
    m_numBitmaps = 0;
    m_textures.clear();
    FreeMask();
    m_fileMasks.clear();
    m_autoBox = {0, 0, 0, 0};
    m_width = 1;
    m_height = 1;
    m_transparent = true;
    m_smooth = false;
    m_preload = true;
    m_bboxmode = BBOX_MODE_AUTOMATIC;
    m_precise = true;
    m_xorigin = m_yorigin = 0;
    m_bbox = {0, 0, 0, 0};
    m_numb = 0;
    m_maxradius = 0;
}

bool CSprite::LoadFromChunk(GameFileView& file, uint32_t record)
{
    Clear();
    // The extra four bytes are the mask count, which directly follows the fixed fields when the
    // frame list is empty.
    if (!file.Contains(record, kSprFrames + 4)) return file.Fault("sprite record at offset %u is cut short", record);
    m_width = file.s32(record + kSprWidth);
    m_height = file.s32(record + kSprHeight);
    m_bbox.left = file.s32(record + kSprLeft);
    m_bbox.right = file.s32(record + kSprRight);
    m_bbox.bottom = file.s32(record + kSprBottom);
    m_bbox.top = file.s32(record + kSprTop);
    m_transparent = file.u32(record + kSprTransparent) != 0;
    m_smooth = file.u32(record + kSprSmooth) != 0;
    m_preload = file.u32(record + kSprPreload) != 0;
    m_bboxmode = file.s32(record + kSprBBoxMode);
    m_precise = file.u32(record + kSprPrecise) != 0;
    m_xorigin = file.s32(record + kSprXOrigin);
    m_yorigin = file.s32(record + kSprYOrigin);
    if (m_width < 0 || m_height < 0)
        return file.Fault("sprite record at offset %u has a %d x %d image", record, m_width, m_height);
    // Read as signed so that a negative count can be refused. The list size below is worked out in
    // 64 bits, because 0x40000000 frames times 4 would wrap to 0 in 32.
    const int32_t frames = file.s32(record + kSprFrameCount);
    // The frame list and the mask count after it must lie inside the file.
    if (frames < 0 || !file.Contains(record + kSprFrames, uint64_t(frames) * 4 + 4))
        return file.Fault("sprite record at offset %u lists %d frames that do not fit the file", record, frames);
    m_numb = frames;
    m_pageEntries.resize(size_t(frames));
    for (int32_t i = 0; i < frames; ++i) {
        m_pageEntries[size_t(i)] = TPageEntry_At(file, file.u32(record + kSprFrames + 4 * uint32_t(i)));
        // One missing entry fails the whole load, so the loop over the entries below can use them
        // without a null check.
        if (!m_pageEntries[size_t(i)]) return false;
    }
    ComputeMaxRadius();
    // Frames that exist only on the texture pages have no pixels to measure: their
    // automatic box is the one the file gave for that mode, else what the page entries cover.
    if (m_bboxmode == BBOX_MODE_AUTOMATIC) {
        m_autoBox = m_bbox;
    } else if (frames > 0) {
        // Starts inside out so that the first entry sets every edge. In a 32 x 32 sprite, a 10 x 8
        // entry at offset 4, 6 gives left 4, top 6, right 13, bottom 13; the edges are inclusive.
        m_autoBox = {m_width - 1, m_height - 1, 0, 0};
        for (const KVTPageEntry* e : m_pageEntries) {
            m_autoBox.left = std::min<int>(m_autoBox.left, e->xoffset);
            m_autoBox.top = std::min<int>(m_autoBox.top, e->yoffset);
            m_autoBox.right = std::max<int>(m_autoBox.right, e->xoffset + e->w - 1);
            m_autoBox.bottom = std::max<int>(m_autoBox.bottom, e->yoffset + e->h - 1);
        }
    }

    // The mask count follows the frame list: with 3 frames it lies at record + 72 and the mask
    // bits start at record + 76.
    const uint32_t maskAt = record + kSprFrames + 4 * uint32_t(frames);
    const int32_t masks = file.s32(maskAt);
    if (masks <= 0) return true;
    if (m_width <= 0 || m_height <= 0)
        return file.Fault("sprite record at offset %u has %d masks of a %d x %d image", record, masks, m_width,
                          m_height);
    // Mask rows are padded to whole bytes: a width of 10 takes 2 bytes a row, so a mask 12 rows
    // high takes 24.
    const uint64_t rowBytes = (uint64_t(m_width) + 7) / 8;
    const uint64_t maskBytes = rowBytes * uint64_t(m_height);
    // Counted without overflow: the masks must fit the file, and each unpacked mask (a
    // byte a pixel) one block.
    if (maskBytes == 0 || uint64_t(masks) > file.length() / maskBytes ||
        !MemoryManager::Fits(uint64_t(m_width) * uint64_t(m_height), 1) ||
        !file.Contains(maskAt + 4, maskBytes * uint64_t(masks)))
        return file.Fault("sprite record at offset %u: %d masks of %llu bytes do not fit the file", record, masks,
                          static_cast<unsigned long long>(maskBytes));
    const uint8_t* bits = file.Bytes(maskAt + 4, uint32_t(maskBytes * uint64_t(masks)));
    m_masks.resize(size_t(masks));
    for (auto& mask : m_masks) {
        mask.assign(size_t(m_width) * size_t(m_height), 0);
        // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5. The
        // pointer is not reset between masks, as they lie back to back in the file.
        for (int y = 0; y < m_height; ++y, bits += rowBytes)
            for (int x = 0; x < m_width; ++x)
                mask[size_t(x) + size_t(m_width) * size_t(y)] = (bits[x >> 3] >> (7 - (x & 7))) & 1;
    }
    m_maskExists = true;
    PackMaskBits();
    // Kept for good: the flags can drop the masks and later ask for them again.
    m_fileMasks = m_masks;
    return true;
}

void CSprite::FreeTexture()
{
    for (int& id : m_textures) {
        if (id >= 0) GR_Texture_Free(id);
        // Marks the slot as released, so a second call does not free the same id again. The vector
        // keeps its length.
        id = -1;
    }
}

void CSprite::InitTexture()
{
    FreeTexture();
    // Borrowed entries already say where the frames' pixels are, so such a sprite makes no
    // textures of its own.
    if (BorrowsPageEntries()) return;
    m_textures.assign(m_bitmaps.size(), -1);
    for (size_t i = 0; i < m_bitmaps.size(); ++i) {
        m_textures[i] = GR_Texture_Create_Direct(m_bitmaps[i].get());
        if (m_preload && m_textures[i] >= 0) GR_Texture_Preload(m_textures[i]);
    }
    // Own page entries follow the new textures (ids can change when they are remade).
    for (size_t i = 0; i < m_localEntries.size() && i < m_textures.size(); ++i)
        m_localEntries[i]->tp = int16_t(m_textures[i]);
}

void CSprite::FreeLocalTPE()
{
    // Handles are made from entry addresses (see GetTexture), so each entry is forgotten before it
    // is destroyed.
    for (const auto& entry : m_localEntries) TextureHandle_Forget(entry.get());
    m_localEntries.clear();
    // Only pointers to the entries just destroyed are dropped; a borrowed list stays in place.
    if (m_ownsPageEntries) m_pageEntries.clear();
    m_ownsPageEntries = false;
}

void CSprite::InitLocalTPE()
{
    if (BorrowsPageEntries()) return;
    // Also empties the owned pointer list, so the entries pushed below line up with the frame
    // numbers.
    FreeLocalTPE();
    const int count = std::min<int>(m_numBitmaps, int(m_bitmaps.size()));
    if (count <= 0) return;
    for (int i = 0; i < count; ++i) {
        const CBitmap32* bitmap = m_bitmaps[size_t(i)].get();
        const int16_t w = int16_t(bitmap ? bitmap->GetWidth() : 0), h = int16_t(bitmap ? bitmap->GetHeight() : 0);
        // Run InitTexture first to have the ids here. An entry made with -1 gets its id when
        // InitTexture next runs.
        const int texture = size_t(i) < m_textures.size() ? m_textures[size_t(i)] : -1;
        // The entry covers its whole texture: a 32 x 48 bitmap gives a 32 x 48 source at 0, 0,
        // drawn without offset in a full frame of the same size.
        auto entry = std::make_unique<KVTPageEntry>(KVTPageEntry{0, 0, w, h, 0, 0, w, h, w, h, int16_t(texture)});
        // The raw pointer stays valid as m_localEntries grows, because only the unique_ptr moves,
        // not the entry.
        m_pageEntries.push_back(entry.get());
        m_localEntries.push_back(std::move(entry));
    }
    m_ownsPageEntries = true;
}

void CSprite::DropBorrowedPageEntries()
{
    // InitTexture and InitLocalTPE build nothing while entries are borrowed, so a sprite that
    // changes over to its own bitmaps has to drop them first.
    if (BorrowsPageEntries()) m_pageEntries.clear();
}

void CSprite::Assign(const CSprite* other)
{
    // Runs before anything is read from other, so other must be a different sprite. A null other
    // leaves this one at its defaults.
    Clear();
    if (!other) return;
    m_width = other->m_width;
    m_height = other->m_height;
    m_bbox = other->m_bbox;
    m_transparent = other->m_transparent;
    m_smooth = other->m_smooth;
    m_preload = other->m_preload;
    m_bboxmode = other->m_bboxmode;
    m_precise = other->m_precise;
    m_xorigin = other->m_xorigin;
    m_yorigin = other->m_yorigin;
    m_numb = other->m_numb;
    m_maxradius = other->m_maxradius;
    m_fileMasks = other->m_fileMasks;
    m_autoBox = other->m_autoBox;
    // Borrowed entries are shared by pointer and must outlive both sprites. Entries that other
    // owns die with it, so this sprite makes its own below.
    if (other->BorrowsPageEntries()) m_pageEntries = other->m_pageEntries;
    // Null bitmaps are copied as null to keep the frame numbers in step.
    for (const auto& bitmap : other->m_bitmaps)
        m_bitmaps.push_back(bitmap ? std::make_unique<CBitmap32>(*bitmap) : nullptr);
    m_numBitmaps = other->m_numBitmaps;
    // Textures come before local entries, which record the texture ids. The mask comes last, when
    // the settings, file masks and bitmaps it may draw on are in place.
    InitTexture();
    if (!other->BorrowsPageEntries()) InitLocalTPE();
    CreateMask();
}

bool CSprite::GrabFramePixels(int index, std::vector<uint32_t>& pixels) const
{
    const KVTPageEntry* entry = PageEntry(index);
    TextureSlot* slot = entry ? TextureSlotInUse(entry->tp) : nullptr;
    if (!slot || entry->w <= 0 || entry->h <= 0 || entry->ow <= 0 || entry->oh <= 0) return false;
    uint32_t* grabbed = Graphics::Texture_GrabRect(slot->texture, entry->x, entry->y, entry->w, entry->h);
    if (!grabbed) return false;
    const int w = entry->ow, h = entry->oh;
    // The buffer is the full frame, zero wherever the entry has no pixels. In a 32 x 32 frame with
    // draw offset 4, 6 the first grabbed pixel lands at 4 + 32 * 6 = 196.
    pixels.assign(size_t(w) * size_t(h), 0);
    // The grabbed rows sit at the draw offset; what falls outside the full frame is cut.
    for (int y = 0; y < entry->h; ++y) {
        const int ty = y + entry->yoffset;
        if (ty < 0 || ty >= h) continue;
        for (int x = 0; x < entry->w; ++x) {
            const int tx = x + entry->xoffset;
            if (tx >= 0 && tx < w)
                pixels[size_t(tx) + size_t(w) * size_t(ty)] = grabbed[size_t(x) + size_t(entry->w) * size_t(y)];
        }
    }
    MemoryManager::Free(grabbed);
    return true;
}

bool CSprite::GenerateBitmapData()
{
    // Collected aside, so a frame that cannot be grabbed leaves the current bitmaps unchanged.
    std::vector<std::unique_ptr<CBitmap32>> bitmaps;
    for (int i = 0; i < m_numb; ++i) {
        const KVTPageEntry* entry = PageEntry(i);
        std::vector<uint32_t> pixels;
        if (!GrabFramePixels(i, pixels)) return false;
        // The entry needs no null check here: GrabFramePixels looked up the same one and fails
        // when it is null or its sizes are not positive.
        auto bitmap = std::make_unique<CBitmap32>(entry->ow, entry->oh, 0u);
        std::memcpy(bitmap->GetData()->pixels, pixels.data(), pixels.size() * 4);
        bitmaps.push_back(std::move(bitmap));
    }
    m_bitmaps = std::move(bitmaps);
    return true;
}

int CSprite::WrapFrame(int frame) const
{
    if (m_numb <= 0) return 0;
    // The remainder keeps the sign of the frame: with 4 frames, 9 gives 1, while -1 gives -1 and
    // is moved up to 3.
    int index = frame % m_numb;
    return index < 0 ? index + m_numb : index;
}

KVTPageEntry* CSprite::PageEntry(int index) const
{
    return index >= 0 && size_t(index) < m_pageEntries.size() ? m_pageEntries[size_t(index)] : nullptr;
}

const CBitmap32* CSprite::FrameBitmap(int index) const
{
    return index >= 0 && size_t(index) < m_bitmaps.size() ? m_bitmaps[size_t(index)].get() : nullptr;
}

int64_t CSprite::GetTexture(int frame) const
{
    if (m_numb <= 0) return -1;
    const int index = WrapFrame(frame);
    // The result is a handle made from the page entry when there are entries, and otherwise a
    // plain texture id.
    if (HasPageEntries()) return TextureHandle_FromEntry(PageEntry(index));
    return size_t(index) < m_textures.size() ? m_textures[size_t(index)] : -1;
}

CBitmap32* CSprite::GetBitmap32(int frame) const
{
    if (frame < 0 || frame >= m_numb) return nullptr;
    const CBitmap32* bitmap = FrameBitmap(frame);
    // The caller owns the copy and must delete it. Frames out of range give null rather than
    // wrapping as in GetTexture.
    return bitmap ? new CBitmap32(*bitmap) : nullptr;
}

tagKVRECT CSprite::GetBoundingBoxImg(int frame) const
{
    tagKVRECT box = {0, 0, 0, 0};
    if (frame < 0 || frame >= m_numb) return box;
    if (HasPageEntries()) {
        // Right and bottom are exclusive here, unlike in m_autoBox: offset 4 and width 10 give 14,
        // not 13.
        if (const KVTPageEntry* e = PageEntry(frame))
            box = {e->xoffset, e->yoffset, e->xoffset + e->w, e->yoffset + e->h};
        return box;
    }
    if (const CBitmap32* bitmap = FrameBitmap(frame)) {
        // The box comes back in a managed block that has to be freed here; without one the result
        // stays all zero.
        tagKVRECT* found = bitmap->BoundingBox();
        if (found) {
            box = *found;
            MemoryManager::Free(found);
        }
    }
    return box;
}
