// Direct entry points of some drawing built-ins for natively compiled game code: plain
// arguments, already converted, doing what the built-in of the same name does.
#pragma once

#include <cstdint>

void KVTSL_draw_set_color(int colour);
void KVTSL_draw_set_alpha(float alpha);
int KVTSL_make_color_rgb(int red, int green, int blue);
void KVTSL_draw_set_halign(int h);
// The text forms draw from a copy of the caller's text, which stays untouched.
void KVTSL_draw_text(float x, float y, const char* text);
void KVTSL_draw_text_ext_color(float x, float y, const char* text, int separation, int width, int c1, int c2, int c3,
                               int c4, float alpha);
// draw_self and draw_sprite_ext are the runtime's (runtime/sprite_draw_builtins.h).
