// The background resource: loading game-file records, building run-time backgrounds,
// textures, drawing, and the table of backgrounds with their names.
#include "gamedata/background.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "foundation/resource_files.h"
#include "gamedata/resource_slots.h"
#include "gamedata/texture_pages.h"
#include "graphics/bitmap.h"
#include "graphics/bitmap32.h"
#include "graphics/graphics.h"
#include "graphics/png_decode.h"
#include "graphics/texture_handles.h"
#include "graphics/texture_table.h"

#include <cstring>

namespace {
// Gives each background its picture from one of two sources and draws from whichever it has. A
// game-file background borrows a texture-page entry in m_pTPE; a run-time one owns a CBitmap32 and
// the texture uploaded from it. Drawing and GetTexture test m_pTPE first, so the own texture
// counts only while that pointer is null. Loading and creating start from Clear, fill in the
// fields and, for run-time pictures, end in InitTexture. The table functions wrap these objects in
// numbered slots, some of which may be vacant, and undo an append whose load failed.
constexpr float kDegToRad = 3.1415927f / 180.0f;

// Owns the backgrounds; the index of a slot is the number the rest of the game uses, so a vacant
// slot keeps its place.
ResourceSlots<CBackground> s_backgrounds;

// Record fields of the background chunk, by byte offset.
enum : uint32_t { kBgName = 0, kBgTransparent = 4, kBgSmooth = 8, kBgPreload = 12, kBgEntry = 16, kBgSize = 20 };
}  // namespace

// Clear frees the texture, so it relies on the header's initial value of -1 for m_texture; without
// it a garbage id would be freed here.
CBackground::CBackground() { Clear(); }

CBackground::~CBackground() { FreeTexture(); }

// Returns to the empty state: no picture, no page entry, size 0 and flags off. The page entry is
// only forgotten, never freed, because it belongs to the game file.
void CBackground::Clear()
{
    m_bitmap.reset();
    m_pTPE = nullptr;
    m_width = m_height = 0;
    m_transparent = m_smooth = m_preload = false;
    FreeTexture();
}

// Reads one 20-byte record. The background is cleared first, so a failed load leaves no mix of old
// and new fields. No texture is made here, as the picture is drawn from the page entry. The name
// at offset 0 is left to Background_Load.
bool CBackground::LoadFromChunk(GameFileView& file, uint32_t record)
{
    Clear();
    // Must come before the fixed-offset reads below: the last field starts at 16 and ends at 20,
    // the size checked here.
    if (!file.Contains(record, kBgSize)) return file.Fault("background record at offset %u is cut short", record);
    m_pTPE = TPageEntry_At(file, file.u32(record + kBgEntry));
    if (!m_pTPE) return false;
    // ow and oh are the full size of the picture; w and h may be smaller when its border was
    // trimmed.
    m_width = m_pTPE->ow;
    m_height = m_pTPE->oh;
    m_transparent = file.u32(record + kBgTransparent) != 0;
    m_smooth = file.u32(record + kBgSmooth) != 0;
    m_preload = file.u32(record + kBgPreload) != 0;
    return true;
}

// The bitmap stays, so InitTexture can build the texture again later. Setting -1 makes a second
// call, or the destructor after it, harmless.
void CBackground::FreeTexture()
{
    if (m_texture >= 0) GR_Texture_Free(m_texture);
    m_texture = -1;
}

// Uploads the current bitmap as a new texture. It has to run again after each change to the
// pixels, since the texture doesn't follow the bitmap by itself. The old texture goes first, so
// repeated calls don't pile up textures.
void CBackground::InitTexture()
{
    FreeTexture();
    m_texture = GR_Texture_Create_Direct(m_bitmap.get());
    if (m_preload && m_texture >= 0) GR_Texture_Preload(m_texture);
}

// Reads and decodes before touching any field, which is what keeps the old picture when either
// step fails. From then on CreateFromBitmap replaces everything.
bool CBackground::LoadFromFile(const char* path, bool transparent, bool smooth, bool preload, bool keepAlpha)
{
    int size = 0;
    char* bytes = Resource_ReadFile(path, &size);
    if (bytes == nullptr) return false;
    int w = 0, h = 0;
    unsigned char* pixels = ReadPNGFile(bytes, size, &w, &h, false);
    // Nothing but the file's bytes is held at this point, so they are all that is released.
    if (pixels == nullptr) {
        MemoryManager::Free(bytes);
        return false;
    }
    // The loader is handed a pointer to the decoded pixels, so FreePNGFile waits until the image
    // and the loader are deleted.
    IBitmapLoader* loader = IBitmapLoader::Create(reinterpret_cast<const uint32_t*>(pixels), w, h);
    IBitmap* image = loader ? loader->Create(0) : nullptr;
    CreateFromBitmap(image, transparent, smooth, preload, keepAlpha);
    delete image;
    delete loader;
    FreePNGFile();
    MemoryManager::Free(bytes);
    return true;
}

