// The one state of the audio subsystem. It lives on the heap and is never destroyed
// at exit, so no OpenAL object outlives the library's own teardown.
#include "audio/audio_state.h"

namespace {
AudioState* s_state = nullptr;
}

AudioState& Audio()
{
    if (s_state == nullptr) s_state = new AudioState;
    return *s_state;
}

void Audio_ResetState()
{
    delete s_state;
    s_state = new AudioState;
}
