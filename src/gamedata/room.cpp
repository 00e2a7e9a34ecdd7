// Rooms: reading the ROOM record, copying and instantiating the tiles, the stored lists
// and the save records.
#include "gamedata/room.h"

#include "foundation/memory_manager.h"
#include "gamedata/background.h"
#include "gamedata/loader.h"
#include "gamedata/object.h"
#include "gamedata/room_table.h"
#include "script/buffer.h"
#include "script/builtin_args.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/vm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

// Typed writes and reads of the save records through the buffer's scratch value.
void PutNumber(IBuffer* b, eBuffer_Type type, double v)
{
    // m_Temp belongs to the buffer and is overwritten by each typed write or read, so nothing may
    // be kept in it between calls.
    b->m_Temp = RValue(v);
    b->Write(type, &b->m_Temp);
}

double GetNumber(IBuffer* b, eBuffer_Type type)
{
    b->Read(type, &b->m_Temp);
    return b->m_Temp.GetReal();
}

void PutInt(IBuffer* b, int v) { PutNumber(b, eBuffer_S32, v); }
// A flag takes four bytes like the other numbers, which the size checks in CRoom::DeSerialise
// count on.
void PutBool(IBuffer* b, bool v) { PutNumber(b, eBuffer_S32, v ? 1 : 0); }
void PutFloat(IBuffer* b, float v) { PutNumber(b, eBuffer_F32, v); }
int GetInt(IBuffer* b) { return Trunc_Int32(GetNumber(b, eBuffer_S32)); }
bool GetBool(IBuffer* b) { return GetNumber(b, eBuffer_S32) != 0; }
float GetFloat(IBuffer* b) { return float(GetNumber(b, eBuffer_F32)); }

// Stores a managed copy of the text in *field: the old block is reused when it is
// large enough; a null text frees it.
void SetText(char*& field, const char* text)
{
    if (!text) {
        MemoryManager::Free(field);
        field = nullptr;
        return;
    }
    // The extra byte is the terminator, which the copy below carries along. A block is never
    // shrunk: a short text put into a long block leaves the block as it was.
    const size_t n = std::strlen(text) + 1;
    if (!field || size_t(MemoryManager::GetSize(field)) < n) {
        MemoryManager::Free(field);
        field = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    }
    std::memcpy(field, text, n);
}

// The size of a background (its page entry's full size for a game-file one), or false.
bool BackgroundSize(int index, int& width, int& height)
{
    const CBackground* background = Background_Data(index);
    if (!background) return false;
    width = background->GetWidth();
    height = background->GetHeight();
    return true;
}

// A code block from a stored code word: a bytecode index (-1 none) or a text offset (0 none).
CCode* CodeFromWord(const GameFileView& file, uint32_t word)
{
    // Index 0 is a real bytecode index here, so only -1 means no code, while for a text offset 0
    // means none. The caller owns the block returned.
    if (g_ScriptEngine.code.g_fCompiledToVM) return int32_t(word) == -1 ? nullptr : new CCode(int32_t(word), false);
    const char* text = file.String(word);
    return text ? new CCode(text, false) : nullptr;
}

// The {count, offsets} list at a stored offset; false when it does not fit the file.
bool RecordList(const GameFileView& file, uint32_t list, uint32_t recordSize, std::vector<uint32_t>& out)
{
    out.clear();
    // A zero list offset counts as an empty list, not as damage.
    if (!list) return true;
    const uint32_t count = file.u32(list);
    // The 64-bit product matters: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
    // pass the test.
    if (!file.Contains(list, 4 + uint64_t(count) * 4)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = file.u32(list + 4 + 4 * i);
        // Checking the whole record here lets the callers read its words without bounds tests of
        // their own. On failure, out may already hold earlier offsets.
        if (!file.Contains(at, recordSize)) return false;
        out.push_back(at);
    }
    return true;
}

}  // namespace

// room_maxid holds the highest id given out, so the counter is raised before it is returned: 100
// becomes 101 and 101 is the new id.
int Room_NextInstanceId() { return ++g_RoomTable.room_maxid; }

