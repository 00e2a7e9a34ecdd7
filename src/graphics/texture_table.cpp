// The texture table: ids are slots, freed slots are reused first.
#include "graphics/texture_table.h"

#include "graphics/bitmap32.h"
#include "graphics/graphics.h"
#include "graphics/surface.h"
#include "graphics/texture.h"

#include "foundation/memory_manager.h"

// Creators obtain a Texture from Graphics and hand it to NewSlot, which claims a slot and records
// the picture size beside the reciprocal of the texture size. Later calls resolve the id through
// TextureSlotInUse, so an id that is out of range or freed ends in a null, false or neutral
// result. The array holds pointers and each slot is a block of its own, so a TextureSlot pointer
// stays valid when the array grows. At shutdown the textures have to be released before the slots
// that point to them.
TextureSlot** tex_textures = nullptr;
int tex_numb = 0;

namespace {
// A size of 0 or less gives 0 instead of a division by zero; 128 gives 0.0078125.
float Reciprocal(int n) { return n > 0 ? 1.0f / static_cast<float>(n) : 0.0f; }

// Picture and texture size come separately because the picture may fill only part of the texture:
// 100 pixels in a texture 128 wide keep width 100 and uScale 1/128.
int NewSlot(Texture* texture, int w, int h, int textureWidth, int textureHeight)
{
    int id = AllocTexture();
    TextureSlot* slot = tex_textures[id];
    slot->texture = texture;
    slot->width = w;
    slot->height = h;
    slot->uScale = Reciprocal(textureWidth);
    slot->vScale = Reciprocal(textureHeight);
    slot->inUse = true;
    return id;
}

// Frees the slot memory only. Textures still held by slots must be released first, as
// GR_Texture_End does.
void FreeSlots()
{
    for (int i = 0; i < tex_numb; ++i) MemoryManager::Free(tex_textures[i]);
    MemoryManager::Free(tex_textures);
    tex_textures = nullptr;
    tex_numb = 0;
}
}  // namespace

TextureSlot* TextureSlotInUse(int id)
{
    if (id < 0 || id >= tex_numb || tex_textures[id] == nullptr || !tex_textures[id]->inUse) return nullptr;
    return tex_textures[id];
}

// The slot comes back unclaimed: until the caller sets inUse, as NewSlot does, a further search
// can return the same id.
int AllocTexture()
{
    for (int i = 0; i < tex_numb; ++i)
        if (!tex_textures[i]->inUse) return i;
    tex_textures = static_cast<TextureSlot**>(
        MemoryManager::ReAlloc(tex_textures, sizeof(TextureSlot*) * (tex_numb + 1), __FILE__, __LINE__, true));
    tex_textures[tex_numb] =
        static_cast<TextureSlot*>(MemoryManager::Alloc(sizeof(TextureSlot), __FILE__, __LINE__, true));
    return tex_numb++;
}

int GR_Texture_Create_Empty(int w, int h, bool renderTarget)
{
    Texture* texture = Graphics::CreateTexture(w, h, 1, renderTarget ? eTextureFlags_RenderTarget : eTextureFlags_None,
                                               eTextureFormat_RGBA8);
    return NewSlot(texture, w, h, texture->width, texture->height);
}

int GR_Texture_Create(unsigned char* blob, unsigned size, bool, bool scalable)
{
    ImageInfo info;
    Texture* texture = Graphics::CreateTextureFromFile(blob, size, &info, eTextureFormat_RGBA8, scalable);
    // The decoded size serves as both picture and texture size, so the covered fraction comes out
    // as 1.
    return NewSlot(texture, info.width, info.height, info.width, info.height);
}

int GR_Texture_Create_From_File(unsigned char* blob, unsigned size)
{
    return GR_Texture_Create(blob, size, false, false);
}

int GR_Texture_Create_And_Fill(int w, int h, unsigned char* data, unsigned length)
{
    ImageInfo info;
    Texture* texture = nullptr;
    // The product is taken in 64 bits so that a large size cannot wrap into a false match. For 2
    // by 2, a length of 16 means raw pixels; another length goes to the image decoder.
    if (w > 0 && h > 0 && static_cast<uint64_t>(length) == static_cast<uint64_t>(w) * h * 4)
        texture = Graphics::CreateTextureFromData(data, w, h, &info, eTextureFormat_RGBA8);
    else
        texture = Graphics::CreateTextureFromFile(data, length, &info, eTextureFormat_RGBA8, false);
    return NewSlot(texture, w, h, texture->width, texture->height);
}

