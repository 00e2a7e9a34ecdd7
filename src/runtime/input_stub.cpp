// Minimal input state until the input unit lands: nothing is captured yet, so no key or
// button is ever down and there is nothing to clear, start or draw.
#include "runtime/input.h"

unsigned char _IO_KeyDown[256] = {}, _IO_KeyPressed[256] = {}, _IO_KeyReleased[256] = {};

int g_MouseX = 0, g_MouseY = 0;
int g_MousePosX[kPointerDevices] = {}, g_MousePosY[kPointerDevices] = {};

bool g_IO_Record = false;
bool g_IO_Playback = false;
char* g_pIO_RecordFileName = nullptr;

void IO_Clear() {}
void IO_Init() {}
void IO_Quit() {}
void IO_Start_Step() {}
void IO_Render() {}
void DeleteAllVirtualKeys() {}

bool IO_Button_Down(int, int) { return false; }
bool IO_Button_Pressed(int, int) { return false; }
bool IO_Button_Released(int, int) { return false; }
bool IO_Wheel_Up() { return false; }
bool IO_Wheel_Down() { return false; }
