// The registration pass of the built-in functions. Each family prints its label and
// registers its table; the order of the rows is the order of the indexes, so a family
// that is built takes its own row here, never a new one.
#include "shell/tsl_functions.h"

#include "audio/sound_builtins.h"
#include "foundation/console.h"
#include "gamedata/resource_builtins.h"
#include "gamedata/text_builtins.h"
#include "graphics/graphic_functions.h"
#include "graphics/graphics_3d_builtins.h"
#include "library/buffer_builtins.h"
#include "library/date_builtins.h"
#include "library/ds_builtins.h"
#include "library/file_builtins.h"
#include "library/json_builtins.h"
#include "library/maths_builtins.h"
#include "network/dplay_builtins.h"
#include "network/http_builtins.h"
#include "network/kavo_builtins.h"
#include "network/network_builtins.h"
#include "network/service_builtins.h"
#include "network/steam/steam_builtins.h"
#include "particles/particle_builtins.h"
#include "physics/physics_builtins.h"
#include "runtime/action_builtins.h"
#include "runtime/event_builtins.h"
#include "runtime/game_builtins.h"
#include "runtime/high_score.h"
#include "runtime/sprite_draw_builtins.h"
#include "runtime/tile_builtins.h"
#include "runtime/window_builtins.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "script/misc_builtins.h"
#include "shell/gamepad_builtins.h"
#include "shell/interaction_builtins.h"

namespace {

// The drawing family: the tables of graphics, with the game data's path drawing and text
// rows and the runtime's sprite and background texture queries, drawing and tile rows in
// their places among them.
void InitGraphicFunctions()
{
    InitWindowFunctions();
    InitScreenFunctions();
    InitColourFunctions();
    InitDrawFunctions();
    InitPathDrawFunctions();
    InitColouredShapeAndPrimitiveFunctions();
    InitResourceTextureFunctions();
    InitTextureFunctions();
    InitTextFunctions();
    InitSpriteDrawFunctions();
    InitTileFunctions();
    InitSurfaceFunctions();
}

// The file family: its library rows, the HTTP request rows, then the JSON rows.
void InitFileAndHttpFunctions()
{
    InitFileFunctions();
    InitHttpFunctions();
    InitJsonFunctions();
}

// The misc family: its event rows, its own, then its date rows.
void InitMiscAndDateFunctions()
{
    InitEventFunctions();
    InitMiscFunctions();
    InitDateFunctions();
}

// The networking family, then the Steam family under the same label.
void InitNetworkingAndSteamFunctions()
{
    InitNetworkingFunctions();
    InitSteamFunctions();
}

void InitKavoThenMetroFunctions()
{
    InitKavoFunctions();
    InitMetroFunctions();
}

struct RegistrationStep {
    const char* label;
    void (*registers)();  // null: the family is not built yet
};

const RegistrationStep kSteps[] = {
    {"HighScore..", HighScore_InitLoad},  // loads the high-score table; no built-ins
    {"Game..", InitGameFunctions},
    {"Math..", InitMathFunctions},
    {"Graphic..", InitGraphicFunctions},
    {"Action..", InitActionFunctions},
    {"File..", InitFileAndHttpFunctions},
    {"Resource..", InitResourceFunctions},
    {"Interaction..", InitInteractionFunctions},
    {"3D..", Init3DFunctions},
    {"Particle..", InitParticlesFunctions},
    {"Misc..", InitMiscAndDateFunctions},
    {"DS..", InitDataStructuresFunctions},
    {"Sound..", InitSoundFunctions},
    {"DPlay..", InitDPlayFunctions},
    {"Physics..", InitPhysicsFunctions},
    {"Gamepad..", InitGamepadFunctions},
    {"Buffers..", InitBufferFunctions},
    {"Networking..", InitNetworkingAndSteamFunctions},
    {"Kavo..", InitKavoThenMetroFunctions},
};

std::vector<TSLFamily> s_families;

}  // namespace

void InitTSLFunctions()
{
    s_families.clear();
    for (const RegistrationStep& step : kSteps) {
        log_csol->Output("%s", step.label);
        s_families.push_back({step.label, g_ScriptEngine.functions.the_numb});
        if (step.registers) step.registers();
    }
    log_csol->Output("Fini\n");
}

const std::vector<TSLFamily>& TSLFunction_Families() { return s_families; }
