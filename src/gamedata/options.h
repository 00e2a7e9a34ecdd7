// The game's options: their defaults, the options chunk (OPTN) of the game file and
// the "Mac" section of options.ini beside it. Other units read the option_ globals.
#pragma once

#include "gamedata/game_file.h"

#include <cstdint>

class IniFile;

extern bool option_fullscreen;
extern bool option_interpolate;
extern bool option_noborder;
extern bool option_showcursor;
extern int gMainWindowCursor;  // the window's cursor kind, -1 for none
extern int option_scale;
extern bool option_sizeable;
extern bool option_stayontop;
extern uint32_t option_windowcolor;
extern bool option_changeresolution;
extern int option_colordepth;
extern int option_resolution;
extern int option_frequency;
extern bool option_nobuttons;
extern int option_sync_vertex;
extern bool option_screenkey, option_helpkey, option_quitkey, option_savekey, option_screenshotkey, option_closeesc;
extern int option_priority;
extern bool option_freeze;
extern bool option_showprogress;
extern void* option_frontimage;
extern void* option_backimage;
extern void* option_loadimage;
extern uint32_t option_WADloadimage;  // file offset of the loading image (0: none)
extern bool option_loadtransparent;
extern int option_loadalpha;
extern bool option_scaleprogress;
extern bool option_displayerrors;  // show run-time errors in the error window
extern bool option_writeerrors;
extern bool option_aborterrors;     // every error ends the game
extern bool option_variableerrors;  // reading a never-written variable is an error
extern bool option_CreationEventOrder;

// User constants of the game options: parallel arrays of owned texts in stored order.
extern int option_const_numb;
extern char** option_const_name;
extern char** option_const_val;

extern int g_GameVersionMajor, g_GameVersionMinor;  // from the constants VersionMajor / VersionMinor
// The development environment's version recorded in the game file (0 until the header
// gives it); window_set_caption titles the window only for 2 and 3.
extern int g_IDE_Version;

// Switches of the command line that the options respect: "-inawindow" keeps the game
// out of full screen; "-noerrors" keeps errors out of the error window for the whole
// run (the defaults applied at every load keep it).
extern bool g_fInAWindow;
extern bool g_fNoErrors;

// Settings of options.ini that other units read.
extern char* g_pIAPServerURL;  // "IAPServerURL" (managed copy)
extern int g_MajorVersion, g_MinorVersion, g_BuildVersion;

void Option_Init();
bool Option_Load(GameFileView& file, uint32_t body, uint32_t size);
// Applies the "Mac" section of options.ini.
void Platform_Setup(IniFile* options);
