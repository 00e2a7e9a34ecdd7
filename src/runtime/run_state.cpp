// The run globals and their start values.
#include "runtime/run_state.h"

#include "foundation/managed_text.h"
#include "foundation/memory_manager.h"

#include <cstring>

bool Run_Running = false;
bool Run_Paused = false;
int New_Room = ROOM_CHANGE_NONE;
int Current_Room = 0;
CRoom* Run_Room = nullptr;

int Score = 0;
int Lives = -1;
double Health = 100;
bool Score_ShowCaption = true, Lives_ShowCaption = false, Health_ShowCaption = false;
bool Score_ShowCaptionSet = false;
char* Score_Caption = nullptr;
char* Lives_Caption = nullptr;
char* Health_Caption = nullptr;
int Transition_Kind = 0;
int Current_View = 0;
int Cursor_Sprite = -1, Cursor_Subimage = 0;
bool Draw_Automatic = true;
bool Secure_Mode = false;
int Fps = 0;
char* Load_GameName = nullptr;
int64_t g_TSL_DeltaTime = 0, g_TSL_LastTime = 0;
bool g_DoReset = false;
float g_DisplayScaleX = 1.0f, g_DisplayScaleY = 1.0f;
bool g_SteamWorkshop = false;

namespace {
void SetText(char*& target, const char* text) { ManagedText_Set(target, text); }
}  // namespace

void INITIALIZE_Run_Global()
{
    Run_Running = false;
    Run_Paused = false;
    New_Room = ROOM_CHANGE_NONE;
    Run_Room = nullptr;
    Score = 0;
    Lives = -1;
    Health = 100;
    Score_ShowCaption = true;
    Lives_ShowCaption = false;
    Health_ShowCaption = false;
    Score_ShowCaptionSet = false;
    SetText(Score_Caption, nullptr);
    SetText(Lives_Caption, nullptr);
    SetText(Health_Caption, "Health: ");
    Transition_Kind = 0;
    Current_View = 0;
    Cursor_Sprite = -1;
    Cursor_Subimage = 0;
    Draw_Automatic = true;
    Secure_Mode = false;
    Fps = 0;
}

void Run_Room_Set(CRoom* room) { Run_Room = room; }

void Terminate() {}
