// The global rows of the built-in variable table, in their registration order. Whole
// numbers are rounded from the double, halves to even; flags are set by a whole number
// above 0; layer and view fields of single precision are narrowed. Layer, view and
// argument indices outside their arrays mean entry 0. Before the first room has started
// the room rows read 0 and refuse writes.
#include "runtime/global_variables.h"

#include "foundation/file_names.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "foundation/text.h"
#include "foundation/timing.h"
#include "gamedata/background.h"
#include "gamedata/event_context.h"
#include "gamedata/game_paths.h"
#include "gamedata/loader.h"
#include "gamedata/room_table.h"
#include "graphics/transition.h"
#include "graphics/window.h"
#include "runtime/event_dispatch.h"
#include "runtime/events.h"
#include "runtime/input.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/room_commands.h"
#include "runtime/run_state.h"
#include "runtime/variable_rows.h"
#include "runtime/view_mapping.h"
#include "script/arguments.h"
#include "script/engine_state.h"
#include "script/error.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// A managed text takes its own copy of the value's text; a value without one clears it.
void StoreText(char*& target, const RValue* v)
{
    // The old text goes first, whatever the new value holds. Nothing else here releases a stored
    // text, so each target has to hold either null or a block that MemoryManager may free.
    MemoryManager::Free(target);
    // Set before the early return below: a value without text then leaves a null target instead of
    // a pointer to the freed block.
    target = nullptr;
    const char* text = v->GetString();
    if (!text) return;
    const size_t n = std::strlen(text);
    // The block has room for the terminator, but the copy below moves only the n characters. The
    // closing zero therefore has to be in the block as Alloc returns it.
    target = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, true));
    std::memcpy(target, text, n);
}

// Flags of the run: set by a whole number above 0 (so -1 clears them).
bool Flag(const RValue* v) { return Var_Round(v) > 0; }
// Colours are stored as the 32-bit pattern of the whole number.
uint32_t Pattern(const RValue* v) { return static_cast<uint32_t>(Var_Round(v)); }

// ---- script arguments

int ArgumentSlot(int index) { return index >= 0 && index < ARGUMENT_SLOTS ? index : 0; }
// Shared by the indexed row and the numbered ones. The slot is not checked here: it must come from
// ArgumentSlot or be a template constant that lies inside the slots.
bool ReadArgument(int slot, RValue* out)
{
    out->CopyFrom(g_ScriptEngine.arguments.Argument.slots[slot]);
    return true;
}
bool WriteArgument(int slot, const RValue* v)
{
    // Kind, number and text are handed over side by side, so both readings of the value are taken
    // whatever its kind is.
    Code_Main_SET_Argument(slot, v->kind, v->GetReal(), v->GetString());
    return true;
}
// The index is put through ArgumentSlot first, so argument[-1] reads the same slot as argument0.
bool GV_Argument(CInstance*, int index, RValue* out) { return ReadArgument(ArgumentSlot(index), out); }
bool SV_Argument(CInstance*, int index, RValue* v) { return WriteArgument(ArgumentSlot(index), v); }
// Each numbered row gets its own instance of this template, with the slot fixed at compile time.
// The index passed by the table is ignored, so argument3 means slot 3 even when it is written with
// an index.
template <int Slot>
bool GetArgumentSlot(CInstance*, int, RValue* out)
{
    return ReadArgument(Slot, out);
}
template <int Slot>
bool SetArgumentSlot(CInstance*, int, RValue* v)
{
    return WriteArgument(Slot, v);
}
bool GV_ArgumentRelative(CInstance*, int, RValue* out)
{
    return Var_Real(out, g_ScriptEngine.arguments.Argument_Relative ? 1 : 0);
}
bool GV_ArgumentCount(CInstance*, int, RValue* out) { return Var_Real(out, g_ArgumentCount); }

// ---- plain globals

// A global is named through an accessor, so that a field of a subsystem's state serves
// as well as a plain global.
// clang-format off
#define GLOBAL_REF(name) []() -> auto& { return name; }
// clang-format on

