// The first rows of the action library: motion, instances and sprites, sounds, rooms,
// alarms and timelines, messages, game control and resource replacement; and the
// registration of the whole action family.
#include "runtime/action_builtins.h"

#include "audio/audio_engine.h"
#include "audio/sample_layer.h"
#include "audio/sound.h"
#include "foundation/load_save.h"
#include "foundation/random.h"
#include "foundation/text.h"
#include "foundation/timing.h"
#include "gamedata/background.h"
#include "gamedata/object.h"
#include "gamedata/room_table.h"
#include "gamedata/sprite.h"
#include "graphics/render_device.h"
#include "runtime/dialog_hooks.h"
#include "runtime/event_dispatch.h"
#include "runtime/events.h"
#include "runtime/game_builtins.h"
#include "runtime/input.h"
#include "runtime/instance.h"
#include "runtime/instance_commands.h"
#include "runtime/live_room.h"
#include "runtime/motion_planning.h"
#include "runtime/room_commands.h"
#include "runtime/room_draw.h"
#include "runtime/run_state.h"
#include "runtime/saved_game.h"
#include "script/arguments.h"
#include "script/builtin_args.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/function_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The six names the action library keeps without an effect.
BUILTIN(F_ActionUnknown) {}

// True from 0.5, and for a value that compares with nothing.
BUILTIN(F_ActionSetRelative) { g_ScriptEngine.arguments.Argument_Relative = !(Arg_Real(argc, args, 0) < 0.5); }

// ---- Motion ----

BUILTIN(F_ActionMove) { KVTSL_action_move(self, Arg_Text(argc, args, 0), Arg_Float(argc, args, 1)); }

// Relative mode adds the given motion to the current one as a vector, so the result depends on
// both directions; otherwise direction and speed are replaced outright.
BUILTIN(F_ActionSetMotion)
{
    const float direction = Arg_Float(argc, args, 0), speed = Arg_Float(argc, args, 1);
    if (g_ScriptEngine.arguments.Argument_Relative) {
        self->AddTo_Speed(direction, speed);
    } else {
        self->SetDirection(direction);
        self->SetSpeed(speed);
    }
}

// Speeds go through their setters, while gravity and friction below are written straight to their
// fields. With relative on, a horizontal speed of 3 and an argument of -5 give -2.
BUILTIN(F_ActionSetHspeed) { self->SetHspeed(Action_Relative(self->i_hspeed, Arg_Float(argc, args, 0))); }
BUILTIN(F_ActionSetVspeed) { self->SetVspeed(Action_Relative(self->i_vspeed, Arg_Float(argc, args, 0))); }

BUILTIN(F_ActionSetGravity)
{
    // The relative flag applies to the direction as well as to the strength, and the sum is not
    // wrapped here: 270 plus 180 is stored as 450.
    self->i_gravity_direction = Action_Relative(self->i_gravity_direction, Arg_Float(argc, args, 0));
    self->i_gravity = Action_Relative(self->i_gravity, Arg_Float(argc, args, 1));
}

BUILTIN(F_ActionSetFriction) { self->i_friction = Action_Relative(self->i_friction, Arg_Float(argc, args, 0)); }

BUILTIN(F_ActionMovePoint)
{
    KVTSL_action_move_point(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2));
}

BUILTIN(F_ActionMoveTo)
{
    // The arguments are copied into locals because Action_RelativePosition changes them in place.
    float x = Arg_Float(argc, args, 0), y = Arg_Float(argc, args, 1);
    Action_RelativePosition(self, x, y);
    self->SetPosition(x, y);
}

BUILTIN(F_ActionMoveStart) { self->SetPosition(self->i_xstart, self->i_ystart); }

BUILTIN(F_ActionMoveRandom) { MoveRandom(self, Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), 99); }

BUILTIN(F_ActionSnap) { Command_Snap(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1)); }

// 0 horizontally, 1 vertically, 2 both, anything else neither.
BUILTIN(F_ActionWrap)
{
    const int direction = Arg_Round(argc, args, 0);
    Command_Wrap(self, direction == 0 || direction == 2, direction == 1 || direction == 2);
}

