// The device, system and URL built-ins as this platform answers them, the pause latch fed
// by the window's focus, and the host queries behind them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string>
#include <vector>

#include "builtin_cases.h"
#include "foundation/timing.h"
#include "gamedata/loader.h"
#include "network/kavo_builtins.h"
#include "network/network_state.h"
#include "network/platform/host_system.h"
#include "network/platform/url_opener.h"
#include "runtime/input.h"
#include "runtime/room_draw.h"
#include "shell/platform/window.h"
#include "shell/platform/window_fit.h"
#include "support/graphics_device.h"

namespace {

using servicetest::Arg;
using servicetest::Case;
using servicetest::ExpectCases;

// An environment variable set for the test's lifetime, as it was afterwards.
class ScopedEnv {
public:
    // A null value removes the variable for the lifetime of the object, so a test can also ask
    // what happens when it is absent. Only one of setenv and unsetenv runs, after the old state
    // has been noted.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // The pointer from getenv leads into the environment itself and may no longer hold the old
        // text once setenv or unsetenv has run, so the text is copied into m_old before either
        // call.
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had) m_old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Objects for one name may be nested: they are destroyed in reverse order, so each puts back
    // what it found and the outermost restores the value from before the test.
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    // Tells a variable that was absent from one that was set to an empty text; m_old is empty in
    // both cases, but the first has to be unset again and the second set.
    bool m_had = false;
};

TEST(DeviceBuiltins, AnswerAsThisPlatformDoesAndCheckTheirArguments)
{
    // Fixes the answer of os_is_network_connected at 0 in the table below; without it the row
    // would depend on the interfaces of the machine running the test.
    ScopedEnv offline(kNoNetworkSetting, "1");
    const char* count = "Illegal argument count";
    const char* type = "Illegal argument type";
    // Not every built-in is strict. The rows that name count or type expect that error beside the
    // answer, while others take a surplus, missing or odd argument without one, such as
    // url_get_domain with "ignored" or os_powersave_enable with "on".
    ExpectCases({
        {"url_get_domain", {}, "localhost"},
        {"url_get_domain", {"ignored"}, "localhost"},
        {"Kavo_GetPlatform", {}, 6},  // os_linux
        {"Kavo_GetPlatform", {1}, 0, count},
        {"Kavo_GetDevice", {}, -1},
        {"Kavo_GetDevice", {1}, 0, count},
        {"Kavo_GetCPUDetails", {}, 0},
        {"Kavo_GetCPUDetails", {"x"}, 0, count},
        {"Kavo_GetSessionKey", {5}, 0},
        {"get_timer", {1}, 0, count},
        {"Kavo_GetTimer", {"x"}, 0, count},
        {"os_get_config", {1}, "", count},
        {"device_ios_get_imagename", {}, -1},
        {"device_ios_get_image", {}, -1},
        {"Kavo_SelectPicture", {}, -1},
        {"Kavo_GetPictureSprite", {2}, 0, count},
        {"device_mouse_raw_x", {6}, 0},
        {"device_mouse_raw_y", {-1}, 0},
        {"device_get_tilt_x", {}, 0},
        {"device_get_tilt_y", {}, 0},
        {"Kavo_GetTiltZ", {1}, 0, count},
        {"device_is_keypad_open", {3}, 0},
        {"os_is_paused", {1}, 0, count},
        {"os_is_network_connected", {}, 0},
        {"os_powersave_enable", {1}, 0},
        {"os_powersave_enable", {"on"}, 0},
        {"os_lock_orientation", {}, 0},
        // The URL openers check their first argument before anything is opened.
        {"url_open", {5}, 0, type},
        {"url_open", {}, 0, count},
        {"url_open", {"http://a", "b"}, 0, count},
        {"Kavo_OpenURL", {Arg::None()}, 0},
        {"url_open_ext", {}, 0, count},
        {"url_open_ext", {5, "x"}, 0, type},
        {"url_open_full", {7, 0, 0}, 0, type},
        {"Kavo_OpenURL_full", {}, 0, count},
        // Refused without reaching a program.
        {"url_open", {"file:///etc/passwd"}, 0, "", "url_open: refused \"file:///etc/passwd\""},
        {"url_open_ext", {"javascript:alert(1)", "_blank", 3}, 0, "", "url_open: refused"},
    });
}

