// The networking layer's read-only built-in variables: the system the game runs on, as
// this runner reports it: Linux, no particular device, the kernel's version, and no
// browser (the browser size is the window's drawing area).
#include "network/kavo_variables.h"

#include "graphics/display.h"
#include "network/kavo_builtins.h"
#include "network/platform/host_system.h"
#include "runtime/variable_rows.h"

namespace {

constexpr int kNotABrowser = -1;

bool GV_OsType(CInstance*, int, RValue* out) { return Var_Real(out, kRunnerPlatform); }
bool GV_OsDevice(CInstance*, int, RValue* out) { return Var_Real(out, kRunnerDevice); }
bool GV_OsVersion(CInstance*, int, RValue* out) { return Var_Real(out, GetVersionM()); }
bool GV_OsBrowser(CInstance*, int, RValue* out) { return Var_Real(out, kNotABrowser); }
bool GV_BrowserWidth(CInstance*, int, RValue* out) { return Var_Real(out, g_Display.g_DeviceWidth); }
bool GV_BrowserHeight(CInstance*, int, RValue* out) { return Var_Real(out, g_Display.g_DeviceHeight); }

const VariableRow kKavoRows[] = {
    {"os_type", GV_OsType, nullptr},
    {"os_device", GV_OsDevice, nullptr},
    {"os_version", GV_OsVersion, nullptr},
    {"os_browser", GV_OsBrowser, nullptr},
    {"browser_width", GV_BrowserWidth, nullptr},
    {"browser_height", GV_BrowserHeight, nullptr},
};

}  // namespace

void InitKavoBuiltInVariables() { Variable_Rows_Add(kKavoRows); }