BUILTIN(F_ActionReverseXdir) { self->SetHspeed(-self->i_hspeed); }
BUILTIN(F_ActionReverseYdir) { self->SetVspeed(-self->i_vspeed); }

BUILTIN(F_ActionMoveContact)
{
    Command_MoveContact(self, Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Flag(argc, args, 2));
}

// Against every instance only for exactly 1.
BUILTIN(F_ActionBounce) { Command_Bounce(self, Arg_Flag(argc, args, 0), Arg_Real(argc, args, 1) == 1.0); }

BUILTIN(F_ActionPath)
{
    // Arguments 2 and 3 are passed in swapped order, and argument 3 is inverted on the way: 0
    // gives true, 1 gives false. The literal 1 and 0 in between are the same ones F_ActionPathEnd
    // passes.
    self->Assign_Path(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1), 1, 0, Arg_Real(argc, args, 3) < 0.5,
                      Arg_Round(argc, args, 2));
}

BUILTIN(F_ActionPathEnd) { self->Assign_Path(-1, 0, 1, 0, false, 0); }

BUILTIN(F_ActionPathPosition)
{
    self->SetPathPosition(Action_Relative(self->i_path_position, Arg_Float(argc, args, 0)));
}

BUILTIN(F_ActionPathSpeed) { self->SetPathSpeed(Action_Relative(self->i_path_speed, Arg_Float(argc, args, 0))); }

// One planner step towards (x, y) against every instance or the solid ones.
template <bool (*Step)(CInstance*, float, float, float, int, bool)>
BUILTIN(F_ActionPlannerStep)
{
    float x = Arg_Float(argc, args, 0), y = Arg_Float(argc, args, 1);
    Action_RelativePosition(self, x, y);
    // The planner is a template argument, so the linear and potential rows of the table share this
    // body. Its bool is dropped: the script gets no answer from the step.
    Step(self, x, y, Arg_Float(argc, args, 2), INSTANCE_ALL, Arg_Flag(argc, args, 3));
}

// ---- Instances and sprites ----

BUILTIN(F_ActionKillObject) { KVTSL_action_kill_object(self); }

// Object arguments are truncated, so 2.7 means object 2, whereas sprite, sound and room arguments
// are rounded. Keep this difference when adding an action.
BUILTIN(F_ActionCreateObject)
{
    KVTSL_action_create_object(self, Arg_Trunc(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2));
}

BUILTIN(F_ActionCreateObjectMotion)
{
    KVTSL_action_create_object_motion(self, Arg_Trunc(argc, args, 0), Arg_Float(argc, args, 1),
                                      Arg_Float(argc, args, 2), Arg_Float(argc, args, 3), Arg_Float(argc, args, 4));
}

// One of the four objects that exist, drawn at random; nothing when none does.
BUILTIN(F_ActionCreateObjectRandom)
{
    int objects[4];
    bool any = false;
    // The |= does not short-circuit, so all four slots are filled even after one object is found
    // to exist; the draw below needs them all.
    for (int i = 0; i < 4; ++i) any |= Object_Exists(objects[i] = Arg_Trunc(argc, args, i));
    // Without this return the loop below would never end when none of the four exists.
    if (!any) return;
    int object;
    // Slots that name no object are drawn again, which leaves the others equally likely. For 5, 5,
    // 8 and -1, where only 5 and 8 exist, object 5 comes up two times in three.
    do object = objects[KVRandom(4)];
    while (!Object_Exists(object));
    KVTSL_action_create_object(self, object, Arg_Float(argc, args, 4), Arg_Float(argc, args, 5));
}

BUILTIN(F_ActionChangeObject) { Command_Change(self, Arg_Trunc(argc, args, 0), Arg_Flag(argc, args, 1)); }

BUILTIN(F_ActionKillPosition)
{
    float x = Arg_Float(argc, args, 0), y = Arg_Float(argc, args, 1);
    Action_RelativePosition(self, x, y);
    Command_DestroyAt(x, y);
}

BUILTIN(F_ActionSetSprite)
{
    Command_SetSprite(self, Arg_Round(argc, args, 0));
    const float scale = Arg_Float(argc, args, 1);
    // A scale of 0 or below leaves the instance's current scale alone; it neither hides nor
    // mirrors the sprite.
    if (scale > 0) {
        self->SetImageScaleX(scale);
        self->SetImageScaleY(scale);
    }
}

