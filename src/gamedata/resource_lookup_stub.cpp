// Minimal resource name tables until the sprite, background, path, font,
// timeline, object and room units land; each of those replaces its functions
// here. Without a game every lookup answers "not found".
#include "gamedata/resource_lookup.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_tables[7];

std::vector<std::string>& Table(eMinimalResource kind)
{
    return g_tables[static_cast<int>(kind)];
}

int Find(eMinimalResource kind, const char* name)
{
    const auto& table = Table(kind);
    for (size_t i = 0; i < table.size(); ++i)
        if (name && table[i] == name) return static_cast<int>(i);
    return -1;
}

const char* Name(eMinimalResource kind, int index)
{
    const auto& table = Table(kind);
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return "<undefined>";
    return table[index].c_str();
}

}  // namespace

void MinimalResource_Add(eMinimalResource kind, const char* name)
{
    Table(kind).emplace_back(name);
}

void MinimalResource_Clear()
{
    for (auto& table : g_tables) table.clear();
}

int Object_Find(const char* name) { return Find(eMinimalResource::Object, name); }
bool Object_Exists(int index)
{
    return index >= 0 && static_cast<size_t>(index) < Table(eMinimalResource::Object).size();
}
const char* Object_Name(int index) { return Name(eMinimalResource::Object, index); }
int Sprite_Find(const char* name) { return Find(eMinimalResource::Sprite, name); }
int Background_Find(const char* name) { return Find(eMinimalResource::Background, name); }
int Path_Find(const char* name) { return Find(eMinimalResource::Path, name); }
int Font_Find(const char* name) { return Find(eMinimalResource::Font, name); }
int TimeLine_Find(const char* name) { return Find(eMinimalResource::TimeLine, name); }
const char* TimeLine_Name(int index) { return Name(eMinimalResource::TimeLine, index); }
int Room_Find(const char* name) { return Find(eMinimalResource::Room, name); }
