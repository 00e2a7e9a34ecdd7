// The last rows of the action library: its own particle system with 16 type and 16
// emitter slots, the CD, cursor, web page and window actions, and the drawing actions.
#include "runtime/action_builtins.h"

#include "audio/cd_audio.h"
#include "foundation/file_names.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "gamedata/background.h"
#include "gamedata/options.h"
#include "gamedata/sprite.h"
#include "gamedata/text.h"
#include "graphics/draw_colour.h"
#include "graphics/shapes.h"
#include "graphics/window.h"
#include "particles/particle_effect.h"
#include "particles/particle_system.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/room_commands.h"
#include "runtime/run_state.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

#include <cmath>

ActionParticles g_ActionParticles;

ActionParticles::ActionParticles()
{
    for (int i = 0; i < ACTION_PARTICLE_SLOTS; ++i) types[i] = emitters[i] = -1;
}

void ActionParticles_Reset() { g_ActionParticles = ActionParticles(); }

namespace {

ActionParticles& P = g_ActionParticles;

// The action system, made on first use.
int System()
{
    if (P.system == -1) P.system = ParticleSystem_Create();
    return P.system;
}

// Whether the slot of argument i is one of the 16; an error otherwise.
bool SlotArg(int argc, RValue* args, int i, const char* kind, int& slot)
{
    slot = Arg_Round(argc, args, i);
    if (slot >= 0 && slot < ACTION_PARTICLE_SLOTS) return true;
    char message[96];
    std::snprintf(message, sizeof message, "The particle %s slot must be from 0 to 15, not %d.", kind, slot);
    Error_Show_Action(message, false);
    return false;
}

// The type of the type slot of argument i, made on first use; -1 for a refused slot.
int TypeArg(int argc, RValue* args, int i)
{
    int slot;
    System();
    if (!SlotArg(argc, args, i, "type", slot)) return -1;
    if (P.types[slot] == -1) P.types[slot] = ParticleType_Create();
    return P.types[slot];
}

// The type an already filled slot holds (-1 when empty), for the secondary types.
bool FilledTypeArg(int argc, RValue* args, int i, int& type)
{
    int slot;
    if (!SlotArg(argc, args, i, "type", slot)) return false;
    type = P.types[slot];
    return true;
}

// ---- The action particle system ----

// Clears the system and empties every slot; types made before stay in the type table.
BUILTIN(F_ActionPartSystCreate)
{
    const int system = System();
    ParticleSystem_Clear(system);
    ParticleSystem_Depth(system, float(Arg_Round(argc, args, 0)));
    const int kept = P.system;
    P = ActionParticles();
    P.system = kept;
}

// The slots keep their numbers.
BUILTIN(F_ActionPartSystDestroy)
{
    if (P.system == -1) return;
    ParticleSystem_Destroy(P.system);
    P.system = -1;
}

BUILTIN(F_ActionPartSystClear)
{
    if (P.system != -1) ParticleSystem_Particles_Clear(P.system);
}

// (type, shape, size min, size max, colour1, colour2).
BUILTIN(F_ActionPartTypeCreateOld)
{
    const int type = TypeArg(argc, args, 0);
    if (type < 0) return;
    ParticleType_Shape(type, Arg_Round(argc, args, 1));
    ParticleType_Size(type, Arg_Float(argc, args, 2), Arg_Float(argc, args, 3), 0, 0);
    ParticleType_Color2(type, Arg_ColourRound(argc, args, 4), Arg_ColourRound(argc, args, 5));
}

// (type, shape, sprite, size min, size max, size increment).
BUILTIN(F_ActionPartTypeCreate)
{
    const int type = TypeArg(argc, args, 0);
    if (type < 0) return;
    ParticleType_Shape(type, Arg_Round(argc, args, 1));
    ParticleType_Sprite(type, Arg_Round(argc, args, 2), true, false, false);
    ParticleType_Size(type, Arg_Float(argc, args, 3), Arg_Float(argc, args, 4), Arg_Float(argc, args, 5), 0);
}

// (type, colour kind, colour1, colour2, alpha start, alpha end): kind 0 mixes.
BUILTIN(F_ActionPartTypeColor)
{
    const int type = TypeArg(argc, args, 0);
    if (type < 0) return;
    const uint32_t c1 = Arg_ColourRound(argc, args, 2), c2 = Arg_ColourRound(argc, args, 3);
    if (Arg_Round(argc, args, 1) != 0)
        ParticleType_Color2(type, c1, c2);
    else
        ParticleType_Color_Mix(type, c1, c2);
    ParticleType_Alpha2(type, Arg_Float(argc, args, 4), Arg_Float(argc, args, 5));
}

BUILTIN(F_ActionPartTypeLife)
{
    const int type = TypeArg(argc, args, 0);
    if (type >= 0) ParticleType_Life(type, Arg_Round(argc, args, 1), Arg_Round(argc, args, 2));
}

// (type, speed min, speed max, direction min, direction max, friction).
BUILTIN(F_ActionPartTypeSpeed)
{
    const int type = TypeArg(argc, args, 0);
    if (type < 0) return;
    ParticleType_Speed(type, Arg_Float(argc, args, 1), Arg_Float(argc, args, 2), -Arg_Float(argc, args, 5), 0);
    ParticleType_Direction(type, Arg_Float(argc, args, 3), Arg_Float(argc, args, 4), 0, 0);
}

BUILTIN(F_ActionPartTypeGravity)
{
    const int type = TypeArg(argc, args, 0);
    if (type >= 0) ParticleType_Gravity(type, Arg_Float(argc, args, 1), Arg_Float(argc, args, 2));
}

// (type, step type, step count, death type, death count): the types of two other slots.
BUILTIN(F_ActionPartTypeSecondary)
{
    const int type = TypeArg(argc, args, 0);
    int stepType, deathType;
    if (type < 0 || !FilledTypeArg(argc, args, 1, stepType) || !FilledTypeArg(argc, args, 3, deathType)) return;
    ParticleType_Step(type, Arg_Round(argc, args, 2), stepType);
    ParticleType_Death(type, Arg_Round(argc, args, 4), deathType);
}

// (emitter, shape, x min, x max, y min, y max): a linear distribution.
BUILTIN(F_ActionPartEmitCreate)
{
    int slot;
    const int system = System();
    if (!SlotArg(argc, args, 0, "emitter", slot)) return;
    if (P.emitters[slot] == -1) P.emitters[slot] = ParticleSystem_Emitter_Create(system);
    ParticleSystem_Emitter_Region(system, P.emitters[slot], Arg_Float(argc, args, 2), Arg_Float(argc, args, 3),
                                  Arg_Float(argc, args, 4), Arg_Float(argc, args, 5), Arg_Round(argc, args, 1), 0);
}

BUILTIN(F_ActionPartEmitDestroy)
{
    int slot;
    const int system = System();
    if (!SlotArg(argc, args, 0, "emitter", slot) || P.emitters[slot] == -1) return;
    ParticleSystem_Emitter_Destroy(system, P.emitters[slot]);
    P.emitters[slot] = -1;
}

// (emitter, type, number) on an emitter that was made; the release itself by `emit`.
template <void (*Emit)(int, int, int, int)>
BUILTIN(F_ActionPartEmit)
{
    int slot, typeSlot;
    const int system = System();
    if (!SlotArg(argc, args, 0, "emitter", slot)) return;
    if (P.emitters[slot] == -1) {
        Error_Show_Action("The particle emitter must first be created.", false);
        return;
    }
    if (!SlotArg(argc, args, 1, "type", typeSlot)) return;
    Emit(system, P.emitters[slot], P.types[typeSlot], Arg_Round(argc, args, 2));
}

// ---- CD, cursor, web page, window ----

BUILTIN(F_ActionCDPlay) { CD_Play(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1)); }
BUILTIN(F_ActionCDStop) { CD_Stop(); }
BUILTIN(F_ActionCDPause) { CD_Pause(); }
BUILTIN(F_ActionCDResume) { CD_Resume(); }
BUILTIN(F_ActionCDPresent) { Result_Bool(result, CD_Present() != 0); }
BUILTIN(F_ActionCDPlaying) { Result_Bool(result, CD_Playing() != 0); }

