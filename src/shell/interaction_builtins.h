// The interaction built-ins: splash settings and shows, message boxes, questions and
// text and number entry (blocking or answered later), notices, the high-score table,
// file and directory choosers and menus (interaction_builtins.cpp), then the key map,
// key and mouse checks and the clearing of input (input_builtins.cpp), in that
// registration order.
#pragma once

#include <string>
#include <vector>

// The splash settings the built-ins keep; the splash hooks of this platform read none.
struct SplashOptions {
    std::string caption;  // with hasCaption false: none
    bool hasCaption = false;
    bool fullscreen = false;
    bool inmain = true;
    int width = 640, height = 480;
    bool adapt = true;
    bool showborder = true;
    bool ontop = true;
    int backcol = 0;
    double scale = -1;
    bool showcursor = true;
    bool modal = true;
    bool stop_key = true;
    bool stop_mouse = true;
};
extern SplashOptions g_Splash;

// What the dialogs and choosers keep: the caption every dialog shows (the game's display
// name when the family was registered) and the paths the choosers handed out for opening
// and for saving, newest first.
struct InteractionState {
    std::string windowCaption;
    std::vector<std::string> loadWhitelist, saveWhitelist;
};
extern InteractionState g_Interaction;

// The start values of the splash settings and the path lists (the caption stays).
void Interaction_Reset();

// Takes the caption, registers the 102 built-ins in their order and hands the action
// built-ins their dialogs (Dialog_SetHooks, src/runtime/dialog_hooks.h).
void InitInteractionFunctions();
