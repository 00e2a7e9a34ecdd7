// The sound resources as the loader and preparation need them. Minimal for now: the
// SOND chunk's records are kept by slot and the AUDO chunk's data is counted; the sound
// units build the sounds from them.
#pragma once

#include "gamedata/game_file.h"
#include "gamedata/resource_records.h"

class IniFile;

extern bool g_UseNewAudio;  // the options chunk selects the audio engine
extern bool g_fNoAudio;     // "-noaudio": all sound off
extern ResourceRecords g_SoundRecords;
extern int g_AudioDataCount;  // entries of the AUDO chunk

void Sound_Setup(IniFile* options);
void Sound_Init();
bool Sound_Load(GameFileView& file, uint32_t body, uint32_t size);
bool Audio_Load(GameFileView& file, uint32_t body, uint32_t size);
bool Sound_WAVs(GameFileView& file, uint32_t body, uint32_t size);
bool Audio_WAVs(GameFileView& file, uint32_t body, uint32_t size);
void SND_Init();
// Closes the sample layer at the end of the run.
void SND_End();
// Once per frame: the sound units move their playing voices on.
void Sound_Tick();
bool Sound_Prepare();
void Audio_Prepare();