TEST(DeviceBuiltins, TheTimerCountsMicrosecondsOfTheHostClock)
{
    // The host clock is read before the first and after the last built-in call. The order before
    // <= a and b <= after can hold only if the built-ins use the same clock, origin and unit.
    const double before = static_cast<double>(Timing_Time());
    const double a = textmath::Real("get_timer");
    SDL_Delay(20);
    const double b = textmath::Real("Kavo_GetTimer");
    const double after = static_cast<double>(Timing_Time());
    EXPECT_LE(before, a);
    // SDL_Delay(20) waits at least 20 ms, which is 20000 microseconds. There is no upper limit,
    // since a busy machine may wake the test later.
    EXPECT_GE(b - a, 20000);
    EXPECT_LE(b, after);
}

TEST(DeviceBuiltins, TheConfigurationNameAndItsPaidForm)
{
    // The loader's pointer is shared by the whole process, so it is put back at the end. The loop
    // uses EXPECT, which goes on after a mismatch, so the restoring line is reached.
    const char* saved = g_Loader.g_pKavoConfig;
    const struct {
        const char* config;
        const char* answer;
    } cases[] = {
        {"Default", "KAVO_PAID"}, {"DefaultDemo", "KAVO_PAID"}, {"Defaul", "Defaul"},
        {"Release", "Release"},   {"default", "default"},       {nullptr, ""},
    };
    // The rows mark the edges of the rule: "DefaultDemo" still gets the paid form because it
    // starts with "Default", "Defaul" is one letter short and "default" differs in case, so both
    // come back as they are. No name at all gives an empty text.
    for (const auto& c : cases) {
        g_Loader.g_pKavoConfig = c.config;
        EXPECT_EQ(textmath::Text("os_get_config"), c.answer) << (c.config ? c.config : "(none)");
        EXPECT_EQ(textmath::Text("Kavo_GetConfig"), c.answer);
    }
    g_Loader.g_pKavoConfig = saved;
}

TEST(DeviceBuiltins, TheGuiSizeFollowsTheWindowWhileNegative)
{
    g_Display.g_DeviceWidth = 640;
    g_Display.g_DeviceHeight = 360;
    // Each side is decided for itself: the negative width follows the device's 640 while the
    // height stays at the given 480.
    EXPECT_EQ(textmath::Real("display_set_gui_size", {-1, 480}), 0);
    EXPECT_EQ(textmath::Real("display_get_gui_width"), 640);
    EXPECT_EQ(textmath::Real("display_get_gui_height"), 480);
    textmath::Real("display_set_gui_size", {320.9, -0.5});  // truncated: -0.5 gives 0
    EXPECT_EQ(textmath::Real("display_get_gui_width"), 320);
    EXPECT_EQ(textmath::Real("display_get_gui_height"), 0);
    textmath::Real("display_set_gui_size", {-1, -1});
    EXPECT_EQ(textmath::Real("display_get_gui_height"), 360);
    // The stored width is still -1 and not the 640 of the device: the negative value is the mark
    // for following the window, so it must not be replaced by a size.
    EXPECT_EQ(g_GUI_Width, -1);
}

TEST(DeviceBuiltins, RawPointerPositionsOfEachDevice)
{
    // All devices are filled before any is read, and each gets its own value on each axis, so an
    // answer taken from a neighbouring device shows up.
    for (int d = 0; d < kPointerDevices; ++d) {
        g_IO.mousePosX[d] = 10 + d;
        g_IO.mousePosY[d] = 20 + d;
    }
    for (int d = 0; d < kPointerDevices; ++d) {
        EXPECT_EQ(textmath::Real("device_mouse_raw_x", {d}), 10 + d);
        EXPECT_EQ(textmath::Real("Kavo_MouseYRaw", {d}), 20 + d);
    }
    // The devices run from 0 to kPointerDevices - 1, so this is the first index past the end, and
    // it answers 0 without an error.
    EXPECT_EQ(textmath::Real("device_mouse_raw_x", {kPointerDevices}), 0);
    EXPECT_EQ(textmath::Real("device_mouse_raw_x", {1.4}), 11);  // rounded
    // The positions are process-wide input state; they go back to 0 so that later tests do not see
    // a pointer left at these places.
    for (int d = 0; d < kPointerDevices; ++d) g_IO.mousePosX[d] = g_IO.mousePosY[d] = 0;
}

