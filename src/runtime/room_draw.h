// Room drawing: the views follow their instances, then every visible view draws the
// room (background layers, tiles, instances and particle systems merged from the
// deepest to the nearest, foreground layers), then the GUI layer and the cursor sprite.
#pragma once

#include "foundation/rect.h"

// The GUI layer's coordinate space; negative means the device's size.
extern int g_GUI_Width, g_GUI_Height;

// Draws the running room.
void Draw_Room();
// Moves the following views, then defines the window's view table and the display scale.
void UpdateViews();
// Sizes the drawing region to the room, or to the extent of its visible views.
void Draw_Room_SetSize();
// One drawing of the room into the current view area.
void DrawTheRoom(const tagKVRECT& area);
// The depth passes: tiles, instances and particle systems merged; instances and
// particle systems; instances alone.
void DoSlowDrawRoom(const tagKVRECT& area);
void DrawInstancesParticlesOnly(const tagKVRECT& area);
void DrawInstancesOnly(const tagKVRECT& area);
// The GUI draw events.
void DrawGUILayer(const tagKVRECT& area);