BUILTIN(F_ActionSpriteSet)
{
    Command_SetSprite(self, Arg_Round(argc, args, 0));
    const float subimage = Arg_Float(argc, args, 1);
    // A negative subimage, such as -1, keeps the image index as it stands after the sprite change.
    // The speed has no such exception and is written as given.
    if (subimage >= 0) self->i_image_index = subimage;
    self->i_image_speed = Arg_Float(argc, args, 2);
}

// Mirror exactly 1 or 3 flips horizontally, exactly 2 or 3 vertically.
BUILTIN(F_ActionSpriteTransform)
{
    const double mirror = Arg_Real(argc, args, 3);
    float xscale = Arg_Float(argc, args, 0), yscale = Arg_Float(argc, args, 1);
    // Mirroring is a change of sign, so scales of 2 and 1 with mirror 3 are stored as -2 and -1,
    // and a scale that is already negative turns positive.
    if (mirror == 1.0 || mirror == 3.0) xscale = -xscale;
    if (mirror == 2.0 || mirror == 3.0) yscale = -yscale;
    self->SetImageScaleX(xscale);
    self->SetImageScaleY(yscale);
    self->SetImageAngle(Arg_Float(argc, args, 2));
}

BUILTIN(F_ActionSpriteColor)
{
    self->i_image_blend = Arg_ColourRound(argc, args, 0);
    self->i_image_alpha = Arg_Float(argc, args, 1);
}

// ---- Sounds and rooms ----

BUILTIN(F_ActionSound) { KVTSL_action_sound(Arg_Round(argc, args, 0), Arg_Flag(argc, args, 1)); }
BUILTIN(F_ActionEndSound) { KVTSL_action_end_sound(Arg_Round(argc, args, 0)); }

BUILTIN(F_ActionIfSound)
{
    const int index = Arg_Round(argc, args, 0);
    if (g_UseNewAudio) {
        Result_Bool(result, Audio_SoundIsPlaying(index));
    } else {
        // The older layer looks a sound up by file name and id together, so it needs the resource;
        // an index without one answers false and reports no error.
        CSound* sound = Sound_Data(index);
        Result_Bool(result, sound != nullptr && SND_IsPlaying(sound->m_fileName, sound->GetSoundId()));
    }
}

BUILTIN(F_ActionAnotherRoom) { Command_GotoRoom(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1)); }
BUILTIN(F_ActionCurrentRoom) { Command_CurrentRoom(Arg_Round(argc, args, 0)); }
BUILTIN(F_ActionPreviousRoom) { Command_PreviousRoom(Arg_Round(argc, args, 0)); }
BUILTIN(F_ActionNextRoom) { Command_NextRoom(Arg_Round(argc, args, 0)); }
BUILTIN(F_ActionIfPreviousRoom) { Result_Bool(result, g_Run.Current_Room != Room_First()); }
BUILTIN(F_ActionIfNextRoom) { Result_Bool(result, g_Run.Current_Room != Room_Last()); }

// ---- Alarms and timelines ----

// Relative adds to an alarm that runs (0 or more) and sets one that does not.
BUILTIN(F_ActionSetAlarm)
{
    const int alarm = Arg_Round(argc, args, 1);
    int steps = Arg_Round(argc, args, 0);
    // An alarm at 10 with 5 relative steps goes to 15, while one at -1 goes to 5, not 4. The
    // current value must be read before SetTimer overwrites it.
    if (g_ScriptEngine.arguments.Argument_Relative && self->GetTimer(alarm) >= 0)
        steps = Counter_Add(steps, self->GetTimer(alarm));
    self->SetTimer(alarm, steps);
}

// The room drawn and shown first when asked; a negative wait waits nothing.
BUILTIN(F_ActionSleep)
{
    if (Arg_Flag(argc, args, 1)) {
        // The order matters: the room is drawn into the open frame, finishing that frame shows it,
        // and a new one is started so that drawing after the sleep has a frame to go to.
        Draw_Room();
        GR_Device_Finish_Frame(true);
        GR_Device_Start_Frame();
    }
    // The argument is in seconds and the sleep in milliseconds: 0.5 waits 500, and -1 is raised to
    // 0.
    Timing_Sleep(std::max(0, Round_Int32(Arg_Real(argc, args, 0) * 1000)));
}

