// Rooms: settings, eight background layers, eight views, tiles and the creation code;
// the stored instance and tile lists that each start of the room instantiates; the save
// records of a room.
//
// Resource rooms sit in the room table (room_table.h) and hold the stored lists; a
// run-time room is a copy made from one (Assign) when the room is entered. The instance
// lists and their operations belong to the runtime's live room (CRunRoom,
// runtime/live_room.h), which extends Clear, Assign and the save records with them; the
// room table makes its rooms through the maker the runtime installs (Room_SetMaker).
#pragma once

#include "foundation/game_file.h"
#include "gamedata/physics_hooks.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCode;
class CPhysicsWorld;
class IBuffer;

constexpr int kRoomLayers = 8;
constexpr int kRoomViews = 8;

class CBackTS {
public:
    void Clear();
    void Serialise(IBuffer* buffer) const;
    void DeSerialise(IBuffer* buffer);

    bool visible = false;
    bool foreground = false;
    int index = -1;
    float x = 0, y = 0;
    bool htiled = true, vtiled = true;
    float hspeed = 0, vspeed = 0;
    float xscale = 1, yscale = 1;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1;
};

class CViewTS {
public:
    // Every setting but surface_id, which is set once when the view is made.
    void Clear();
    void Serialise(IBuffer* buffer) const;
    void DeSerialise(IBuffer* buffer);

    bool visible = false;
    int xview = 0, yview = 0, wview = 640, hview = 480;
    int xport = 0, yport = 0, wport = 640, hport = 480;
    float angle = 0;
    int hborder = 32, vborder = 32;
    int hspeed = -1, vspeed = -1;  // -1: unlimited
    int object = -1;               // object index or instance id to follow
    int surface_id = -1;           // -1: the screen
};

// One live tile: a rectangle of a background drawn at a depth.
struct RTile {
    float x, y;
    int background;
    int left, top, width, height;
    float depth;
    int id;
    float xscale, yscale;
    uint32_t blend;
    float alpha;
    bool visible;

    void Serialise(IBuffer* buffer) const;
    void DeSerialise(IBuffer* buffer);
};

// One instance of a room's stored list, as each start of the room creates it.
struct RRoomInstance {
    int x, y;
    int object;
    int id;
    CCode* code;  // creation code, owned by the stored list; null for none
    float xscale, yscale;
    uint32_t colour;  // blend in the low 24 bits, alpha 0..255 in the top byte
    float angle;
};

// One tile of a room's stored list.
struct RRoomTile {
    int x, y;
    int background;
    int left, top, width, height;
    int depth;
    int id;
    float xscale, yscale;
    uint32_t colour;
};

// The stored lists of a room record: read from the game file or made at run time,
// shared by a resource room and every room copied from it.
class CRoomStorage {
public:
    CRoomStorage();
    ~CRoomStorage();
    CRoomStorage(const CRoomStorage&) = delete;
    CRoomStorage& operator=(const CRoomStorage&) = delete;

    std::vector<RRoomInstance> instances;
    std::vector<RRoomTile> tiles;
    std::vector<std::unique_ptr<CCode>> retiredCodes;  // of records dropped from the list
};

class CRoom {
public:
    CRoom();
    virtual ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Every setting, layer and view back to its default (not the views' surfaces); tiles
    // freed; caption and code text freed, code and record let go.
    virtual void Clear();
    // Fills a cleared room from the ROOM record at `record`; false when the record
    // does not fit the file.
    bool LoadFromChunk(const GameFileView& file, uint32_t record);
    // Makes this freshly constructed room a copy of source; with instantiate, the
    // stored tiles of the source's record come alive in it (and in a live room its
    // stored instances). With live (a room being entered) the instances join their
    // objects' lists and the id table; otherwise (a resource room) it only holds them,
    // and no event or id reaches them.
    virtual void Assign(const CRoom* source, bool instantiate, bool live = true);

    void SetName(const char* name);
    void SetCaption(const char* caption);
    // The creation code's text only, never the code block.
    void SetCode(const char* text);
    const char* GetName() const { return m_pName; }
    const char* GetCaption() const { return m_pCaption; }
    const char* GetCodeText() const { return m_pCodeText; }
    CCode* GetCode() const { return m_pCode.get(); }

    void ScrollBackground();

    // The settings, layers, views and tiles of the save record (a live room writes its
    // instances after them).
    virtual void Serialise(IBuffer* buffer);
    // Reads a save record into a freshly constructed room (tiles keep their saved ids).
    // False when the record is cut short or damaged: what was read so far stays in the
    // room, which its owner then discards.
    virtual bool DeSerialise(IBuffer* buffer);

    // The stored lists: a record of its own for a room made at run time, and the
    // operations that extend them. The adders return the new instance or tile id.
    void CreateWADStorage();
    int AddInstanceToStorage(float x, float y, int object);
    int AddTileToStorage(int background, int left, int top, int width, int height, int x, int y, int depth,
                         float xscale, float yscale, uint32_t colour);
    void ClearStorageInstances();
    void ClearStorageTiles();
    CRoomStorage* GetStorage() const { return m_pRecord.get(); }

    // ---- Tiles (indices are positions in the array) ----
    // Appends a copy with the next tile id; its index.
    int AddTile(const RTile* tile);
    int FindTile(int id);
    int FindTileAt(int x, int y, bool foreground);
    void DeleteTile(int index);
    void DeleteTilesAt(int x, int y, bool foreground);
    void HideTilesDepth(float depth);
    void ShowTilesDepth(float depth);
    void DeleteTilesDepth(float depth);
    void ShiftTilesDepth(float depth, float dx, float dy);
    int FindTileAtDepth(float depth, float x, float y);
    void DeleteTilesAtDepth(float depth, float x, float y);
    void ChangeTilesDepth(float depth, float newdepth);
    // By depth, largest first; equal depths keep their order.
    void SortTiles();
    void ClearTiles();
    int GetTileCount() const { return int(m_tiles.size()); }
    RTile* GetTile(int index) { return index >= 0 && index < GetTileCount() ? &m_tiles[size_t(index)] : nullptr; }

    char* m_pCaption = nullptr;  // managed
    int m_speed = 30;
    int m_width = 640, m_height = 480;
    bool m_persistent = false;
    uint32_t m_colour = 0xC0C0C0;
    bool m_showColour = true;
    CBackTS* m_pBackgrounds[kRoomLayers];
    bool enable_views = false;
    CViewTS* views[kRoomViews];
    char* m_pCodeText = nullptr;     // managed
    std::shared_ptr<CCode> m_pCode;  // the creation code, shared by every copy of the room
    bool m_physics = false;
    int m_gravityX = 0, m_gravityY = 0;
    float m_pixelToMetres = 0;
    std::shared_ptr<CRoomStorage> m_pRecord;
    PhysicsWorldPtr m_pPhysicsWorld;
    std::vector<RTile> m_tiles;
    int m_lastTile = -1;
    char* m_pName = nullptr;  // managed

protected:
    // A count of the save record; the reader refuses one of items of at least `smallest`
    // bytes that the rest of the buffer cannot hold.
    static void WriteCount(IBuffer* buffer, int count);
    static bool ReadCount(IBuffer* buffer, int smallest, int* count);

private:
    template <class Match>
    void DeleteTilesWhere(Match match);
};

// The next instance and tile ids (the counters increased by one).
int Room_NextInstanceId();
int Room_NextTileId();
