// The CD layer without a drive: a present drive with no tracks that never plays.
#include "audio/cd_audio.h"

void CD_Init() {}
int CD_Present() { return 1; }
int CD_NumberOfTracks() { return 0; }
int CD_Playing() { return 0; }
int CD_Paused() { return 0; }
int CD_Track() { return 0; }
int CD_Length() { return 0; }
int CD_TrackLength(int) { return 0; }
int CD_Position() { return 0; }
int CD_TrackPosition() { return 0; }
void CD_Play(int, int) {}
void CD_Stop() {}
void CD_Pause() {}
void CD_Resume() {}
void CD_SetPosition(int) {}
void CD_SetTrackPosition(int) {}
void CD_OpenDoor() {}
void CD_CloseDoor() {}
