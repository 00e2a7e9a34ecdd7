// Minimal sound and audio-asset name tables until the sound units land.
#include "audio/sound_lookup.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
// Keeps two in-memory name tables that are searched from the front, so an index is the order of
// adding and the earliest match wins.
std::vector<std::string> g_sounds;
std::vector<std::string> g_audio;
}  // namespace

void MinimalSound_Add(bool audioAsset, const char* storedName)
{
    (audioAsset ? g_audio : g_sounds).emplace_back(storedName);
}

void MinimalSound_Clear()
{
    g_sounds.clear();
    g_audio.clear();
}

int Sound_Find(const char* name)
{
    for (size_t i = 0; i < g_sounds.size(); ++i)
        if (name && g_sounds[i] == name) return static_cast<int>(i);
    return -1;
}

int Audio_Find(const char* name)
{
    if (!name) return -1;
    size_t n = std::strlen(name);
    for (size_t i = 0; i < g_audio.size(); ++i) {
        const std::string& stored = g_audio[i];
        // For "jump", the stored "jump.ogg" matches but "jumper.ogg" and a bare "jump" do not.
        if (stored.size() > n && stored.compare(0, n, name) == 0 && stored[n] == '.') return static_cast<int>(i);
    }
    return -1;
}
