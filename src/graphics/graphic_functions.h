// The drawing family of built-ins: the registration pass (shell/tsl_functions.cpp)
// registers its tables in their fixed order (the runtime's window and display, screen,
// colour, shapes and states, the game data's path drawing, coloured shapes and primitives,
// the runtime's texture queries of sprites and backgrounds, textures, the game data's text,
// the runtime's sprites, backgrounds and tiles, surfaces).
#pragma once

// Each table is registered by the file that holds its bindings.
void InitScreenFunctions();
void InitColourFunctions();
void InitDrawFunctions();
void InitColouredShapeAndPrimitiveFunctions();
void InitTextureFunctions();
void InitSurfaceFunctions();

// The region the tiled drawing built-ins cover: the running room's size, which the run
// state hands down (runtime/run_state.cpp); 0 x 0 without a room or a provider.
typedef void (*TiledRegionProvider)(float* width, float* height);
// Installs the provider (null: none); returns the one it replaces.
TiledRegionProvider Graphics_SetTiledRegionProvider(TiledRegionProvider provider);
float TiledRegionWidth();
float TiledRegionHeight();