// The bitmap stays the caller's: both LoadFromFile and the capture built-ins delete it afterwards.
// A null bitmap gives a size of 0 by 0.
void CBackground::CreateFromBitmap(IBitmap* bitmap, bool transparent, bool smooth, bool preload, bool keepAlpha)
{
    Clear();
    m_transparent = transparent;
    m_smooth = smooth;
    m_preload = preload;
    m_width = bitmap ? bitmap->GetWidth() : 0;
    m_height = bitmap ? bitmap->GetHeight() : 0;
    // The choice of constructor is what carries keepAlpha; the extra 0 selects the overload that
    // is used when the alpha of the source is to be kept.
    if (keepAlpha)
        m_bitmap = std::make_unique<CBitmap32>(bitmap, transparent, smooth, 0);
    else
        m_bitmap = std::make_unique<CBitmap32>(bitmap, transparent, smooth);
    InitTexture();
}

// Transparent and smooth stay false from Clear; only preload can be chosen, and it must be set
// before InitTexture reads it.
void CBackground::CreateColor(int width, int height, uint32_t colour, bool preload)
{
    Clear();
    m_preload = preload;
    m_width = width;
    m_height = height;
    m_bitmap = std::make_unique<CBitmap32>(width, height, colour);
    InitTexture();
}

void CBackground::CreateGradient(int width, int height, uint32_t colour1, uint32_t colour2, int kind, bool preload)
{
    Clear();
    m_preload = preload;
    m_width = width;
    m_height = height;
    m_bitmap = std::make_unique<CBitmap32>(width, height, colour1, colour2, kind);
    InitTexture();
}

// Works on own bitmaps only. A background fresh from the game file has none, but a copy made by
// Background_Duplicate gets one when its page can be read, hence the wording of the message.
void CBackground::SetAlphaFromBackground(const CBackground* other)
{
    if (!other || !m_bitmap || !other->m_bitmap) {
        dbg_csol->Output("Both bitmaps need to be duplicated first\n");
        return;
    }
    m_bitmap->SetAlphaFromBitmap(other->m_bitmap.get());
    // The alpha was changed in the bitmap alone; drawing would go on with the old texture without
    // this.
    InitTexture();
}

// The bitmap is copied but the page entry is shared, so a copy of a game-file background still
// draws from the same page. Never pass the object itself: Clear would wipe the source before it is
// read. Null just leaves this background empty.
void CBackground::Assign(const CBackground* other)
{
    Clear();
    if (!other) return;
    m_width = other->m_width;
    m_height = other->m_height;
    m_transparent = other->m_transparent;
    m_smooth = other->m_smooth;
    m_preload = other->m_preload;
    m_pTPE = other->m_pTPE;
    if (other->m_bitmap) m_bitmap = std::make_unique<CBitmap32>(*other->m_bitmap);
    InitTexture();
}

// Turns a page-backed background into one with its own bitmap and texture. Until the grab has
// succeeded no field is changed, so on failure it goes on drawing from the page.
bool CBackground::GenerateBitmapData()
{
    if (m_bitmap) return false;
    const KVTPageEntry* entry = m_pTPE;
    TextureSlot* slot = entry ? TextureSlotInUse(entry->tp) : nullptr;
    if (!slot || entry->w <= 0 || entry->h <= 0 || entry->ow <= 0 || entry->oh <= 0) return false;
    uint32_t* grabbed = Graphics::Texture_GrabRect(slot->texture, entry->x, entry->y, entry->w, entry->h);
    if (!grabbed) return false;
    // The picture at its full size, the grabbed rows at the draw offset: the bitmap is as
    // large as the background says it is, so whatever reads it at that size stays inside.
    auto bitmap = std::make_unique<CBitmap32>(entry->ow, entry->oh, 0u);
    uint32_t* pixels = bitmap->GetData()->pixels;
    // Pixels outside the grabbed rectangle are never written below, so they must start as zero to
    // come out transparent.
    std::memset(pixels, 0, size_t(entry->ow) * size_t(entry->oh) * 4);
    for (int y = 0; y < entry->h; ++y) {
        // Moves the row by the draw offset. With ow 16, xoffset 3 and yoffset 4, grabbed pixel (0,
        // 0) lands at (3, 4), index 3 + 16 * 4 = 67. Rows and columns that fall outside the full
        // size are dropped.
        const int ty = y + entry->yoffset;
        if (ty < 0 || ty >= entry->oh) continue;
        for (int x = 0; x < entry->w; ++x) {
            const int tx = x + entry->xoffset;
            if (tx >= 0 && tx < entry->ow)
                pixels[size_t(tx) + size_t(entry->ow) * size_t(ty)] = grabbed[size_t(x) + size_t(entry->w) * size_t(y)];
        }
    }
    MemoryManager::Free(grabbed);
    m_bitmap = std::move(bitmap);
    m_width = entry->ow;
    m_height = entry->oh;
    // Drawing and GetTexture prefer the entry, so it must be dropped for the new texture to be
    // used.
    m_pTPE = nullptr;
    InitTexture();
    return true;
}

