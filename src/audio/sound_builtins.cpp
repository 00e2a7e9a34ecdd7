// Bindings of the sound_*, cd_* and audio_* built-ins and their registration table.
// The older family does nothing while the audio engine is selected or audio is off;
// the audio family leaves those checks to the engine.
#include "audio/sound_builtins.h"

#include "audio/audio_state.h"
#include "audio/cd_audio.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

namespace {

// Turns script calls into calls on the sample layer, the CD functions and the audio engine,
// converting arguments on the way in and results on the way out. The sound_* functions look the
// sound up in the table, get its sample id through GetSoundId, which may have to make the sample
// first, and pass that id on with the sound's file name where music and samples must be told
// apart. The cd_* and audio_* functions hold no state and forward their arguments in script order.
// The table at the end ties each script name to its function, and InitSoundFunctions hands it
// over.
bool OlderSystemOff() { return g_UseNewAudio || g_fNoAudio; }

// The sound an index argument names; "Sound does not exist." when there is none.
CSound* NamedSound(int argc, const RValue* args)
{
    // Sound_Data gives null for an index outside the table as well as for an empty slot, so both
    // report the same error. Callers must still test for null, since the error call is followed by
    // a normal return.
    CSound* sound = Sound_Data(Arg_Round(argc, args, 0));
    if (sound == nullptr) Error_Show_Action("Sound does not exist.", false);
    return sound;
}

void PlaySound(int argc, const RValue* args, bool loop)
{
    if (OlderSystemOff()) return;
    CSound* sound = NamedSound(argc, args);
    if (sound == nullptr) return;
    // The file name goes along because it decides between music and a sample. GetSoundId makes the
    // sample here if the sound was not preloaded or was discarded.
    SND_Play(sound->m_fileName, sound->GetSoundId(), loop);
    // Sends the stored volume again after the start, because sound_fade changes the playing volume
    // without storing it. A sound of volume 0.8 that was faded to 0 is asked to return to 0.8 when
    // it is next played.
    SND_Set_Volume(sound->GetSoundId(), sound->m_volume, 1);
}

// ---- sound_*

BUILTIN(F_SoundPlay) { PlaySound(argc, args, false); }
BUILTIN(F_SoundLoop) { PlaySound(argc, args, true); }

BUILTIN(F_SoundStop)
{
    if (OlderSystemOff()) return;
    // The lookup goes through GetSoundId too, so a sound without a sample gets one before the stop
    // request.
    if (CSound* sound = NamedSound(argc, args)) SND_Stop(sound->m_fileName, sound->GetSoundId());
}

BUILTIN(F_SoundStopAll)
{
    // Needs no sound argument, so there is no lookup and no error to report.
    if (!OlderSystemOff()) SND_StopAll();
}

BUILTIN(F_SoundIsPlaying)
{
    if (OlderSystemOff()) return;
    // Asks Sound_Data directly instead of NamedSound, so a missing sound raises no error. In that
    // case, and while the older system is off, the result is left as the caller passed it in.
    if (CSound* sound = Sound_Data(Arg_Round(argc, args, 0)))
        Result_Bool(result, SND_IsPlaying(sound->m_fileName, sound->GetSoundId()));
}

BUILTIN(F_SoundVolume)
{
    if (OlderSystemOff()) return;
    CSound* sound = NamedSound(argc, args);
    if (sound == nullptr) return;
    // Stored before GetSoundId runs: if that has to make the sample, Restore reads m_volume and
    // the sample starts at the new value. Storing it also lets later plays use it.
    sound->m_volume = Arg_Real(argc, args, 1);
    SND_Set_Volume(sound->GetSoundId(), sound->m_volume, 1);
}

BUILTIN(F_SoundFade)
{
    if (OlderSystemOff()) return;
    // The target is not written to m_volume, so the fade lasts until the next play or volume call
    // sends another value. Argument 1 is the target volume and argument 2 the time in
    // milliseconds, rounded to a whole number.
    if (CSound* sound = NamedSound(argc, args))
        SND_Set_Volume(sound->GetSoundId(), Arg_Real(argc, args, 1), Arg_Round(argc, args, 2));
}

// Panning, effects and 3D placement have no effect here: they only fetch the sound's
// id, which loads it.
BUILTIN(F_SoundFetch)
{
    if (OlderSystemOff()) return;
    // The id itself is not used; the call matters for making a missing sample. An index without a
    // sound still reports the error.
    if (CSound* sound = NamedSound(argc, args)) sound->GetSoundId();
}

// The same, also while the audio engine is selected (whose sound table is empty).
BUILTIN(F_SoundFetchAlways)
{
    // Without the off check, a call made while the audio engine is selected finds no sound and
    // reports the error. It also runs with audio off.
    if (CSound* sound = NamedSound(argc, args)) sound->GetSoundId();
}

// sound_background_tempo and sound_set_search_directory: no effect.
BUILTIN(F_SoundNoEffect) {}

BUILTIN(F_SoundGlobalVolume)
{
    if (!OlderSystemOff()) SND_Set_Global_Volume(Arg_Real(argc, args, 0));
}

// ---- cd_* and MCI_command

template <int (*Query)()>
BUILTIN(F_CdQuery)
{
    // The query is a template argument, so each cd_* name in the table gets its own plain function
    // and needs no wrapper written by hand. The int it returns reaches the script as a real.
    Result_Real(result, Query());
}

// The counterpart of F_CdQuery for CD calls that return nothing: the result is left untouched.
template <void (*Action)()>
BUILTIN(F_CdAction)
{
    Action();
}

BUILTIN(F_CdTrackLength) { Result_Real(result, CD_TrackLength(Arg_Round(argc, args, 0))); }
BUILTIN(F_CdPlay) { CD_Play(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1)); }
BUILTIN(F_CdSetPosition) { CD_SetPosition(Arg_Round(argc, args, 0)); }
BUILTIN(F_CdSetTrackPosition) { CD_SetTrackPosition(Arg_Round(argc, args, 0)); }
// The command argument is not read and no CD function is called.
BUILTIN(F_MCI_command) { Result_Text(result, ""); }

