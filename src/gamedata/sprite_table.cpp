// The table of sprites with their names: loading the chunk, lookups, and the operations
// that add, replace, copy and delete sprites while the game runs.
#include "gamedata/sprite.h"

#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/resource_files.h"
#include "gamedata/resource_builtins.h"
#include "gamedata/resource_slots.h"
#include "graphics/png_decode.h"
#include "library/ds_map.h"

#include <climits>
#include <cstring>

// Holds the sprites by index and keeps g_NumberOfSprites as a copy of the slot count for code that
// reads the global. Operations that change a sprite while the game runs finish through Changed,
// which marks the instances using that index. Adding from a file appends an empty sprite, loads
// into it and shrinks the table again on failure. An address instead goes to the download hook,
// and ASYNCFunc_SpriteAdd later fills the slot that was reserved for it.
int g_NumberOfSprites = 0;
// The start area is so wide that sprites at ordinary positions pass the area test until other
// limits are written. A quarter of the int range also leaves room for arithmetic: right minus left
// is 1073741823, which still fits in an int.
tagKVRECT g_roomExtents = {INT_MIN / 4, INT_MIN / 4, INT_MAX / 4, INT_MAX / 4};

namespace {
// A slot may be empty while its index stays in range, which is why InRange and Exists are asked
// separately below.
ResourceSlots<CSprite> s_sprites;

void SyncCount() { g_NumberOfSprites = s_sprites.Number(); }

// What changed the sprite in a slot (or the slot) answers `result` after the instances
// that use it are told.
template <class T>
T Changed(int index, T result)
{
    // The caller's expression for result has been evaluated before this line runs, so the change
    // to the sprite is already done when the instances are marked. They are marked for a false
    // result too.
    MarkInstancesAsDirty(index);
    return result;
}
}  // namespace

void Sprite_Reset()
{
    s_sprites.Clear();
    SyncCount();
}

bool Sprite_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    Sprite_Reset();
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const uint32_t record = list.At(i);
        // An offset of 0 stands for an empty slot. It is pushed all the same so that later sprites
        // keep their indices: offsets A, 0, B put sprites at 0 and 2.
        if (record == 0) {
            s_sprites.Push(nullptr, nullptr);
            continue;
        }
        auto sprite = std::make_unique<CSprite>();
        if (!sprite->LoadFromChunk(file, record)) return false;
        const char* name = file.StringAt(record);
        // Reading the name can also fail, and the file view remembers that, so it is checked
        // before the name is stored.
        if (file.Failed()) return false;
        s_sprites.Push(std::move(sprite), name);
    }
    SyncCount();
    return true;
}

int Sprite_Number() { return s_sprites.Number(); }

void Sprite_InitTextures()
{
    s_sprites.ForEach([](CSprite& s) {
        s.InitTexture();
        s.InitLocalTPE();
    });
}

void Sprite_FreeTextures()
{
    s_sprites.ForEach([](CSprite& s) { s.FreeTexture(); });
}

void Sprite_Free()
{
    s_sprites.FreeItems();
    SyncCount();
}

void FINALIZE_Sprite_Main()
{
    // The textures must go first: after Clear there are no sprites left to visit.
    Sprite_FreeTextures();
    s_sprites.Clear();
    SyncCount();
}

bool Sprite_Exists(int index) { return s_sprites.Exists(index); }
CSprite* Sprite_Data(int index) { return s_sprites.Data(index); }
const char* Sprite_Name(int index) { return s_sprites.Name(index); }
int Sprite_Find(const char* name) { return s_sprites.Find(name); }
void Sprite_SetName(int index, const char* name) { s_sprites.SetName(index, name); }

int64_t Sprite_GetTexture(int index, int subimage)
{
    const CSprite* sprite = Sprite_Data(index);
    return sprite ? sprite->GetTexture(subimage) : -1;
}

int Sprite_AddEmpty()
{
    const int index = s_sprites.Append(std::make_unique<CSprite>(), "__newsprite");
    SyncCount();
    return Changed(index, index);
}

bool Sprite_Delete(int index) { return Changed(index, s_sprites.Delete(index)); }

int Sprite_Duplicate(int index)
{
    const CSprite* source = Sprite_Data(index);
    // Leaving before Sprite_AddEmpty means that a missing source adds no slot.
    if (!source) return -1;
    const int copy = Sprite_AddEmpty();
    CSprite* sprite = Sprite_Data(copy);
    sprite->Assign(source);
    // A game-file sprite becomes a run-time one with pixels and textures of its own.
    if (sprite->FrameBitmapCount() == 0 && sprite->BorrowsPageEntries() && sprite->GenerateBitmapData()) {
        // Reached only after GenerateBitmapData has succeeded. The borrowed entries are dropped no
        // earlier, so when no pixels can be made the copy still has the entries it got from
        // Assign.
        sprite->DropBorrowedPageEntries();
        sprite->InitTexture();
        sprite->InitLocalTPE();
    }
    return Changed(copy, copy);
}

bool Sprite_Assign(int index, int source)
{
    // The source must hold a sprite, but the target need only be in range: an empty slot gets a
    // new sprite two lines below.
    if (!Sprite_Exists(source) || !s_sprites.InRange(index)) return false;
    // Assigning a sprite to itself changes nothing, so no instances are marked.
    if (index == source) return true;
    if (!s_sprites.Exists(index)) s_sprites.Put(index, std::make_unique<CSprite>());
    Sprite_Data(index)->Assign(Sprite_Data(source));
    return Changed(index, true);
}