// Tiles count separately from instances, so a tile and an instance may carry the same number.
int Room_NextTileId() { return ++g_RoomTable.room_maxtileid; }

// ---- Layers, views and tiles ----

void CBackTS::Clear() { *this = CBackTS(); }

// Writes 13 values of four bytes. DeSerialise must read them in the same order, and kLayers in
// CRoom::DeSerialise must follow any change in their number.
void CBackTS::Serialise(IBuffer* b) const
{
    PutBool(b, visible);
    PutBool(b, foreground);
    PutInt(b, index);
    PutFloat(b, x);
    PutFloat(b, y);
    PutBool(b, htiled);
    PutBool(b, vtiled);
    PutFloat(b, hspeed);
    PutFloat(b, vspeed);
    PutFloat(b, xscale);
    PutFloat(b, yscale);
    PutInt(b, int(blend));
    PutFloat(b, alpha);
}

void CBackTS::DeSerialise(IBuffer* b)
{
    visible = GetBool(b);
    foreground = GetBool(b);
    index = GetInt(b);
    x = GetFloat(b);
    y = GetFloat(b);
    htiled = GetBool(b);
    vtiled = GetBool(b);
    hspeed = GetFloat(b);
    vspeed = GetFloat(b);
    xscale = GetFloat(b);
    yscale = GetFloat(b);
    // Blend goes through a signed number and back; the two casts restore the same bits even when
    // the top bit is set.
    blend = uint32_t(GetInt(b));
    alpha = GetFloat(b);
}

// Resets the view to its defaults except for surface_id, which is carried across the reset.
// CRoom::Assign keeps it in the same way.
void CViewTS::Clear()
{
    const int surface = surface_id;
    *this = CViewTS();
    surface_id = surface;
}

// Writes 16 values of four bytes, the number kViews counts per view. Unlike Clear and Assign, the
// save record does carry surface_id.
void CViewTS::Serialise(IBuffer* b) const
{
    PutBool(b, visible);
    for (int v : {xview, yview, wview, hview, xport, yport, wport, hport}) PutInt(b, v);
    PutFloat(b, angle);
    for (int v : {hborder, vborder, hspeed, vspeed, object, surface_id}) PutInt(b, v);
}

void CViewTS::DeSerialise(IBuffer* b)
{
    visible = GetBool(b);
    for (int* v : {&xview, &yview, &wview, &hview, &xport, &yport, &wport, &hport}) *v = GetInt(b);
    angle = GetFloat(b);
    for (int* v : {&hborder, &vborder, &hspeed, &vspeed, &object, &surface_id}) *v = GetInt(b);
}

// Writes 14 values of four bytes, 56 in all. kTile in CRoom::DeSerialise holds the same size and
// uses it to judge the stored tile count.
void RTile::Serialise(IBuffer* b) const
{
    PutFloat(b, x);
    PutFloat(b, y);
    for (int v : {background, left, top, width, height}) PutInt(b, v);
    PutFloat(b, depth);
    PutInt(b, id);
    PutFloat(b, xscale);
    PutFloat(b, yscale);
    PutInt(b, int(blend));
    PutFloat(b, alpha);
    PutBool(b, visible);
}

void RTile::DeSerialise(IBuffer* b)
{
    x = GetFloat(b);
    y = GetFloat(b);
    for (int* v : {&background, &left, &top, &width, &height}) *v = GetInt(b);
    depth = GetFloat(b);
    id = GetInt(b);
    xscale = GetFloat(b);
    yscale = GetFloat(b);
    blend = uint32_t(GetInt(b));
    alpha = GetFloat(b);
    visible = GetBool(b);
}

CRoomStorage::CRoomStorage() = default;

// The storage owns the creation code its instance records point at. Rooms share a storage after
// Assign, so this runs only when the last holder lets go.
CRoomStorage::~CRoomStorage()
{
    for (RRoomInstance& in : instances) delete in.code;
}

// ---- The room ----