// ---- audio_*

BUILTIN(F_AudioListenerPosition)
{
    Audio_SetListenerPosition(Arg_Real(argc, args, 0), Arg_Real(argc, args, 1), Arg_Real(argc, args, 2));
}

BUILTIN(F_AudioListenerVelocity)
{
    Audio_SetListenerVelocity(Arg_Real(argc, args, 0), Arg_Real(argc, args, 1), Arg_Real(argc, args, 2));
}

BUILTIN(F_AudioListenerOrientation)
{
    // The six reals are passed on in script order, without being normalised or checked here.
    Audio_SetListenerOrientation(Arg_Real(argc, args, 0), Arg_Real(argc, args, 1), Arg_Real(argc, args, 2),
                                 Arg_Real(argc, args, 3), Arg_Real(argc, args, 4), Arg_Real(argc, args, 5));
}

BUILTIN(F_AudioEmitterPosition)
{
    Audio_SetEmitterPosition(Arg_Round(argc, args, 0), Arg_Real(argc, args, 1), Arg_Real(argc, args, 2),
                             Arg_Real(argc, args, 3));
}

BUILTIN(F_AudioEmitterVelocity)
{
    Audio_SetEmitterVelocity(Arg_Round(argc, args, 0), Arg_Real(argc, args, 1), Arg_Real(argc, args, 2),
                             Arg_Real(argc, args, 3));
}

BUILTIN(F_AudioSystem) { Result_Real(result, Audio_Model()); }
BUILTIN(F_AudioEmitterCreate) { Result_Real(result, Audio_CreateEmitter()); }
BUILTIN(F_AudioEmitterFree) { Audio_ReleaseEmitter(Arg_Round(argc, args, 0)); }

BUILTIN(F_AudioPlaySound)
{
    // The value the engine returns goes back to the script as a real. The float is the middle
    // argument here but the last one in F_AudioPlaySoundOn, so the two argument lists cannot be
    // swapped.
    Result_Real(result, Audio_PlaySound(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1), Arg_Round(argc, args, 2)));
}

BUILTIN(F_AudioPlaySoundOn)
{
    Result_Real(result, Audio_PlaySoundOn(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2),
                                          Arg_Float(argc, args, 3)));
}

BUILTIN(F_AudioPlaySoundAt)
{
    // Argument 0 is rounded to an index, 1 to 6 stay reals, 7 is rounded and 8 is a float. The
    // index of each must match the script's order, as nothing here would notice two reals
    // exchanged.
    Result_Real(result, Audio_PlaySoundAt(Arg_Round(argc, args, 0), Arg_Real(argc, args, 1), Arg_Real(argc, args, 2),
                                          Arg_Real(argc, args, 3), Arg_Real(argc, args, 4), Arg_Real(argc, args, 5),
                                          Arg_Real(argc, args, 6), Arg_Round(argc, args, 7), Arg_Float(argc, args, 8)));
}

