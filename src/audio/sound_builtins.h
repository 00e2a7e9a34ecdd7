// The sound built-ins: the sound_* family of the older system, the cd_* family with
// MCI_command, and the audio_* family of the audio engine; and the sound members of
// the resource family.
#pragma once

void InitSoundFunctions();
// Registered by the resource family (InitResourceFunctions) in its place.
void InitSoundResourceFunctions();