CRoom::CRoom()
{
    // The layer and view objects are made once and live as long as the room; later code overwrites
    // their contents. They must exist before Clear, which goes through both arrays.
    for (CBackTS*& layer : m_pBackgrounds) layer = new CBackTS();
    for (CViewTS*& view : views) view = new CViewTS();
    Clear();
}

// Clear leaves the physics world and the name alone, so both are released here. It also still uses
// the layers and views, so those are deleted after it.
CRoom::~CRoom()
{
    m_pPhysicsWorld.reset();
    Clear();
    MemoryManager::Free(m_pName);
    for (CBackTS* layer : m_pBackgrounds) delete layer;
    for (CViewTS* view : views) delete view;
}

// Returns the settings to their defaults but keeps the name and the physics world.
void CRoom::Clear()
{
    // Freed here rather than forgotten, so that clearing a room in use loses nothing.
    MemoryManager::Free(m_pCaption);
    // The pointer must be null after the free, because SetText looks at the old block to decide
    // whether to reuse it.
    m_pCaption = nullptr;
    m_speed = 30;
    m_width = 640;
    m_height = 480;
    m_persistent = false;
    m_colour = 0xC0C0C0;
    m_showColour = true;
    for (CBackTS* layer : m_pBackgrounds) layer->Clear();
    enable_views = false;
    for (CViewTS* view : views) view->Clear();
    MemoryManager::Free(m_pCodeText);
    m_pCodeText = nullptr;
    m_pCode.reset();
    m_physics = false;
    m_gravityX = m_gravityY = 0;
    m_pixelToMetres = 0;
    // Drops only this room's share of the stored lists; another room holding them keeps them.
    m_pRecord.reset();
    ClearTiles();
}

void CRoom::SetName(const char* name)
{
    MemoryManager::Free(m_pName);
    m_pName = name ? KVStrDup(name) : nullptr;
}

void CRoom::SetCaption(const char* caption) { SetText(m_pCaption, caption); }

void CRoom::SetCode(const char* text) { SetText(m_pCodeText, text); }

