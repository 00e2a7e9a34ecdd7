// The runner's start-up and shutdown in their fixed order, each step after its progress
// line on the debug console.
#include "runtime/startup.h"

#include "audio/sound.h"
#include "foundation/console.h"
#include "foundation/crc.h"
#include "foundation/file_names.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "foundation/text.h"
#include "gamedata/background.h"
#include "gamedata/font.h"
#include "gamedata/game_paths.h"
#include "gamedata/loader.h"
#include "gamedata/object.h"
#include "gamedata/object_lists.h"
#include "gamedata/prepare.h"
#include "gamedata/room_table.h"
#include "gamedata/sprite.h"
#include "gamedata/text.h"
#include "graphics/display.h"
#include "graphics/render_device.h"
#include "graphics/rom_disk.h"
#include "graphics/shapes.h"
#include "graphics/texture_table.h"
#include "graphics/window.h"
#include "library/file_builtins.h"
#include "library/ini_builtins.h"
#include "particles/particle_system.h"
#include "runtime/command_line.h"
#include "runtime/events.h"
#include "runtime/high_score.h"
#include "runtime/input.h"
#include "runtime/instance.h"
#include "runtime/instance_variables.h"
#include "runtime/main_loop.h"
#include "runtime/motion_planning.h"
#include "runtime/run_state.h"
#include "runtime/runtime_hooks.h"
#include "script/arguments.h"
#include "script/constants.h"
#include "script/function_registry.h"
#include "script/optimiser.h"
#include "script/script.h"
#include "script/variable_registry.h"
#include "script/vm.h"

#include <cstdlib>
#include <memory>
#include <mutex>

int g_ExitStatus = 0;

namespace {

// The high-score and error forms: placeholders without state, kept for the run.
struct Run_Score {
    static void Create() {}
};
struct Code_Error {
    static void Create() {}
};
std::unique_ptr<Run_Score> ScoreForm;
std::unique_ptr<Code_Error> ErrorForm;

void InitRomDisk() { RomDisk::Init(g_RomDiskData); }

struct UnitStep {
    void (*run)();  // null: the unit is not built yet
};

// The unit initialisers. The order matters: the constants need the CRC table, the
// built-in variables the run globals.
const UnitStep kInitialisers[] = {
    {InitRomDisk},
    {INITIALIZE_PlatformSpecific},
    {InitFastCRC},
    {INITIALIZE_Support_File},
    {INITIALIZE_Graphics_Draw},
    {INITIALIZE_Code_Constant},
    {INITIALIZE_Graphics_Window},
    {INITIALIZE_Particle_Main},
    {INITIALIZE_Run_Global},
    {INITIALIZE_Sound_DirectX},
    {INITIALIZE_Variable_BuiltIn},
    {nullptr},  // the path table
    {INITIALIZE_Score},
    {INITIALIZE_Main},
    {ProcessMessages},
};

void QuitVM() { VM::Quit(); }

void QuitAbove() { RuntimeHook(g_RuntimeHooks.quitting); }
// The running room is forgotten before the room table goes.
void ForgetRunningRoom() { Run_Room_Set(nullptr); }
void RoomsGone() { RuntimeHook(g_RuntimeHooks.roomsGone); }

// The unit teardown, in order.
const UnitStep kFinalisers[] = {
    {QuitAbove},
    {FINALIZE_Score},
    {FINALIZE_Code_Constant},
    {FINALIZE_Code_Function},
    {FINALIZE_Code_Main},
    {FINALIZE_Code_Phase4},
    {FINALIZE_Code_Variable},
    {FINALIZE_Motion_Grid},
    {ForgetRunningRoom},
    {FINALIZE_Room_Main},
    {FINALIZE_Instance_Class},
    {RoomsGone},
    {FINALIZE_Run_Main},
    {FINALIZE_Object_Lists},
    {FINALIZE_Object_Main},
    {FINALIZE_Object_Class},
    {FINALIZE_Particle_Main},
    {FINALIZE_Sprite_Main},
    {FINALIZE_Support_File},
    {FINALIZE_Graphics_Display},
    {FINALIZE_Background},
    {FINALIZE_Graphics_Texture},
    {FINALIZE_Script_Main},
    {FINALIZE_Variable_Main},
    {FINALIZE_Font_Main},
    {FINALIZE_Graphics_Text},
    {FINALIZE_Event_Action},
    {FINALIZE_Function_File},
    {FINALIZE_Runner_Form},
    {FINALIZE_Sound},
    {FINALIZE_All},
    {GR_Device_End},
    {FINALIZE_PlatformSpecific},
    {QuitVM},
};

void Run(const UnitStep* steps, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (steps[i].run) steps[i].run();
}

bool StartupFailed()
{
    g_ExitStatus = 1;
    g_Run.Run_Running = false;
    return false;
}

}  // namespace

