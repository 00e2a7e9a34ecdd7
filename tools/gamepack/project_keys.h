// The keys each object of game.json may have, with the kind of value each takes.
#pragma once

#include "json_reader.h"

#include <cstddef>

namespace gamepack {

struct KeySet {
    const JsonKey* keys;
    size_t count;
};

extern const KeySet kTopKeys, kWindowKeys, kSpriteKeys, kBackgroundKeys, kFontKeys, kPathKeys, kTimelineKeys,
    kSoundKeys, kObjectKeys, kObjectPhysicsKeys, kRoomKeys, kInstanceKeys, kLayerKeys, kViewKeys, kTileKeys,
    kRoomPhysicsKeys, kPackageKeys, kExtensionFileKeys, kExtensionFunctionKeys;

}  // namespace gamepack