BUILTIN(F_ActionSetTimeline)
{
    self->i_timeline_index = Arg_Round(argc, args, 0);
    // The position is rounded to a whole step before it is stored as a float, so 2.6 starts at 3.
    self->i_timeline_position = float(Arg_Round(argc, args, 1));
    self->i_timeline_running = true;
}

BUILTIN(F_ActionSetTimelinePosition)
{
    const int position = Arg_Round(argc, args, 0);
    // Only the argument is rounded. A relative move keeps the fraction already in the position:
    // 1.5 moved by 2 gives 3.5, while the absolute form always lands on a whole step.
    self->i_timeline_position =
        g_ScriptEngine.arguments.Argument_Relative ? self->i_timeline_position + position : float(position);
}

BUILTIN(F_ActionSetTimelineSpeed)
{
    self->i_timeline_speed = Action_Relative(self->i_timeline_speed, Arg_Float(argc, args, 0));
}

// Running only when start is 0, looping only when loop is 1.
BUILTIN(F_ActionTimelineSet)
{
    self->i_timeline_index = Arg_Round(argc, args, 0);
    self->i_timeline_position = float(Arg_Round(argc, args, 1));
    // The two flags read in opposite senses: 0 in argument 2 starts the timeline, but 0 in
    // argument 3 leaves looping off. Other values, such as 2, turn both off.
    self->i_timeline_running = Arg_Round(argc, args, 2) == 0;
    self->i_timeline_loop = Arg_Round(argc, args, 3) == 1;
}

BUILTIN(F_ActionTimelineStart) { self->i_timeline_running = true; }
BUILTIN(F_ActionTimelinePause) { self->i_timeline_running = false; }
// Stopping rewinds to 0, whereas pausing keeps the position, so a later start goes on from there.
// Neither touches the timeline index.
BUILTIN(F_ActionTimelineStop)
{
    self->i_timeline_position = 0;
    self->i_timeline_running = false;
}

// ---- Messages and game ----

// A text with "#" as line breaks, or a number in "%e"; then the input is cleared. A
// string without text shows nothing.
BUILTIN(F_ActionMessage)
{
    // Set first so that the early return for a missing text also answers 1.
    Result_Real(result, 1);
    std::string text;
    if (Arg_IsText(argc, args, 0)) {
        const char* given = Arg_Text(argc, args, 0);
        if (given == nullptr) return;
        text = String_With_Hash_Breaks(given);
    } else {
        // The exponent form keeps any double short, so 64 characters are ample: 2.5 becomes
        // "2.500000e+00".
        char number[64];
        std::snprintf(number, sizeof number, "%e", Arg_Real(argc, args, 0));
        text = number;
    }
    Dialog_Hooks().message(text.c_str(), "", "OK", "");
    IO_Clear();
}

// Shows nothing: its one effect is to clear the input, as the message and video actions do when
// they finish.
BUILTIN(F_ActionShowInfo) { IO_Clear(); }

BUILTIN(F_ActionShowVideo)
{
    // These two arguments count as true only above 0, so a negative number is false. A failure is
    // reported but does not end the function; the input is cleared either way.
    if (!Dialog_Hooks().showVideo(Arg_TextOrEmpty(argc, args, 0), Arg_Real(argc, args, 1) > 0,
                                  Arg_Real(argc, args, 2) > 0))
        Error_Show_Action("Video file not found (or name too long).", false);
    IO_Clear();
}

BUILTIN(F_ActionEndGame) { Command_EndGame(); }
BUILTIN(F_ActionRestartGame) { Command_RestartGame(); }
BUILTIN(F_ActionSaveGame) { Command_SaveGame(Arg_TextOrEmpty(argc, args, 0)); }
BUILTIN(F_ActionLoadGame) { Command_LoadGame(Arg_TextOrEmpty(argc, args, 0)); }

