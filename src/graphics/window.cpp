// Window and display queries.
#include "graphics/window.h"

#include "shell/platform/window.h"

bool wind_fullscreen = false;
int wind_regionwidth = 640, wind_regionheight = 480;

int GR_Window_Get_Width() { return g_DeviceWidth; }
int GR_Window_Get_Height() { return g_DeviceHeight; }
int GR_Window_Get_Region_Width() { return wind_regionwidth; }
int GR_Window_Get_Region_Height() { return wind_regionheight; }

int Graphics_DisplayWidth() { return g_ClientWidth; }
int Graphics_DisplayHeight() { return g_ClientHeight; }
int DisplayColorDepth() { return 32; }
