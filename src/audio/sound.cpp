// The sound resources, minimal: the SOND records by slot and the count of AUDO entries.
#include "audio/sound.h"

bool g_UseNewAudio = false;
bool g_fNoAudio = false;
ResourceRecords g_SoundRecords;
int g_AudioDataCount = 0;

void Sound_Setup(IniFile*) {}

void Sound_Init()
{
    g_SoundRecords.Clear();
    g_AudioDataCount = 0;
}

bool Sound_Load(GameFileView& file, uint32_t body, uint32_t size) { return g_SoundRecords.Load(file, body, size); }
bool Audio_Load(GameFileView& file, uint32_t body, uint32_t size) { return g_SoundRecords.Load(file, body, size); }

bool Sound_WAVs(GameFileView& file, uint32_t body, uint32_t size)
{
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    g_AudioDataCount = int(list.Count());
    return true;
}

bool Audio_WAVs(GameFileView& file, uint32_t body, uint32_t size) { return Sound_WAVs(file, body, size); }
void SND_Init() {}
void SND_End() {}
void Sound_Tick() {}
bool Sound_Prepare() { return true; }
void Audio_Prepare() {}
