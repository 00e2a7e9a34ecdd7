// The read-only built-in variables of the system the game runs on.
#pragma once

// os_type, os_device, os_version, os_browser, browser_width and browser_height.
void InitKavoBuiltInVariables();
