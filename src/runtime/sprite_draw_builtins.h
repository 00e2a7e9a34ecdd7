// The built-ins that draw sprites and backgrounds (draw_self among them), whose table
// the registration pass puts in the drawing family, and their direct entries.
#pragma once

class CInstance;

void InitSpriteDrawFunctions();

// Direct entries for natively compiled game code: draw_self for the instance;
// draw_sprite_ext of an existing sprite, the frame as given.
void KVTSL_draw_self(CInstance* self);
