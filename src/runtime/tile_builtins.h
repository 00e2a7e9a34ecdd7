// The tile built-ins (tile_get_x ... tile_layer_depth): they read and change the tiles
// of the running room by tile id, position and depth.
#pragma once

// Registers the 33 tile built-ins in their fixed order; the drawing family's
// registration calls it at its place in that family's list.
void InitTileFunctions();