TEST(DeviceBuiltins, TheLanguageIsTheFirstPreferredOneFixedAtItsFirstQuery)
{
    textmath::RegisterFamilies();
    // These three take precedence over LANG, so any of them set on the host would hide the values
    // the table puts there.
    ScopedEnv language("LANGUAGE", nullptr), all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
    const struct {
        const char* lang;
        const char* code;
    } cases[] = {
        {"de_DE.UTF-8", "de"}, {"fr", "fr"}, {"pt_BR", "pt"}, {"C", ""}, {"C.UTF-8", ""}, {"POSIX", ""}, {nullptr, ""},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so each row's value is withdrawn before the next one is set.
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(PreferredLanguageCode(), c.code) << (c.lang ? c.lang : "(unset)");
    }
    // Forgets a language that an earlier query may have fixed. The sequence below then shows the
    // rule: "it" is kept although LANG has changed to Spanish, and only the next reset lets "es"
    // through.
    Network_Reset();
    {
        ScopedEnv lang("LANG", "it_IT.UTF-8");
        EXPECT_EQ(textmath::Text("os_get_language"), "it");
    }
    ScopedEnv lang("LANG", "es_ES.UTF-8");
    EXPECT_EQ(textmath::Text("os_get_language"), "it");
    Network_Reset();
    EXPECT_EQ(textmath::Text("os_get_language"), "es");
    Network_Reset();
}

TEST(OSPause, ALostFocusIsAPauseForExactlyTheNextStep)
{
    textmath::RegisterFamilies();  // before the flags are set: registering resets them
    Network_Reset();
    ConsoleCapture console;
    ReportWindowKeyStatus(false);
    EXPECT_EQ(textmath::Real("os_is_paused"), 0);  // not before the step
    // A focus report is only noted; this step turns it into the pause that scripts can read, and
    // the following step takes it away again.
    UpdateOSEvents();
    EXPECT_EQ(textmath::Real("os_is_paused"), 1);
    EXPECT_EQ(textmath::Real("Kavo_OSPauseEvent"), 1);
    UpdateOSEvents();
    EXPECT_EQ(textmath::Real("os_is_paused"), 0);
    UpdateOSEvents();
    EXPECT_EQ(textmath::Real("os_is_paused"), 0);
    // Three steps print two lines: the first registers the pause, the second ends it, and the
    // third has nothing to change and prints nothing.
    EXPECT_EQ(console.Text(), "Pause event has been registered for this frame\nPause event has been unregistered\n");
    // The focus came back before the step: no pause.
    ReportWindowKeyStatus(false);
    // Only the state at the time of the step counts, so the second report cancels the first.
    ReportWindowKeyStatus(true);
    UpdateOSEvents();
    EXPECT_EQ(textmath::Real("os_is_paused"), 0);
}

TEST(DeviceBuiltins, TheScreenResolutionOfTheWindow)
{
    // This part runs only if no earlier test in the process has opened the window. Without a
    // window there is no display to ask, and the answer is 0.
    if (DesktopWindow() == nullptr) {
        EXPECT_EQ(textmath::Real("display_get_dpi_x"), 0);
        EXPECT_EQ(textmath::Real("display_get_dpi_y", {"ignored"}), 0);
    }
    ASSERT_TRUE(testgfx::OpenDevice()) << testgfx::Failure();
    // The suite's virtual display does not tell: the usual desktop resolution stands in.
    float diagonal = 0, h = 0, v = 0;
    // The expected values come from SDL for the display the window is on, so the test does not
    // depend on one screen. If the call fails or either axis is not positive, both axes become 96.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(DesktopWindow()), &diagonal, &h, &v) != 0 || h <= 0 || v <= 0)
        h = v = 96;
    EXPECT_EQ(textmath::Real("display_get_dpi_x"), h);
    EXPECT_EQ(textmath::Real("display_get_dpi_y"), v);
}

