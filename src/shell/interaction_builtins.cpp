// The interaction built-ins up to the input rows: splash settings and shows, messages,
// questions and text entry through the shell's dialogs, notices, the high-score table
// and its settings, the message box, menus and the file and directory choosers.
#include "shell/interaction_builtins.h"

#include "foundation/console.h"
#include "foundation/managed_text.h"
#include "foundation/text.h"
#include "gamedata/background.h"
#include "gamedata/loader.h"
#include "gamedata/sprite.h"
#include "gamedata/text.h"
#include "runtime/dialog_hooks.h"
#include "runtime/high_score.h"
#include "runtime/input.h"
#include "runtime/input_builtins.h"
#include "runtime/run_state.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "shell/dialogs.h"
#include "shell/message.h"
#include "shell/platform_hooks.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

// Connects script functions to the shell's splash screens, dialogs, file choosers and high-score
// table. Most bindings read their arguments, call one shell or runtime function, store its answer
// in the result and clear the input. Splash settings gather in g_Splash and high-score settings in
// g_hiScores, where they stay for later shows. The table near the end maps script names to
// bindings, several of which are templates instantiated per flag, notice or chooser.
// InitInteractionFunctions registers it and gives the runtime its dialog hooks, and needs the
// game's display name to be loaded by then.
SplashOptions g_Splash;
InteractionState g_Interaction;

// Puts the splash settings back to their defaults and forgets the chosen paths. The window caption
// is kept, because InitInteractionFunctions is what fills it and a reset does not run that again.
void Interaction_Reset()
{
    g_Splash = SplashOptions();
    g_Interaction.loadWhitelist.clear();
    g_Interaction.saveWhitelist.clear();
}

namespace {

// The pointer belongs to g_Interaction.windowCaption and is valid only until that string changes,
// so callers use it at once and do not store it.
const char* Caption() { return g_Interaction.windowCaption.c_str(); }

// printf into a text of whatever length the number needs.
std::string Formatted(const char* format, ...)
{
    // The arguments are walked twice, once to measure and once to print. A va_list cannot be
    // reused after vsnprintf has consumed it, so the measuring pass works on a copy.
    va_list list, copy;
    va_start(list, format);
    va_copy(copy, list);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size_t(n > 0 ? n : 0), '\0');
    // The size includes the terminator, which lands on the string's own closing zero. When
    // measuring fails or yields nothing, this is skipped and the text stays empty.
    if (n > 0) std::vsnprintf(text.data(), size_t(n) + 1, format, list);
    va_end(list);
    return text;
}

// A whole number in "%d" (whole numbers beyond 32 bits without a fraction as well).
std::string WholeNumber(double v)
{
    // The range test comes before the cast because converting a double outside int's range is
    // undefined. 3000000000 therefore takes the second branch and prints as "3000000000".
    return std::fabs(v) < 2147483648.0 ? Formatted("%d", int(v)) : Formatted("%.0f", v);
}

// ---- Splash settings and shows ----

BUILTIN(F_SplashSetCaption)
{
    // Kept apart from the text, so that an empty caption given as a string differs from no
    // caption. A number as the argument sets this to false.
    g_Splash.hasCaption = Arg_IsText(argc, args, 0);
    g_Splash.caption = Arg_TextOrEmpty(argc, args, 0);
}

// On when the rounded value is above 0.
template <bool SplashOptions::*Flag>
BUILTIN(F_SplashSetFlag)
{
    // The flag is a template parameter, so one body serves every on/off setting in the table. Each
    // call changes just its own flag: splash_set_fullscreen leaves inmain as it was, unlike
    // SetFullScreen.
    g_Splash.*Flag = Arg_Round(argc, args, 0) > 0;
}

BUILTIN(F_SplashSetSize)
{
    g_Splash.width = Arg_Round(argc, args, 0);
    g_Splash.height = Arg_Round(argc, args, 1);
}

BUILTIN(F_SplashSetColor) { g_Splash.backcol = Arg_Round(argc, args, 0); }
BUILTIN(F_SplashSetScale) { g_Splash.scale = Arg_Real(argc, args, 0); }

// A failed show is reported; the input is cleared in every case.
void Shown(bool shown, const char* failure)
{
    if (!shown) Error_Show_Action(failure, false);
    IO_Clear();
}

