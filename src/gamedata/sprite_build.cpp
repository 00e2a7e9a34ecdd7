// Building sprites while the game runs: from PNG files and data, from captured bitmaps,
// by appending frames and by taking the alpha of another sprite.
#include "gamedata/sprite.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "foundation/resource_files.h"
#include "graphics/bitmap.h"
#include "graphics/bitmap32.h"
#include "graphics/png_decode.h"
#include "script/error.h"

#include <algorithm>

namespace {
// A bitmap as a frame: its own alpha kept, or opaque with the background colour removed
// and the edges smoothed as asked.
std::unique_ptr<CBitmap32> ConvertFrame(IBitmap* bitmap, bool transparent, bool smooth, bool keepAlpha)
{
    if (keepAlpha) return std::make_unique<CBitmap32>(bitmap, transparent, smooth, 0);
    return std::make_unique<CBitmap32>(bitmap, transparent, smooth);
}
}  // namespace

bool CSprite::LoadFromFile(const char* path, int frames, bool precise, bool transparent, bool smooth, bool, int xorigin,
                           int yorigin, bool keepAlpha)
{
    int size = 0;
    char* bytes = Resource_ReadFile(path, &size);
    if (bytes == nullptr) return false;
    const bool loaded = LoadFromPNGData(bytes, size, frames, precise, transparent, smooth, xorigin, yorigin, keepAlpha);
    MemoryManager::Free(bytes);
    return loaded;
}

bool CSprite::LoadFromPNGData(const void* data, int length, int frames, bool precise, bool transparent, bool smooth,
                              int xorigin, int yorigin, bool keepAlpha)
{
    int w = 0, h = 0;
    unsigned char* pixels = ReadPNGFile(data, length, &w, &h, false);
    if (pixels == nullptr) return false;
    // A strip holds at most one frame per pixel column; a larger count would make that many
    // empty frames (and a huge one would exhaust memory), so it is refused like a bad image.
    if (frames > std::max(w, 1)) {
        FreePNGFile();
        return false;
    }
    IBitmapLoader* loader = IBitmapLoader::Create(reinterpret_cast<const uint32_t*>(pixels), w, h);
    LoadStrip(loader, transparent, smooth, frames, keepAlpha);
    delete loader;
    m_bboxmode = BBOX_MODE_AUTOMATIC;
    m_preload = true;
    m_precise = precise;
    m_xorigin = xorigin;
    m_yorigin = yorigin;
    InitTexture();
    InitLocalTPE();
    ComputeBoundingBox();
    CreateMask();
    FreePNGFile();
    return true;
}

void CSprite::LoadStrip(IBitmapLoader* loader, bool transparent, bool smooth, int frames, bool keepAlpha)
{
    log_csol->Output("calling pLoader->Create\n");
    IBitmap* image = loader ? loader->Create(0) : nullptr;
    log_csol->Output("calling Clear()\n");
    Clear();
    m_transparent = transparent;
    m_smooth = smooth;
    log_csol->Output("About to get widths and heights\n");
    if (frames <= 0) frames = 1;
    m_numb = frames;
    const int imageWidth = image ? image->GetWidth() : 0, imageHeight = image ? image->GetHeight() : 0;
    m_width = imageWidth / frames;
    m_height = imageHeight;
    log_csol->Output("TBitmap has w=%d, h=%d\n", imageWidth, imageHeight);
    CBitmap32 strip = keepAlpha ? CBitmap32(image, false, false, true) : CBitmap32(image, transparent, smooth, false);
    for (int i = 0; i < frames; ++i)
        m_bitmaps.push_back(std::make_unique<CBitmap32>(&strip, i * m_width, 0, m_width, m_height));
    m_numBitmaps = frames;
    delete image;
}

void CSprite::CreateFromBitmap(IBitmap* bitmap, bool precise, bool transparent, bool smooth, bool preload, int xorigin,
                               int yorigin, bool keepAlpha)
{
    Clear();
    m_numb = 1;
    m_width = bitmap ? bitmap->GetWidth() : 0;
    m_height = bitmap ? bitmap->GetHeight() : 0;
    m_bboxmode = BBOX_MODE_AUTOMATIC;
    m_precise = precise;
    m_transparent = transparent;
    m_smooth = smooth;
    m_preload = preload;
    m_xorigin = xorigin;
    m_yorigin = yorigin;
    m_bitmaps.push_back(ConvertFrame(bitmap, transparent, smooth, keepAlpha));
    m_numBitmaps = 1;
    log_csol->Output("Init Texture\n");
    InitTexture();
    log_csol->Output("Init local TPE\n");
    InitLocalTPE();
    log_csol->Output("Compute Bounding Box\n");
    ComputeBoundingBox();
    log_csol->Output("Create Mask\n");
    CreateMask();
}

void CSprite::Rebuild()
{
    InitTexture();
    InitLocalTPE();
    ComputeBoundingBox();
    CreateMask();
}

void CSprite::AppendBitmap(std::unique_ptr<CBitmap32> bitmap)
{
    bitmap->Stretch(m_width, m_height);
    m_bitmaps.push_back(std::move(bitmap));
}

void CSprite::AddFromBitmap(IBitmap* bitmap, bool transparent, bool smooth, bool keepAlpha)
{
    if (m_numb == 0) {
        m_width = bitmap ? bitmap->GetWidth() : 0;
        m_height = bitmap ? bitmap->GetHeight() : 0;
    }
    AppendBitmap(ConvertFrame(bitmap, transparent, smooth, keepAlpha));
    ++m_numb;
    FreeLocalTPE();
    m_numBitmaps = m_numb;
    Rebuild();
}

void CSprite::AddFromSprite(const CSprite* other)
{
    if (!other) return;
    if (m_numb == 0) {
        m_width = other->m_width;
        m_height = other->m_height;
    }
    if (m_bitmaps.empty()) {
        Error_Show_Action("sprite_merge() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (other->m_bitmaps.empty()) {
        Error_Show_Action("sprite_merge() requires the source sprite to have been duplicated", false);
        return;
    }
    for (const auto& bitmap : other->m_bitmaps)
        if (bitmap) AppendBitmap(std::make_unique<CBitmap32>(*bitmap));
    m_numb += other->m_numb;
    // Every frame now has a bitmap: each gets a page entry (a duplicate of a game-file
    // sprite had counted none, which left the merged frames without entries).
    m_numBitmaps = int(m_bitmaps.size());
    Rebuild();
}

void CSprite::SetAlphaFromSprite(const CSprite* other)
{
    if (!other || other->m_numb <= 0 || BorrowedFrames() || other->BorrowedFrames()) return;
    if (other->m_bitmaps.empty()) return;
    for (size_t i = 0; i < m_bitmaps.size(); ++i) {
        const CBitmap32* source = other->m_bitmaps[i % other->m_bitmaps.size()].get();
        if (m_bitmaps[i] && source) m_bitmaps[i]->SetAlphaFromBitmap(source);
    }
    InitTexture();
}
