// The older system's sound table and its resources (CSound): the chunk readers, the
// run-time changes (add, replace, delete), discard and restore through the sample layer.
#include "audio/sound.h"

#include "audio/audio_state.h"
#include "audio/sound_lookup.h"
#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/stream.h"

#include <cstdio>

// Keeps each sound of the older system as a resource that can make its sample on demand. Loading
// takes three passes in a fixed order: Sound_Load fills the table from the records, Sound_WAVs
// gives each sound its image through the index the first pass stored, and Sound_Prepare makes
// samples for the sounds marked for preloading. A sound's table index and its sample id are
// separate numbers: the index stays with the slot, while the id comes and goes with Restore and
// Discard.
bool g_UseNewAudio = false;
bool g_fNoAudio = true;  // cleared by the command line unless "-noaudio" is given

namespace {

SoundTable& Table() { return Audio().sounds; }

// From the last '.', the dot included; empty without one.
std::string FileExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// After the last '/' or '\'.
std::string FileNamePart(const std::string& name)
{
    const size_t cut = name.find_last_of("/\\");
    // For "music/theme.mp3" the cut is 5, so the result starts at 6: "theme.mp3".
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string Text(const GameFileView& file, uint32_t at)
{
    // The null check comes first because a std::string must not be built from a null pointer.
    const char* text = file.StringAt(at);
    return text ? std::string(text) : std::string();
}

}  // namespace

// ---- CSound

CSound::~CSound() { Clear(); }

void CSound::Clear()
{
    m_kind = -1;
    m_extension.clear();
    m_fileName.clear();
    m_effects = 0;
    m_volume = 1.0;
    m_pan = 0.0;
    m_preload = true;
    m_stream.reset();
    // The id is given back before it is overwritten, since nothing else here remembers it. When
    // the constructor runs Clear the id is still its initial -1, so nothing is deleted.
    if (m_soundId >= 0) SND_Delete(m_soundId);
    m_soundId = -1;
}

bool CSound::LoadFromChunk(const GameFileView& file, uint32_t record)
{
    Clear();
    // The word at offset 0 is the resource name, which Sound_Load puts in the table; the sound's
    // own fields start at offset 4.
    m_kind = file.s32(record + 4);
    m_extension = Text(file, record + 8);
    m_fileName = Text(file, record + 12);
    m_effects = file.s32(record + 16);
    m_volume = file.f32(record + 20);
    m_pan = file.f32(record + 24);
    m_preload = file.u32(record + 28) != 0;
    m_audioDataIndex = file.s32(record + 32);
    return true;
}

bool CSound::LoadFromFile(const char* file, int kind, bool preload)
{
    Clear();
    // Clear has already run, so a failed load leaves kind -1, for which Restore does nothing.
    if (file == nullptr || !FileExists(file)) return false;
    m_extension = FileExtension(file);
    m_fileName = FileNamePart(file);
    m_stream = std::make_unique<CStream>();
    m_stream->LoadFromFile(file, 0);
    m_kind = kind;
    m_preload = preload;
    // Restore chooses its data by the kind and the stream, so both are set before it. Without
    // preload the sample waits for the first GetSoundId.
    if (m_preload) Restore();
    return true;
}

void CSound::Prepare()
{
    if (m_preload) Restore();
}

void CSound::Restore()
{
    const std::string what = m_fileName.empty() ? std::string("a sound") : m_fileName;
    if (m_kind == 3) {
        m_soundId = SND_AddFromMemory(SoundImage{}, 3, what.c_str());
    } else if (m_kind >= 0) {
        // The chunk's image wins over a stream. With neither, the id stays as it was and no
        // settings are sent.
        if (m_wav.Present())
            m_soundId = SND_AddFromMemory(m_wav, m_kind, what.c_str());
        else if (m_stream)
            m_soundId = SND_AddFromMemory(m_stream.get(), m_kind, what.c_str());
        else
            return;
    }
    if (m_soundId >= 0) {
        // A new sample knows nothing of the resource's settings, so they are sent again after each
        // Restore.
        if (m_effects > 0) SND_Set_Effect(m_soundId, m_effects);
        SND_Set_Volume(m_soundId, m_volume, 0);
        SND_Set_Panning(m_soundId, m_pan);
    }
}

void CSound::Discard()
{
    if (m_soundId >= 0) SND_Delete(m_soundId);
    m_soundId = -1;
}

int CSound::GetSoundId()
{
    if (m_soundId < 0) Restore();
    return m_soundId;
}

// ---- the table

void INITIALIZE_Sound_DirectX() {}
void FINALIZATION_Sound_DirectX() {}
void Sound_Setup(IniFile*) {}

void Sound_Reset()
{
    Table().items.clear();
    Table().names.clear();
    Audio().assets.items.clear();
}

bool Sound_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    log_csol->Output("Sound_Init()\n");
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    SoundTable& table = Table();
    table.items.clear();
    table.names.clear();
    table.items.resize(list.Count());
    table.names.resize(list.Count());
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const uint32_t record = list.At(i);
        // The slot stays null so that later sounds keep their indexes: with a gap at 1, the third
        // record is still sound 2.
        if (record == 0) continue;
        table.items[i] = std::make_unique<CSound>();
        table.items[i]->LoadFromChunk(file, record);
        table.names[i] = Text(file, record);
    }
    return !file.Failed();
}

