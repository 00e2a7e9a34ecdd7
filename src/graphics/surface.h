// Surfaces: off-screen images the game draws into and then draws like textures.
#pragma once

// Frees every surface (a device reset does this).
void GR_Surface_FreeAll();
