// The audio engine's assets: one per record of the sound chunk, each sound (not music)
// prepared into one OpenAL buffer that its voices play. An asset is found by the name
// of its file.
#pragma once

#include "audio/platform/al_objects.h"
#include "audio/sound_image.h"
#include "foundation/game_file.h"

#include <memory>
#include <string>
#include <vector>

class cAudio_Sound {
public:
    bool LoadFromChunk(const GameFileView& file, uint32_t record);
    // Makes the buffer from the WAV image (nothing for music or without an image).
    void Prepare();

    std::string m_fileName;
    float m_gain = 1.0f;
    float m_pitch = 1.0f;
    bool m_music = false;
    SoundImage m_wav;
    int m_audioDataIndex = -1;
    AlBuffer m_buffer;  // 0 until preparation succeeds
    float m_gainStep = 0.0f;
    int m_fadeSteps = 0;
};

// The asset table: an asset's index is its slot; gaps are null.
struct AssetTable {
    std::vector<std::unique_ptr<cAudio_Sound>> items;
    cAudio_Sound* Get(int index) const
    {
        return index >= 0 && index < int(items.size()) ? items[size_t(index)].get() : nullptr;
    }
};
