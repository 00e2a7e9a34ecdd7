// Everything the chunk walk and the header pass hand chunks to (loader internals).
#pragma once

#include "audio/sound.h"
#include "gamedata/background.h"
#include "gamedata/font.h"
#include "gamedata/object.h"
#include "gamedata/options.h"
#include "gamedata/path.h"
#include "gamedata/room_table.h"
#include "gamedata/sprite.h"
#include "gamedata/texture_pages.h"
#include "gamedata/timeline.h"
#include "script/extension_table.h"
#include "script/script_table.h"
