// All mutable state of the audio subsystem in one struct: both sound tables, the
// sample layer and its back end, the music layer, the audio engine's voices and
// positional audio. Audio_ResetState gives a fresh state (a new game, a test). The
// g_fNoAudio and g_UseNewAudio switches are set by the command line and the options.
#pragma once

#include "audio/audio_asset.h"
#include "audio/audio_emitter.h"
#include "audio/audio_engine.h"
#include "audio/music.h"
#include "audio/sample_layer.h"
#include "audio/sound.h"
#include "audio/sound_hardware.h"

struct AudioState {
    // Declared first, so destroyed last: it holds freealut's device and context, which
    // every OpenAL object below needs when it is deleted.
    std::unique_ptr<SoundHardware> hardware;  // g_pSoundHW; made by SND_Init
    AssetTable assets;                        // buffers: deleted after every source below
    SampleLayer samples;                      // each sample's sources before its buffer
    MusicState music;
    AudioEngine engine;
    PositionalAudio positional;
    SoundTable sounds;
};

AudioState& Audio();
// Closes every OpenAL object and the device, then starts from a fresh state.
void Audio_ResetState();
