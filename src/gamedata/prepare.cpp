// Game preparation: every loaded resource kind in a fixed order, stopping at the first
// that fails.
#include "gamedata/prepare.h"

#include "audio/sound.h"
#include "foundation/console.h"
#include "foundation/message.h"
#include "gamedata/background.h"
#include "gamedata/font.h"
#include "gamedata/loader.h"
#include "gamedata/object.h"
#include "gamedata/options.h"
#include "gamedata/room_table.h"
#include "gamedata/sprite.h"
#include "gamedata/timeline.h"
#include "graphics/graphics.h"
#include "graphics/render_device.h"
#include "script/constants.h"
#include "script/extension_table.h"
#include "script/script_table.h"

namespace {

// Runs a fixed table of preparation steps and stops with a message at the first failure, then
// prepares the audio. Starting the graphics is a separate function, which PrepareGame does not
// call: it opens the device and then sets up the textures of backgrounds, sprites and fonts.
bool PrepareSounds()
{
    // The sound system is started before any sound is prepared.
    SND_Init();
    return Sound_Prepare();
}

struct PrepareStep {
    const char* line;
    bool (*prepare)();
    const char* failure;
};

// The order matters: extensions and constants come before the steps that compile code, so that
// their names are known by then.
const PrepareStep kSteps[] = {
    {"Extension_Prepare() \n", Extension_Prepare, "Failed to prepare extension packages."},
    {"Code_Constant_Prepare() \n", Code_Constant_Prepare, "Failed to define the constants."},
    {"Script_Prepare() \n", Script_Prepare, "Failed to compile the scripts."},
    {"TimeLine_Prepare() \n", TimeLine_Prepare, "Failed to compile the actions in the time lines."},
    {"Object_Prepare() \n", Object_Prepare, "Failed to compile the actions in the objects."},
    {"Room_Prepare() \n", Room_Prepare, "Failed to compile the creation code of the rooms."},
    {"Sound_Prepare() \n", PrepareSounds, "Failed to prepare the sounds."},
};

}  // namespace

bool InitGraphics()
{
    // A display-mode change (option_changeresolution) is accepted and ignored here.
    log_csol->Output("GR_Device_Init()\n");
    // Without a device the function stops here, before any texture is set up.
    if (!GR_Device_Init(nullptr, g_Loader.g_InitialScreenWidth, g_Loader.g_InitialScreenHeight,
                        int(g_Loader.g_InitialScreenFlags)))
        return false;
    log_csol->Output("Background_InitTextures()\n");
    Background_InitTextures();
    log_csol->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    log_csol->Output("Font_InitTextures()\n");
    Font_InitTextures();
    Graphics::EndInit();
    return true;
}

bool PrepareGame()
{
    for (const PrepareStep& step : kSteps) {
        // Written before the step runs, so the last line logged names the step that failed.
        log_csol->Output("%s", step.line);
        if (!step.prepare()) {
            ShowMessage(step.failure);
            // The steps already done are not undone.
            return false;
        }
    }
    // Reached only when every step has succeeded.
    Audio_Prepare();
    log_csol->Output("InitGraphics() \n");
    log_csol->Output("Finished PrepareGame() \n");
    return true;
}