// loopArg is the position of the loop argument: 1 for splash_show_video, and 2 for show_video,
// where argument 1 is the full-screen choice. The image and text helpers take their delay position
// in the same way.
void ShowVideo(int argc, RValue* args, int loopArg)
{
    Shown(Splash_Show_Movie(Arg_TextOrEmpty(argc, args, 0), Arg_Round(argc, args, loopArg) > 0),
          "Video file not found (or name too long).");
}
void ShowImage(int argc, RValue* args, int delayArg)
{
    Shown(Splash_Show_Image(Arg_TextOrEmpty(argc, args, 0), Arg_Round(argc, args, delayArg)), "Image file not found.");
}
void ShowText(int argc, RValue* args, int delayArg)
{
    Shown(Splash_Show_Text(Arg_TextOrEmpty(argc, args, 0), Arg_Round(argc, args, delayArg)), "Text file not found.");
}

// Full screen above 0, inside the main window otherwise.
void SetFullScreen(int argc, RValue* args)
{
    // Both flags are written so that they are always opposites after this call. They remain in
    // g_Splash, so a later splash_show_* call starts from them.
    g_Splash.fullscreen = Arg_Round(argc, args, 1) > 0;
    g_Splash.inmain = !g_Splash.fullscreen;
}

// The action library's video: full screen or inside the main window as asked.
bool ShowActionVideo(const char* name, bool fullScreen, bool loop)
{
    // Serves the runtime through the hook set in InitInteractionFunctions, not a script call. It
    // hands success or failure back to its caller, without the error report and input clearing
    // that Shown does.
    g_Splash.fullscreen = fullScreen;
    g_Splash.inmain = !fullScreen;
    return Splash_Show_Movie(name, loop) != 0;
}

BUILTIN(F_SplashShowVideo) { ShowVideo(argc, args, 1); }
BUILTIN(F_SplashShowImage) { ShowImage(argc, args, 1); }
BUILTIN(F_SplashShowText) { ShowText(argc, args, 1); }

BUILTIN(F_ShowImage)
{
    // The placement flags must be in g_Splash before the show starts, so this comes first here and
    // in the video and text versions.
    SetFullScreen(argc, args);
    ShowImage(argc, args, 2);
}

BUILTIN(F_ShowVideo)
{
    SetFullScreen(argc, args);
    ShowVideo(argc, args, 2);
}

BUILTIN(F_ShowText)
{
    SetFullScreen(argc, args);
    // The background colour is stored like the flags and outlasts this show; the delay moves to
    // argument 3 to make room for it.
    g_Splash.backcol = Arg_Round(argc, args, 2);
    ShowText(argc, args, 3);
}

// ---- Dialogs ----

// The message of argument 0: a text with "#" as line breaks and "\#" as "#", or a number
// ("%d" when whole, else "%.2f"). False for a string without text: nothing is shown.
bool MessageText(int argc, RValue* args, std::string& text)
{
    if (Arg_IsText(argc, args, 0)) {
        const char* given = Arg_Text(argc, args, 0);
        // A value can be a string and still hold no text, so the null test is needed even after
        // Arg_IsText.
        if (given == nullptr) return false;
        text = String_With_Hash_Breaks(given);
        return true;
    }
    const double v = Arg_Real(argc, args, 0);
    // nearbyint leaves whole numbers unchanged, so equality means there is no fraction: 3 prints
    // as "3", while 2.5 prints as "2.50".
    text = v == std::nearbyint(v) ? WholeNumber(std::trunc(v)) : Formatted("%.2f", v);
    return true;
}

BUILTIN(F_ShowMessage)
{
    // Set before the text is examined, so a string without text still answers 1 although no box
    // appears.
    Result_Real(result, 1);
    std::string text;
    if (!MessageText(argc, args, text)) return;
    // ShowMessage takes the text first and the caption second, the reverse of the InputQuery calls
    // below.
    ShowMessage(text.c_str(), Caption());
    IO_Clear();
}

BUILTIN(F_ShowMessageASync)
{
    Result_Real(result, 1);
    std::string text;
    if (!MessageText(argc, args, text)) return;
    // Replaces the 1 set above with the value from the asynchronous call; the 1 remains only when
    // there was no text to show.
    Result_Real(result, InputQuery::ShowMessageASync(Caption(), text.c_str()));
    IO_Clear();
}

