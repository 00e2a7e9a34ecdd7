// Device and system constants, appended to the constant table in this order.
#include "network/kavo_constants.h"

#include "script/constants.h"

namespace {

// Holds a fixed list of names and numbers and appends it to the constant table in list order,
// through a function that KavoRowsInstaller passes on for start-up to call.
struct RealConstant {
    const char* name;
    double value;
};

// Values may repeat, as the name tells the rows apart: os_win32 and os_windows are both 0,
// device_ios_ipad and device_tablet both 2. The rows os_linux (6) and device_ios_unknown (-1) must
// stay equal to kRunnerPlatform and kRunnerDevice, or a script comparing os_type or os_device with
// them would take the wrong branch.
const RealConstant kKavoConstants[] = {
    {"os_unknown", -1},
    {"os_win32", 0},
    {"os_windows", 0},
    {"os_macosx", 1},
    {"os_psp", 2},
    {"os_ios", 3},
    {"os_android", 4},
    {"os_symbian", 5},
    {"os_linux", 6},
    {"os_winphone", 7},
    {"os_tizen", 8},
    {"os_win8native", 9},
    {"os_llvm_win32", 65536},
    {"os_llvm_macosx", 65537},
    {"os_llvm_psp", 65538},
    {"os_llvm_ios", 65539},
    {"os_llvm_android", 65540},
    {"os_llvm_symbian", 65541},
    {"os_llvm_linux", 65542},
    {"os_llvm_winphone", 65543},
    {"device_ios_unknown", -1},
    {"device_ios_iphone", 0},
    {"device_ios_iphone_retina", 1},
    {"device_ios_ipad", 2},
    {"device_ios_ipad_retina", 3},
    {"device_ios_iphone5", 4},
    {"device_emulator", 256},
    {"device_tablet", 2},
    {"browser_not_a_browser", -1},
    {"browser_unknown", 0},
    {"browser_ie", 1},
    {"browser_firefox", 2},
    {"browser_chrome", 3},
    {"browser_safari", 4},
    {"browser_safari_mobile", 5},
    {"browser_opera", 6},
    {"browser_windows_store", 8},
    {"of_challenge_win", 0},
    {"of_challenge_lose", 1},
    {"of_challenge_tie", 2},
    {"leaderboard_type_number", 0},
    {"leaderboard_type_time_mins_secs", 1},
    {"asset_unknown", -1},
    {"asset_object", 0},
    {"asset_sprite", 1},
    {"asset_sound", 2},
    {"asset_room", 3},
    {"asset_background", 4},
    {"asset_path", 5},
    {"asset_script", 6},
    {"asset_font", 7},
    {"asset_timeline", 8},
};

}  // namespace

void InitKavoFunctionConstants()
{
    for (const RealConstant& c : kKavoConstants) AddRealConstant(c.name, c.value);
}