BUILTIN(F_ActionSetCursor)
{
    g_Run.game.Cursor_Sprite = Arg_Round(argc, args, 0);
    g_Options.option_showcursor = Arg_Flag(argc, args, 1);
    GR_Window_Set_Cursor(g_Options.option_showcursor ? 0 : -1);
}

// Nothing here opens a page for game code: the shell's opener always fails.
BUILTIN(F_ActionWebpage)
{
    char* folder = GetCurrentDir();
    const int opened = File_ShellExecute(Arg_TextOrEmpty(argc, args, 0), "", folder);
    MemoryManager::Free(folder);
    if (!opened) Error_Show_Action("Failed to open the webpage.", false);
}

// 1 windowed, 2 full screen, anything else the other state.
BUILTIN(F_ActionFullScreen)
{
    const int kind = Arg_Round(argc, args, 0);
    GR_Window_Set_FullScreen(kind == 1 ? false : kind == 2 ? true : !GR_Window_Get_FullScreen());
}

BUILTIN(F_ActionSnapshot) { Command_ScreenShot(Arg_TextOrEmpty(argc, args, 0)); }

// (kind, x, y, size, colour, where): below the instances when where is below 0.5.
BUILTIN(F_ActionEffect)
{
    float x = Arg_Float(argc, args, 1), y = Arg_Float(argc, args, 2);
    Action_RelativePosition(self, x, y);
    Effect_Create(Arg_Real(argc, args, 5) < 0.5, Arg_Round(argc, args, 0), x, y, Arg_Round(argc, args, 3),
                  Arg_ColourRound(argc, args, 4));
}

