// Built-ins of the drawing colour and alpha and of colour arithmetic.
#include "graphics/graphic_functions.h"

#include "graphics/colour.h"
#include "graphics/draw_colour.h"
#include "graphics/draw_entries.h"
#include "script/builtin_args.h"

#include "script/function_registry.h"

namespace {

BUILTIN(F_DrawSetColor) { GR_Draw_Set_Color(Arg_ColourRound(argc, args, 0)); }

BUILTIN(F_DrawSetAlpha) { GR_Draw_Set_Alpha(Arg_Float(argc, args, 0)); }

BUILTIN(F_DrawGetColor) { Result_Real(result, GR_Draw_Get_Color() & 0xFFFFFFu); }
BUILTIN(F_DrawGetAlpha) { Result_Real(result, GR_Draw_Get_Alpha()); }

// Each channel truncated, then red + green x 256 + blue x 65536 in 32-bit arithmetic.
BUILTIN(F_MakeColorRGB)
{
    Result_Real(result,
                KVTSL_make_color_rgb(Arg_Trunc(argc, args, 0), Arg_Trunc(argc, args, 1), Arg_Trunc(argc, args, 2)));
}

BUILTIN(F_MakeColorHSV)
{
    THSV hsv = Color_HSV(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2));
    Result_Real(result, Color_HSVToColor(hsv));
}

// The channels by integer division and remainder: a negative number gives zero or a
// negative remainder.
BUILTIN(F_ColorGetRed) { Result_Real(result, Arg_Round(argc, args, 0) % 256); }
BUILTIN(F_ColorGetGreen) { Result_Real(result, Arg_Round(argc, args, 0) / 256 % 256); }
BUILTIN(F_ColorGetBlue) { Result_Real(result, Arg_Round(argc, args, 0) / 65536 % 256); }

THSV HSVArg(int argc, RValue* args) { return Color_ColorToHSV(Arg_ColourRound(argc, args, 0)); }
BUILTIN(F_ColorGetHue) { Result_Real(result, HSVArg(argc, args).h); }
BUILTIN(F_ColorGetSaturation) { Result_Real(result, HSVArg(argc, args).s); }
BUILTIN(F_ColorGetValue) { Result_Real(result, HSVArg(argc, args).v); }

BUILTIN(F_MergeColor)
{
    Result_Real(result, Color_Merge(Arg_Colour(argc, args, 0), Arg_Colour(argc, args, 1), Arg_Float(argc, args, 2)));
}

const FunctionEntry kColourFunctions[] = {
    {"draw_set_color", F_DrawSetColor, 1},   {"draw_set_alpha", F_DrawSetAlpha, 1},
    {"draw_get_color", F_DrawGetColor, 0},   {"draw_get_alpha", F_DrawGetAlpha, 0},
    {"make_color", F_MakeColorRGB, 3},       {"make_color_rgb", F_MakeColorRGB, 3},
    {"make_color_hsv", F_MakeColorHSV, 3},   {"color_get_red", F_ColorGetRed, 1},
    {"color_get_green", F_ColorGetGreen, 1}, {"color_get_blue", F_ColorGetBlue, 1},
    {"color_get_hue", F_ColorGetHue, 1},     {"color_get_saturation", F_ColorGetSaturation, 1},
    {"color_get_value", F_ColorGetValue, 1}, {"merge_color", F_MergeColor, 3},
};
}  // namespace

void InitColourFunctions() { Function_Add_Table(kColourFunctions); }

void KVTSL_draw_set_color(int colour) { GR_Draw_Set_Color(static_cast<uint32_t>(colour)); }
void KVTSL_draw_set_alpha(float alpha) { GR_Draw_Set_Alpha(alpha); }

int KVTSL_make_color_rgb(int red, int green, int blue)
{
    // An overflowing channel runs into the next one, and the sum wraps as a 32-bit word.
    uint32_t sum =
        static_cast<uint32_t>(red) + static_cast<uint32_t>(green) * 256u + static_cast<uint32_t>(blue) * 65536u;
    return static_cast<int32_t>(sum);
}