BUILTIN(F_ShowQuestion)
{
    Result_Bool(result, InputQuery::Question(Caption(), Arg_TextOrEmpty(argc, args, 0)));
    IO_Clear();
}

BUILTIN(F_ShowQuestionASync)
{
    Result_Real(result, InputQuery::QuestionAsync(Caption(), Arg_TextOrEmpty(argc, args, 0)));
    IO_Clear();
}

// The default text of argument 1: a string as it is, a real in the format (of the rounded
// value for "%d"). False for a string without text.
bool DefaultText(int argc, RValue* args, bool twoDecimals, std::string& text)
{
    if (Arg_IsText(argc, args, 1)) {
        const char* given = Arg_Text(argc, args, 1);
        // The caller must stop on false, since the text has not been filled in.
        if (given == nullptr) return false;
        text = given;
        return true;
    }
    const double v = Arg_Real(argc, args, 1);
    // A default of 7 is offered as "7.00" with two decimals and as "7" without. The second form
    // rounds first, so 2.7 is offered as "3".
    text = twoDecimals ? Formatted("%.2f", v) : Formatted("%d", Arg_Round(argc, args, 1));
    return true;
}

// A string; a real default is offered with two decimals, whatever its size.
BUILTIN(F_GetString)
{
    // Gives the result its string type before the early return, so a default without text answers
    // an empty string.
    Result_Text(result, "");
    std::string offered, answer;
    if (!DefaultText(argc, args, true, offered)) return;
    // The returned value is not looked at: whatever stands in answer becomes the result, and
    // answer is empty unless Input fills it.
    InputQuery::Input(Caption(), Arg_TextOrEmpty(argc, args, 0), offered.c_str(), answer);
    Result_Text(result, answer);
    IO_Clear();
}

// get_string_async and get_integer_async: 0 for a string default without text.
BUILTIN(F_GetStringAsync)
{
    // Registered under both asynchronous names and passing false for two decimals, so a real
    // default of 7 is offered as "7" here but as "7.00" by get_string.
    std::string offered;
    if (!DefaultText(argc, args, false, offered)) return;
    Result_Real(result, InputQuery::InputAsync(Caption(), Arg_TextOrEmpty(argc, args, 0), offered.c_str()));
}

// The answer read as a decimal number (0 for text that is none).
BUILTIN(F_GetInteger)
{
    // Stands as the result only when the default is a string without text; otherwise the answer
    // replaces it below.
    Result_Real(result, Arg_Round(argc, args, 1));
    std::string offered, answer;
    if (!DefaultText(argc, args, false, offered)) return;
    InputQuery::Input(Caption(), Arg_TextOrEmpty(argc, args, 0), offered.c_str(), answer);
    // strtod reads the longest leading number and ignores the rest: "12abc" gives 12, "abc" or an
    // empty answer gives 0. A fraction is kept, so "2.5" gives 2.5.
    Result_Real(result, std::strtod(answer.c_str(), nullptr));
    IO_Clear();
}

// Only for exactly two strings, the dialog's first entries.
BUILTIN(F_GetLoginAsync)
{
    // The count is tested first, so the two arguments are looked at only when they exist. A
    // refused call leaves the result untouched and opens no dialog.
    if (argc != 2 || !Arg_IsText(argc, args, 0) || !Arg_IsText(argc, args, 1)) return;
    Result_Real(result, InputQuery::LoginASync(Arg_TextOrEmpty(argc, args, 0), Arg_TextOrEmpty(argc, args, 1)));
}

BUILTIN(F_ShowError) { Error_Show_Action(Arg_TextOrEmpty(argc, args, 0), Arg_Flag(argc, args, 1)); }

// The fixed notices of what this platform does not have; some also clear the input.
template <const char* Notice, bool ClearsInput>
BUILTIN(F_Notice)
{
    // The notice is passed as an argument and not as the format, so a percent sign in it would
    // print as it is.
    dbg_csol->Output("%s", Notice);
    if (ClearsInput) IO_Clear();
}

// The directory choosers answer the empty string.
template <const char* Notice>
BUILTIN(F_NoticeEmptyText)
{
    dbg_csol->Output("%s", Notice);
    IO_Clear();
    Result_Text(result, "");
}

