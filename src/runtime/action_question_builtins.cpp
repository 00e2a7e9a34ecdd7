// The middle rows of the action library: the questions, running a script or the
// inherited event, and score, lives and health with their drawing and captions.
#include "runtime/action_builtins.h"

#include "foundation/managed_text.h"
#include "foundation/random.h"
#include "foundation/text.h"
#include "gamedata/event_context.h"
#include "gamedata/object.h"
#include "gamedata/sprite.h"
#include "gamedata/text.h"
#include "graphics/shapes.h"
#include "runtime/dialog_hooks.h"
#include "runtime/event_dispatch.h"
#include "runtime/events.h"
#include "runtime/game_builtins.h"
#include "runtime/high_score.h"
#include "runtime/input.h"
#include "runtime/instance.h"
#include "runtime/instance_commands.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "script/arguments.h"
#include "script/builtin_args.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/script.h"
#include "script/vm.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// 1: c < value, 2: c > value, anything else c = value.
template <class T>
bool Compare3(T c, T value, int operation)
{
    return operation == 1 ? c < value : operation == 2 ? c > value : c == value;
}

// ---- Questions ----

// Objects other than 0: self at (x, y) meets nothing at all; 0: nothing solid.
bool PlaceEmpty(CInstance* self, int argc, RValue* args)
{
    float x = Arg_Float(argc, args, 0), y = Arg_Float(argc, args, 1);
    Action_RelativePosition(self, x, y);
    return Arg_Round(argc, args, 2) != 0 ? Command_IsEmpty(self, x, y) : Command_IsFree(self, x, y);
}

BUILTIN(F_ActionIfEmpty) { Result_Bool(result, PlaceEmpty(self, argc, args)); }
BUILTIN(F_ActionIfCollision) { Result_Bool(result, !PlaceEmpty(self, argc, args)); }

// A copy of the value itself.
BUILTIN(F_ActionIf)
{
    if (Arg_IsText(argc, args, 0))
        Result_Text(result, Arg_Text(argc, args, 0));
    else
        Result_Real(result, Arg_Real(argc, args, 0));
}

BUILTIN(F_ActionIfNumber)
{
    Result_Bool(result, Compare3(Command_InstanceNumber(Arg_Round(argc, args, 0)), Arg_Round(argc, args, 1),
                                 Arg_Round(argc, args, 2)));
}

BUILTIN(F_ActionIfObject)
{
    float x = Arg_Float(argc, args, 1), y = Arg_Float(argc, args, 2);
    Action_RelativePosition(self, x, y);
    Result_Bool(result, Command_IsMeeting(self, Arg_Round(argc, args, 0), x, y));
}

// A number asks with an empty text.
BUILTIN(F_ActionIfQuestion)
{
    const std::string text = String_With_Hash_Breaks(Arg_TextOrEmpty(argc, args, 0));
    Result_Bool(result, Dialog_Hooks().question("", text.c_str()));
    IO_Clear();
}

// A chance of 1001 in round(sides × 1000); always for one side or fewer.
BUILTIN(F_ActionIfDice)
{
    const double sides = Arg_Real(argc, args, 0);
    Result_Bool(result, sides <= 1 || KVRandom(Round_Int32(sides * 1000)) <= 1000);
}

// Buttons 1-3 held or released this step; any other value: no current button.
BUILTIN(F_ActionIfMouse)
{
    const int button = Arg_Round(argc, args, 0);
    if (button >= 1 && button <= 3)
        Result_Bool(result, IO_Button_Down(button, 0) || IO_Button_Released(button, 0));
    else
        Result_Bool(result, IO_Button_Current_Get(0) == 0);
}

BUILTIN(F_ActionIfAligned)
{
    Result_Bool(result, PlaceSnapped(self, Arg_Real(argc, args, 0), Arg_Real(argc, args, 1)));
}

// ---- Running code ----

// The script with the five arguments after its number; its result is the action's.
BUILTIN(F_ActionExecuteScript)
{
    constexpr int kArguments = 5;
    RValue values[kArguments];
    for (int i = 0; i < kArguments; ++i)
        if (Arg_Present(argc, i + 1)) GetVariable(&values[i], &args[i + 1]);
    DynamicArrayOfRValue list{kArguments, values};
    RValue value;
    const int savedCount = g_ArgumentCount;
    g_ArgumentCount = kArguments;
    const std::optional<ExecStatus> status = Script_Perform(Arg_Round(argc, args, 0), self, other, kArguments, &value, &list);
    g_ArgumentCount = savedCount;
    if (status == ExecStatus::Error) Error_Show_Action(g_Errors.Code_Error_String, false);
    result.CopyFrom(value);
    value.Free();
    for (RValue& v : values) v.Free();
}