BUILTIN(F_AudioFalloffSetModel) { Audio_FalloffSet(Arg_Round(argc, args, 0)); }
BUILTIN(F_AudioStopSound) { Audio_StopSound(Arg_Round(argc, args, 0)); }
BUILTIN(F_AudioPauseSound) { Audio_PauseSound(Arg_Round(argc, args, 0)); }
BUILTIN(F_AudioResumeSound) { Audio_ResumeSound(Arg_Round(argc, args, 0)); }
BUILTIN(F_AudioPauseAll) { Audio_PauseAll(); }
BUILTIN(F_AudioResumeAll) { Audio_ResumeAll(); }
BUILTIN(F_AudioIsPlaying) { Result_Bool(result, Audio_SoundIsPlaying(Arg_Round(argc, args, 0))); }
BUILTIN(F_AudioExists) { Result_Bool(result, Audio_Exists(Arg_Round(argc, args, 0))); }
BUILTIN(F_AudioMasterGain) { Audio_SetMasterGain(Arg_Float(argc, args, 0)); }
BUILTIN(F_AudioEmitterExists) { Result_Bool(result, Audio_EmitterExists(Arg_Round(argc, args, 0))); }
BUILTIN(F_AudioGetType) { Result_Real(result, Audio_GetSoundType(Arg_Round(argc, args, 0))); }
BUILTIN(F_AudioEmitterGain) { Audio_SetEmitterGain(Arg_Round(argc, args, 0), Arg_Real(argc, args, 1)); }
BUILTIN(F_AudioEmitterPitch) { Audio_SetEmitterPitch(Arg_Round(argc, args, 0), Arg_Real(argc, args, 1)); }

BUILTIN(F_AudioEmitterFalloff)
{
    Audio_SetEmitterFalloff(Arg_Round(argc, args, 0), Arg_Real(argc, args, 1), Arg_Real(argc, args, 2),
                            Arg_Real(argc, args, 3));
}

BUILTIN(F_AudioChannelNum) { Audio_SetNumChannels(Arg_Round(argc, args, 0)); }
// The second argument is compared as a real, without rounding: 0.4 counts as true, though it would
// round to 0. Zero and negative values give false.
BUILTIN(F_AudioPlayMusic) { Audio_PlayMusic(Arg_Round(argc, args, 0), Arg_Real(argc, args, 1) > 0); }
BUILTIN(F_AudioStopMusic) { Audio_StopMusic(); }
BUILTIN(F_AudioPauseMusic) { Audio_PauseMusic(); }
BUILTIN(F_AudioResumeMusic) { Audio_ResumeMusic(); }
BUILTIN(F_AudioMusicIsPlaying) { Result_Bool(result, Audio_MusicIsPlaying()); }
BUILTIN(F_AudioMusicGain) { Audio_MusicGain(Arg_Float(argc, args, 0), Arg_Round(argc, args, 1)); }

BUILTIN(F_AudioSoundGain)
{
    // The same pair as in F_AudioMusicGain, moved up by one because the sound comes first.
    Audio_SoundGain(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1), Arg_Round(argc, args, 2));
}

BUILTIN(F_AudioSoundPitch) { Audio_SoundPitch(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1)); }
BUILTIN(F_AudioStopAll) { Audio_StopAll(); }
BUILTIN(F_AudioSoundLength) { Result_Real(result, Audio_SoundLength(Arg_Round(argc, args, 0))); }

