// Built-ins of texture queries and texture settings. The sprites' and backgrounds' texture
// queries (runtime/sprite_draw_builtins.cpp) answer a number that draw_primitive_begin_texture
// takes back: a texture id or a page-entry handle.
#include "graphics/graphic_functions.h"

#include "graphics/render_device.h"
#include "graphics/texture_table.h"
#include "script/builtin_args.h"

#include "script/function_registry.h"

namespace {

// The id is rounded to a whole number before the lookup, as in the other built-ins here that take
// a texture id.
BUILTIN(F_TextureExists) { Result_Bool(result, GR_Texture_Exists(Arg_RoundFloat(argc, args, 0))); }

// The three settings take no texture id: each goes to the device and is not tied to one texture.
BUILTIN(F_TextureSetInterpolation) { GR_Device_Set_Texture_Interpolation(Arg_FlagFloat(argc, args, 0)); }

BUILTIN(F_TextureSetBlending) { GR_Device_Set_Texture_Blending(Arg_FlagFloat(argc, args, 0)); }

BUILTIN(F_TextureSetRepeat) { GR_Device_Set_Texture_Repeat(Arg_FlagFloat(argc, args, 0)); }

BUILTIN(F_TextureGetWidth) { Result_Real(result, GR_Texture_Get_Width(Arg_RoundFloat(argc, args, 0))); }

BUILTIN(F_TextureGetHeight) { Result_Real(result, GR_Texture_Get_Height(Arg_RoundFloat(argc, args, 0))); }

BUILTIN(F_TexturePreload) { GR_Texture_Preload(Arg_RoundFloat(argc, args, 0)); }

// Both the id and the priority are rounded, so a fractional priority loses its fraction. No result
// is set.
BUILTIN(F_TextureSetPriority) { GR_Texture_Set_Priority(Arg_RoundFloat(argc, args, 0), Arg_RoundFloat(argc, args, 1)); }

// The last number in each row equals the count of arguments the handler reads; only the priority
// call reads two.
const FunctionEntry kTextureFunctions[] = {
    {"texture_exists", F_TextureExists, 1},
    {"texture_set_interpolation", F_TextureSetInterpolation, 1},
    {"texture_set_blending", F_TextureSetBlending, 1},
    {"texture_set_repeat", F_TextureSetRepeat, 1},
    {"texture_get_width", F_TextureGetWidth, 1},
    {"texture_get_height", F_TextureGetHeight, 1},
    {"texture_preload", F_TexturePreload, 1},
    {"texture_set_priority", F_TextureSetPriority, 2},
};
}  // namespace

// This call is the only way to the handlers from outside, because they are local to this unit.
void InitTextureFunctions() { Function_Add_Table(kTextureFunctions); }
