// What the action built-ins ask of the shell's dialogs and splash shows. The shell's
// interaction family hands them in when it registers; until then nothing is shown: the
// message box answers 0, the question no, and the video counts as shown.
#pragma once

struct DialogHooks {
    // The message box with up to three buttons: the number of the one chosen, 1 to 3.
    int (*message)(const char* text, const char* button1, const char* button2, const char* button3);
    // Blocking yes or no: true for yes.
    bool (*question)(const char* caption, const char* text);
    // Shows a video full screen or in the main window; false when it cannot be found.
    bool (*showVideo)(const char* name, bool fullScreen, bool loop);
};

// The hooks in use; every member is set.
const DialogHooks& Dialog_Hooks();
// Takes the shell's hooks; a null member keeps the default.
void Dialog_SetHooks(const DialogHooks& hooks);