template <auto Global>
bool GetGlobal(CInstance*, int, RValue* out)
{
    return Var_Real(out, Global());
}
// Works only because GLOBAL_REF's lambda returns a reference: calling it names the variable
// itself, which can then be assigned. The value is rounded with halves going to even, so score =
// 2.5 stores 2 and score = 3.5 stores 4.
template <auto Global>
bool SetGlobal(CInstance*, int, RValue* v)
{
    Global() = Var_Round(v);
    return true;
}
template <auto Global>
bool GetGlobalFlag(CInstance*, int, RValue* out)
{
    return Var_Real(out, Global() ? 1 : 0);
}
// Flag rounds before it compares, so 0.5 becomes 0 and clears the flag, while 0.6 becomes 1 and
// sets it.
template <auto Global>
bool SetGlobalFlag(CInstance*, int, RValue* v)
{
    Global() = Flag(v);
    return true;
}
template <auto Global>
bool GetGlobalText(CInstance*, int, RValue* out)
{
    return Var_Text(out, Global());
}
template <auto Global>
bool SetGlobalText(CInstance*, int, RValue* v)
{
    // The accessor's reference binds to the char*& parameter, so StoreText replaces the pointer
    // held by the subsystem and not a local copy of it.
    StoreText(Global(), v);
    return true;
}
template <int Value>
bool GetConstant(CInstance*, int, RValue* out)
{
    return Var_Real(out, Value);
}

// ---- game, room and instances

bool GV_DebugMode(CInstance*, int, RValue* out)
{
    // With no header loaded the flags count as 0. The row reads 1 whenever the lowest bit is
    // clear, so flags of 0 or 2 give 1 and flags of 1 or 3 give 0.
    const uint8_t flags = g_Loader.g_pKVHeader ? g_Loader.g_pKVHeader->buildFlags : 0;
    return Var_Real(out, (flags & 1) == 0 ? 1 : 0);
}
bool SV_Room(CInstance*, int, RValue* v)
{
    // Assigning room does not write the variable that the row reads back. It makes the same
    // request as the room_goto built-in, with the transition kind set at that moment.
    Command_GotoRoom(Var_Round(v), g_Run.game.Transition_Kind);
    return true;
}
bool GV_RoomFirst(CInstance*, int, RValue* out) { return Var_Real(out, Room_First()); }
bool GV_RoomLast(CInstance*, int, RValue* out) { return Var_Real(out, Room_Last()); }
// The kind the next room change plays (the main loop sets it back to 0 then).
bool SV_TransitionKind(CInstance*, int, RValue* v)
{
    g_Run.game.Transition_Kind = Var_Round(v);
    return true;
}
bool GV_TransitionSteps(CInstance*, int, RValue* out) { return Var_Real(out, GR_Transition_GetSteps()); }
bool SV_TransitionSteps(CInstance*, int, RValue* v)
{
    GR_Transition_SetSteps(Var_Round(v));
    return true;
}
// Falling from above 0 to 0 or less runs the no-more-lives event on every instance.
bool SV_Lives(CInstance*, int, RValue* v)
{
    // The old value is kept so that only the crossing raises the event: 3 to 0 does, while 0 to -1
    // or 0 to 5 does not.
    const int old = g_Run.game.Lives;
    // Stored before the event runs, so the handlers see the new number and may assign lives again,
    // which comes back through this setter with that number as the old one.
    g_Run.game.Lives = Var_Round(v);
    // Perform_Event_All does nothing while a room change is pending. The new count stays stored
    // all the same, and since it is already 0 or less, a later write of 0 does not raise the
    // event.
    if (old > 0 && g_Run.game.Lives <= 0) Perform_Event_All(EVENT_OTHER, OTHER_NO_MORE_LIVES);
    return true;
}
bool GV_Health(CInstance*, int, RValue* out) { return Var_Real(out, g_Run.Health); }
// Stored unrounded; a NaN is neither above 0 nor 0 or less.
bool SV_Health(CInstance*, int, RValue* v)
{
    const double old = g_Run.Health;
    // Because nothing is rounded, a health of 0.4 is still above 0 and raises no event, whereas
    // 0.4 assigned to lives rounds to 0 and counts as a fall.
    g_Run.Health = Var_Value(v);
    if (old > 0 && g_Run.Health <= 0) Perform_Event_All(EVENT_OTHER, OTHER_NO_MORE_HEALTH);
    return true;
}
bool GV_GameGuId(CInstance*, int, RValue* out) { return Var_Text(out, nullptr); }
bool GV_WorkingDirectory(CInstance*, int, RValue* out) { return Var_Text(out, g_pWorkingDirectory); }
bool GV_TempDirectory(CInstance*, int, RValue* out)
{
    // The folder text belongs to this function, so it is released here, and only after Var_Text
    // has read it.
    char* folder = File_TempDir();
    Var_Text(out, folder);
    MemoryManager::Free(folder);
    return true;
}
bool GV_ProgramDirectory(CInstance*, int, RValue* out)
{
    char* folder = ExtractFilePath(GetExeName());
    size_t n = std::strlen(folder);
    // Drops one trailing separator of either style, so "/opt/game/" reads as "/opt/game". The
    // length test keeps an empty folder from being indexed at -1, and a lone "/" becomes an empty
    // text.
    if (n > 0 && (folder[n - 1] == '/' || folder[n - 1] == '\\')) folder[n - 1] = '\0';
    Var_Text(out, folder);
    MemoryManager::Free(folder);
    return true;
}
bool GV_InstanceCount(CInstance*, int, RValue* out)
{
    return Var_Real(out, g_Run.Run_Room ? g_Run.Run_Room->m_Active.GetCount() : 0);
}
// Entry i of the room's depth-ordered list; noone past its ends.
bool GV_InstanceId(CInstance*, int index, RValue* out)
{
    int id = INSTANCE_NOONE;
    // Both ends are checked before the walk, so a bad index costs nothing and answers noone. The
    // marked and deactivated flags are not looked at here, unlike in Perform_Event_All.
    if (g_Run.Run_Room && index >= 0 && index < g_Run.Run_Room->m_Active.GetCount()) {
        const CInstance* inst = g_Run.Run_Room->m_Active.GetFirst();
        // The list has no direct access, so entry i takes i steps from the front, and a script
        // loop over all entries grows with the square of their number. The null test ends the walk
        // if the list runs out early.
        for (int i = 0; inst && i < index; ++i) inst = CInstanceList::NextOf(inst);
        if (inst) id = inst->i_id;
    }
    return Var_Real(out, id);
}

