// The sound resources of the older sound system (the sound table, CSound) and the
// loader's and preparation's entry points of both systems: the chunk readers, the
// sample layer's start and end, and the tick the main loop calls.
#pragma once

#include "audio/sound_image.h"
#include "foundation/game_file.h"
#include "foundation/stream.h"

#include <memory>
#include <string>
#include <vector>

class IniFile;

extern bool g_UseNewAudio;  // the options chunk selects the audio engine
extern bool g_fNoAudio;     // "-noaudio": all sound off

// One sound resource of the older system; the sound table owns it. Its resource name
// lives in the table.
class CSound {
public:
    CSound() { Clear(); }
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    void Clear();
    // From a record of the sound chunk (nine words).
    bool LoadFromChunk(const GameFileView& file, uint32_t record);
    // The whole file into the data stream; false when the file does not exist.
    bool LoadFromFile(const char* file, int kind, bool preload);
    void Prepare();
    // Hands the sound to the sample layer: a new sample every call.
    void Restore();
    void Discard();
    // The sample id, restoring the sound first when it has none.
    int GetSoundId();

    int m_kind = -1;  // 0 to 3; -1 while cleared
    std::string m_extension;
    std::string m_fileName;  // the name it was made from, no folder part
    std::unique_ptr<CStream> m_stream;
    bool m_preload = true;
    int m_effects = 0;
    double m_volume = 1.0;
    double m_pan = 0.0;
    int m_soundId = -1;
    SoundImage m_wav;  // its entry of the audio-data chunk
    int m_audioDataIndex = -1;
};

// The sound table: a sound's index is its slot; gaps and deleted sounds are null.
struct SoundTable {
    std::vector<std::unique_ptr<CSound>> items;
    std::vector<std::string> names;
    int Number() const { return int(items.size()); }
};

void INITIALIZE_Sound_DirectX();
void FINALIZATION_Sound_DirectX();
void Sound_Setup(IniFile* options);
void Sound_Reset();
bool Sound_Load(GameFileView& file, uint32_t body, uint32_t size);
bool Sound_WAVs(GameFileView& file, uint32_t body, uint32_t size);
bool Sound_Prepare();
void FINALIZE_Sound();

bool Sound_Exists(int index);
CSound* Sound_Data(int index);
// The resource name, or "<undefined>" for an index that names no sound.
std::string Sound_Name(int index);
// A new slot named "__newsound<N>" holding a sound loaded from the file: its index, or
// -1 when the file cannot be loaded (the slot stays).
int Sound_Add(const char* file, int kind, bool preload);
bool Sound_Replace(int index, const char* file, int kind, bool preload);
bool Sound_Delete(int index);

// The image of entry `index` of the audio-data chunk's list (none for an index outside
// the list or an empty entry); an entry longer than the file records a fault.
SoundImage Sound_AudioDataEntry(const GameFileView& file, const KVOffsetList& list, int index);

// The audio engine's readers of the same chunks and its preparation.
bool Audio_Load(GameFileView& file, uint32_t body, uint32_t size);
bool Audio_WAVs(GameFileView& file, uint32_t body, uint32_t size);
void Audio_Prepare();

// Starts the sample layer, its back end and the audio engine (once, while the game is
// prepared); SND_End closes them when the game ends.
int SND_Init();
int SND_End();
// Once per pass of the main loop, paused or not: fades, music and the audio engine.
void Sound_Tick();