// The file of argument 1 when the resource exists and the file does; null after the
// report otherwise.
const char* ReplacementFile(bool exists, int argc, RValue* args)
{
    // The resource is checked before the file, so a call that is wrong in both ways gives one
    // report. The callers rely on this check: they fetch the resource's data and use it without a
    // null test.
    if (!exists) {
        Error_Show_Action("Trying to replace non-existing resource.", false);
        return nullptr;
    }
    const char* file = Arg_TextOrEmpty(argc, args, 1);
    if (!FileExists(file)) {
        Error_Show_Action("File does not exist.", false);
        return nullptr;
    }
    return file;
}

// Each keeps the resource's own flags.
BUILTIN(F_ActionReplaceSprite)
{
    const int index = Arg_Round(argc, args, 0);
    const char* file = ReplacementFile(Sprite_Exists(index), argc, args);
    if (file == nullptr) return;
    const CSprite* sprite = Sprite_Data(index);
    // The flags and origin are read from the old sprite while the arguments are built, before the
    // replacement starts, and the pointer is not used after it. Apart from the file, argument 2 is
    // the only setting the script supplies.
    Sprite_Replace(index, file, Arg_Round(argc, args, 2), sprite->GetPrecise(), sprite->GetTransparent(),
                   sprite->GetSmooth(), sprite->GetPreload(), sprite->GetXOrigin(), sprite->GetYOrigin());
}

BUILTIN(F_ActionReplaceSound)
{
    const int index = Arg_Round(argc, args, 0);
    const char* file = ReplacementFile(Sound_Exists(index), argc, args);
    if (file == nullptr) return;
    const CSound* sound = Sound_Data(index);
    // Kind and preload come from the sound being replaced, so the script cannot change them here.
    Sound_Replace(index, file, sound->m_kind, sound->m_preload);
}

BUILTIN(F_ActionReplaceBackground)
{
    const int index = Arg_Round(argc, args, 0);
    const char* file = ReplacementFile(Background_Exists(index), argc, args);
    if (file == nullptr) return;
    const CBackground* background = Background_Data(index);
    Background_Replace(index, file, background->GetTransparent(), background->Smooth(), background->GetPreload());
}