// The parts of the running room the rows reach: the room itself, background layer i and
// view i (an index outside the eight means entry 0); none before the first room.
CRoom* RoomPart(int) { return g_Run.Run_Room; }
CBackTS* LayerPart(int index)
{
    // The fallback to entry 0 holds for writes as well as reads, since both go through this
    // function: background_x[9] = 5 moves layer 0.
    return g_Run.Run_Room ? g_Run.Run_Room->m_pBackgrounds[index >= 0 && index < kRoomLayers ? index : 0] : nullptr;
}
CViewTS* ViewPart(int index)
{
    return g_Run.Run_Room ? g_Run.Run_Room->views[index >= 0 && index < kRoomViews ? index : 0] : nullptr;
}

// One getter for every plain field of a room, layer or view. Find picks the object at each call,
// so the row follows the running room when it changes, and the cast turns a bool field into 1 or
// 0.
template <class Part, Part* (*Find)(int), class T, T Part::*Field>
bool GetPart(CInstance*, int index, RValue* out)
{
    const Part* part = Find(index);
    return Var_Real(out, part ? static_cast<double>(part->*Field) : 0.0);
}
// Convert has to return exactly the field's type T, which ties Flag to bool, Var_Round to int,
// Var_Single to float and Pattern to uint32_t. A row that pairs them wrongly does not compile.
template <class Part, Part* (*Find)(int), class T, T Part::*Field, T (*Convert)(const RValue*)>
bool SetPart(CInstance*, int index, RValue* v)
{
    Part* part = Find(index);
    // False tells the caller that the write was refused; the value is not converted and nothing is
    // stored.
    if (!part) return false;
    part->*Field = Convert(v);
    return true;
}
bool GV_RoomCaption(CInstance*, int, RValue* out)
{
    return Var_Text(out, g_Run.Run_Room ? g_Run.Run_Room->GetCaption() : nullptr);
}
bool SV_RoomCaption(CInstance*, int, RValue* v)
{
    if (!g_Run.Run_Room) return false;
    g_Run.Run_Room->SetCaption(v->GetString());
    return true;
}
bool SV_RoomSpeed(CInstance*, int, RValue* v)
{
    // Tested ahead of the speed, so a write before the first room is refused without the error
    // message below.
    if (!g_Run.Run_Room) return false;
    const int speed = Var_Round(v);
    // The test sees the rounded number: 0.5 has become 0 and is refused, while 0.6 has become 1
    // and is accepted. A refused write leaves the former speed in place.
    if (speed <= 0) {
        Error_Show_Action("Trying to set the room speed to a value <= 0.", false);
        return false;
    }
    g_Run.Run_Room->m_speed = speed;
    return true;
}

