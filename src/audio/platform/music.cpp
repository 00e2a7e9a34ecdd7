// The music layer: a music file's Ogg Vorbis file of the same base name streamed when
// there is one, else the file itself played by the sound player, both through a stream of
// their own (music_stream.h). Names are found whatever their case.
#include "audio/music.h"

#include "audio/audio_state.h"
#include "audio/platform/music_stream.h"
#include "foundation/console.h"
#include "foundation/load_save.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

MusicState::MusicState() : ogg(std::make_unique<CMusicStream>()), player(std::make_unique<CMusicStream>()) {}
MusicState::~MusicState() = default;

namespace {

namespace fs = std::filesystem;

MusicState& Music() { return Audio().music; }

// What the stop, pause and resume requests act on: the Ogg stream while it is open, else
// the sound player.
CMusicStream& Current() { return Music().ogg->IsOpen() ? *Music().ogg : *Music().player; }

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool IsFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The entry of the folder named `part` whatever the case of either: the name itself, its
// lower-cased form, else the first in byte order of those that differ from it only in
// case; empty when there is none.
std::string EntryAnyCase(const fs::path& folder, const std::string& part)
{
    std::error_code error;
    if (part == "." || part == ".." || fs::exists(folder / part, error)) return part;
    const std::string lower = Lower(part);
    if (fs::exists(folder / lower, error)) return lower;
    std::string found;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (Lower(name) == lower && (found.empty() || name < found)) found = name;
    }
    return found;
}

// The file at the relative name below the folder, each part of the name matched whatever
// its case; empty when there is none.
std::string FileAnyCase(const std::string& folder, const std::string& name)
{
    if (folder.empty() || name.empty() || name[0] == '/') return std::string();
    fs::path path(folder);
    for (size_t at = 0; at <= name.size();) {
        size_t end = name.find_first_of("/\\", at);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(at, end - at);
        at = end + 1;
        if (part.empty()) continue;
        const std::string entry = EntryAnyCase(path, part);
        if (entry.empty()) return std::string();
        path /= entry;
    }
    return IsFile(path) ? path.string() : std::string();
}

}  // namespace

std::string FindMusicFile(const std::string& name)
{
    char path[kFileNameBufferSize];
    LoadSave::_GetBundleFileName(path, sizeof path, name.c_str());
    if (path[0] != '\0' && LoadSave::_FileExists(path)) return path;
    for (const char* folder : {GetFilePrePend(), const_cast<const char*>(g_pWorkingDirectory)}) {
        if (folder == nullptr) continue;
        const std::string found = FileAnyCase(folder, name);
        if (!found.empty()) return found;
    }
    return std::string();
}

void Music_InitAudio() {}
void Music_QuitAudio() {}

void Music_CloseAudio()
{
    Music().ogg->Quit();
    Music().player->Quit();
}

bool Music_PlayOgg(const std::string& fileName, bool loop)
{
    std::string name = Lower(fileName);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.find_first_of("/\\", dot) == std::string::npos) name.erase(dot);
    const std::string path = FindMusicFile(name + ".ogg");
    if (path.empty() || !Music().ogg->Play(OpenOggDecoder(path), loop)) return false;
    log_csol->Output("playing %s\n", path.c_str());
    return true;
}

void Music_Play(const std::string& fileName, bool loop)
{
    MusicState& music = Music();
    music.ogg->Stop();
    if (Music_PlayOgg(fileName, loop)) return;
    // The sound player plays one file at a time: the same name starts again from its
    // beginning, another replaces it.
    music.player->Stop();
    const std::string name = Lower(fileName);
    const std::string path = FindMusicFile(name);
    std::string why;
    std::unique_ptr<MusicDecoder> decoder =
        path.empty() ? nullptr : OpenSoundFileDecoder(std::fopen(path.c_str(), "rb"), &why);
    music.player->SetVolume(music.volume);
    if (decoder && music.player->Play(std::move(decoder), loop)) return;
    if (!why.empty()) dbg_csol->Output("%s does not decode: %s\n", path.c_str(), why.c_str());
    dbg_csol->Output("MP3 error - %s\n", path.empty() ? name.c_str() : path.c_str());
}

void Music_Stop() { Current().Stop(); }
void Music_Pause() { Current().Pause(); }
void Music_Resume() { Current().Resume(); }

bool Music_IsPlaying()
{
    if (Music().ogg->IsOpen()) return true;
    return Music().player->IsOpen() && !Music().player->IsPaused();
}

void Music_SetVolume(float volume)
{
    Music().ogg->SetVolume(volume);
    Music().volume = volume;
    Music().player->SetVolume(volume);
}

void Music_Tick()
{
    Music().ogg->Tick();
    Music().player->Tick();
}
