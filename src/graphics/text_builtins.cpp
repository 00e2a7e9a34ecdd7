// Built-ins of the font and alignment, text measuring and the eight text drawing forms.
#include "graphics/graphic_functions.h"

#include "graphics/draw_args.h"
#include "graphics/text.h"

#include "script/function_registry.h"

#include <cstdio>

namespace {
#define BINDING(name) void name(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
#define F(i) ArgF(argc, args, i)
#define I(i) ArgI(argc, args, i)
#define CD(i) ArgColourD(argc, args, i)

// Only numbers are written into the buffer. The longest, the largest float with two decimals,
// takes under 50 characters, and long strings are not copied here at all.
constexpr int kTextArgSize = 1024;

// The text of a drawing call's third argument: a string as it is, a real as a whole
// number when single precision holds one exactly, else with two decimals.
struct TextArg {
    char buffer[kTextArgSize];
    // Points either into buffer or at the argument's own string. A copied TextArg would still
    // point into the first one's buffer, so use it in place and do not copy it.
    const char* text;

    TextArg(int argc, const RValue* args)
    {
        text = buffer;
        buffer[0] = '\0';
        // A call with fewer than three arguments draws the empty text set just above.
        if (argc <= 2) return;
        const RValue& value = args[2];
        if (value.IsString()) {
            // A string value without characters becomes an empty text, so text is not null on any
            // path.
            text = value.GetString() ? value.GetString() : "";
            return;
        }
        const float f = static_cast<float>(value.GetReal());
        // The range test must come first, since converting a float outside int's range is
        // undefined; NaN fails it too. For example 3.0 gives "3", 2.5 rounds to 2, differs and
        // gives "2.50", and 1e10 is out of range and gives "10000000000.00".
        if (f > -2147483648.0f && f < 2147483648.0f && static_cast<float>(static_cast<int>(std::nearbyintf(f))) == f)
            std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(std::nearbyintf(f)));
        else
            std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(f));
    }
};

BINDING(F_DrawSetFont) { GR_Text_Set_Font(I(0)); }
BINDING(F_DrawSetHAlign) { GR_Text_Set_HAlign(I(0)); }
BINDING(F_DrawSetVAlign) { GR_Text_Set_VAlign(I(0)); }

// The measuring forms take a string as it is; a real is not turned into text.
BINDING(F_StringWidth) { result.SetReal(GR_Text_Width(Arg_Text(argc, args, 0), -1, -1)); }
// The two -1 values ask for the font's own line height and for no wrapping.
BINDING(F_StringHeight) { result.SetReal(GR_Text_Height(Arg_Text(argc, args, 0), -1, -1)); }
BINDING(F_StringWidthExt) { result.SetReal(GR_Text_Width(Arg_Text(argc, args, 0), I(1), I(2))); }
BINDING(F_StringHeightExt) { result.SetReal(GR_Text_Height(Arg_Text(argc, args, 0), I(1), I(2))); }

// The temporary TextArg lives until the end of the whole call expression, so the pointer to its
// buffer is valid while the text is drawn, but not afterwards.
BINDING(F_DrawText) { GR_Text_Draw(F(0), F(1), TextArg(argc, args).text, -1, -1); }
BINDING(F_DrawTextExt) { GR_Text_Draw(F(0), F(1), TextArg(argc, args).text, I(3), I(4)); }

BINDING(F_DrawTextTransformed)
{
    GR_Text_Draw_Transformed(F(0), F(1), TextArg(argc, args).text, -1, -1, F(3), F(4), F(5));
}

BINDING(F_DrawTextExtTransformed)
{
    // The separation and wrap take arguments 3 and 4, so the scales and angle sit two places later
    // than in the form without ext.
    GR_Text_Draw_Transformed(F(0), F(1), TextArg(argc, args).text, I(3), I(4), F(5), F(6), F(7));
}

BINDING(F_DrawTextColor)
{
    // Four corner colours come first and one alpha for the whole text comes last; the other
    // coloured forms keep this order behind their extra arguments.
    GR_Text_Draw_Color(F(0), F(1), TextArg(argc, args).text, -1, -1, CD(3), CD(4), CD(5), CD(6), F(7));
}

BINDING(F_DrawTextTransformedColor)
{
    GR_Text_Draw_Transformed_Color(F(0), F(1), TextArg(argc, args).text, -1, -1, F(3), F(4), F(5), CD(6), CD(7),
                                   CD(8), CD(9), F(10));
}

BINDING(F_DrawTextExtColor)
{
    GR_Text_Draw_Color(F(0), F(1), TextArg(argc, args).text, I(3), I(4), CD(5), CD(6), CD(7), CD(8), F(9));
}

BINDING(F_DrawTextExtTransformedColor)
{
    GR_Text_Draw_Transformed_Color(F(0), F(1), TextArg(argc, args).text, I(3), I(4), F(5), F(6), F(7), CD(8), CD(9),
                                   CD(10), CD(11), F(12));
}

// Each count is one more than the highest index its handler reads, such as 13 for the last row,
// which reads up to F(12).
const FunctionEntry kTextFunctions[] = {
    {"draw_set_font", F_DrawSetFont, 1},
    {"draw_set_halign", F_DrawSetHAlign, 1},
    {"draw_set_valign", F_DrawSetVAlign, 1},
    {"string_width", F_StringWidth, 1},
    {"string_height", F_StringHeight, 1},
    {"string_width_ext", F_StringWidthExt, 3},
    {"string_height_ext", F_StringHeightExt, 3},
    {"draw_text", F_DrawText, 3},
    {"draw_text_ext", F_DrawTextExt, 5},
    {"draw_text_transformed", F_DrawTextTransformed, 6},
    {"draw_text_ext_transformed", F_DrawTextExtTransformed, 8},
    {"draw_text_color", F_DrawTextColor, 8},
    {"draw_text_transformed_color", F_DrawTextTransformedColor, 11},
    {"draw_text_ext_color", F_DrawTextExtColor, 10},
    {"draw_text_ext_transformed_color", F_DrawTextExtTransformedColor, 13},
};
} // namespace

// The bindings are local to this unit and reach scripts only through this table.
void RegisterTextFunctions() { Function_Add_Table(kTextFunctions); }
