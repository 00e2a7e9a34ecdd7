// Built-ins of texture queries and texture settings. The texture queries answer a number
// that draw_primitive_begin_texture takes back: a texture id or a page-entry handle.
#include "graphics/graphic_functions.h"

#include "graphics/render_device.h"
#include "graphics/texture_table.h"
#include "script/builtin_args.h"

#include "gamedata/background.h"
#include "gamedata/sprite.h"
#include "runtime/instance.h"
#include "script/error.h"
#include "script/function_registry.h"

#include <cmath>

namespace {

BUILTIN(F_SpriteGetTexture)
{
    const int sprite = Arg_RoundFloat(argc, args, 0);
    int subimage = Arg_RoundFloat(argc, args, 1);
    // A negative frame means the calling instance's current one.
    if (subimage < 0 && self != nullptr) {
        float frame = std::floor(self->i_image_index);
        subimage = (frame > -2147483648.0f && frame < 2147483648.0f) ? static_cast<int>(frame) : 0;
    }
    if (!Sprite_Exists(sprite)) {
        Error_Show_Action("Trying to get texture from non-existing sprite.", false);
        return;
    }
    Result_Real(result, static_cast<double>(Sprite_GetTexture(sprite, subimage)));
}

BUILTIN(F_BackgroundGetTexture)
{
    const int background = Arg_RoundFloat(argc, args, 0);
    if (!Background_Exists(background)) {
        Error_Show_Action("Trying to get texture from non-existing background.", false);
        return;
    }
    Result_Real(result, static_cast<double>(Background_GetTexture(background)));
}

BUILTIN(F_TextureExists) { Result_Bool(result, GR_Texture_Exists(Arg_RoundFloat(argc, args, 0))); }

BUILTIN(F_TextureSetInterpolation) { GR_Device_Set_Texture_Interpolation(Arg_FlagFloat(argc, args, 0)); }

BUILTIN(F_TextureSetBlending) { GR_Device_Set_Texture_Blending(Arg_FlagFloat(argc, args, 0)); }

BUILTIN(F_TextureSetRepeat) { GR_Device_Set_Texture_Repeat(Arg_FlagFloat(argc, args, 0)); }

BUILTIN(F_TextureGetWidth) { Result_Real(result, GR_Texture_Get_Width(Arg_RoundFloat(argc, args, 0))); }

BUILTIN(F_TextureGetHeight) { Result_Real(result, GR_Texture_Get_Height(Arg_RoundFloat(argc, args, 0))); }

BUILTIN(F_TexturePreload) { GR_Texture_Preload(Arg_RoundFloat(argc, args, 0)); }

BUILTIN(F_TextureSetPriority) { GR_Texture_Set_Priority(Arg_RoundFloat(argc, args, 0), Arg_RoundFloat(argc, args, 1)); }

const FunctionEntry kTextureFunctions[] = {
    {"sprite_get_texture", F_SpriteGetTexture, 2},
    {"background_get_texture", F_BackgroundGetTexture, 1},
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

void InitTextureFunctions() { Function_Add_Table(kTextureFunctions); }