// These are named arrays because a string literal cannot be a template argument, whereas the
// address of an array with static storage can. Each one selects its own instance of F_Notice or
// F_NoticeEmptyText in the table.
constexpr char kShowInfo[] = "show_info(str) not supported\n";
constexpr char kLoadInfo[] = "load_info(str) not supported\n";
constexpr char kShowMenu[] = "show_menu(str,default) not implemented.\n";
constexpr char kShowMenuPos[] = "show_menu_pos(X,Y,str,default) not implemented.\n";
constexpr char kGetColor[] = "get_color(def) is not implemented\n";
constexpr char kGetDirectory[] = "get_directory(dname) not implemented.\n";
constexpr char kGetDirectoryAlt[] = "get_directory_alt(capt,root) not implemented.\n";
constexpr char kMessageAlpha[] = "message_alpha(alpha) not impleneted\n";
constexpr char kMessageTextFont[] = "message_text_font(name,size,color,style) not impleneted\n";
constexpr char kMessageButtonFont[] = "message_button_font(name,size,color,style) not impleneted\n";
constexpr char kMessageInputFont[] = "message_input_font(name,size,color,style) not impleneted\n";
constexpr char kMessageMouseColor[] = "message_mouse_color(col) not impleneted\n";
constexpr char kMessageInputColor[] = "message_input_color(col) not impleneted\n";
constexpr char kMessagePosition[] = "message_position(x,y) not impleneted\n";
constexpr char kMessageSize[] = "message_size(w,h)not impleneted\n";
constexpr char kMessageCaption[] = "message_caption(show,str) not impleneted\n";

BUILTIN(F_ShowMessageExt)
{
    Result_Real(result, Message_ShowMessage(Arg_TextOrEmpty(argc, args, 0), Arg_TextOrEmpty(argc, args, 1),
                                            Arg_TextOrEmpty(argc, args, 2), Arg_TextOrEmpty(argc, args, 3)));
    IO_Clear();
}

BUILTIN(F_MessageBackground) { Message_SetBackground(Background_Data(Arg_Round(argc, args, 0))); }

BUILTIN(F_MessageButton)
{
    const int sprite = Arg_Round(argc, args, 0);
    // An index without a sprite is ignored, which leaves the button sprite set earlier in place.
    if (Sprite_Exists(sprite)) Message_SetButtonSprite(Sprite_Data(sprite));
}

// ---- File choosers: only for exactly `count` strings; a path handed out joins its list ----

using Chooser = char* (*)(const char*, const char*, const char*, const char*);

// One body serves four built-ins: Choose picks the open or save dialog, List the path list that
// belongs to it, and Count the short or extended form. The short form passes null for the last two
// chooser arguments.
template <Chooser Choose, std::vector<std::string> InteractionState::*List, int Count>
BUILTIN(F_GetFileName)
{
    Result_Text(result, "");
    // Testing argc before the loop keeps it from reading arguments that were not given; the loop
    // then stops at the first one that is not a string.
    bool strings = argc == Count;
    for (int i = 0; strings && i < Count; ++i) strings = Arg_IsText(argc, args, i);
    if (strings) {
        char* path = Choose(Arg_TextOrEmpty(argc, args, 0), Arg_TextOrEmpty(argc, args, 1),
                            Count == 4 ? Arg_TextOrEmpty(argc, args, 2) : nullptr,
                            Count == 4 ? Arg_TextOrEmpty(argc, args, 3) : nullptr);
        if (path != nullptr) {
            auto& list = g_Interaction.*List;
            // The newest path goes to the front as a copy of its own. Nothing is merged, so
            // choosing the same file twice lists it twice.
            list.insert(list.begin(), path);
            Result_Text(result, path);
            // The chooser hands over ownership of the path, which is released with free to match
            // its allocation. This must stay last, as the list and the result both read from it.
            std::free(path);
        }
    }
    // Reached on every path, including refused arguments and a chooser that returned no path.
    IO_Clear();
}

// ---- High scores ----

BUILTIN(F_HighscoreShow)
{
    HighScore_Show(Arg_Round(argc, args, 0));
    IO_Clear();
}

BUILTIN(F_HighscoreSetBackground) { g_hiScores.background = Arg_Round(argc, args, 0); }
BUILTIN(F_HighscoreSetBorder) { g_hiScores.border = Arg_Flag(argc, args, 0); }

