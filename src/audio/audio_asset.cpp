// The audio engine's asset table: the chunk readers, the preparation of each sound into
// one OpenAL buffer, and the lookup by file name.
#include "audio/audio_asset.h"

#include "audio/audio_state.h"
#include "audio/sound_lookup.h"
#include "foundation/console.h"

#include <AL/alut.h>

#include <cstring>

// Builds the table of sounds in stages that must run in order. Audio_Load fills one slot per entry
// of the chunk's list, Audio_WAVs then gives each asset its sound image through the data index
// read from its record, and Audio_Prepare turns the images into OpenAL buffers when the new engine
// is on. Audio_Find searches the same table and returns a slot index, or -1.
bool cAudio_Sound::LoadFromChunk(const GameFileView& file, uint32_t record)
{
    const char* name = file.StringAt(record + 12);
    m_fileName = name ? name : "";
    m_music = file.s32(record + 4) > 0;
    m_gain = file.f32(record + 20);
    m_pitch = 1.0f;
    m_audioDataIndex = file.s32(record + 32);
    m_gainStep = 0.0f;
    m_fadeSteps = 0;
    return true;
}

void cAudio_Sound::Prepare()
{
    if (m_music || !m_wav.Present()) return;
    std::string why;
    if (!SoundImage_Check(m_wav.data, m_wav.size, &why)) {
        dbg_csol->Output("Sound %s is damaged and plays silence: %s\n", m_fileName.c_str(), why.c_str());
        return;
    }
    const ALuint buffer = alutCreateBufferFromFileImage(m_wav.data, ALsizei(m_wav.size));
    // Both error states are read even if the first shows a failure, since reading clears them and
    // a leftover would be blamed on a later call.
    const ALenum alutError = alutGetError();
    const ALenum alError = alGetError();
    if (alutError == ALUT_ERROR_NO_ERROR && alError == AL_NO_ERROR)
        m_buffer = AlBuffer(buffer);
    else if (buffer != 0)
        alDeleteBuffers(1, &buffer);
}

bool Audio_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    log_csol->Output("Audio_Load()\n");
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    AssetTable& table = Audio().assets;
    // Emptied first because resize alone would keep old assets in slots whose new offset is 0.
    table.items.clear();
    table.items.resize(list.Count());
    for (uint32_t i = 0; i < list.Count(); ++i) {
        if (list.At(i) == 0) continue;
        table.items[i] = std::make_unique<cAudio_Sound>();
        table.items[i]->LoadFromChunk(file, list.At(i));
    }
    return !file.Failed();
}

bool Audio_WAVs(GameFileView& file, uint32_t body, uint32_t size)
{
    log_csol->Output("Audio_WAVs()\n");
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    for (std::unique_ptr<cAudio_Sound>& asset : Audio().assets.items)
        if (asset) asset->m_wav = Sound_AudioDataEntry(file, list, asset->m_audioDataIndex);
    return !file.Failed();
}

void Audio_Prepare()
{
    if (!g_UseNewAudio) return;
    for (std::unique_ptr<cAudio_Sound>& asset : Audio().assets.items)
        if (asset) asset->Prepare();
}

int Audio_Find(const char* name)
{
    if (name == nullptr) return -1;
    const size_t n = std::strlen(name);
    const AssetTable& table = Audio().assets;
    for (size_t i = 0; i < table.items.size(); ++i) {
        if (!table.items[i]) continue;
        const std::string& stored = table.items[i]->m_fileName;
        // The name must end right at a dot: "jump" finds "jump.wav" but not "jumper.wav". The size
        // test keeps stored[n] on a real character, and the lowest matching slot wins.
        if (stored.size() > n && stored.compare(0, n, name) == 0 && stored[n] == '.') return int(i);
    }
    return -1;
}
