// The region that the drawing family's tiled built-ins cover, as the run state hands it down.
#include "graphics/graphic_functions.h"

namespace {
TiledRegionProvider g_TiledRegion = nullptr;

void Region(float& width, float& height)
{
    width = height = 0.0f;
    if (g_TiledRegion) g_TiledRegion(&width, &height);
}
}  // namespace

TiledRegionProvider Graphics_SetTiledRegionProvider(TiledRegionProvider provider)
{
    TiledRegionProvider previous = g_TiledRegion;
    g_TiledRegion = provider;
    return previous;
}

float TiledRegionWidth()
{
    float width, height;
    Region(width, height);
    return width;
}

float TiledRegionHeight()
{
    float width, height;
    Region(width, height);
    return height;
}
