// The registration of the drawing family, in the order that fixes its indexes.
#include "graphics/graphic_functions.h"

#include "gamedata/tile_builtins.h"

void InitGraphicFunctions()
{
    RegisterWindowFunctions();
    RegisterScreenFunctions();
    RegisterColourFunctions();
    RegisterDrawFunctions();
    RegisterTextureFunctions();
    RegisterTextFunctions();
    RegisterSpriteDrawFunctions();
    RegisterTileFunctions();
    // The surface rows come here with their unit.
}