// The two results are different kinds of number, a handle made from an entry or a plain texture
// id; -1 means there is neither.
int64_t CBackground::GetTexture() const { return m_pTPE ? TextureHandle_FromEntry(m_pTPE) : m_texture; }

// ---- Drawing ----

void CBackground::DrawSimple(float x, float y) const
{
    if (m_pTPE)
        GR_Texture_Draw_Simple(m_pTPE, x, y);
    else
        GR_Texture_Draw_Simple(m_texture, x, y);
}

// Angles come in degrees and the graphics calls take radians: 90 becomes about 1.5708. The two
// zeros put the origin at the top-left corner.
void CBackground::Draw(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) const
{
    if (m_pTPE)
        GR_Texture_Draw(m_pTPE, 0, 0, x, y, xscale, yscale, angle * kDegToRad, colour, alpha);
    else
        GR_Texture_Draw(m_texture, 0, 0, x, y, xscale, yscale, angle * kDegToRad, colour, alpha);
}

// Turns a target size into scales: a picture 32 wide drawn at w 64 gets xscale 2. The early return
// also keeps an empty background from dividing by zero.
void CBackground::DrawStretched(float x, float y, float w, float h, uint32_t colour, float alpha) const
{
    if (w <= 0 || h <= 0 || m_width <= 0 || m_height <= 0) return;
    const float xscale = w / float(m_width), yscale = h / float(m_height);
    if (m_pTPE)
        GR_Texture_Draw(m_pTPE, 0, 0, x, y, xscale, yscale, 0, colour, alpha);
    else
        GR_Texture_Draw(m_texture, 0, 0, x, y, xscale, yscale, 0, colour, alpha);
}

void CBackground::DrawPart(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                           uint32_t colour, float alpha) const
{
    if (m_pTPE)
        GR_Texture_Draw_Part(m_pTPE, left, top, w, h, x, y, xscale, yscale, 0, colour, alpha);
    else
        GR_Texture_Draw_Part(m_texture, left, top, w, h, x, y, xscale, yscale, 0, colour, alpha);
}

// Unlike DrawPart, it takes an angle and four separate colours.
void CBackground::DrawGeneral(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                              float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const
{
    if (m_pTPE)
        GR_Texture_Draw_Part_Color(m_pTPE, left, top, w, h, x, y, xscale, yscale, angle * kDegToRad, c1, c2, c3, c4,
                                   alpha);
    else
        GR_Texture_Draw_Part_Color(m_texture, left, top, w, h, x, y, xscale, yscale, angle * kDegToRad, c1, c2, c3, c4,
                                   alpha);
}

void CBackground::DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                            float top, float w, float h, uint32_t colour, float alpha) const
{
    if (m_pTPE)
        GR_Texture_Draw_Tiled(m_pTPE, 0, 0, x, y, xscale, yscale, htiled, vtiled, left, top, w, h, colour, alpha);
    else
        GR_Texture_Draw_Tiled(m_texture, 0, 0, x, y, xscale, yscale, htiled, vtiled, left, top, w, h, colour, alpha);
}

// ---- The table ----

void Background_Reset() { s_backgrounds.Clear(); }

// Rebuilds the table from the chunk. It stops at the first bad record and returns false, with the
// backgrounds read before it still in the table.
bool Background_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    Background_Reset();
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const uint32_t record = list.At(i);
        // An offset of 0 marks a missing background. A vacant slot is pushed for it, or every
        // later background would get a number one too low.
        if (record == 0) {
            s_backgrounds.Push(nullptr, nullptr);
            continue;
        }
        auto background = std::make_unique<CBackground>();
        if (!background->LoadFromChunk(file, record)) return false;
        const char* name = file.StringAt(record + kBgName);
        // StringAt hands back just a pointer, so a bad name offset is looked for in the state of
        // the file view.
        if (file.Failed()) return false;
        s_backgrounds.Push(std::move(background), name);
    }
    return true;
}

