// The drawing family of built-ins: InitGraphicFunctions registers its tables in their
// fixed order (window and display, screen, colour, shapes and states, textures, text;
// the sprite, background, tile and surface rows follow when their units exist).
#pragma once

void InitGraphicFunctions();

// Each table is registered by the file that holds its bindings.
void RegisterWindowFunctions();
void RegisterScreenFunctions();
void RegisterColourFunctions();
void RegisterDrawFunctions();
void RegisterTextureFunctions();
void RegisterTextFunctions();
void RegisterSpriteDrawFunctions();
