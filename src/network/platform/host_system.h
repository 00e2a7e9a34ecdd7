// What the runner asks of the host system: the user's language, the screen's
// resolution, whether a network is there and the system's version.
#pragma once

#include <string>

struct ifaddrs;

// The two-letter code of the user's first preferred language: SDL's preferred locales,
// else LANG. Empty when there is none (or only the C and POSIX locales).
std::string PreferredLanguageCode();

// The main window's screen in dots per inch (horizontal, vertical): 96 on a screen that
// does not tell, 0 without a window.
float GetDPIX();
float GetDPIY();

// The setting that makes the runner report no network whatever the interfaces say
// (RUNNER_NO_NETWORK=1), for tests and for playing as if offline.
constexpr const char* kNoNetworkSetting = "RUNNER_NO_NETWORK";
// True when an interface other than loopback is up and running with an IPv4 address or
// an IPv6 address beyond its own link, unless the setting above says no network.
bool GetIsNetworkConnected();
// The same question over a list of interfaces (as getifaddrs gives them).
bool AnyInterfaceReaches(const ifaddrs* interfaces);

// The kernel's release packed as major << 24 | minor << 12 | patch (each kept to its
// bits): release 6.1.0 gives 6 << 24 | 1 << 12.
int GetVersionM();
