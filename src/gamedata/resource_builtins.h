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

// Marks the bounding boxes of the current room's instances that show the sprite (by
// sprite_index) to be recomputed before their next use.
void MarkInstancesAsDirty(int sprite);
