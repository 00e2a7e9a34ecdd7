// Filling the resource tables by hand, for tests that need names without a game file:
// every kind is made in its real table, named as given.
#include "gamedata/background.h"
#include "gamedata/font.h"
#include "gamedata/object.h"
#include "gamedata/resource_lookup.h"
#include "gamedata/room_table.h"
#include "gamedata/sprite.h"

void MinimalResource_Add(eMinimalResource kind, const char* name)
{
    switch (kind) {
    case eMinimalResource::Object: Object_Data(Object_Add())->SetName(name); break;
    case eMinimalResource::Room: g_RoomNames[size_t(Room_Add())] = name ? name : ""; break;
    case eMinimalResource::Sprite: Sprite_SetName(Sprite_AddEmpty(), name); break;
    case eMinimalResource::Background: Background_SetName(Background_AddEmpty(), name); break;
    case eMinimalResource::Font: Font_SetName(Font_Add(nullptr, 12, false, false, 32, 128), name); break;
    }
}

void MinimalResource_Clear()
{
    Object_Reset();
    Room_Reset();
    Sprite_Reset();
    Background_Reset();
    Font_Reset();
}
