// The surface table. No surface can be made yet, so there is nothing to free.
#include "graphics/surface.h"

void GR_Surface_FreeAll() {}