// ---- room background

// The size of the background the layer shows; 0 when it names none.
template <int (CBackground::*Measure)() const>
bool GetLayerBackground(CInstance*, int index, RValue* out)
{
    const CBackTS* layer = LayerPart(index);
    // background_index accepts any whole number from a script, so the layer may name a background
    // that does not exist. The existence test has to come before the lookup.
    const CBackground* background = layer && Background_Exists(layer->index) ? Background_Data(layer->index) : nullptr;
    return Var_Real(out, background ? (background->*Measure)() : 0);
}
// The layer blend reads back signed.
bool GV_BackgroundBlend(CInstance*, int index, RValue* out)
{
    const CBackTS* layer = LayerPart(index);
    // The cast makes this row differ from background_color, which goes through GetPart unsigned.
    // After -1 is assigned to both, the stored pattern is 0xFFFFFFFF in each, but this row reads
    // -1 and background_color reads 4294967295.
    return Var_Real(out, layer ? static_cast<int32_t>(layer->blend) : 0);
}

// ---- mouse, keyboard and cursor

bool GV_MouseX(CInstance*, int, RValue* out) { return Var_Real(out, GR_Window_Views_Mouse_Get_X(0)); }
bool GV_MouseY(CInstance*, int, RValue* out) { return Var_Real(out, GR_Window_Views_Mouse_Get_Y(0)); }
bool GV_MouseButton(CInstance*, int, RValue* out) { return Var_Real(out, IO_Button_Current_Get(0)); }
bool SV_MouseButton(CInstance*, int, RValue* v)
{
    IO_Button_Current_Set(Var_Round(v), 0);
    return true;
}
bool GV_MouseLastButton(CInstance*, int, RValue* out) { return Var_Real(out, IO_Button_Last_Get(0)); }
bool SV_MouseLastButton(CInstance*, int, RValue* v)
{
    IO_Button_Last_Set(Var_Round(v), 0);
    return true;
}
bool GV_KeyboardKey(CInstance*, int, RValue* out) { return Var_Real(out, IO_Key_Current_Get()); }
bool SV_KeyboardKey(CInstance*, int, RValue* v)
{
    IO_Key_Current_Set(Var_Round(v));
    return true;
}
bool GV_KeyboardLastKey(CInstance*, int, RValue* out) { return Var_Real(out, IO_Key_Last_Get()); }
bool SV_KeyboardLastKey(CInstance*, int, RValue* v)
{
    IO_Key_Last_Set(Var_Round(v));
    return true;
}
bool GV_KeyboardLastChar(CInstance*, int, RValue* out)
{
    char text[4] = {};
    char* cursor = text;
    utf8_add_char(&cursor, IO_Char_Last_Get());
    *cursor = '\0';
    return Var_Text(out, text);
}
// The first character of the text; an empty text or a real changes nothing.
bool SV_KeyboardLastChar(CInstance*, int, RValue* v)
{
    IO_Char_Last_Set(v->GetString());
    return true;
}
bool GV_KeyboardString(CInstance*, int, RValue* out) { return Var_Text(out, IO_String_Get()); }
bool SV_KeyboardString(CInstance*, int, RValue* v)
{
    IO_String_Set(v->GetString());
    return true;
}

// ---- score, lives and health display

bool SV_ShowScore(CInstance*, int, RValue* v)
{
    g_Run.Score_ShowCaption = Flag(v);
    // Records that a script has written show_score at all, even when it wrote false. The rows for
    // lives and health use the plain flag setter and keep no such record.
    g_Run.Score_ShowCaptionSet = true;
    return true;
}

// ---- clock and calendar (UTC, read anew by every row)