void DrawLogo() {}
void ProcessMessages() {}
void INITIALIZE_PlatformSpecific() {}
void FINALIZE_PlatformSpecific() {}

bool Init()
{
    Run(kInitialisers, sizeof kInitialisers / sizeof kInitialisers[0]);
    return true;
}

void Runner_Startup()
{
    log_csol->Output("\n***************************************\n*     Kavo Games Mac Runner V0.1      *\n"
                     "***************************************\t \n");
    BuildRunnerCommandLine(g_requestedExecutableFile);
    log_csol->Output("CommandLine: %s\n", g_CommandLine.g_pCommandLine.c_str());
    MemoryManager::Init();
    log_csol->Output("MemoryManager allocated: %d\n", int(MemoryManager::Total()));
    ProcessCommandLine(g_CommandLine.g_CommandLineArguments);
    if (!Init()) {
        StartupFailed();
        return;
    }
    BeginToEnd();
}

bool BeginToEnd()
{
    if (!RunnerLoadGame()) return StartupFailed();
    log_csol->Output("Get Resolution\n");
    if (!GetResolution(g_Loader.g_pGameFileBuffer, g_Loader.g_GameFileLength)) return StartupFailed();
    log_csol->Output("Create Window\n");
    const RuntimeHooks& hooks = g_RuntimeHooks;
    if (!hooks.openWindow || !hooks.openWindow(g_Loader.g_InitialScreenWidth, g_Loader.g_InitialScreenHeight))
        return StartupFailed();
    log_csol->Output("Init Graphics\n");
    if (!InitGraphics()) return StartupFailed();
    log_csol->Output("IO Init\n");
    IO_Init();
    log_csol->Output("Process Messages\n");
    ProcessMessages();
    // No splash picture is shown while the game is prepared.
    log_csol->Output("Splash!\n");
    log_csol->Output("Start Frame\n");
    GR_Device_Start_Frame();
    log_csol->Output("Part Create Textures\n");
    Part_CreateTextures();
    log_csol->Output("Debug Init Remote Interface\n");
    RuntimeHook(hooks.started);
    log_csol->Output("VM Init\n");
    VM::Init();
    log_csol->Output("Create Score Form\n");
    ScoreForm = std::make_unique<Run_Score>();
    Run_Score::Create();
    log_csol->Output("Create Load Form\n");
    log_csol->Output("Create Error Form\n");
    ErrorForm = std::make_unique<Code_Error>();
    Code_Error::Create();
    log_csol->Output("Do The Work\n");
    if (!DoTheWork()) return StartupFailed();
    return true;
}

bool DoTheWork()
{
    std::srand(2101988);
    if (!RunnerLoadWad()) {
        dbg_csol->Output("Failed to load the game\n");
        return false;
    }
    // One runner plays many games: each keeps its files under its own name.
    SetSaveFolderName(g_Loader.g_pGameProjectName);
    log_csol->Output("Data path = <%s>\n", pathForDataFile());
    Variable_Global_Init();
    Code_DeclareGlobals();
    log_csol->Output("PrepareGame()\n");
    if (!PrepareGame()) return false;
    log_csol->Output("Run_Start\n");
    Run_Start();
    return true;
}

int Runner_Process() { return MainLoop_Process(); }

void Runner_End()
{
    if (!g_Run.Run_Running) Run_EndGame();
    EndOfGame();
}

void EndOfGame_WriteFiles()
{
    static std::mutex writing;
    static bool written = false;
    std::lock_guard<std::mutex> lock(writing);
    if (written) return;
    written = true;
    // The high scores are on disk as soon as the game ends (the teardown writes them again),
    // once the game's table was read.
    if (HighScore_Loaded()) HighScore_Save();
    // The INI document a game left open is written out.
    Ini_EndOfGame();
}

void EndOfGame()
{
    EndOfGame_WriteFiles();
    IO_Quit();
    SND_End();
}

void Quit()
{
    Run(kFinalisers, sizeof kFinalisers / sizeof kFinalisers[0]);
    ScoreForm.reset();
    ErrorForm.reset();
    // The window and its GL driver stay until the process ends: unloading the driver
    // first would leave its exit handlers nothing to run on.
}