namespace {
// The starting hook does nothing, so Sprite_Add can be called with an address before another hook
// is set; the sprite then simply stays empty.
SpriteDownloadHook g_SpriteDownload = [](const char*, const SpriteDownload&) {};
}  // namespace

// Returns the hook that was in place, so that a caller can put it back later.
SpriteDownloadHook Sprite_SetDownloadHook(SpriteDownloadHook hook)
{
    SpriteDownloadHook previous = g_SpriteDownload;
    g_SpriteDownload = hook;
    return previous;
}

int Sprite_Add(const char* path, int frames, bool precise, bool transparent, bool smooth, bool preload, int xorigin,
               int yorigin)
{
    if (path == nullptr) return -1;
    if (HTTP_IsAddress(path)) {
        // The sprite exists, empty, from now on; its frames come with event 60.
        const int index = Sprite_AddEmpty();
        // The request carries the reserved index so that the arriving data can find its slot. The
        // options are packed as bits: precise and smooth together give 1 + 4 = 5, and
        // ASYNCFunc_SpriteAdd takes them apart with the same values.
        g_SpriteDownload(
            path, SpriteDownload{index, frames, xorigin, yorigin,
                                 (precise ? 1 : 0) | (transparent ? 2 : 0) | (smooth ? 4 : 0) | (preload ? 8 : 0)});
        return index;
    }
    // The count is noted before the append so that a failure can undo it: a table of 7 grows to 8
    // and is shrunk back to 7.
    const int before = s_sprites.Number();
    const int index = Sprite_AddEmpty();
    char fullName[kResolvedNameSize];
    // The order matters: fullName is read by the loader only if the path was resolved.
    if (!Resource_ResolveFile(path, fullName) ||
        !Sprite_Data(index)->LoadFromFile(fullName, frames, precise, transparent, smooth, preload, xorigin, yorigin,
                                          !transparent)) {
        s_sprites.Shrink(before);
        SyncCount();
        return -1;
    }
    return Changed(index, index);
}

bool Sprite_Replace(int index, const char* path, int frames, bool precise, bool transparent, bool smooth, bool preload,
                    int xorigin, int yorigin)
{
    if (!s_sprites.InRange(index)) return false;
    char fullName[kResolvedNameSize];
    // The path is resolved before an empty slot is filled, so a file that cannot be found leaves
    // the table as it was. A file that is found but fails to load still marks the instances, since
    // the loader has worked on the sprite by then.
    if (!Resource_ResolveFile(path, fullName)) return false;
    if (!s_sprites.Exists(index)) s_sprites.Put(index, std::make_unique<CSprite>());
    return Changed(index, Sprite_Data(index)->LoadFromFile(fullName, frames, precise, transparent, smooth, preload,
                                                           xorigin, yorigin, !transparent));
}

int Sprite_Add_Alpha(const char* path, int frames, bool precise, bool preload, int xorigin, int yorigin)
{
    char fullName[kResolvedNameSize];
    if (!Resource_ResolveFile(path, fullName)) return -1;
    const int before = s_sprites.Number();
    const int index = Sprite_AddEmpty();
    // Transparent and the last argument are both true here, a pair that Sprite_Add cannot produce
    // because it passes the opposite of transparent as the last one. Smooth is fixed at false.
    if (!Sprite_Data(index)->LoadFromFile(fullName, frames, precise, true, false, preload, xorigin, yorigin, true)) {
        s_sprites.Shrink(before);
        SyncCount();
        return -1;
    }
    return Changed(index, index);
}

bool Sprite_Replace_Alpha(int index, const char* path, int frames, bool precise, bool preload, int xorigin, int yorigin)
{
    if (!s_sprites.InRange(index)) return false;
    char fullName[kResolvedNameSize];
    if (!Resource_ResolveFile(path, fullName)) return false;
    if (!s_sprites.Exists(index)) s_sprites.Put(index, std::make_unique<CSprite>());
    return Changed(index, Sprite_Data(index)->LoadFromFile(fullName, frames, precise, true, false, preload, xorigin,
                                                           yorigin, true));
}

int ASYNCFunc_SpriteAdd(const char* url, const SpriteDownload& request, const void* data, int length, int* mapOut)
{
    const bool precise = request.flags & 1, transparent = request.flags & 2, smooth = request.flags & 4;
    bool loaded = false;
    if (data != nullptr && length > 0) {
        int w = 0, h = 0;
        // The slot is looked up again by index, since the sprite may have been deleted or replaced
        // between request and arrival.
        if (CSprite* sprite = Sprite_Data(request.index)) {
            loaded = sprite->LoadFromPNGData(data, length, request.frames, precise, transparent, smooth,
                                             request.xorigin, request.yorigin, !transparent);
            MarkInstancesAsDirty(request.index);
        } else  // the slot was deleted meanwhile: nothing to load, but the image is told as it is
            loaded = ReadPNGSize(static_cast<const unsigned char*>(data), length, &w, &h);
    }
    // Data that arrived but does not decode is no image: status -1, as when none arrived.
    const int map = CreateDsMap(3, "filename", 0.0, url ? url : "", "id", double(request.index), nullptr, "status",
                                loaded ? 0.0 : -1.0, nullptr);
    // The map is created in any case; mapOut may be null when the caller does not want its id.
    if (mapOut) *mapOut = map;
    return 60;
}