// Each row ties a script name to its function and its argument count. The count has to cover the
// highest argument the function reads: F_ActionPath reads 0 to 3, so its row says 4.
// InitActionControlFunctions registers the whole table.
const FunctionEntry kActionControlFunctions[] = {
    {"action_path_old", F_ActionUnknown, 3},
    {"action_set_sprite", F_ActionSetSprite, 2},
    {"action_draw_font", F_ActionUnknown, 1},
    {"action_draw_font_old", F_ActionUnknown, 6},
    {"action_fill_color", F_ActionUnknown, 1},
    {"action_line_color", F_ActionUnknown, 1},
    {"action_highscore", F_ActionUnknown, 0},
    // action_set_relative, specified with the question actions, keeps its place here.
    {"action_set_relative", F_ActionSetRelative, 1},
    {"action_move", F_ActionMove, 2},
    {"action_set_motion", F_ActionSetMotion, 2},
    {"action_set_hspeed", F_ActionSetHspeed, 1},
    {"action_set_vspeed", F_ActionSetVspeed, 1},
    {"action_set_gravity", F_ActionSetGravity, 2},
    {"action_set_friction", F_ActionSetFriction, 1},
    {"action_move_point", F_ActionMovePoint, 3},
    {"action_move_to", F_ActionMoveTo, 2},
    {"action_move_start", F_ActionMoveStart, 0},
    {"action_move_random", F_ActionMoveRandom, 2},
    {"action_snap", F_ActionSnap, 2},
    {"action_wrap", F_ActionWrap, 1},
    {"action_reverse_xdir", F_ActionReverseXdir, 0},
    {"action_reverse_ydir", F_ActionReverseYdir, 0},
    {"action_move_contact", F_ActionMoveContact, 3},
    {"action_bounce", F_ActionBounce, 2},
    {"action_path", F_ActionPath, 4},
    {"action_path_end", F_ActionPathEnd, 0},
    {"action_path_position", F_ActionPathPosition, 1},
    {"action_path_speed", F_ActionPathSpeed, 1},
    {"action_linear_step", F_ActionPlannerStep<Motion_Linear_Step>, 4},
    {"action_potential_step", F_ActionPlannerStep<Motion_Potential_Step>, 4},
    {"action_kill_object", F_ActionKillObject, 0},
    {"action_create_object", F_ActionCreateObject, 3},
    {"action_create_object_motion", F_ActionCreateObjectMotion, 5},
    {"action_create_object_random", F_ActionCreateObjectRandom, 6},
    {"action_change_object", F_ActionChangeObject, 2},
    {"action_kill_position", F_ActionKillPosition, 2},
    {"action_sprite_set", F_ActionSpriteSet, 3},
    {"action_sprite_transform", F_ActionSpriteTransform, 4},
    {"action_sprite_color", F_ActionSpriteColor, 2},
    {"action_sound", F_ActionSound, 2},
    {"action_end_sound", F_ActionEndSound, 1},
    {"action_if_sound", F_ActionIfSound, 1},
    {"action_another_room", F_ActionAnotherRoom, 2},
    {"action_current_room", F_ActionCurrentRoom, 1},
    {"action_previous_room", F_ActionPreviousRoom, 1},
    {"action_next_room", F_ActionNextRoom, 1},
    {"action_if_previous_room", F_ActionIfPreviousRoom, 0},
    {"action_if_next_room", F_ActionIfNextRoom, 0},
    {"action_set_alarm", F_ActionSetAlarm, 2},
    {"action_sleep", F_ActionSleep, 2},
    {"action_set_timeline", F_ActionSetTimeline, 2},
    {"action_set_timeline_position", F_ActionSetTimelinePosition, 1},
    {"action_set_timeline_speed", F_ActionSetTimelineSpeed, 1},
    {"action_timeline_set", F_ActionTimelineSet, 4},
    {"action_timeline_start", F_ActionTimelineStart, 0},
    {"action_timeline_pause", F_ActionTimelinePause, 0},
    {"action_timeline_stop", F_ActionTimelineStop, 0},
    {"action_message", F_ActionMessage, 1},
    {"action_show_info", F_ActionShowInfo, 0},
    {"action_show_video", F_ActionShowVideo, 3},
    {"action_end_game", F_ActionEndGame, 0},
    {"action_restart_game", F_ActionRestartGame, 0},
    {"action_save_game", F_ActionSaveGame, 1},
    {"action_load_game", F_ActionLoadGame, 1},
    {"action_replace_sprite", F_ActionReplaceSprite, 3},
    {"action_replace_sound", F_ActionReplaceSound, 2},
    {"action_replace_background", F_ActionReplaceBackground, 2},
};

// The directions of the pattern's characters, laid out as a numeric keypad from its
// bottom row; the middle one stops.
constexpr int kStop = -1;
// Angles are in degrees, counter-clockwise from the right. Index 0 is down-left at 225, index 5 is
// right at 0 and index 7 is up at 90; index 4, the middle, holds kStop because 0 is already a real
// direction.
const int kPatternDirections[9] = {225, 270, 315, 180, kStop, 0, 135, 90, 45};

// Self's create event with self as other, then its created flag.
void RunCreateEvent(CInstance* inst)
{
    Perform_Event(inst, inst, EVENT_CREATE, 0);
    inst->i_created = true;
}

// A new instance at the (relative) place, set up by `prepare` before its create event;
// an object that does not exist is reported.
template <class Prepare>
void CreateObject(CInstance* self, int object, float x, float y, Prepare prepare)
{
    if (!Object_Exists(object)) {
        char message[96];
        std::snprintf(message, sizeof message, "Creating instance for non-existing object: %d", object);
        Error_Show_Action(message, false);
        return;
    }
    // With no room running there is nowhere to put the instance, and the call ends without a
    // report, unlike the missing object above.
    if (g_Run.Run_Room == nullptr) return;
    // x and y are this function's own copies, so the offset by self's position does not reach the
    // caller.
    Action_RelativePosition(self, x, y);
    CInstance* inst = g_Run.Run_Room->AddInstance(x, y, object);
    // Running `prepare` first lets the create event see the starting speed and direction, and lets
    // it replace them. After the event, they would overwrite what the object's own code had set.
    prepare(inst);
    RunCreateEvent(inst);
}

}  // namespace

