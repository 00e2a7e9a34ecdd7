// Filling the resource tables by hand, for tests that need names without a game file:
// objects and rooms are made in their real tables, the kinds still minimal keep names.
#include "gamedata/background.h"
#include "gamedata/font.h"
#include "gamedata/object.h"
#include "gamedata/resource_lookup.h"
#include "gamedata/room_table.h"
#include "gamedata/sprite.h"

namespace {

ResourceRecords* Records(eMinimalResource kind)
{
    switch (kind) {
    case eMinimalResource::Sprite: return &g_SpriteRecords;
    case eMinimalResource::Background: return &g_BackgroundRecords;
    case eMinimalResource::Font: return &g_FontRecords;
    default: return nullptr;
    }
}

}  // namespace

void MinimalResource_Add(eMinimalResource kind, const char* name)
{
    if (kind == eMinimalResource::Object)
        Object_Data(Object_Add())->SetName(name);
    else if (kind == eMinimalResource::Room)
        g_RoomNames[size_t(Room_Add())] = name ? name : "";
    else if (ResourceRecords* records = Records(kind))
        records->Add(name);
}

void MinimalResource_Clear()
{
    Object_Init();
    Room_Init();
    for (auto kind : {eMinimalResource::Sprite, eMinimalResource::Background, eMinimalResource::Font})
        Records(kind)->Clear();
}