// A managed copy of a string argument, none for anything else.
void TextSetting(char*& target, int argc, RValue* args, int i)
{
    ManagedText_Set(target, Arg_IsText(argc, args, i) ? Arg_TextOrEmpty(argc, args, i) : nullptr);
}

BUILTIN(F_HighscoreSetFont)
{
    // The name and size are stored even though the notice follows; highscore_show_ext writes the
    // same two fields.
    TextSetting(g_hiScores.fontName, argc, args, 0);
    g_hiScores.fontSize = Arg_Round(argc, args, 1);
    dbg_csol->Output("Function F_HighscoreSetFont has no implementation.\n\n");
}

BUILTIN(F_HighscoreSetStrings)
{
    TextSetting(g_hiScores.caption, argc, args, 0);
    TextSetting(g_hiScores.nobody, argc, args, 1);
    TextSetting(g_hiScores.escape, argc, args, 2);
}

BUILTIN(F_HighscoreSetColors)
{
    g_hiScores.backColor = Arg_Round(argc, args, 0);
    g_hiScores.color1 = Arg_Round(argc, args, 1);
    g_hiScores.color2 = Arg_Round(argc, args, 2);
}

// (numb, back, border, col1, col2, font name, font size).
BUILTIN(F_HighscoreShowExt)
{
    // All settings are stored before the table is shown, so this order matters. They are not
    // restored afterwards: a later highscore_show finds the same background, border, colours and
    // font settings.
    g_hiScores.background = Arg_Round(argc, args, 1);
    g_hiScores.border = Arg_Flag(argc, args, 2);
    g_hiScores.color1 = Arg_Round(argc, args, 3);
    g_hiScores.color2 = Arg_Round(argc, args, 4);
    TextSetting(g_hiScores.fontName, argc, args, 5);
    g_hiScores.fontSize = Arg_Round(argc, args, 6);
    HighScore_Show(Arg_Round(argc, args, 0));
    IO_Clear();
}

BUILTIN(F_HighscoreClear) { HighScore_Clear(); }

BUILTIN(F_HighscoreAdd) { HighScore_Add(Arg_Text(argc, args, 0), Arg_Round(argc, args, 1)); }

BUILTIN(F_HighscoreAddCurrent)
{
    // No name is asked for: the current score is entered under this fixed name.
    HighScore_Add("DEFAULT", g_Run.game.Score);
    IO_Clear();
}

BUILTIN(F_HighscoreValue) { Result_Real(result, HighScore_Value(Arg_Round(argc, args, 0))); }

// A string; empty for an unnamed entry or a place outside 1..10.
BUILTIN(F_HighscoreName) { Result_Text(result, HighScore_Name(Arg_Round(argc, args, 0))); }

BUILTIN(F_DrawHighscore)
{
    HighScore_Draw(Arg_Real(argc, args, 0), Arg_Real(argc, args, 1), Arg_Real(argc, args, 2), Arg_Real(argc, args, 3));
}

