// Filling the resource name tables by hand, for tests that need names without a game file.
#include "gamedata/background.h"
#include "gamedata/font.h"
#include "gamedata/object.h"
#include "gamedata/path.h"
#include "gamedata/resource_lookup.h"
#include "gamedata/room.h"
#include "gamedata/sprite.h"
#include "gamedata/timeline.h"

namespace {

ResourceRecords* const kTables[] = {&g_ObjectRecords, &g_SpriteRecords, &g_BackgroundRecords, &g_PathRecords,
                                    &g_FontRecords,   &g_TimeLineRecords, &g_RoomRecords};

}  // namespace

void MinimalResource_Add(eMinimalResource kind, const char* name)
{
    kTables[static_cast<int>(kind)]->Add(name);
}

void MinimalResource_Clear()
{
    for (ResourceRecords* table : kTables) table->Clear();
}
