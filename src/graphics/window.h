// The window and the display as the device sees them: this platform has one display,
// the game window, and its size is the size of the game view's render target.
#pragma once

extern bool wind_fullscreen;
extern int wind_regionwidth, wind_regionheight;

int GR_Window_Get_Width();
int GR_Window_Get_Height();
int GR_Window_Get_Region_Width();
int GR_Window_Get_Region_Height();

int Graphics_DisplayWidth();
int Graphics_DisplayHeight();
int DisplayColorDepth();
