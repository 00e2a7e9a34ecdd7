// OpenAL names owned by one object each: a source or a buffer is deleted with its
// owner. A name that could not be generated stays 0, which OpenAL ignores.
#pragma once

#include <AL/al.h>

#include <utility>

struct AlSourceKind {
    static void Generate(ALuint* name) { alGenSources(1, name); }
    static void Delete(ALuint name) { alDeleteSources(1, &name); }
};

struct AlBufferKind {
    static void Generate(ALuint* name) { alGenBuffers(1, name); }
    static void Delete(ALuint name) { alDeleteBuffers(1, &name); }
};

template <class Kind>
class AlObject {
public:
    AlObject() = default;
    // Takes a name made elsewhere (freealut's buffers).
    explicit AlObject(ALuint name) : m_name(name) {}
    ~AlObject() { Reset(); }
    AlObject(AlObject&& other) noexcept : m_name(std::exchange(other.m_name, 0)) {}
    AlObject& operator=(AlObject&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_name = std::exchange(other.m_name, 0);
        }
        return *this;
    }
    AlObject(const AlObject&) = delete;
    AlObject& operator=(const AlObject&) = delete;

    static AlObject Generate()
    {
        ALuint name = 0;
        Kind::Generate(&name);
        return AlObject(name);
    }

    ALuint Get() const { return m_name; }
    void Reset()
    {
        if (m_name != 0) Kind::Delete(m_name);
        m_name = 0;
    }

private:
    ALuint m_name = 0;
};

using AlSource = AlObject<AlSourceKind>;
using AlBuffer = AlObject<AlBufferKind>;

// The OpenAL state of a source.
inline ALint AlSourceState(ALuint source)
{
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}
