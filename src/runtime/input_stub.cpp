// Minimal input state until the input unit lands: there is nothing to clear.
#include "runtime/input.h"

void IO_Clear()
{
}

int g_MouseX = 0, g_MouseY = 0;
int g_MousePosX[kPointerDevices] = {}, g_MousePosY[kPointerDevices] = {};
