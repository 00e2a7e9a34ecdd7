// The networking layer's read-only built-in variables: the system the game runs on, as
// this runner reports it (the desktop system, not a browser).
#include "network/kavo_variables.h"

#include "runtime/variable_rows.h"
#include "shell/platform/window.h"

#include <sys/utsname.h>

#include <cstdio>

namespace {

constexpr int kOsMacOSX = 1;
constexpr int kDeviceUnknown = -1;
constexpr int kNotABrowser = -1;

// The system's release numbers packed as major << 24 | minor << 12 | fix.
int GetVersionM()
{
    utsname name{};
    unsigned major = 0, minor = 0, fix = 0;
    if (uname(&name) == 0) std::sscanf(name.release, "%u.%u.%u", &major, &minor, &fix);
    return int((major << 24) | ((minor << 12) & 0xFFF000u) | (fix & 0xFFFu));
}

bool GV_OsType(CInstance*, int, RValue* out) { return Var_Real(out, kOsMacOSX); }
bool GV_OsDevice(CInstance*, int, RValue* out) { return Var_Real(out, kDeviceUnknown); }
bool GV_OsVersion(CInstance*, int, RValue* out) { return Var_Real(out, GetVersionM()); }
bool GV_OsBrowser(CInstance*, int, RValue* out) { return Var_Real(out, kNotABrowser); }
bool GV_BrowserWidth(CInstance*, int, RValue* out) { return Var_Real(out, g_DeviceWidth); }
bool GV_BrowserHeight(CInstance*, int, RValue* out) { return Var_Real(out, g_DeviceHeight); }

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
