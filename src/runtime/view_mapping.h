// Window positions to room positions through the running room's views (the display scale
// first), and the pointer in room coordinates.
#pragma once

class CViewTS;

// Window position to room position through one room view.
void GR_Window_View_Convert(const CViewTS* view, int wx, int wy, int& rx, int& ry);
// Through the running room's views, the highest visible one that holds the result
// first; without one, the window position over the display scale.
void GR_Window_Views_Convert(int wx, int wy, int& rx, int& ry);

// The main pointer in window pixels.
int GR_Window_Mouse_Get_X();
int GR_Window_Mouse_Get_Y();
// The main pointer in room coordinates through view v of the running room (raw without one).
int GR_Window_View_Mouse_Get_X(int v);
int GR_Window_View_Mouse_Get_Y(int v);
// Pointer device d (0..4) in room coordinates through the running room's views.
int GR_Window_Views_Mouse_Get_X(int d);
int GR_Window_Views_Mouse_Get_Y(int d);
