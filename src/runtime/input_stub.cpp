// Minimal input state until the input unit lands: nothing is captured yet, so there is
// nothing to clear, start or draw.
#include "runtime/input.h"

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
