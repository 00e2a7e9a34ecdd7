// The drawing family of built-ins: InitGraphicFunctions registers its tables in their
// fixed order (window and display, screen, colour, shapes and states, textures, text,
// sprites and backgrounds, tiles, surfaces).
#pragma once

void InitGraphicFunctions();

// Each table is registered by the file that holds its bindings.
void InitWindowFunctions();
void InitScreenFunctions();
void InitColourFunctions();
void InitDrawFunctions();
void InitTextureFunctions();
void InitTextFunctions();
void InitSpriteDrawFunctions();
void InitSurfaceFunctions();

// The region the tiled drawing built-ins cover: the current room (0 x 0 without one).
float TiledRegionWidth();
float TiledRegionHeight();

struct RValue;

// The text of an argument for drawing: a string's text (empty without one); a real as a
// whole number when single precision holds one exactly, else with two decimals of its
// single-precision value. Cut to size - 1 characters.
void GetTextFromArg(const RValue* value, int size, char* buffer);