bool GV_CurrentTime(CInstance*, int, RValue* out) { return Var_Real(out, double(Timing_Time() / 1000)); }
// Field picks the member of the broken-down time and Offset turns it into the usual calendar
// number. The C library counts years from 1900 and months from 0, so tm_year 100 reads as 2000 and
// tm_mon 0 as month 1. Weekdays stay as they are, with Sunday as 0.
template <int std::tm::*Field, int Offset>
bool GetCalendar(CInstance*, int, RValue* out)
{
    // Two rows read in turn may see different times: the hour taken at 10:59:59 and the minute
    // taken a second later combine to 10:00.
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // The reentrant call fills the local structure, so no buffer is shared with other users of the
    // C time functions.
    gmtime_r(&now, &parts);
    return Var_Real(out, parts.*Field + Offset);
}

// ---- event and error state

bool SV_ErrorOccurred(CInstance*, int, RValue* v)
{
    // Compared without rounding, unlike the flags set through Flag: exactly 0.5 sets this one,
    // where Flag would round it to 0 and clear.
    g_Errors.Display_Error_Occurred = Var_Value(v) >= 0.5;
    return true;
}

using B = CBackTS;
using V = CViewTS;
// Each of these three macros expands to two initialisers, the getter and the setter, and so
// completes a row after its name. T must be the field's declared type, or the member pointer does
// not match the template.
#define ROOM(T, f, convert) GetPart<CRoom, RoomPart, T, &CRoom::f>, SetPart<CRoom, RoomPart, T, &CRoom::f, convert>
#define LAYER(T, f, convert) GetPart<B, LayerPart, T, &B::f>, SetPart<B, LayerPart, T, &B::f, convert>
#define VIEW(T, f, convert) GetPart<V, ViewPart, T, &V::f>, SetPart<V, ViewPart, T, &V::f, convert>