// Fills the room from its 88-byte record and the four lists it points to. Instances and tiles go
// into the stored lists only; Assign with instantiate set makes the live tiles. A false return can
// leave the room partly filled.
bool CRoom::LoadFromChunk(const GameFileView& file, uint32_t record)
{
    constexpr uint32_t kRecordSize = 88;
    if (!file.Contains(record, kRecordSize)) return file.Fault("a room record lies outside the file");
    auto word = [&](uint32_t offset) { return file.u32(record + offset); };
    Clear();
    // Clear has just dropped the old storage, and the instance and tile loops below need one to
    // append to.
    m_pRecord = std::make_shared<CRoomStorage>();
    SetName(file.StringAt(record));
    SetCaption(file.StringAt(record + 0x04));
    m_width = int32_t(word(0x08));
    m_height = int32_t(word(0x0C));
    m_speed = int32_t(word(0x10));
    m_persistent = word(0x14) != 0;
    m_colour = word(0x18);
    m_showColour = word(0x1C) != 0;
    if (g_ScriptEngine.code.g_fCompiledToVM) {
        // With bytecode, the word at 0x20 is an index and not a text offset, so it must not be
        // read as a string.
        SetCode("");
    } else {
        SetCode(file.StringAt(record + 0x20));
    }
    m_pCode.reset(CodeFromWord(file, word(0x20)));
    enable_views = word(0x24) != 0;
    m_physics = false;
    // For lower versions these words are not read, and the physics values stay at the zeros set by
    // Clear.
    if (g_Loader.g_wadVersion >= 6) {
        m_physics = word(0x38) != 0;
        m_gravityX = Trunc_Int32(file.f32(record + 0x4C));
        m_gravityY = Trunc_Int32(file.f32(record + 0x50));
        m_pixelToMetres = file.f32(record + 0x54);
        if (m_physics) {
            m_pPhysicsWorld.reset(
                Physics_Hooks().createWorld(m_pixelToMetres, m_speed, float(m_gravityX), float(m_gravityY)));
        }
    }

    std::vector<uint32_t> at;
    if (!RecordList(file, word(0x28), 40, at)) return file.Fault("room %s: its layers run past the file", m_pName);
    // Records beyond kRoomLayers are ignored, and layers without a record keep the defaults from
    // Clear.
    for (size_t i = 0; i < at.size() && i < kRoomLayers; ++i) {
        CBackTS& layer = *m_pBackgrounds[i];
        auto w = [&](uint32_t n) { return int32_t(file.u32(at[i] + 4 * n)); };
        layer.visible = w(0) != 0;
        layer.foreground = w(1) != 0;
        layer.index = w(2);
        layer.x = float(w(3));
        layer.y = float(w(4));
        layer.htiled = w(5) != 0;
        layer.vtiled = w(6) != 0;
        layer.hspeed = float(w(7));
        layer.vspeed = float(w(8));
        layer.blend = 0xFFFFFF;
        layer.alpha = 1;
        int bw = 0, bh = 0;
        // Word 9 asks for the background to be stretched over the room: a 320-wide background in a
        // 640-wide room gets xscale 2. A missing background, or a size of 0, leaves the default
        // scale. The backgrounds must therefore be loaded before the rooms.
        if (w(9) != 0 && BackgroundSize(layer.index, bw, bh)) {
            if (bw > 0) layer.xscale = float(m_width) / float(bw);
            if (bh > 0) layer.yscale = float(m_height) / float(bh);
        }
    }
    if (!RecordList(file, word(0x2C), 56, at)) return file.Fault("room %s: its views run past the file", m_pName);
    for (size_t i = 0; i < at.size() && i < kRoomViews; ++i) {
        CViewTS& view = *views[i];
        auto w = [&](uint32_t n) { return int32_t(file.u32(at[i] + 4 * n)); };
        view.visible = w(0) != 0;
        int* fields[] = {&view.xview,  &view.yview,  &view.wview, &view.hview,   &view.xport,
                         &view.yport,  &view.wport,  &view.hport, &view.hborder, &view.vborder,
                         &view.hspeed, &view.vspeed, &view.object};
        // The array above lists the members in file order: word 0 is the visible flag, and words 1
        // to 13 fill these fields, 14 words or 56 bytes in all.
        for (uint32_t n = 0; n < 13; ++n) *fields[n] = w(n + 1);
        view.angle = 0;
    }
    if (!RecordList(file, word(0x30), 36, at)) return file.Fault("room %s: its instances run past the file", m_pName);
    for (uint32_t r : at) {
        RRoomInstance in;
        in.x = file.s32(r);
        in.y = file.s32(r + 4);
        in.object = file.s32(r + 8);
        in.id = file.s32(r + 12);
        // The pointer passes to the storage with the record pushed below, and the storage's
        // destructor deletes it.
        in.code = CodeFromWord(file, file.u32(r + 16));
        in.xscale = file.f32(r + 20);
        in.yscale = file.f32(r + 24);
        in.colour = file.u32(r + 28);
        in.angle = file.f32(r + 32);
        m_pRecord->instances.push_back(in);
    }
    if (!RecordList(file, word(0x34), 48, at)) return file.Fault("room %s: its tiles run past the file", m_pName);
    for (uint32_t r : at) {
        RRoomTile t;
        int* fields[] = {&t.x, &t.y, &t.background, &t.left, &t.top, &t.width, &t.height, &t.depth, &t.id};
        for (uint32_t n = 0; n < 9; ++n) *fields[n] = file.s32(r + 4 * n);
        t.xscale = file.f32(r + 36);
        t.yscale = file.f32(r + 40);
        t.colour = file.u32(r + 44);
        m_pRecord->tiles.push_back(t);
    }
    // Also reports failures noted by the file view during the reads above, not just the faults
    // returned directly.
    return !file.Failed();
}