TEST(OSPause, TheWindowsFocusEventsReachTheLatchThroughTheEventPump)
{
    ASSERT_TRUE(testgfx::OpenDevice()) << testgfx::Failure();
    PumpDesktopEvents();  // whatever the display sent so far
    textmath::RegisterFamilies();
    Network_Reset();
    // ASSERT_EQ needs a function without a result, which the lambda is; a failure there leaves the
    // lambda, not the test.
    auto push = [](Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        event.window.windowID = SDL_GetWindowID(DesktopWindow());
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    PumpDesktopEvents();
    UpdateKavoFunctions();
    EXPECT_EQ(textmath::Real("os_is_paused"), 1);
    UpdateKavoFunctions();
    EXPECT_EQ(textmath::Real("os_is_paused"), 0);
    // Both events are queued before one pump, so the latch hears of the loss and the return within
    // the same step and no pause results.
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    PumpDesktopEvents();
    UpdateKavoFunctions();
    EXPECT_EQ(textmath::Real("os_is_paused"), 0);
}

// The scheme is compared without regard to case and as a whole, so "httpx" is refused although it
// begins with "http". After an accepted scheme, a quote, space, line break, backquote, angle
// bracket, bar or backslash still refuses the address, while $, parentheses, & and ; are let
// through.
TEST(URLOpener, OnlyWellFormedHttpHttpsAndMailtoAddressesAreOpened)
{
    const struct {
        const char* url;
        bool openable;
    } cases[] = {
        {"http://example.com/", true},
        {"https://example.com/a/b?x=1&y=2;z#top", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:someone@example.com?subject=Hi%20there", true},
        {"https://example.com/caf\xc3\xa9", true},  // an address in UTF-8
        {"https://example.com/$(id)", true},        // one argument: nothing runs it
        {"file:///etc/passwd", false},
        {"FILE:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"httpx://example.com/", false},
        {"http//example.com", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"", false},
        {"https://example.com/\"; touch /tmp/x; \"", false},
        {"https://example.com/';touch /tmp/x;'", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--version", false},
        {"https://example.com/`id`", false},
        {"https://example.com/<script>", false},
        {"https://example.com/a|b", false},
        {"https://example.com/a\\b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(URL_IsOpenable(c.url), c.openable) << c.url;
    EXPECT_FALSE(URL_IsOpenable(nullptr));
}

// One entry of an interface list, as getifaddrs makes them.
struct Interface {
    ifaddrs entry{};
    // Large enough for either address family. Once filled, entry points into this member, so an
    // Interface must not be copied or moved afterwards: the copy's entry would still point into
    // the original.
    sockaddr_storage address{};
};

void Fill(Interface& i, unsigned flags, int family, const char* text)
{
    i.entry.ifa_flags = flags;
    i.entry.ifa_name = const_cast<char*>("test0");
    // Leaves ifa_addr null, which is how getifaddrs reports an interface without an address; the
    // code under test has to check for that before it reads the family.
    if (family == AF_UNSPEC) return;
    i.address.ss_family = static_cast<sa_family_t>(family);
    if (family == AF_INET)
        inet_pton(AF_INET, text, &reinterpret_cast<sockaddr_in*>(&i.address)->sin_addr);
    else if (family == AF_INET6)
        inet_pton(AF_INET6, text, &reinterpret_cast<sockaddr_in6*>(&i.address)->sin6_addr);
    i.entry.ifa_addr = reinterpret_cast<sockaddr*>(&i.address);
}

TEST(NetworkReachability, AnInterfaceThatIsUpAndRunningBeyondLoopback)
{
    const unsigned up = IFF_UP | IFF_RUNNING;
    const struct {
        unsigned flags;
        int family;
        const char* address;
        bool reaches;
    } cases[] = {
        {up, AF_INET, "192.168.1.20", true},
        {up, AF_INET6, "2001:db8::5", true},
        {up | IFF_LOOPBACK, AF_INET, "127.0.0.1", false},
        {up, AF_INET6, "fe80::1", false},  // only its own link
        {up, AF_INET6, "::1", false},
        {IFF_UP, AF_INET, "10.0.0.2", false},       // no carrier
        {IFF_RUNNING, AF_INET, "10.0.0.2", false},  // down
        {up, AF_PACKET, nullptr, false},
        {up, AF_UNSPEC, nullptr, false},  // no address at all
    };
    for (const auto& c : cases) {
        Interface i;
        Fill(i, c.flags, c.family, c.address);
        EXPECT_EQ(AnyInterfaceReaches(&i.entry), c.reaches) << (c.address ? c.address : "(none)");
    }
    // Any one of the list will do.
    Interface loopback, wired;
    Fill(loopback, up | IFF_LOOPBACK, AF_INET, "127.0.0.1");
    Fill(wired, up, AF_INET, "10.1.2.3");
    // The loopback entry comes first, so the answer is true only if the search goes on past an
    // entry that does not qualify.
    loopback.entry.ifa_next = &wired.entry;
    EXPECT_TRUE(AnyInterfaceReaches(&loopback.entry));
    EXPECT_FALSE(AnyInterfaceReaches(nullptr));
}

TEST(NetworkReachability, TheSettingForcesNoNetwork)
{
    {
        ScopedEnv offline(kNoNetworkSetting, "1");
        EXPECT_FALSE(GetIsNetworkConnected());
    }
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    // The expected answer is worked out from the host's real interfaces, and before freeifaddrs
    // releases the list it is read from.
    const bool reaches = AnyInterfaceReaches(list);
    freeifaddrs(list);
    // The variable is present but "0", which must not count as switched on: the value decides, not
    // its mere presence.
    ScopedEnv online(kNoNetworkSetting, "0");
    EXPECT_EQ(GetIsNetworkConnected(), reaches);
    EXPECT_EQ(textmath::Real("os_is_network_connected"), reaches ? 1 : 0);
}

}  // namespace