// Each row holds the name, the getter and the setter; a null setter marks a variable that scripts
// can only read. The getter and setter need not touch the same thing: room reads the current room
// but its setter only asks for a change.
const VariableRow kGlobalRows[] = {
    // script arguments
    {"argument_relative", GV_ArgumentRelative, nullptr},
    {"argument", GV_Argument, SV_Argument},
    {"argument0", GetArgumentSlot<0>, SetArgumentSlot<0>},
    {"argument1", GetArgumentSlot<1>, SetArgumentSlot<1>},
    {"argument2", GetArgumentSlot<2>, SetArgumentSlot<2>},
    {"argument3", GetArgumentSlot<3>, SetArgumentSlot<3>},
    {"argument4", GetArgumentSlot<4>, SetArgumentSlot<4>},
    {"argument5", GetArgumentSlot<5>, SetArgumentSlot<5>},
    {"argument6", GetArgumentSlot<6>, SetArgumentSlot<6>},
    {"argument7", GetArgumentSlot<7>, SetArgumentSlot<7>},
    {"argument8", GetArgumentSlot<8>, SetArgumentSlot<8>},
    {"argument9", GetArgumentSlot<9>, SetArgumentSlot<9>},
    {"argument10", GetArgumentSlot<10>, SetArgumentSlot<10>},
    {"argument11", GetArgumentSlot<11>, SetArgumentSlot<11>},
    {"argument12", GetArgumentSlot<12>, SetArgumentSlot<12>},
    {"argument13", GetArgumentSlot<13>, SetArgumentSlot<13>},
    {"argument14", GetArgumentSlot<14>, SetArgumentSlot<14>},
    {"argument15", GetArgumentSlot<15>, SetArgumentSlot<15>},
    {"argument_count", GV_ArgumentCount, nullptr},
    // game, room and instances
    {"debug_mode", GV_DebugMode, nullptr},
    {"room", GetGlobal<GLOBAL_REF(g_Run.Current_Room)>, SV_Room},
    {"room_first", GV_RoomFirst, nullptr},
    {"room_last", GV_RoomLast, nullptr},
    {"transition_kind", GetGlobal<GLOBAL_REF(g_Run.game.Transition_Kind)>, SV_TransitionKind},
    {"transition_steps", GV_TransitionSteps, SV_TransitionSteps},
    {"score", GetGlobal<GLOBAL_REF(g_Run.game.Score)>, SetGlobal<GLOBAL_REF(g_Run.game.Score)>},
    {"lives", GetGlobal<GLOBAL_REF(g_Run.game.Lives)>, SV_Lives},
    {"health", GV_Health, SV_Health},
    {"game_id", GetGlobal<GLOBAL_REF(g_Loader.Game_Id)>, nullptr},
    {"game_guid", GV_GameGuId, nullptr},
    {"working_directory", GV_WorkingDirectory, nullptr},
    {"temp_directory", GV_TempDirectory, nullptr},
    {"program_directory", GV_ProgramDirectory, nullptr},
    {"instance_count", GV_InstanceCount, nullptr},
    {"instance_id", GV_InstanceId, nullptr},
    {"room_width", GetPart<CRoom, RoomPart, int, &CRoom::m_width>, nullptr},
    {"room_height", GetPart<CRoom, RoomPart, int, &CRoom::m_height>, nullptr},
    {"room_caption", GV_RoomCaption, SV_RoomCaption},
    {"room_speed", GetPart<CRoom, RoomPart, int, &CRoom::m_speed>, SV_RoomSpeed},
    {"room_persistent", ROOM(bool, m_persistent, Flag)},
    // room background
    {"background_color", ROOM(uint32_t, m_colour, Pattern)},
    {"background_showcolor", ROOM(bool, m_showColour, Flag)},
    {"background_visible", LAYER(bool, visible, Flag)},
    {"background_foreground", LAYER(bool, foreground, Flag)},
    {"background_index", LAYER(int, index, Var_Round)},
    {"background_x", LAYER(float, x, Var_Single)},
    {"background_y", LAYER(float, y, Var_Single)},
    {"background_width", GetLayerBackground<&CBackground::GetWidth>, nullptr},
    {"background_height", GetLayerBackground<&CBackground::GetHeight>, nullptr},
    {"background_htiled", LAYER(bool, htiled, Flag)},
    {"background_vtiled", LAYER(bool, vtiled, Flag)},
    {"background_xscale", LAYER(float, xscale, Var_Single)},
    {"background_yscale", LAYER(float, yscale, Var_Single)},
    {"background_hspeed", LAYER(float, hspeed, Var_Single)},
    {"background_vspeed", LAYER(float, vspeed, Var_Single)},
    {"background_blend", GV_BackgroundBlend, SetPart<B, LayerPart, uint32_t, &B::blend, Pattern>},
    {"background_alpha", LAYER(float, alpha, Var_Single)},
    // views
    {"view_enabled", ROOM(bool, enable_views, Flag)},
    {"view_current", GetGlobal<GLOBAL_REF(g_Window.Current_View)>, nullptr},
    {"view_visible", VIEW(bool, visible, Flag)},
    {"view_xview", VIEW(int, xview, Var_Round)},
    {"view_yview", VIEW(int, yview, Var_Round)},
    {"view_wview", VIEW(int, wview, Var_Round)},
    {"view_hview", VIEW(int, hview, Var_Round)},
    {"view_xport", VIEW(int, xport, Var_Round)},
    {"view_yport", VIEW(int, yport, Var_Round)},
    {"view_wport", VIEW(int, wport, Var_Round)},
    {"view_hport", VIEW(int, hport, Var_Round)},
    {"view_angle", VIEW(float, angle, Var_Single)},
    {"view_hborder", VIEW(int, hborder, Var_Round)},
    {"view_vborder", VIEW(int, vborder, Var_Round)},
    {"view_hspeed", VIEW(int, hspeed, Var_Round)},
    {"view_vspeed", VIEW(int, vspeed, Var_Round)},
    {"view_object", VIEW(int, object, Var_Round)},
    {"view_surface_id", VIEW(int, surface_id, Var_Round)},
    // mouse, keyboard and cursor
    {"mouse_x", GV_MouseX, nullptr},
    {"mouse_y", GV_MouseY, nullptr},
    {"mouse_button", GV_MouseButton, SV_MouseButton},
    {"mouse_lastbutton", GV_MouseLastButton, SV_MouseLastButton},
    {"keyboard_key", GV_KeyboardKey, SV_KeyboardKey},
    {"keyboard_lastkey", GV_KeyboardLastKey, SV_KeyboardLastKey},
    {"keyboard_lastchar", GV_KeyboardLastChar, SV_KeyboardLastChar},
    {"keyboard_string", GV_KeyboardString, SV_KeyboardString},
    {"cursor_sprite", GetGlobal<GLOBAL_REF(g_Run.game.Cursor_Sprite)>, SetGlobal<GLOBAL_REF(g_Run.game.Cursor_Sprite)>},
    // score, lives and health display
    {"show_score", GetGlobalFlag<GLOBAL_REF(g_Run.Score_ShowCaption)>, SV_ShowScore},
    {"show_lives", GetGlobalFlag<GLOBAL_REF(g_Run.Lives_ShowCaption)>,
     SetGlobalFlag<GLOBAL_REF(g_Run.Lives_ShowCaption)>},
    {"show_health", GetGlobalFlag<GLOBAL_REF(g_Run.Health_ShowCaption)>,
     SetGlobalFlag<GLOBAL_REF(g_Run.Health_ShowCaption)>},
    {"caption_score", GetGlobalText<GLOBAL_REF(g_Run.Score_Caption)>, SetGlobalText<GLOBAL_REF(g_Run.Score_Caption)>},
    {"caption_lives", GetGlobalText<GLOBAL_REF(g_Run.Lives_Caption)>, SetGlobalText<GLOBAL_REF(g_Run.Lives_Caption)>},
    {"caption_health", GetGlobalText<GLOBAL_REF(g_Run.Health_Caption)>,
     SetGlobalText<GLOBAL_REF(g_Run.Health_Caption)>},
    // clock and calendar
    {"fps", GetGlobal<GLOBAL_REF(g_Run.Fps)>, nullptr},
    {"current_time", GV_CurrentTime, nullptr},
    {"current_year", GetCalendar<&std::tm::tm_year, 1900>, nullptr},
    {"current_month", GetCalendar<&std::tm::tm_mon, 1>, nullptr},
    {"current_day", GetCalendar<&std::tm::tm_mday, 0>, nullptr},
    {"current_weekday", GetCalendar<&std::tm::tm_wday, 0>, nullptr},
    {"current_hour", GetCalendar<&std::tm::tm_hour, 0>, nullptr},
    {"current_minute", GetCalendar<&std::tm::tm_min, 0>, nullptr},
    {"current_second", GetCalendar<&std::tm::tm_sec, 0>, nullptr},
    // event and error state
    {"event_type", GetGlobal<GLOBAL_REF(g_EventContext.Current_Event_Type)>, nullptr},
    {"event_number", GetGlobal<GLOBAL_REF(g_EventContext.Current_Event_Number)>, nullptr},
    {"event_object", GetGlobal<GLOBAL_REF(g_EventContext.Current_Object)>, nullptr},
    {"event_action", GetGlobal<GLOBAL_REF(g_EventContext.Current_Action_Index)>, nullptr},
    {"secure_mode", GetConstant<0>, nullptr},
    {"error_occurred", GetGlobalFlag<GLOBAL_REF(g_Errors.Display_Error_Occurred)>, SV_ErrorOccurred},
    {"error_last", GetGlobalText<GLOBAL_REF(g_Errors.Display_Error_Message)>,
     SetGlobalText<GLOBAL_REF(g_Errors.Display_Error_Message)>},
};
// Adding or dropping a row without changing GLOBAL_VARIABLE_ROWS stops the build here. Only the
// number is checked, so a swapped or doubled name passes unnoticed.
static_assert(sizeof kGlobalRows / sizeof kGlobalRows[0] == GLOBAL_VARIABLE_ROWS);
#undef ROOM
#undef LAYER
#undef VIEW

}  // namespace

namespace {
using RowsAdder = void (*)();
// Initialised at compile time, so a hook set from another unit's static initialiser cannot be
// wiped by a later initialisation of this pointer.
constinit RowsAdder g_TrailingGlobalRows = nullptr;
}  // namespace

// Has to be called before InitGlobalVariables to have an effect on it. Only one function is kept:
// a second call replaces the first, and null removes it.
void GlobalVariables_SetTrailingRows(void (*adds)()) { g_TrailingGlobalRows = adds; }

void InitGlobalVariables()
{
    // This table goes in first, so its rows keep the same places whether or not trailing rows
    // follow.
    Variable_Rows_Add(kGlobalRows);
    if (g_TrailingGlobalRows) g_TrailingGlobalRows();
}