// The parent's handler of the running event.
BUILTIN(F_ActionInherited)
{
    if (!Object_Exists(g_EventContext.Current_Object)) return;
    const int parent = Object_Parent(g_EventContext.Current_Object);
    if (Object_Exists(parent))
        Perform_Event_Object(self, other, parent, g_EventContext.Current_Event_Type,
                             g_EventContext.Current_Event_Number);
}

BUILTIN(F_ActionIfVariable)
{
    Result_Bool(result,
                KVTSL_action_if_variable(Arg_Value(argc, args, 0), Arg_Value(argc, args, 1), Arg_Round(argc, args, 2)));
}

// ---- Score, lives and health ----

// A string drawn as it is; a whole real with "%d", any other with "%10.2f".
BUILTIN(F_ActionDrawVariable)
{
    float x = Arg_Float(argc, args, 1), y = Arg_Float(argc, args, 2);
    Action_RelativePosition(self, x, y);
    std::string text;
    if (Arg_IsText(argc, args, 0)) {
        text = Arg_TextOrEmpty(argc, args, 0);
    } else {
        const double v = Arg_Real(argc, args, 0);
        char number[350];
        if (v == std::nearbyint(v) && std::fabs(v) < 2147483648.0)
            std::snprintf(number, sizeof number, "%d", int(v));
        else
            std::snprintf(number, sizeof number, "%10.2f", v);
        text = number;
    }
    GR_Text_Draw(x, y, text.c_str(), -1, -1);
}

// The caption (none when no string) and the number at the (relative) place.
void DrawCounter(CInstance* self, int argc, RValue* args, int count)
{
    float x = Arg_Float(argc, args, 0), y = Arg_Float(argc, args, 1);
    Action_RelativePosition(self, x, y);
    char text[1024];
    std::snprintf(text, sizeof text, "%s%d", Arg_TextOrEmpty(argc, args, 2), count);
    GR_Text_Draw(x, y, text, -1, -1);
}

BUILTIN(F_ActionSetScore)
{
    const int score = Arg_Round(argc, args, 0);
    g_Run.game.Score = g_ScriptEngine.arguments.Argument_Relative ? Counter_Add(g_Run.game.Score, score) : score;
}

BUILTIN(F_ActionIfScore)
{
    Result_Bool(result, Compare3<double>(g_Run.game.Score, Arg_Real(argc, args, 0), Arg_Round(argc, args, 1)));
}

BUILTIN(F_ActionDrawScore) { DrawCounter(self, argc, args, g_Run.game.Score); }

// The table in a 200-pixel square around the room's centre; every argument is ignored.
BUILTIN(F_ActionHighscoreShow)
{
    if (g_Run.Run_Room == nullptr) return;
    const int w = g_Run.Run_Room->m_width / 2, h = g_Run.Run_Room->m_height / 2;
    HighScore_Draw(w - 100, h - 100, w + 100, h + 100);
}

BUILTIN(F_ActionHighscoreClear) { HighScore_Clear(); }

// Going from above 0 to 0 or less runs the no-more-lives event.
BUILTIN(F_ActionSetLife)
{
    const int lives = Arg_Round(argc, args, 0);
    const int old = g_Run.game.Lives;
    g_Run.game.Lives = g_ScriptEngine.arguments.Argument_Relative ? Counter_Add(old, lives) : lives;
    if (old > 0 && g_Run.game.Lives <= 0) Perform_Event_All(EVENT_OTHER, OTHER_NO_MORE_LIVES);
}

BUILTIN(F_ActionIfLife)
{
    Result_Bool(result, Compare3<double>(g_Run.game.Lives, Arg_Real(argc, args, 0), Arg_Round(argc, args, 1)));
}

BUILTIN(F_ActionDrawLife) { DrawCounter(self, argc, args, g_Run.game.Lives); }

// Frame 0 of the sprite once per life, side by side.
BUILTIN(F_ActionDrawLifeImages)
{
    const CSprite* sprite = Sprite_Data(Arg_Round(argc, args, 2));
    if (sprite == nullptr || g_Run.game.Lives < 1) return;
    float x = Arg_Float(argc, args, 0), y = Arg_Float(argc, args, 1);
    Action_RelativePosition(self, x, y);
    for (int i = 0; i < g_Run.game.Lives; ++i)
        sprite->Draw(0, x + float(i) * float(sprite->GetWidth()), y, 1, 1, 0, 0xFFFFFF, 1);
}

BUILTIN(F_ActionSetHealth)
{
    const double health = Arg_Real(argc, args, 0);
    const double old = g_Run.Health;
    g_Run.Health = g_ScriptEngine.arguments.Argument_Relative ? old + health : health;
    if (old > 0 && g_Run.Health <= 0) Perform_Event_All(EVENT_OTHER, OTHER_NO_MORE_HEALTH);
}

BUILTIN(F_ActionIfHealth)
{
    Result_Bool(result, Compare3(g_Run.Health, Arg_Real(argc, args, 0), Arg_Round(argc, args, 1)));
}