int GR_Texture_Create_Direct(const CBitmap32* bitmap)
{
    if (bitmap == nullptr || !bitmap->Exists() || bitmap->Pixels() == nullptr || bitmap->GetWidth() <= 0 ||
        bitmap->GetHeight() <= 0)
        return -1;
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    return GR_Texture_Create_And_Fill(w, h, reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(bitmap->Pixels())),
                                      unsigned(w) * unsigned(h) * 4);
}

int GR_Texture_Add(Texture* texture, int w, int h) { return NewSlot(texture, w, h, w, h); }

int GR_Texture_Create_Bytes(int w, int h, DynamicArrayOfByte* alphas)
{
    if (w <= 0 || h <= 0) return -1;
    size_t count = static_cast<size_t>(w) * h;
    auto* pixels = static_cast<uint32_t*>(MemoryManager::Alloc(count * 4, __FILE__, __LINE__, false));
    for (size_t i = 0; i < count; ++i) {
        // Bytes missing from a short array count as transparent.
        uint32_t alpha = (alphas != nullptr && i < static_cast<size_t>(alphas->length)) ? alphas->items[i] : 0;
        // White in the low three bytes and alpha in the top one: an alpha of 0x80 gives
        // 0x80FFFFFF.
        pixels[i] = 0x00FFFFFFu | alpha << 24;
    }
    int id = GR_Texture_Create_Empty(w, h, false);
    // The pixel buffer is scratch memory, freed whether or not the copy worked; a failed copy also
    // gives the slot back.
    bool copied = Graphics::CopySurface(tex_textures[id]->texture, 0, w, h, pixels);
    MemoryManager::Free(pixels);
    if (!copied) {
        GR_Texture_Free(id);
        return -1;
    }
    return id;
}

bool GR_Texture_Fill(int id, TDWordArray* pixels)
{
    TextureSlot* slot = TextureSlotInUse(id);
    if (slot == nullptr || pixels == nullptr) return false;
    // The array must hold the whole picture.
    if (static_cast<int64_t>(pixels->length) < static_cast<int64_t>(slot->width) * slot->height) return false;
    return Graphics::CopySurface(slot->texture, 0, slot->width, slot->height, pixels->items);
}

// The slot block stays in the table for AllocTexture to hand out again. With inUse cleared, a
// second free of the id does nothing until the id is reused.
void GR_Texture_Free(int id)
{
    TextureSlot* slot = TextureSlotInUse(id);
    if (slot == nullptr) return;
    Graphics::FreeTexture(slot->texture);
    slot->texture = nullptr;
    slot->inUse = false;
}

bool GR_Texture_Exists(int id) { return TextureSlotInUse(id) != nullptr; }

Texture* GR_Texture_Get_Surface(int id)
{
    TextureSlot* slot = TextureSlotInUse(id);
    return slot ? slot->texture : nullptr;
}

// A picture 100 wide in a texture 128 wide gives 100 / 128 = 0.78125.
float GR_Texture_Get_Width(int id)
{
    TextureSlot* slot = TextureSlotInUse(id);
    return slot ? static_cast<float>(slot->width) * slot->uScale : 1.0f;
}

float GR_Texture_Get_Height(int id)
{
    TextureSlot* slot = TextureSlotInUse(id);
    return slot ? static_cast<float>(slot->height) * slot->vScale : 1.0f;
}

void GR_Texture_Set(int id)
{
    TextureSlot* slot = TextureSlotInUse(id);
    // An id not in use passes null on, so the texture set by an earlier call is replaced here too.
    Graphics::SetTexture(0, slot ? slot->texture : nullptr);
}

void GR_Texture_Preload(int id)
{
    if (TextureSlot* slot = TextureSlotInUse(id)) Graphics::PreLoadTexture(slot->texture);
}

void GR_Texture_Set_Priority(int id, int priority)
{
    if (TextureSlot* slot = TextureSlotInUse(id)) Graphics::SetTexturePriority(slot->texture, priority);
}

void GR_Texture_Init() { FreeSlots(); }

void GR_Texture_End()
{
    // Textures go first, since FreeSlots discards the table's pointers to them.
    for (int i = 0; i < tex_numb; ++i)
        if (tex_textures[i]->inUse) Graphics::FreeTexture(tex_textures[i]->texture);
    FreeSlots();
}

void FINALIZE_Graphics_Texture() { GR_Texture_End(); }

void Graphics::TextureFlush()
{
    // A surface without its GL objects has lost its picture and its framebuffer.
    GR_Surface_FreeAll();
    // The walk covers the linked list, not the table, so it also reaches textures without a slot.
    // next is read after FlushTexture returns, so that call must leave the texture allocated and
    // linked.
    for (Texture* texture = Texture::ms_pFirst; texture != nullptr; texture = texture->next) FlushTexture(texture);
}
