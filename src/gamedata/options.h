// The game's options: their defaults, the options chunk (OPTN) of the game file and
// the "Mac" section of options.ini beside it, all held in g_Options.
#pragma once

#include "foundation/game_file.h"

#include <cstdint>

class IniFile;

// The command line's switches that the options respect, which the command line
// (runtime/command_line.h) sets before the game loads; a load keeps them.
struct OptionSwitches {
    bool DebugMode = false;  // "-debug", which options.ini can turn on too
    // "-inawindow" keeps the game out of full screen; "-noerrors" keeps errors out of the
    // error window for the whole run (the defaults applied at every load keep it).
    bool g_fInAWindow = false;
    bool g_fNoErrors = false;
};
extern OptionSwitches g_OptionSwitches;


// Settings of options.ini that other units read. The file is read before the options
// chunk, so loading the chunk keeps them.
struct OptionIniSettings {
    char* g_pIAPServerURL = nullptr;  // "IAPServerURL" (managed copy)
    int g_MajorVersion = 0, g_MinorVersion = 0, g_BuildVersion = 0;
};

// Everything the options hold; OptionState{} holds their start values.
struct OptionState {
    bool option_fullscreen = false;
    bool option_interpolate = false;
    bool option_noborder = false;
    bool option_showcursor = true;
    int option_scale = 100;
    bool option_sizeable = false;
    bool option_stayontop = false;
    uint32_t option_windowcolor = 0xFFFFFF;
    bool option_changeresolution = false;
    int option_colordepth = 0;
    int option_resolution = 0;
    int option_frequency = 0;
    bool option_nobuttons = false;
    int option_sync_vertex = 0;
    bool option_screenkey = true, option_helpkey = true, option_quitkey = true, option_savekey = true,
         option_screenshotkey = true, option_closeesc = true;
    int option_priority = 0;
    bool option_freeze = false;
    bool option_showprogress = true;
    void* option_frontimage = nullptr;
    void* option_backimage = nullptr;
    void* option_loadimage = nullptr;
    uint32_t option_WADloadimage = 0;  // file offset of the loading image (0: none)
    bool option_loadtransparent = false;
    int option_loadalpha = 255;
    bool option_scaleprogress = true;
    bool option_displayerrors = true;  // show run-time errors in the error window
    bool option_writeerrors = false;
    bool option_aborterrors = false;     // every error ends the game
    bool option_variableerrors = false;  // reading a never-written variable is an error
    bool option_CreationEventOrder = false;

    // User constants of the game options: parallel arrays of owned texts in stored order.
    int option_const_numb = 0;
    char** option_const_name = nullptr;
    char** option_const_val = nullptr;

    int g_GameVersionMajor = 0, g_GameVersionMinor = 0;  // from the constants VersionMajor / VersionMinor

    OptionIniSettings ini;
};
extern OptionState g_Options;

// Every option back to its start value, options.ini's settings too (the owned texts freed).
void Option_Reset();
// The options chunk's start values, before the chunk is read: options.ini's settings,
// option_CreationEventOrder is kept, and "-noerrors" respected.
void Option_ResetChunk();
bool Option_Load(GameFileView& file, uint32_t body, uint32_t size);
// Defines every user constant of the game options; false at the first refused name.
bool Code_Constant_Prepare();
// Applies the "Mac" section of options.ini.
void Platform_Setup(IniFile* options);