// The colours of the health bar's back and bar by their numbers (0x00BBGGRR).
const uint32_t kBasicColours[16] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x008000, 0x008080, 0x800000,
                                    0x800080, 0x808000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};

// Back 1-16 one of the basic colours, anything else black (0 draws no back).
uint32_t BackColour(int number) { return number >= 1 && number <= 16 ? kBasicColours[number - 1] : 0x000000; }

struct BarColours {
    uint32_t atZero, atHalf, atFull;
};

// Bar 0 red to yellow to green, 1 black to grey to white, 2-17 one basic colour.
BarColours BarColour(int number)
{
    if (number == 0) return {0x0000FF, 0x00FFFF, 0x00FF00};
    if (number == 1) return {0x000000, 0x808080, 0xFFFFFF};
    const uint32_t c = number >= 2 && number <= 17 ? kBasicColours[number - 2] : 0x000000;
    return {c, c, c};
}

BUILTIN(F_ActionDrawHealth)
{
    float x1 = Arg_Float(argc, args, 0), y1 = Arg_Float(argc, args, 1);
    float x2 = Arg_Float(argc, args, 2), y2 = Arg_Float(argc, args, 3);
    Action_RelativePosition(self, x1, y1);
    Action_RelativePosition(self, x2, y2);
    const int back = Arg_Round(argc, args, 4);
    const BarColours bar = BarColour(Arg_Round(argc, args, 5));
    GR_Draw_Healthbar(x1, y1, x2, y2, float(g_Run.Health), BackColour(back), bar.atZero, bar.atHalf, bar.atFull, 0,
                      Arg_Flag(argc, args, 4), true);
}

// (show score, caption, show lives, caption, show health, caption): shown for exactly 1.
BUILTIN(F_ActionSetCaption)
{
    g_Run.Score_ShowCaptionSet = true;
    bool* shows[3] = {&g_Run.Score_ShowCaption, &g_Run.Lives_ShowCaption, &g_Run.Health_ShowCaption};
    char** captions[3] = {&g_Run.Score_Caption, &g_Run.Lives_Caption, &g_Run.Health_Caption};
    for (int i = 0; i < 3; ++i) {
        *shows[i] = Arg_Round(argc, args, 2 * i) == 1;
        ManagedText_Set(*captions[i],
                        Arg_IsText(argc, args, 2 * i + 1) ? Arg_TextOrEmpty(argc, args, 2 * i + 1) : nullptr);
    }
}

const FunctionEntry kActionQuestionFunctions[] = {
    {"action_if_empty", F_ActionIfEmpty, 3},
    {"action_if_collision", F_ActionIfCollision, 3},
    {"action_if", F_ActionIf, 1},
    {"action_if_number", F_ActionIfNumber, 3},
    {"action_if_object", F_ActionIfObject, 3},
    {"action_if_question", F_ActionIfQuestion, 1},
    {"action_if_dice", F_ActionIfDice, 1},
    {"action_if_mouse", F_ActionIfMouse, 1},
    {"action_if_aligned", F_ActionIfAligned, 2},
    {"action_execute_script", F_ActionExecuteScript, 6},
    {"action_inherited", F_ActionInherited, 0},
    {"action_if_variable", F_ActionIfVariable, 3},
    {"action_draw_variable", F_ActionDrawVariable, 3},
    {"action_set_score", F_ActionSetScore, 1},
    {"action_if_score", F_ActionIfScore, 2},
    {"action_draw_score", F_ActionDrawScore, 3},
    {"action_highscore_show", F_ActionHighscoreShow, 11},
    {"action_highscore_clear", F_ActionHighscoreClear, 0},
    {"action_set_life", F_ActionSetLife, 1},
    {"action_if_life", F_ActionIfLife, 2},
    {"action_draw_life", F_ActionDrawLife, 3},
    {"action_draw_life_images", F_ActionDrawLifeImages, 3},
    {"action_set_health", F_ActionSetHealth, 1},
    {"action_if_health", F_ActionIfHealth, 2},
    {"action_draw_health", F_ActionDrawHealth, 6},
    {"action_set_caption", F_ActionSetCaption, 6},
};

}  // namespace

bool KVTSL_action_if_variable(const RValue& a, const RValue& b, int operation)
{
    if (a.IsString() != b.IsString()) {
        Error_Show_Action("Cannot compare arguments.", false);
        return false;
    }
    // Strings by their bytes, reals by their difference.
    double difference;
    if (a.IsString()) {
        const char* ta = a.GetString();
        const char* tb = b.GetString();
        difference = std::strcmp(ta ? ta : "", tb ? tb : "");
    } else {
        difference = a.GetReal() - b.GetReal();
    }
    switch (operation) {
    case 1: return difference < 0;
    case 2: return difference > 0;
    case 3: return difference <= 0;
    case 4: return difference >= 0;
    default: return difference == 0;
    }
}

void InitActionQuestionFunctions() { Function_Add_Table(kActionQuestionFunctions); }
