// Built-ins of the font resources: queries, system and sprite fonts, replacing and deleting.
#include "gamedata/resource_builtins.h"

#include "gamedata/font.h"
#include "gamedata/resource_bindings.h"
#include "gamedata/sprite.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

namespace {
// Script calls reach the font table through these routines, which read their arguments by
// position, check that the fonts and sprites named exist, call the matching Font_ function and
// store a number, flag or text in the result. Simple queries are made from shared resource
// templates given kFont or a small getter, while adding and replacing are written out.
// InitFontFunctions hands the whole table of names to the registry.
const ResourceKind kFont = {"font", Font_Exists, Font_Name, Font_Delete, nullptr, nullptr};

// The result can be null, so a caller must test it before use.
const CFontTS* FontArg(int argc, const RValue* args) { return ResourceArg<CFontTS, Font_Data>(argc, args); }

constexpr TRoutine F_FontExists = F_ResourceExists<kFont>;
constexpr TRoutine F_FontGetName = F_ResourceGetName<kFont>;

// The face name; the empty string for a missing font or one without a face name.
BUILTIN(F_FontGetFontName)
{
    const CFontTS* font = FontArg(argc, args);
    Result_Text(result, font ? font->GetName() : nullptr);
}

// The getter is a template argument, which gives each property a plain routine of its own. Getters
// take a reference and so have no null case themselves.
template <int (*Get)(const CFontTS&)>
constexpr TRoutine F_FontGet = F_ResourceGet<CFontTS, Font_Data, Get>;

int Size(const CFontTS& f) { return f.GetSize(); }
// The flag becomes 0 or 1, as the template expects an int getter.
int Bold(const CFontTS& f) { return f.GetBold(); }
int Italic(const CFontTS& f) { return f.GetItalic(); }
int First(const CFontTS& f) { return f.GetFirst(); }
int Last(const CFontTS& f) { return f.GetLast(); }

BUILTIN(F_FontAdd)
{
    // The script receives the index of the new slot, which later font calls take as their first
    // argument.
    Result_Real(result, Font_Add(Arg_Text(argc, args, 0), Arg_Round(argc, args, 1), Arg_Flag(argc, args, 2),
                                 Arg_Flag(argc, args, 3), Arg_Round(argc, args, 4), Arg_Round(argc, args, 5)));
}

BUILTIN(F_FontReplace)
{
    const int index = ExistingResourceArg(kFont, "replace", argc, args);
    // A negative index ends the call with the result left as it came in. From here on every font
    // argument sits one place later than in F_FontAdd, since the index takes place 0.
    if (index < 0) return;
    Result_Bool(result, Font_Replace(index, Arg_Text(argc, args, 1), Arg_Round(argc, args, 2), Arg_Flag(argc, args, 3),
                                     Arg_Flag(argc, args, 4), Arg_Round(argc, args, 5), Arg_Round(argc, args, 6)));
}

BUILTIN(F_FontAddSprite)
{
    const int sprite = Arg_Round(argc, args, 0);
    // This test has to come before Font_AddSprite, which would otherwise append a font without
    // glyphs for a missing sprite.
    if (!Sprite_Exists(sprite)) {
        Error_Show_Action("Trying to create font from non-existing sprite.", false);
        return;
    }
    Result_Real(result,
                Font_AddSprite(sprite, Arg_Round(argc, args, 1), Arg_Flag(argc, args, 2), Arg_Round(argc, args, 3)));
}

BUILTIN(F_FontAddSpriteExt)
{
    const int sprite = Arg_Round(argc, args, 0);
    if (!Sprite_Exists(sprite)) {
        Error_Show_Action("Trying to create font from non-existing sprite.", false);
        return;
    }
    // The text names the characters of the frames in order: "AB" gives frame 0 to A and frame 1 to
    // B.
    Result_Real(result,
                Font_AddSpriteExt(sprite, Arg_Text(argc, args, 1), Arg_Flag(argc, args, 2), Arg_Round(argc, args, 3)));
}

// The two checks of the sprite-font replacements; false after reporting.
bool ReplaceTargets(int argc, const RValue* args)
{
    // The font is tested first, so when both are missing only the font is reported.
    // Font_ReplaceSprite and Font_ReplaceSpriteExt themselves test just the index range.
    if (!Font_Exists(Arg_Round(argc, args, 0))) {
        Error_Show_Action("Trying to replace non-existing font.", false);
        return false;
    }
    if (!Sprite_Exists(Arg_Round(argc, args, 1))) {
        Error_Show_Action("Trying to replace font from non-existing sprite.", false);
        return false;
    }
    return true;
}

BUILTIN(F_FontReplaceSprite)
{
    if (!ReplaceTargets(argc, args)) return;
    // Argument 2 is the code of frame 0 and later frames count up from it, without the code-page
    // table.
    Result_Bool(result, Font_ReplaceSprite(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2),
                                           Arg_Flag(argc, args, 3), Arg_Round(argc, args, 4)));
}

BUILTIN(F_FontReplaceSpriteExt)
{
    if (!ReplaceTargets(argc, args)) return;
    Result_Bool(result,
                Font_ReplaceSpriteExt(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Text(argc, args, 2),
                                      Arg_Flag(argc, args, 3), Arg_Round(argc, args, 4)));
}

constexpr TRoutine F_FontDelete = F_ResourceDelete<kFont>;

// Each row holds the script name, the routine and the number of arguments; font_replace reads
// places 0 to 6 and is listed with 7. Two names, font_name and font_get_name, share one routine.
const FunctionEntry kFontFunctions[] = {
    {"font_name", F_FontGetName, 1},
    {"font_exists", F_FontExists, 1},
    {"font_get_name", F_FontGetName, 1},
    {"font_get_fontname", F_FontGetFontName, 1},
    {"font_get_size", F_FontGet<Size>, 1},
    {"font_get_bold", F_FontGet<Bold>, 1},
    {"font_get_italic", F_FontGet<Italic>, 1},
    {"font_get_first", F_FontGet<First>, 1},
    {"font_get_last", F_FontGet<Last>, 1},
    {"font_add", F_FontAdd, 6},
    {"font_replace", F_FontReplace, 7},
    {"font_add_sprite", F_FontAddSprite, 4},
    {"font_add_sprite_ext", F_FontAddSpriteExt, 4},
    {"font_replace_sprite", F_FontReplaceSprite, 5},
    {"font_replace_sprite_ext", F_FontReplaceSpriteExt, 5},
    {"font_delete", F_FontDelete, 1},
};
}  // namespace

// The table has static storage, so pointers into it stay valid for the whole run.
void InitFontFunctions() { Function_Add_Table(kFontFunctions); }
