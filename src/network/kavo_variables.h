// The networking layer's read-only built-in variables: the system the game runs on.
#pragma once

// os_type, os_device, os_version, os_browser, browser_width, browser_height, after the
// global rows.
void InitKavoBuiltInVariables();
