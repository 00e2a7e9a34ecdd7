// Built-ins of the font and alignment, text measuring and the eight text drawing forms.
#include "gamedata/text_builtins.h"

#include "gamedata/text.h"
#include "graphics/draw_entries.h"
#include "script/builtin_args.h"

#include "foundation/memory_manager.h"
#include "script/function_registry.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// Connects script calls to the text functions. Each built-in reads its arguments by position
// through the short macros, which rely on argc and args being in scope, and passes -1 for a
// separation or width that its form does not take. Drawing forms accept any value as text through
// DrawnText, while the KVTSL entries take plain C++ values and bypass the argument reading. The
// table at the end ties script names to the functions.
#define F(i) Arg_Float(argc, args, i)
#define I(i) Arg_RoundFloat(argc, args, i)
#define CD(i) Arg_ColourRound(argc, args, i)

constexpr int kTextArgSize = 1024;

// The text of a drawing call's third argument: a string as it is, anything else
// formatted into a buffer of its own.
struct DrawnText {
    // The text pointer may point into this same object, so a copy would still refer to the first
    // one's buffer. The built-ins use it as a temporary, which lives until the drawing call has
    // returned.
    char buffer[kTextArgSize];
    const char* text;

    DrawnText(int argc, const RValue* args)
    {
        text = buffer;
        buffer[0] = '\0';
        // The empty text is set before this check, so a call with too few arguments draws nothing
        // and args[2] is not touched.
        if (argc <= 2) return;
        // A string is used in place and may have any length; the size of the buffer limits only
        // formatted values.
        if (Arg_IsText(argc, args, 2))
            text = Arg_TextOrEmpty(argc, args, 2);
        else
            GetTextFromArg(&args[2], kTextArgSize, buffer);
    }
};

// A heap copy of a caller's text for the direct entries (null stays null).
struct TextCopy {
    char* text = nullptr;
    explicit TextCopy(const char* source)
    {
        if (source == nullptr) return;
        // One more than the length, so that the terminating zero is copied along.
        size_t n = std::strlen(source) + 1;
        text = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
        std::memcpy(text, source, n);
    }
    ~TextCopy() { MemoryManager::Free(text); }
    // Copying is ruled out because two objects would free the same block.
    TextCopy(const TextCopy&) = delete;
    TextCopy& operator=(const TextCopy&) = delete;
};

BUILTIN(F_DrawSetFont) { GR_Text_Set_Font(I(0)); }
BUILTIN(F_DrawSetHAlign) { GR_Text_Set_HAlign(I(0)); }
BUILTIN(F_DrawSetVAlign) { GR_Text_Set_VAlign(I(0)); }

// The measuring forms take a string as it is; a real is not turned into text.
BUILTIN(F_StringWidth) { Result_Real(result, GR_Text_Width(Arg_Text(argc, args, 0), -1, -1)); }
BUILTIN(F_StringHeight) { Result_Real(result, GR_Text_Height(Arg_Text(argc, args, 0), -1, -1)); }
// Argument 1 is the separation and argument 2 the wrap width. The width result does not depend on
// the separation, but both forms take the same arguments.
BUILTIN(F_StringWidthExt) { Result_Real(result, GR_Text_Width(Arg_Text(argc, args, 0), I(1), I(2))); }
BUILTIN(F_StringHeightExt) { Result_Real(result, GR_Text_Height(Arg_Text(argc, args, 0), I(1), I(2))); }

BUILTIN(F_DrawText) { GR_Text_Draw(F(0), F(1), DrawnText(argc, args).text, -1, -1); }
BUILTIN(F_DrawTextExt) { GR_Text_Draw(F(0), F(1), DrawnText(argc, args).text, I(3), I(4)); }

BUILTIN(F_DrawTextTransformed)
{
    GR_Text_Draw_Transformed(F(0), F(1), DrawnText(argc, args).text, -1, -1, F(3), F(4), F(5));
}

BUILTIN(F_DrawTextExtTransformed)
{
    // With separation and width in places 3 and 4, the scales and the angle move up by two
    // compared with the form above. The colour forms shift in the same way.
    GR_Text_Draw_Transformed(F(0), F(1), DrawnText(argc, args).text, I(3), I(4), F(5), F(6), F(7));
}

BUILTIN(F_DrawTextColor)
{
    GR_Text_Draw_Color(F(0), F(1), DrawnText(argc, args).text, -1, -1, CD(3), CD(4), CD(5), CD(6), F(7));
}

BUILTIN(F_DrawTextTransformedColor)
{
    GR_Text_Draw_Transformed_Color(F(0), F(1), DrawnText(argc, args).text, -1, -1, F(3), F(4), F(5), CD(6), CD(7),
                                   CD(8), CD(9), F(10));
}

BUILTIN(F_DrawTextExtColor)
{
    GR_Text_Draw_Color(F(0), F(1), DrawnText(argc, args).text, I(3), I(4), CD(5), CD(6), CD(7), CD(8), F(9));
}

BUILTIN(F_DrawTextExtTransformedColor)
{
    GR_Text_Draw_Transformed_Color(F(0), F(1), DrawnText(argc, args).text, I(3), I(4), F(5), F(6), F(7), CD(8), CD(9),
                                   CD(10), CD(11), F(12));
}

// The number is the argument count and equals the highest index the function reads plus one: the
// last form reads F(12) and is listed with 13. Change both together.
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
}  // namespace

void GetTextFromArg(const RValue* value, int size, char* buffer)
{
    if (value->IsString()) {
        // snprintf cuts the text to size - 1 characters and terminates it, so size must be the
        // real size of the buffer.
        std::snprintf(buffer, static_cast<size_t>(size), "%s", value->GetString() ? value->GetString() : "");
        return;
    }
    // The value is narrowed to float first, which shows in large numbers: 16777217 comes out as
    // 16777216.
    const float f = static_cast<float>(value->GetReal());
    // Whole values print without decimals, others with two: 3.0 gives "3" and 0.5 gives "0.50".
    // The limits keep the cast to int defined, and a NaN fails the comparisons and takes the
    // second form.
    const bool whole = f > -2147483648.0f && f < 2147483648.0f && std::nearbyintf(f) == f;
    if (whole)
        std::snprintf(buffer, static_cast<size_t>(size), "%d", static_cast<int>(std::nearbyintf(f)));
    else
        std::snprintf(buffer, static_cast<size_t>(size), "%.2f", static_cast<double>(f));
}

void InitTextFunctions() { Function_Add_Table(kTextFunctions); }

void KVTSL_draw_set_halign(int h) { GR_Text_Set_HAlign(h); }

// The temporary copy lives to the end of the full expression, so it is freed only after the
// drawing call has returned.
void KVTSL_draw_text(float x, float y, const char* text) { GR_Text_Draw(x, y, TextCopy(text).text, -1, -1); }

void KVTSL_draw_text_ext_color(float x, float y, const char* text, int separation, int width, int c1, int c2, int c3,
                               int c4, float alpha)
{
    // The casts keep the bits of the colours as they are, without the rounding that the script
    // forms apply.
    GR_Text_Draw_Color(x, y, TextCopy(text).text, separation, width, static_cast<uint32_t>(c1),
                       static_cast<uint32_t>(c2), static_cast<uint32_t>(c3), static_cast<uint32_t>(c4), alpha);
}
