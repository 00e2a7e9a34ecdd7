// Built-ins of the drawing colour and alpha and of colour arithmetic.
#include "graphics/graphic_functions.h"

#include "graphics/colour.h"
#include "graphics/draw_args.h"
#include "graphics/draw_colour.h"
#include "graphics/draw_entries.h"

#include "script/function_registry.h"

namespace {
#define BINDING(name) void name(RValue& result, CInstance*, CInstance*, int argc, RValue* args)

BINDING(F_DrawSetColor) { GR_Draw_Set_Color(ArgColourD(argc, args, 0)); }

BINDING(F_DrawSetAlpha) { GR_Draw_Set_Alpha(ArgF(argc, args, 0)); }

void F_DrawGetColor(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    result.SetReal(GR_Draw_Get_Color() & 0xFFFFFFu);
}
void F_DrawGetAlpha(RValue& result, CInstance*, CInstance*, int, RValue*) { result.SetReal(GR_Draw_Get_Alpha()); }

// Each channel truncated, then red + green x 256 + blue x 65536 in 32-bit arithmetic.
BINDING(F_MakeColorRGB)
{
    result.SetReal(KVTSL_make_color_rgb(Trunc_Int32(Arg_Real(argc, args, 0)), Trunc_Int32(Arg_Real(argc, args, 1)),
                                        Trunc_Int32(Arg_Real(argc, args, 2))));
}

BINDING(F_MakeColorHSV)
{
    THSV hsv = Color_HSV(ArgID(argc, args, 0), ArgID(argc, args, 1), ArgID(argc, args, 2));
    result.SetReal(Color_HSVToColor(hsv));
}

// The channels by integer division and remainder: a negative number gives zero or a
// negative remainder.
BINDING(F_ColorGetRed) { result.SetReal(ArgID(argc, args, 0) % 256); }
BINDING(F_ColorGetGreen) { result.SetReal(ArgID(argc, args, 0) / 256 % 256); }
BINDING(F_ColorGetBlue) { result.SetReal(ArgID(argc, args, 0) / 65536 % 256); }

THSV ArgHSV(int argc, RValue* args) { return Color_ColorToHSV(ArgColourD(argc, args, 0)); }
BINDING(F_ColorGetHue) { result.SetReal(ArgHSV(argc, args).h); }
BINDING(F_ColorGetSaturation) { result.SetReal(ArgHSV(argc, args).s); }
BINDING(F_ColorGetValue) { result.SetReal(ArgHSV(argc, args).v); }

BINDING(F_MergeColor)
{
    result.SetReal(Color_Merge(ArgColour(argc, args, 0), ArgColour(argc, args, 1), ArgF(argc, args, 2)));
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

void RegisterColourFunctions() { Function_Add_Table(kColourFunctions); }

void KVTSL_draw_set_color(int colour) { GR_Draw_Set_Color(static_cast<uint32_t>(colour)); }
void KVTSL_draw_set_alpha(float alpha) { GR_Draw_Set_Alpha(alpha); }

int KVTSL_make_color_rgb(int red, int green, int blue)
{
    // An overflowing channel runs into the next one, and the sum wraps as a 32-bit word.
    uint32_t sum =
        static_cast<uint32_t>(red) + static_cast<uint32_t>(green) * 256u + static_cast<uint32_t>(blue) * 65536u;
    return static_cast<int32_t>(sum);
}
