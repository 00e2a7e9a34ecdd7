// Opening an address with the desktop's opener (xdg-open), for url_open and its kin.
#pragma once

#include <vector>

// Whether the address may be handed to the opener: its scheme (in any case) is http,
// https or mailto, and it holds none of the characters a well-formed address writes
// percent-encoded (controls, spaces, quotes, < > \ ^ ` { | }).
bool URL_IsOpenable(const char* url);

// Leaves full screen, then starts xdg-open with the address as its one argument (never
// through a shell; standard input from /dev/null, none of the runner's other files
// open in it) and adds the process to `started`. An address that is not openable
// reaches no program: the console says so, as it does when xdg-open cannot start.
void OpenURL(const char* url, std::vector<int>& started);

// Collects the openers of `started` that have ended, so none is left as a zombie.
void ReapURLOpeners(std::vector<int>& started);
