// The system the game runs on, as this runner reports it: Linux, no particular device,
// the kernel's version, and no browser (the browser size is the window's drawing area).
#include "network/kavo_variables.h"

#include "network/kavo_builtins.h"
#include "network/platform/host_system.h"
#include "script/variable_registry.h"
#include "shell/platform/window.h"

namespace {

constexpr int kNotABrowser = -1;

bool GV_OsType(CInstance*, int, RValue* out)
{
    out->SetReal(kRunnerPlatform);
    return true;
}
bool GV_OsDevice(CInstance*, int, RValue* out)
{
    out->SetReal(kRunnerDevice);
    return true;
}
bool GV_OsVersion(CInstance*, int, RValue* out)
{
    out->SetReal(GetVersionM());
    return true;
}
bool GV_OsBrowser(CInstance*, int, RValue* out)
{
    out->SetReal(kNotABrowser);
    return true;
}
bool GV_BrowserWidth(CInstance*, int, RValue* out)
{
    out->SetReal(g_DeviceWidth);
    return true;
}
bool GV_BrowserHeight(CInstance*, int, RValue* out)
{
    out->SetReal(g_DeviceHeight);
    return true;
}

struct VariableRow {
    const char* name;
    TGetVarRoutine get;
};

const VariableRow kKavoVariables[] = {
    {"os_type", GV_OsType},       {"os_device", GV_OsDevice},         {"os_version", GV_OsVersion},
    {"os_browser", GV_OsBrowser}, {"browser_width", GV_BrowserWidth}, {"browser_height", GV_BrowserHeight},
};

}  // namespace

void InitKavoBuiltInVariables()
{
    for (const VariableRow& row : kKavoVariables) Variable_BuiltIn_Add(row.name, row.get, nullptr, false);
}
