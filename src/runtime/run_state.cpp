// Run state globals.
#include "runtime/run_state.h"

int New_Room = ROOM_CHANGE_NONE;

void Terminate()
{
}

bool g_SteamWorkshop = false;

CRoom* Run_Room = nullptr;
bool g_DoReset = false;
bool Draw_Automatic = true;
int Current_View = 0;
float g_DisplayScaleX = 1.0f, g_DisplayScaleY = 1.0f;