// Makes this room a copy of source while keeping its own name; a null source leaves it cleared.
// The source must be another room, since Clear runs before anything is copied. Texts, layers and
// views are copied, but the code block and the stored lists are shared.
void CRoom::Assign(const CRoom* source, bool instantiate, bool live)
{
    Clear();
    if (!source) return;
    SetCaption(source->m_pCaption);
    SetCode(source->m_pCodeText);
    m_width = source->m_width;
    m_height = source->m_height;
    m_speed = source->m_speed;
    m_persistent = source->m_persistent;
    m_colour = source->m_colour;
    m_showColour = source->m_showColour;
    m_pCode = source->m_pCode;
    m_physics = source->m_physics;
    m_gravityX = source->m_gravityX;
    m_gravityY = source->m_gravityY;
    m_pixelToMetres = source->m_pixelToMetres;
    for (int i = 0; i < kRoomLayers; ++i) *m_pBackgrounds[i] = *source->m_pBackgrounds[i];
    enable_views = source->enable_views;
    for (int i = 0; i < kRoomViews; ++i) {
        // The whole-view copy would overwrite this view's surface_id with the source's, so it is
        // saved and put back.
        const int surface = views[i]->surface_id;
        *views[i] = *source->views[i];
        views[i]->surface_id = surface;
    }
    if (source->m_pPhysicsWorld) m_pPhysicsWorld.reset(Physics_Hooks().copyWorld(source->m_pPhysicsWorld.get()));
    // Shared, not copied: an instance or tile later added to the storage through one room appears
    // in the other's lists too.
    m_pRecord = source->m_pRecord;

    if (instantiate && m_pRecord) {
        m_tiles.reserve(m_pRecord->tiles.size());
        // Builds live tiles from the stored ones, with the same ids and all visible. The stored
        // colour is split into blend and alpha: 0x80FF0000 gives blend 0xFF0000 and alpha 128/255,
        // about 0.5.
        for (const RRoomTile& t : m_pRecord->tiles)
            m_tiles.push_back({float(t.x), float(t.y), t.background, t.left, t.top, t.width, t.height, float(t.depth),
                               t.id, t.xscale, t.yscale, t.colour & 0xFFFFFF, float(t.colour >> 24) / 255.0f, true});
    } else {
        // Without instantiation, or without stored lists, the source's live tiles are copied as
        // they now stand.
        m_tiles = source->m_tiles;
    }
}

// Each call adds every layer's speed once, visible or not. The position is not wrapped here.
void CRoom::ScrollBackground()
{
    for (CBackTS* layer : m_pBackgrounds) {
        layer->x += layer->hspeed;
        layer->y += layer->vspeed;
    }
}

// ---- Save records ----

void CRoom::Serialise(IBuffer* b)
{
    // The record written below has no place for a physics world.
    if (m_pPhysicsWorld) Error_Show("ERROR: game_save unavailable for rooms using physics", true);
    // From here on the order is the format, and DeSerialise must read the same sequence. The name,
    // the compiled code and the stored lists are not part of it.
    b->Write(m_pCaption);
    PutInt(b, m_width);
    PutInt(b, m_height);
    PutInt(b, m_speed);
    PutBool(b, m_persistent);
    PutNumber(b, eBuffer_U32, m_colour);
    PutBool(b, m_showColour);
    b->Write(m_pCodeText);
    for (CBackTS* layer : m_pBackgrounds) layer->Serialise(b);
    PutBool(b, enable_views);
    for (CViewTS* view : views) view->Serialise(b);
    WriteCount(b, GetTileCount());
    for (const RTile& t : m_tiles) t.Serialise(b);
}

void CRoom::WriteCount(IBuffer* b, int count) { PutInt(b, count); }

// Here smallest is the fewest bytes one entry can take: with 56, a count of 10 needs 560 bytes
// left. The 64-bit product keeps a count such as 100,000,000 from overflowing and slipping
// through.
bool CRoom::ReadCount(IBuffer* b, int smallest, int* count)
{
    // Counts come from outside: a count the rest of the buffer cannot hold is damaged.
    if (b->Remaining() < 4) return false;
    *count = GetInt(b);
    return *count >= 0 && int64_t(*count) * smallest <= b->Remaining();
}

