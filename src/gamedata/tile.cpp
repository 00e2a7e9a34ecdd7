// The tile operations of rooms: appending, finding by id, position and depth, removal,
// layer changes and the depth sort before drawing.
#include "gamedata/room.h"

#include <algorithm>

namespace {

// The half-open room rectangle of a tile.
bool Contains(const RTile& t, float px, float py)
{
    return t.x <= px && px < t.x + float(t.width) * t.xscale && t.y <= py && py < t.y + float(t.height) * t.yscale;
}

bool ContainsClosed(const RTile& t, float px, float py)
{
    return t.x <= px && px <= t.x + float(t.width) * t.xscale && t.y <= py && py <= t.y + float(t.height) * t.yscale;
}

}  // namespace

template <class Match>
void CRoom::DeleteTilesWhere(Match match)
{
    m_tiles.erase(std::remove_if(m_tiles.begin(), m_tiles.end(), match), m_tiles.end());
}

int CRoom::AddTile(const RTile* tile)
{
    // The array grows ten tiles at a time.
    if (m_tiles.size() == m_tiles.capacity()) m_tiles.reserve(m_tiles.size() + 10);
    m_tiles.push_back(*tile);
    m_tiles.back().id = Room_NextTileId();
    m_lastTile = GetTileCount() - 1;
    return m_lastTile;
}

int CRoom::FindTile(int id)
{
    if (m_lastTile >= 0 && m_lastTile < GetTileCount() && m_tiles[size_t(m_lastTile)].id == id) return m_lastTile;
    for (int i = 0; i < GetTileCount(); ++i)
        if (m_tiles[size_t(i)].id == id) return m_lastTile = i;
    return -1;
}

int CRoom::FindTileAt(int x, int y, bool foreground)
{
    for (int i = 0; i < GetTileCount(); ++i) {
        const RTile& t = m_tiles[size_t(i)];
        if ((foreground ? t.depth < 0 : t.depth >= 0) && Contains(t, float(x), float(y))) return i;
    }
    return -1;
}

void CRoom::DeleteTile(int index)
{
    if (index >= 0 && index < GetTileCount()) m_tiles.erase(m_tiles.begin() + index);
}

void CRoom::DeleteTilesAt(int x, int y, bool foreground)
{
    // Depth 0 counts for both kinds here.
    DeleteTilesWhere([&](const RTile& t) {
        return (foreground ? t.depth <= 0 : t.depth >= 0) && ContainsClosed(t, float(x), float(y));
    });
}

void CRoom::HideTilesDepth(float depth)
{
    for (RTile& t : m_tiles)
        if (t.depth == depth) t.visible = false;
}

void CRoom::ShowTilesDepth(float depth)
{
    for (RTile& t : m_tiles)
        if (t.depth == depth) t.visible = true;
}

void CRoom::DeleteTilesDepth(float depth)
{
    DeleteTilesWhere([&](const RTile& t) { return t.depth == depth; });
}

void CRoom::ShiftTilesDepth(float depth, float dx, float dy)
{
    for (RTile& t : m_tiles)
        if (t.depth == depth) {
            t.x += dx;
            t.y += dy;
        }
}

int CRoom::FindTileAtDepth(float depth, float x, float y)
{
    for (int i = 0; i < GetTileCount(); ++i)
        if (m_tiles[size_t(i)].depth == depth && Contains(m_tiles[size_t(i)], x, y)) return i;
    return -1;
}

void CRoom::DeleteTilesAtDepth(float depth, float x, float y)
{
    DeleteTilesWhere([&](const RTile& t) { return t.depth == depth && Contains(t, x, y); });
}

void CRoom::ChangeTilesDepth(float depth, float newdepth)
{
    for (RTile& t : m_tiles)
        if (t.depth == depth) t.depth = newdepth;
}

void CRoom::SortTiles()
{
    auto deeper = [](const RTile& a, const RTile& b) { return a.depth > b.depth; };
    // Usually already in order between drawings: one pass finds that.
    if (std::is_sorted(m_tiles.begin(), m_tiles.end(), deeper)) return;
    // An insertion sort: stable, and sound for any depth a script sets (NaN included).
    for (size_t i = 1; i < m_tiles.size(); ++i) {
        const RTile tile = m_tiles[i];
        size_t j = i;
        for (; j > 0 && deeper(tile, m_tiles[j - 1]); --j) m_tiles[j] = m_tiles[j - 1];
        m_tiles[j] = tile;
    }
}

void CRoom::ClearTiles()
{
    std::vector<RTile>().swap(m_tiles);
    m_lastTile = -1;
}