SoundImage Sound_AudioDataEntry(const GameFileView& file, const KVOffsetList& list, int index)
{
    if (index < 0 || uint32_t(index) >= list.Count()) return {};
    const uint32_t entry = list.At(uint32_t(index));
    if (entry == 0) return {};
    // An entry is a length word followed by its bytes: at 1000 with length 500, the data is 1004
    // to 1503.
    const uint32_t length = file.u32(entry);
    const uint8_t* data = file.Bytes(entry + 4, length);
    if (data == nullptr) return {};
    return SoundImage{data, length};
}

bool Sound_WAVs(GameFileView& file, uint32_t body, uint32_t size)
{
    log_csol->Output("Wave_Init()\n");
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    for (std::unique_ptr<CSound>& sound : Table().items)
        if (sound) sound->m_wav = Sound_AudioDataEntry(file, list, sound->m_audioDataIndex);
    return !file.Failed();
}

bool Sound_Prepare()
{
    for (std::unique_ptr<CSound>& sound : Table().items)
        if (sound) sound->Prepare();
    return true;
}

void FINALIZE_Sound()
{
    Table().items.clear();
    Table().names.clear();
}

bool Sound_Exists(int index) { return Sound_Data(index) != nullptr; }

CSound* Sound_Data(int index)
{
    const SoundTable& table = Table();
    return index >= 0 && index < table.Number() ? table.items[size_t(index)].get() : nullptr;
}

std::string Sound_Name(int index)
{
    return Sound_Exists(index) ? Table().names[size_t(index)] : std::string("<undefined>");
}

int Sound_Find(const char* name)
{
    if (name == nullptr) return -1;
    const SoundTable& table = Table();
    // The first match wins, and case counts. Null slots are skipped, since their names are empty.
    for (int i = 0; i < table.Number(); ++i)
        if (table.items[size_t(i)] && table.names[size_t(i)] == name) return i;
    return -1;
}

int Sound_Add(const char* file, int kind, bool preload)
{
    SoundTable& table = Table();
    // Slots are not reused: with five slots, one of them deleted, the new sound gets index 5 and
    // the name "__newsound5".
    const int index = table.Number();
    char name[32];
    std::snprintf(name, sizeof name, "__newsound%d", index);
    table.items.push_back(std::make_unique<CSound>());
    table.names.emplace_back(name);
    return table.items.back()->LoadFromFile(file, kind, preload) ? index : -1;
}

bool Sound_Replace(int index, const char* file, int kind, bool preload)
{
    SoundTable& table = Table();
    if (index < 0 || index >= table.Number()) return false;
    // The assignment destroys the old sound, whose destructor gives back its sample. The table
    // name is kept, and the old sound is gone even when loading fails.
    table.items[size_t(index)] = std::make_unique<CSound>();
    return table.items[size_t(index)]->LoadFromFile(file, kind, preload);
}

bool Sound_Delete(int index)
{
    if (!Sound_Exists(index)) return false;
    // The slot is emptied, not erased, so the other indexes still hold.
    Table().items[size_t(index)].reset();
    Table().names[size_t(index)].clear();
    return true;
}