// Each row holds the script name, the function and its argument count. The count is at least the
// highest argument index the function reads plus one, and may be larger: sound_effect_chorus takes
// 8 although F_SoundFetch reads just argument 0. When a function starts reading another argument,
// its row must allow for it.
const FunctionEntry kSoundFunctions[] = {
    {"sound_play", F_SoundPlay, 1},
    {"sound_loop", F_SoundLoop, 1},
    {"sound_stop", F_SoundStop, 1},
    {"sound_stop_all", F_SoundStopAll, 0},
    {"sound_isplaying", F_SoundIsPlaying, 1},
    {"sound_volume", F_SoundVolume, 2},
    {"sound_fade", F_SoundFade, 3},
    {"sound_pan", F_SoundFetch, 2},
    {"sound_background_tempo", F_SoundNoEffect, 1},
    {"sound_global_volume", F_SoundGlobalVolume, 1},
    {"sound_set_search_directory", F_SoundNoEffect, 1},
    {"sound_effect_set", F_SoundFetch, 2},
    {"sound_effect_chorus", F_SoundFetch, 8},
    {"sound_effect_compressor", F_SoundFetch, 7},
    {"sound_effect_echo", F_SoundFetch, 6},
    {"sound_effect_flanger", F_SoundFetch, 8},
    {"sound_effect_gargle", F_SoundFetch, 3},
    {"sound_effect_equalizer", F_SoundFetch, 4},
    {"sound_effect_reverb", F_SoundFetch, 5},
    {"sound_3d_set_sound_position", F_SoundFetch, 4},
    {"sound_3d_set_sound_velocity", F_SoundFetchAlways, 4},
    {"sound_3d_set_sound_distance", F_SoundFetchAlways, 3},
    {"sound_3d_set_sound_cone", F_SoundFetchAlways, 7},

    {"cd_init", F_CdAction<CD_Init>, 0},
    {"cd_present", F_CdQuery<CD_Present>, 0},
    {"cd_number", F_CdQuery<CD_NumberOfTracks>, 0},
    {"cd_playing", F_CdQuery<CD_Playing>, 0},
    {"cd_paused", F_CdQuery<CD_Paused>, 0},
    {"cd_track", F_CdQuery<CD_Track>, 0},
    {"cd_length", F_CdQuery<CD_Length>, 0},
    {"cd_track_length", F_CdTrackLength, 1},
    {"cd_position", F_CdQuery<CD_Position>, 0},
    {"cd_track_position", F_CdQuery<CD_TrackPosition>, 0},
    {"cd_play", F_CdPlay, 2},
    {"cd_stop", F_CdAction<CD_Stop>, 0},
    {"cd_pause", F_CdAction<CD_Pause>, 0},
    {"cd_resume", F_CdAction<CD_Resume>, 0},
    {"cd_set_position", F_CdSetPosition, 1},
    {"cd_set_track_position", F_CdSetTrackPosition, 1},
    {"cd_open_door", F_CdAction<CD_OpenDoor>, 0},
    {"cd_close_door", F_CdAction<CD_CloseDoor>, 0},
    {"MCI_command", F_MCI_command, 1},

    {"audio_listener_position", F_AudioListenerPosition, 3},
    {"audio_listener_velocity", F_AudioListenerVelocity, 3},
    {"audio_listener_orientation", F_AudioListenerOrientation, 6},
    {"audio_emitter_position", F_AudioEmitterPosition, 4},
    {"audio_emitter_velocity", F_AudioEmitterVelocity, 4},
    {"audio_system", F_AudioSystem, 0},
    {"audio_emitter_create", F_AudioEmitterCreate, 0},
    {"audio_emitter_free", F_AudioEmitterFree, 1},
    {"audio_play_sound", F_AudioPlaySound, 3},
    {"audio_play_sound_on", F_AudioPlaySoundOn, 4},
    {"audio_play_sound_at", F_AudioPlaySoundAt, 9},
    {"audio_falloff_set_model", F_AudioFalloffSetModel, 1},
    {"audio_stop_sound", F_AudioStopSound, 1},
    {"audio_pause_sound", F_AudioPauseSound, 1},
    {"audio_resume_sound", F_AudioResumeSound, 1},
    {"audio_pause_all", F_AudioPauseAll, 0},
    {"audio_resume_all", F_AudioResumeAll, 0},
    {"audio_is_playing", F_AudioIsPlaying, 1},
    {"audio_exists", F_AudioExists, 1},
    {"audio_master_gain", F_AudioMasterGain, 1},
    {"audio_emitter_exists", F_AudioEmitterExists, 1},
    {"audio_get_type", F_AudioGetType, 1},
    {"audio_emitter_gain", F_AudioEmitterGain, 2},
    {"audio_emitter_pitch", F_AudioEmitterPitch, 2},
    {"audio_emitter_falloff", F_AudioEmitterFalloff, 4},
    {"audio_channel_num", F_AudioChannelNum, 1},
    {"audio_play_music", F_AudioPlayMusic, 2},
    {"audio_stop_music", F_AudioStopMusic, 0},
    {"audio_pause_music", F_AudioPauseMusic, 0},
    {"audio_resume_music", F_AudioResumeMusic, 0},
    {"audio_music_is_playing", F_AudioMusicIsPlaying, 0},
    {"audio_music_gain", F_AudioMusicGain, 2},
    {"audio_sound_gain", F_AudioSoundGain, 3},
    {"audio_sound_pitch", F_AudioSoundPitch, 2},
    {"audio_stop_all", F_AudioStopAll, 0},
    {"audio_sound_length", F_AudioSoundLength, 1},
};
// 23 sound_* rows, 19 for the CD family with MCI_command and 36 audio_* rows make 78. Adding or
// dropping a row stops the build until this number is changed too, which catches a row lost by
// accident.
static_assert(sizeof(kSoundFunctions) / sizeof(kSoundFunctions[0]) == 78);

}  // namespace

// The table has static storage, so its rows and names stay valid after this call returns.
void InitSoundFunctions() { Function_Add_Table(kSoundFunctions); }
