// Run state globals.
#include "runtime/run_state.h"

int New_Room = ROOM_CHANGE_NONE;

void Terminate()
{
}

bool g_SteamWorkshop = false;