// ---- Drawing: every x and y argument relative ----

// The corners of argument pairs (0, 1) and (2, 3).
struct Box {
    float x1, y1, x2, y2;
};
Box BoxArg(const CInstance* self, int argc, RValue* args)
{
    Box b{Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2), Arg_Float(argc, args, 3)};
    Action_RelativePosition(self, b.x1, b.y1);
    Action_RelativePosition(self, b.x2, b.y2);
    return b;
}

// Frame floor(subimage), self's image_index for a negative one.
BUILTIN(F_ActionDrawSprite)
{
    const CSprite* sprite = Sprite_Data(Arg_Round(argc, args, 0));
    if (sprite == nullptr) {
        Error_Show_Action("Trying to draw a non-existing sprite.", false);
        return;
    }
    float x = Arg_Float(argc, args, 1), y = Arg_Float(argc, args, 2);
    Action_RelativePosition(self, x, y);
    const double subimage = Arg_Real(argc, args, 3);
    const int frame = int(std::floor(subimage < 0 ? double(self->i_image_index) : subimage));
    sprite->Draw(frame, x, y, 1, 1, 0, 0xFFFFFF, 1);
}

// Over the room's area, repeated both ways when tiled.
BUILTIN(F_ActionDrawBackground)
{
    const CBackground* background = Background_Data(Arg_Round(argc, args, 0));
    if (background == nullptr) {
        Error_Show_Action("Trying to draw a non-existing background.", false);
        return;
    }
    float x = Arg_Float(argc, args, 1), y = Arg_Float(argc, args, 2);
    Action_RelativePosition(self, x, y);
    const bool tiled = Arg_Flag(argc, args, 3);
    const float w = g_Run.Run_Room ? float(g_Run.Run_Room->m_width) : 0,
                h = g_Run.Run_Room ? float(g_Run.Run_Room->m_height) : 0;
    background->DrawTiled(x, y, 1, 1, tiled, tiled, 0, 0, w, h, 0xFFFFFF, 1);
}

// A number where the text belongs draws nothing.
BUILTIN(F_ActionDrawText)
{
    if (!Arg_IsText(argc, args, 0)) return;
    float x = Arg_Float(argc, args, 1), y = Arg_Float(argc, args, 2);
    Action_RelativePosition(self, x, y);
    GR_Text_Draw(x, y, Arg_TextOrEmpty(argc, args, 0), -1, -1);
}

BUILTIN(F_ActionDrawTextTransformed)
{
    if (!Arg_IsText(argc, args, 0)) return;
    float x = Arg_Float(argc, args, 1), y = Arg_Float(argc, args, 2);
    Action_RelativePosition(self, x, y);
    GR_Text_Draw_Transformed(x, y, Arg_TextOrEmpty(argc, args, 0), -1, -1, Arg_Float(argc, args, 3),
                             Arg_Float(argc, args, 4), Arg_Float(argc, args, 5));
}

BUILTIN(F_ActionDrawRectangle)
{
    const Box b = BoxArg(self, argc, args);
    GR_Draw_Rectangle(b.x1, b.y1, b.x2, b.y2, Arg_Flag(argc, args, 4));
}

// Colour 1 to colour 2 from left to right, or from top to bottom.
template <bool Vertical>
BUILTIN(F_ActionDrawGradient)
{
    const Box b = BoxArg(self, argc, args);
    const uint32_t c1 = Arg_ColourRound(argc, args, 4), c2 = Arg_ColourRound(argc, args, 5);
    if (Vertical)
        GR_Draw_Rectangle_Ext(b.x1, b.y1, b.x2, b.y2, c1, c1, c2, c2, false);
    else
        GR_Draw_Rectangle_Ext(b.x1, b.y1, b.x2, b.y2, c1, c2, c2, c1, false);
}

