// The resource family of built-ins: InitResourceFunctions registers the tables of the
// sprite, background, sound, font, script, path, timeline, object and room members and
// the asset lookups, in that fixed order.
#pragma once

void InitResourceFunctions();

// Each table is registered by the file that holds its bindings.
void InitSpriteFunctions();
void InitBackgroundFunctions();
void InitFontFunctions();
void InitScriptResourceFunctions();
void InitPathFunctions();
void InitTimeLineFunctions();
void InitObjectFunctions();
void InitRoomFunctions();
void InitAssetFunctions();

// The path drawing row, which the registration pass puts in the drawing family.
void InitPathDrawFunctions();

// Marks the bounding boxes of the current room's instances that use the sprite (as their
// sprite_index or their mask_index) to be recomputed before their next use. Every change
// of a sprite's frames, origin, box or masks, and of the sprite in a slot, calls it.
void MarkInstancesAsDirty(int sprite);
