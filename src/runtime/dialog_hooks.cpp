// The dialog hooks of the action built-ins, with their defaults until the shell sets them.
#include "runtime/dialog_hooks.h"

namespace {

constexpr DialogHooks kDefaults = {
    [](const char*, const char*, const char*, const char*) { return 0; },
    [](const char*, const char*) { return false; },
    [](const char*, bool, bool) { return true; },
};

DialogHooks g_DialogHooks = kDefaults;

}  // namespace

const DialogHooks& Dialog_Hooks() { return g_DialogHooks; }

void Dialog_SetHooks(const DialogHooks& hooks)
{
    g_DialogHooks.message = hooks.message ? hooks.message : kDefaults.message;
    g_DialogHooks.question = hooks.question ? hooks.question : kDefaults.question;
    g_DialogHooks.showVideo = hooks.showVideo ? hooks.showVideo : kDefaults.showVideo;
}