BUILTIN(F_ActionDrawEllipse)
{
    const Box b = BoxArg(self, argc, args);
    GR_Draw_Ellipse(b.x1, b.y1, b.x2, b.y2, Arg_Flag(argc, args, 4));
}

BUILTIN(F_ActionDrawEllipseGradient)
{
    const Box b = BoxArg(self, argc, args);
    GR_Draw_Ellipse_Ext(b.x1, b.y1, b.x2, b.y2, Arg_ColourRound(argc, args, 4), Arg_ColourRound(argc, args, 5), false);
}

BUILTIN(F_ActionDrawLine)
{
    const Box b = BoxArg(self, argc, args);
    GR_Draw_Line(b.x1, b.y1, b.x2, b.y2);
}

BUILTIN(F_ActionDrawArrow)
{
    const Box b = BoxArg(self, argc, args);
    GR_Draw_Arrow(b.x1, b.y1, b.x2, b.y2, Arg_Float(argc, args, 4));
}

BUILTIN(F_ActionColor) { GR_Draw_Set_Color(Arg_ColourRound(argc, args, 0)); }

BUILTIN(F_ActionFont)
{
    GR_Text_Set_Font(Arg_Round(argc, args, 0));
    GR_Text_Set_HAlign(Arg_Round(argc, args, 1));
}

const FunctionEntry kActionDrawFunctions[] = {
    {"action_partsyst_create", F_ActionPartSystCreate, 1},
    {"action_partsyst_destroy", F_ActionPartSystDestroy, 0},
    {"action_partsyst_clear", F_ActionPartSystClear, 0},
    {"action_parttype_create_old", F_ActionPartTypeCreateOld, 6},
    {"action_parttype_create", F_ActionPartTypeCreate, 6},
    {"action_parttype_color", F_ActionPartTypeColor, 6},
    {"action_parttype_life", F_ActionPartTypeLife, 3},
    {"action_parttype_speed", F_ActionPartTypeSpeed, 6},
    {"action_parttype_gravity", F_ActionPartTypeGravity, 3},
    {"action_parttype_secondary", F_ActionPartTypeSecondary, 5},
    {"action_partemit_create", F_ActionPartEmitCreate, 6},
    {"action_partemit_destroy", F_ActionPartEmitDestroy, 1},
    {"action_partemit_burst", F_ActionPartEmit<ParticleSystem_Emitter_Burst>, 3},
    {"action_partemit_stream", F_ActionPartEmit<ParticleSystem_Emitter_Stream>, 3},
    {"action_cd_play", F_ActionCDPlay, 2},
    {"action_cd_stop", F_ActionCDStop, 0},
    {"action_cd_pause", F_ActionCDPause, 0},
    {"action_cd_resume", F_ActionCDResume, 0},
    {"action_cd_present", F_ActionCDPresent, 0},
    {"action_cd_playing", F_ActionCDPlaying, 0},
    {"action_set_cursor", F_ActionSetCursor, 2},
    {"action_webpage", F_ActionWebpage, 1},
    {"action_draw_sprite", F_ActionDrawSprite, 4},
    {"action_draw_background", F_ActionDrawBackground, 4},
    {"action_draw_text", F_ActionDrawText, 3},
    {"action_draw_text_transformed", F_ActionDrawTextTransformed, 6},
    {"action_draw_rectangle", F_ActionDrawRectangle, 5},
    {"action_draw_gradient_hor", F_ActionDrawGradient<false>, 6},
    {"action_draw_gradient_vert", F_ActionDrawGradient<true>, 6},
    {"action_draw_ellipse", F_ActionDrawEllipse, 5},
    {"action_draw_ellipse_gradient", F_ActionDrawEllipseGradient, 6},
    {"action_draw_line", F_ActionDrawLine, 4},
    {"action_draw_arrow", F_ActionDrawArrow, 5},
    {"action_color", F_ActionColor, 1},
    {"action_font", F_ActionFont, 2},
    {"action_fullscreen", F_ActionFullScreen, 1},
    {"action_snapshot", F_ActionSnapshot, 1},
    {"action_effect", F_ActionEffect, 6},
};

}  // namespace

void InitActionDrawFunctions() { Function_Add_Table(kActionDrawFunctions); }