void Action_RelativePosition(const CInstance* self, float& x, float& y)
{
    // Without a self there is no position to add, so the coordinates stay absolute even in
    // relative mode. For a self at (100, 50), the arguments (10, -5) become (110, 45).
    if (!g_ScriptEngine.arguments.Argument_Relative || self == nullptr) return;
    x += self->i_x;
    y += self->i_y;
}

float Action_Relative(float current, float argument)
{
    // A plain sum without limits; callers whose value has a range must see to it themselves.
    return g_ScriptEngine.arguments.Argument_Relative ? argument + current : argument;
}

void KVTSL_action_move(CInstance* self, const char* pattern, float speed)
{
    // The pattern has one character per direction of kPatternDirections, and '1' marks those
    // allowed. Null is tested before strlen, which could not take it, and the exact length keeps
    // the index drawn below inside the text.
    if (pattern == nullptr || std::strlen(pattern) != 9) {
        Error_Show_Action("Wrong argument to action_move().", false);
        return;
    }
    // A pattern that allows nothing leaves the motion as it was. It must be caught here, since the
    // draw below repeats until it meets a '1'.
    if (std::strchr(pattern, '1') == nullptr) return;
    self->SetSpeed(Action_Relative(self->i_speed, speed));
    int index;
    // Repeating the draw makes the marked directions equally likely: "100000001" gives 225 or 45,
    // each half the time.
    do index = int(KVRandom(9));
    while (pattern[index] != '1');
    // When the middle is drawn, the speed set above is undone, even a relative one: "000010000"
    // always stops the instance.
    if (kPatternDirections[index] == kStop) {
        self->SetDirection(0);
        self->SetSpeed(0);
    } else {
        self->SetDirection(kPatternDirections[index]);
    }
}

void KVTSL_action_move_point(CInstance* self, float x, float y, float speed)
{
    // Only the target point follows the relative flag; the speed is passed on as given.
    Action_RelativePosition(self, x, y);
    Command_MoveTowards(self, x, y, speed);
}

void KVTSL_action_create_object(CInstance* self, int object, float x, float y)
{
    CreateObject(self, object, x, y, [](CInstance*) {});
}

void KVTSL_action_create_object_motion(CInstance* self, int object, float x, float y, float speed, float direction)
{
    CreateObject(self, object, x, y, [&](CInstance* inst) {
        // CreateObject runs this before it returns, so the captured references are still valid.
        // Speed and direction are absolute: the relative flag shifts only the place.
        inst->SetSpeed(speed);
        inst->SetDirection(direction);
    });
}

void KVTSL_action_kill_object(CInstance* self) { Command_Destroy(self); }

// The newer engine plays a music asset as the music and a sound asset as a voice; the
// older layer plays the sound resource.
void KVTSL_action_sound(int sound, bool loop)
{
    if (g_UseNewAudio) {
        const int type = Audio_GetSoundType(sound);
        // Any type other than 0 and 1 plays nothing and is not reported; only the older layer
        // below reports a sound that does not exist.
        if (type == 1) Audio_PlayMusic(sound, loop);
        if (type == 0) Audio_PlaySound(sound, 1, loop);
        return;
    }
    CSound* resource = Sound_Data(sound);
    if (resource == nullptr) {
        Error_Show_Action("Trying to play non-existing sound.", false);
        return;
    }
    SND_Play(resource->m_fileName, resource->GetSoundId(), loop);
}

void KVTSL_action_end_sound(int sound)
{
    if (g_UseNewAudio) {
        const int type = Audio_GetSoundType(sound);
        // Audio_StopMusic is given no asset, so for music the index serves only to find the type.
        if (type == 1) Audio_StopMusic();
        if (type == 0) Audio_StopSound(sound);
        return;
    }
    CSound* resource = Sound_Data(sound);
    if (resource == nullptr) {
        Error_Show_Action("Trying to stop non-existing sound.", false);
        return;
    }
    SND_Stop(resource->m_fileName, resource->GetSoundId());
}

// Resets the particle actions, then registers the tables group by group, with this file's rows
// first.
void InitActionFunctions()
{
    ActionParticles_Reset();
    InitActionControlFunctions();
    InitActionQuestionFunctions();
    InitActionDrawFunctions();
}

void InitActionControlFunctions() { Function_Add_Table(kActionControlFunctions); }
