// The drawing family of built-ins: the registration pass (shell/tsl_functions.cpp)
// registers its tables in their fixed order (window and display, screen, colour, shapes
// and states, textures, text, the runtime's sprites, backgrounds and tiles, surfaces).
#pragma once

// Each table is registered by the file that holds its bindings.
void InitWindowFunctions();
void InitScreenFunctions();
void InitColourFunctions();
void InitDrawFunctions();
void InitTextureFunctions();
void InitTextFunctions();
void InitSurfaceFunctions();

// The region the tiled drawing built-ins cover: the running room's size, which the run
// state hands down (runtime/run_state.cpp); 0 x 0 without a room or a provider.
typedef void (*TiledRegionProvider)(float* width, float* height);
// Installs the provider (null: none); returns the one it replaces.
TiledRegionProvider Graphics_SetTiledRegionProvider(TiledRegionProvider provider);
float TiledRegionWidth();
float TiledRegionHeight();

struct RValue;

// The text of an argument for drawing: a string's text (empty without one); a real as a
// whole number when single precision holds one exactly, else with two decimals of its
// single-precision value. Cut to size - 1 characters.
void GetTextFromArg(const RValue* value, int size, char* buffer);
