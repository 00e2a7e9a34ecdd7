// The HTTP request built-ins, whose rows stand among the file family's
// (src/shell/tsl_functions.cpp puts them there).
#pragma once

// Registers http_post_string and http_get, and hands the sprite table its downloads of
// addresses (Sprite_SetDownloadHook).
void InitHttpFunctions();
