// Slot arrays of the sequence structures: managed blocks of values that grow
// with zeroed (real 0, no text) new slots and release their texts.
#pragma once

#include <cstdint>

#include "script/rvalue.h"

// Resizes a slot array to exactly count slots; slots cut off release their
// texts first, new slots are zero.
void DS_ResizeSlots(RValue*& slots, int64_t oldCount, int64_t newCount);
// Releases the texts of slots 0 .. count-1 (kept as real 0 without text).
void DS_FreeSlots(RValue* slots, int64_t count);
// Makes destination a copy of source's first count slots (destination resized to count).
void DS_CopySlots(RValue*& destination, int64_t destinationCount, const RValue* source, int64_t count);
// Releases every text and the array itself.
void DS_ReleaseSlots(RValue*& slots, int64_t count);