// Reads what Serialise wrote, checking the remaining size before each part. A false return comes
// after some members may already be replaced, so the room is then a mix of old and new values.
bool CRoom::DeSerialise(IBuffer* b)
{
    // Sizes of the fixed parts, so that a record cut short is refused rather than read as zeros.
    constexpr int kNumbers = 6 * 4, kLayers = kRoomLayers * 13 * 4, kViews = 4 + kRoomViews * 16 * 4;
    // Must equal the bytes RTile::Serialise writes: 14 values of four bytes.
    constexpr int kTile = 14 * 4;
    auto fits = [&](int64_t bytes) { return bytes <= b->Remaining(); };
    if (!fits(1)) return false;
    MemoryManager::Free(m_pCaption);
    m_pCaption = b->ReadString();
    // Each fixed part is checked only once the text before it has been read, because the length of
    // a text is not known in advance.
    if (!fits(kNumbers)) return false;
    m_width = GetInt(b);
    m_height = GetInt(b);
    m_speed = GetInt(b);
    m_persistent = GetBool(b);
    // Goes through 64 bits because an unsigned colour can exceed the largest signed 32-bit number.
    m_colour = uint32_t(Trunc_Int64(GetNumber(b, eBuffer_U32)));
    m_showColour = GetBool(b);
    if (!fits(1)) return false;
    MemoryManager::Free(m_pCodeText);
    m_pCodeText = b->ReadString();
    if (!fits(kLayers + kViews)) return false;
    for (CBackTS* layer : m_pBackgrounds) layer->DeSerialise(b);
    enable_views = GetBool(b);
    for (CViewTS* view : views) view->DeSerialise(b);

    int tiles = 0;
    if (!ReadCount(b, kTile, &tiles)) return false;
    // The old tiles are dropped only once the new count has passed its check.
    m_tiles.clear();
    m_tiles.reserve(size_t(tiles));
    for (int i = 0; i < tiles; ++i) {
        RTile t;
        t.DeSerialise(b);
        m_tiles.push_back(t);
    }
    return true;
}

// ---- Stored lists ----

void CRoom::CreateWADStorage() { m_pRecord = std::make_shared<CRoomStorage>(); }

// Adds to the stored list, not to a running room, and returns the new id. The storage is made on
// first use. The instance starts with no creation code, scale 1, angle 0 and colour 0xFFFFFFFF.
int CRoom::AddInstanceToStorage(float x, float y, int object)
{
    if (!m_pRecord) CreateWADStorage();
    const int id = Room_NextInstanceId();
    m_pRecord->instances.push_back({Trunc_Int32(x), Trunc_Int32(y), object, id, nullptr, 1, 1, 0xFFFFFFFF, 0});
    return id;
}

// Adds a stored tile and returns its id; m_tiles is untouched until Assign instantiates the list.
// The top byte of colour becomes the alpha there, so 0x00FFFFFF would give a fully transparent
// tile.
int CRoom::AddTileToStorage(int background, int left, int top, int width, int height, int x, int y, int depth,
                            float xscale, float yscale, uint32_t colour)
{
    if (!m_pRecord) CreateWADStorage();
    const int id = Room_NextTileId();
    m_pRecord->tiles.push_back({x, y, background, left, top, width, height, depth, id, xscale, yscale, colour});
    return id;
}

void CRoom::ClearStorageInstances()
{
    if (!m_pRecord) return;
    // The dropped records' creation code stays with the list: instances made from them
    // may still point at it.
    for (RRoomInstance& in : m_pRecord->instances)
        if (in.code) m_pRecord->retiredCodes.emplace_back(in.code);
    // The records hold plain pointers, so clearing them deletes no code. With the records gone,
    // the storage's destructor cannot delete the retired blocks a second time.
    m_pRecord->instances.clear();
}

// Tile records own nothing, so they are simply dropped. Live tiles stay, and the id counter is not
// set back.
void CRoom::ClearStorageTiles()
{
    if (m_pRecord) m_pRecord->tiles.clear();
}