int Background_Number() { return s_backgrounds.Number(); }

void Background_InitTextures()
{
    s_backgrounds.ForEach([](CBackground& b) { b.InitTexture(); });
}

void Background_FreeTextures()
{
    s_backgrounds.ForEach([](CBackground& b) { b.FreeTexture(); });
}

void Background_Free() { s_backgrounds.FreeItems(); }

// Textures go first; each id is then -1, so destroying the objects doesn't free them twice.
void FINALIZE_Background()
{
    Background_FreeTextures();
    s_backgrounds.Clear();
}

bool Background_Exists(int index) { return s_backgrounds.Exists(index); }
CBackground* Background_Data(int index) { return s_backgrounds.Data(index); }
const char* Background_Name(int index) { return s_backgrounds.Name(index); }
int Background_Find(const char* name) { return s_backgrounds.Find(name); }
void Background_SetName(int index, const char* name) { s_backgrounds.SetName(index, name); }

int64_t Background_GetTexture(int index)
{
    const CBackground* background = Background_Data(index);
    return background ? background->GetTexture() : -1;
}

int Background_AddEmpty() { return s_backgrounds.Append(std::make_unique<CBackground>(), "__newbackground"); }

// Appends an empty background, then loads into it. keepAlpha is the opposite of transparent, so a
// picture loaded with transparent off keeps its own alpha.
int Background_Add(const char* path, bool transparent, bool smooth, bool preload)
{
    char fullName[kResolvedNameSize];
    if (!Resource_ResolveFile(path, fullName)) return -1;
    const int before = s_backgrounds.Number();
    const int index = Background_AddEmpty();
    if (!Background_Data(index)->LoadFromFile(fullName, transparent, smooth, preload, !transparent)) {
        // Takes the appended slot away again: with 7 slots before the call, a failed load leaves
        // 7.
        s_backgrounds.Shrink(before);
        return -1;
    }
    return index;
}

// The index must lie within the table, which is never extended here. A vacant slot gets a new
// object first, as LoadFromFile needs one; an existing background keeps its picture if the load
// fails.
bool Background_Replace(int index, const char* path, bool transparent, bool smooth, bool preload)
{
    char fullName[kResolvedNameSize];
    if (!s_backgrounds.InRange(index) || !Resource_ResolveFile(path, fullName)) return false;
    if (!s_backgrounds.Exists(index)) s_backgrounds.Put(index, std::make_unique<CBackground>());
    return Background_Data(index)->LoadFromFile(fullName, transparent, smooth, preload, !transparent);
}

// Like Background_Add, but with transparent and keepAlpha both on, a pair Background_Add can't
// produce, and smooth always off.
int Background_Add_Alpha(const char* path, bool preload)
{
    char fullName[kResolvedNameSize];
    if (!Resource_ResolveFile(path, fullName)) return -1;
    const int before = s_backgrounds.Number();
    const int index = Background_AddEmpty();
    if (!Background_Data(index)->LoadFromFile(fullName, true, false, preload, true)) {
        s_backgrounds.Shrink(before);
        return -1;
    }
    return index;
}

bool Background_Replace_Alpha(int index, const char* path, bool preload)
{
    char fullName[kResolvedNameSize];
    if (!s_backgrounds.InRange(index) || !Resource_ResolveFile(path, fullName)) return false;
    if (!s_backgrounds.Exists(index)) s_backgrounds.Put(index, std::make_unique<CBackground>());
    return Background_Data(index)->LoadFromFile(fullName, true, false, preload, true);
}

bool Background_Delete(int index) { return s_backgrounds.Delete(index); }

// Assign alone would share the page entry, so GenerateBitmapData then gives the copy its own
// pixels. Its result is ignored: false means the copy already has a bitmap, or still draws from
// the page.
int Background_Duplicate(int index)
{
    const CBackground* source = Background_Data(index);
    if (!source) return -1;
    const int copy = Background_AddEmpty();
    CBackground* background = Background_Data(copy);
    background->Assign(source);
    background->GenerateBitmapData();
    return copy;
}

// Unlike Background_Duplicate, the target goes on sharing the page entry of a game-file source.
bool Background_Assign(int index, int source)
{
    if (!Background_Exists(source) || !s_backgrounds.InRange(index)) return false;
    // Needed, not just quicker: CBackground::Assign clears its target before reading the source,
    // so the picture would be lost.
    if (index == source) return true;
    if (!s_backgrounds.Exists(index)) s_backgrounds.Put(index, std::make_unique<CBackground>());
    Background_Data(index)->Assign(Background_Data(source));
    return true;
}