// Each row holds the script name, the binding and the argument count. For the file choosers that
// count must equal the template's Count, because F_GetFileName turns down any other number of
// arguments.
const FunctionEntry kInteractionFunctions[] = {
    {"splash_set_caption", F_SplashSetCaption, 1},
    {"splash_set_fullscreen", F_SplashSetFlag<&SplashOptions::fullscreen>, 1},
    {"splash_set_border", F_SplashSetFlag<&SplashOptions::showborder>, 1},
    {"splash_set_size", F_SplashSetSize, 2},
    {"splash_set_adapt", F_SplashSetFlag<&SplashOptions::adapt>, 1},
    {"splash_set_top", F_SplashSetFlag<&SplashOptions::ontop>, 1},
    {"splash_set_color", F_SplashSetColor, 1},
    {"splash_set_main", F_SplashSetFlag<&SplashOptions::inmain>, 1},
    {"splash_set_scale", F_SplashSetScale, 1},
    {"splash_set_cursor", F_SplashSetFlag<&SplashOptions::showcursor>, 1},
    {"splash_set_interrupt", F_SplashSetFlag<&SplashOptions::modal>, 1},
    {"splash_set_stop_key", F_SplashSetFlag<&SplashOptions::stop_key>, 1},
    {"splash_set_stop_mouse", F_SplashSetFlag<&SplashOptions::stop_mouse>, 1},
    {"splash_show_video", F_SplashShowVideo, 2},
    {"splash_show_image", F_SplashShowImage, 2},
    {"splash_show_text", F_SplashShowText, 2},
    {"show_image", F_ShowImage, 3},
    {"show_video", F_ShowVideo, 3},
    {"show_text", F_ShowText, 4},
    {"show_message", F_ShowMessage, 1},
    {"show_question", F_ShowQuestion, 1},
    {"show_message_async", F_ShowMessageASync, 1},
    {"show_question_async", F_ShowQuestionASync, 1},
    {"show_error", F_ShowError, 2},
    {"show_info", F_Notice<kShowInfo, true>, 0},
    {"load_info", F_Notice<kLoadInfo, false>, 1},
    {"highscore_show", F_HighscoreShow, 1},
    {"highscore_set_background", F_HighscoreSetBackground, 1},
    {"highscore_set_border", F_HighscoreSetBorder, 1},
    {"highscore_set_font", F_HighscoreSetFont, 3},
    {"highscore_set_strings", F_HighscoreSetStrings, 3},
    {"highscore_set_colors", F_HighscoreSetColors, 3},
    {"highscore_show_ext", F_HighscoreShowExt, 7},
    {"highscore_clear", F_HighscoreClear, 0},
    {"highscore_add", F_HighscoreAdd, 2},
    {"highscore_add_current", F_HighscoreAddCurrent, 0},
    {"highscore_value", F_HighscoreValue, 1},
    {"highscore_name", F_HighscoreName, 1},
    {"draw_highscore", F_DrawHighscore, 4},
    {"show_message_ext", F_ShowMessageExt, 4},
    {"message_background", F_MessageBackground, 1},
    {"message_button", F_MessageButton, 1},
    {"message_alpha", F_Notice<kMessageAlpha, false>, 1},
    {"message_text_font", F_Notice<kMessageTextFont, false>, 4},
    {"message_button_font", F_Notice<kMessageButtonFont, false>, 4},
    {"message_input_font", F_Notice<kMessageInputFont, false>, 4},
    {"message_mouse_color", F_Notice<kMessageMouseColor, false>, 1},
    {"message_input_color", F_Notice<kMessageInputColor, false>, 1},
    {"message_position", F_Notice<kMessagePosition, false>, 2},
    {"message_size", F_Notice<kMessageSize, false>, 2},
    {"message_caption", F_Notice<kMessageCaption, false>, 2},
    {"show_menu", F_Notice<kShowMenu, true>, 2},
    {"show_menu_pos", F_Notice<kShowMenuPos, true>, 4},
    {"get_integer", F_GetInteger, 2},
    {"get_integer_async", F_GetStringAsync, 2},
    {"get_string", F_GetString, 2},
    {"get_string_async", F_GetStringAsync, 2},
    {"get_login_async", F_GetLoginAsync, 2},
    {"get_color", F_Notice<kGetColor, true>, 1},
    {"get_open_filename", F_GetFileName<KVGetOpenFileName, &InteractionState::loadWhitelist, 2>, 2},
    {"get_save_filename", F_GetFileName<KVGetSaveFileName, &InteractionState::saveWhitelist, 2>, 2},
    {"get_open_filename_ext", F_GetFileName<KVGetOpenFileName, &InteractionState::loadWhitelist, 4>, 4},
    {"get_save_filename_ext", F_GetFileName<KVGetSaveFileName, &InteractionState::saveWhitelist, 4>, 4},
    {"get_directory", F_NoticeEmptyText<kGetDirectory>, 1},
    {"get_directory_alt", F_NoticeEmptyText<kGetDirectoryAlt>, 2},
};

}  // namespace

void InitInteractionFunctions()
{
    // Takes a copy, so a later change of the loader's name does not reach the dialogs. The null
    // test is required because a std::string cannot be assigned from a null pointer.
    g_Interaction.windowCaption = g_Loader.g_pGameDisplayName ? g_Loader.g_pGameDisplayName : "";
    Function_Add_Table(kInteractionFunctions);
    InitInteractionInputFunctions();
    // Gives the runtime a message, a question and a video function, in that order, so that it can
    // open them through hooks.
    Dialog_SetHooks({Message_ShowMessage, InputQuery::Question, ShowActionVideo});
}
