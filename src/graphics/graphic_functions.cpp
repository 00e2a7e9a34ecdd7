// The registration of the drawing family, in the order that fixes its indexes.
#include "graphics/graphic_functions.h"

#include "gamedata/tile_builtins.h"

void InitGraphicFunctions()
{
    InitWindowFunctions();
    InitScreenFunctions();
    InitColourFunctions();
    InitDrawFunctions();
    InitTextureFunctions();
    InitTextFunctions();
    InitSpriteDrawFunctions();
    InitTileFunctions();
    InitSurfaceFunctions();
}
