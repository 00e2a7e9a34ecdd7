// The host queries on Linux: SDL's locales and display resolution, the interface list of
// getifaddrs and the kernel release of uname.
#include "network/platform/host_system.h"

#include "graphics/display.h"

#include <SDL.h>

#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/utsname.h>

namespace {

constexpr float kUsualDesktopDPI = 96;

// The first two letters of a locale name ("de_DE.UTF-8" gives "de"); empty for "C",
// "POSIX" or anything that does not start with two letters.
std::string LanguageOf(const char* locale)
{
    if (locale == nullptr || !std::isalpha(static_cast<unsigned char>(locale[0])) ||
        !std::isalpha(static_cast<unsigned char>(locale[1])))
        return std::string();
    if (std::strncmp(locale, "POSIX", 5) == 0) return std::string();
    return std::string(locale, 2);
}

float DisplayDPI(bool horizontal)
{
    SDL_Window* window = g_Display.desktop.window;
    if (window == nullptr) return 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    float diagonal = 0, h = 0, v = 0;
    // A display that does not say (a virtual one) counts as the usual desktop screen.
    if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, &h, &v) != 0 || h <= 0 || v <= 0) return kUsualDesktopDPI;
    return horizontal ? h : v;
}

bool Reaches(const ifaddrs* entry)
{
    const unsigned flags = entry->ifa_flags;
    if ((flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0 || (flags & IFF_LOOPBACK) != 0) return false;
    const sockaddr* address = entry->ifa_addr;
    if (address == nullptr) return false;
    if (address->sa_family == AF_INET) return true;
    if (address->sa_family != AF_INET6) return false;
    const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    return !IN6_IS_ADDR_LINKLOCAL(&a) && !IN6_IS_ADDR_LOOPBACK(&a);
}

}  // namespace

std::string PreferredLanguageCode()
{
    std::string code;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        code = LanguageOf(locales[0].language);
        SDL_free(locales);
    }
    if (code.empty()) code = LanguageOf(std::getenv("LANG"));
    return code;
}

float GetDPIX() { return DisplayDPI(true); }
float GetDPIY() { return DisplayDPI(false); }

bool AnyInterfaceReaches(const ifaddrs* interfaces)
{
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
        if (Reaches(entry)) return true;
    return false;
}

bool GetIsNetworkConnected()
{
    const char* forced = std::getenv(kNoNetworkSetting);
    if (forced != nullptr && std::strcmp(forced, "1") == 0) return false;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return false;
    const bool reaches = AnyInterfaceReaches(interfaces);
    freeifaddrs(interfaces);
    return reaches;
}

int GetVersionM()
{
    utsname name{};
    unsigned major = 0, minor = 0, patch = 0;
    if (uname(&name) == 0) std::sscanf(name.release, "%u.%u.%u", &major, &minor, &patch);
    return static_cast<int>((major << 24) | ((minor << 12) & 0xFFF000u) | (patch & 0xFFFu));
}
