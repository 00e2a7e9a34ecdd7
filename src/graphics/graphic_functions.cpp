// The registration of the drawing family, in the order that fixes its indexes.
#include "graphics/graphic_functions.h"

void InitGraphicFunctions()
{
    RegisterWindowFunctions();
    RegisterScreenFunctions();
    RegisterColourFunctions();
    RegisterDrawFunctions();
    RegisterTextureFunctions();
    RegisterTextFunctions();
    // The sprite and background drawing rows, the tile rows and the surface rows come
    // here, in that order, with their units.
}
