// 3D models: the command list, its recordings per texture, the model file and the
// table of handles.
#include "graphics/model_3d.h"

#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "graphics/draw_colour.h"
#include "graphics/graphics_recorder.h"
#include "graphics/prim_builder.h"
#include "graphics/solids_3d.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Keeps models as lists of numbered commands, and turns a list into a GraphicsRecorder the first
// time it is drawn with a given texture. The GR_3DM functions look up a handle in this table and
// append through Add or call the model; C3D_Model::Draw finds or makes the recording, recolours it
// if needed and draws it. Replay reads the numbers back by position, so its cases, the GR_3DM
// functions that add commands and FollowsDrawingColour must agree on each kind. Saved files hold
// the same numbers, so renumbering kinds would change what existing files mean.
ModelState g_Models;

namespace {
// Written as the first line of a file and compared exactly on loading, so a changed value makes
// earlier files unreadable.
constexpr const char* kModelVersion = "100";
// The colour mark of a recording with no vertex that follows the drawing colour.
constexpr uint32_t kNoColourFollowers = 1u;

// Kinds, colours, closed flags and step counts are kept as numbers and replayed as the
// nearest integer.
int Whole(float n)
{
    // Converting a float outside the int range is undefined in C++, so the range is tested first.
    // NaN fails both comparisons and also ends as INT32_MIN.
    const float r = std::nearbyint(n);
    return (r > -2147483648.0f && r < 2147483648.0f) ? static_cast<int>(r) : INT32_MIN;
}
// A 24-bit colour survives the trip through float exactly, because a float holds whole numbers up
// to 16777216 without loss.
unsigned Colour(float n) { return static_cast<unsigned>(Whole(n)); }

// Whether the command draws in the drawing colour (a vertex without its own colour, or a solid).
bool FollowsDrawingColour(int kind) { return kind == 2 || kind == 4 || kind == 6 || kind == 8 || kind >= 10; }

// Issues one stored command as an immediate drawing call. The texture comes from the draw and is
// not part of the entry, which lets one command list serve several textures.
void Replay(const C3DModelEntry& e, int64_t texture)
{
    const float* n = e.n;
    switch (e.kind) {
    case 0: GR_3D_Primitive_Begin(Whole(n[0]), texture); break;
    case 1: GR_3D_Primitive_End(); break;
    case 2: GR_3D_Vertex(n[0], n[1], n[2]); break;
    case 3: GR_3D_Vertex_Color(n[0], n[1], n[2], Colour(n[3]), n[4]); break;
    case 4: GR_3D_Vertex_Texture(n[0], n[1], n[2], n[3], n[4]); break;
    case 5: GR_3D_Vertex_Texture_Color(n[0], n[1], n[2], n[3], n[4], Colour(n[5]), n[6]); break;
    case 6: GR_3D_Vertex_N(n[0], n[1], n[2], n[3], n[4], n[5]); break;
    case 7: GR_3D_Vertex_N_Color(n[0], n[1], n[2], n[3], n[4], n[5], Colour(n[6]), n[7]); break;
    case 8: GR_3D_Vertex_N_Texture(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]); break;
    case 9: GR_3D_Vertex_N_Texture_Color(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], Colour(n[8]), n[9]); break;
    case 10: GR_3D_Draw_Block(n[0], n[1], n[2], n[3], n[4], n[5], texture, n[6], n[7]); break;
    case 11:
        // The closed flag was stored as 1 or 0 in n[8], and the step count in n[9]; the ellipsoid
        // has no flag, so its steps sit in n[8].
        GR_3D_Draw_Cylinder(n[0], n[1], n[2], n[3], n[4], n[5], texture, n[6], n[7], Whole(n[8]) != 0, Whole(n[9]));
        break;
    case 12:
        GR_3D_Draw_Cone(n[0], n[1], n[2], n[3], n[4], n[5], texture, n[6], n[7], Whole(n[8]) != 0, Whole(n[9]));
        break;
    case 13: GR_3D_Draw_Ellipsoid(n[0], n[1], n[2], n[3], n[4], n[5], texture, n[6], n[7], Whole(n[8])); break;
    case 14: GR_3D_Draw_Wall(n[0], n[1], n[2], n[3], n[4], n[5], texture, n[6], n[7]); break;
    case 15: GR_3D_Draw_Floor(n[0], n[1], n[2], n[3], n[4], n[5], texture, n[6], n[7]); break;
    default: break;
    }
}

// Lines of a model file: line feed, carriage return and NUL end a line, and the ones
// before a line are skipped, so empty lines and CR LF pairs are passed over.
class LineReader {
public:
    // A negative size is treated as empty data, which keeps m_End from falling before m_At.
    LineReader(const char* data, int size) : m_At(data), m_End(data + (size > 0 ? size : 0)) {}
    // The next line, false at the end of the data.
    bool ReadLn(std::string& line)
    {
        while (m_At < m_End && IsLineEnd(*m_At)) ++m_At;
        // Only line ends were left, so trailing blank lines do not count as a line.
        if (m_At == m_End) return false;
        const char* start = m_At;
        while (m_At < m_End && !IsLineEnd(*m_At)) ++m_At;
        line.assign(start, m_At);
        // Steps over one line end; the line feed of a CR LF pair is skipped by the next call.
        if (m_At < m_End) ++m_At;
        return true;
    }

private:
    // Because NUL ends a line too, no returned line contains one, and the C functions that parse
    // it see all of it.
    static bool IsLineEnd(char c) { return c == '\n' || c == '\r' || c == '\0'; }
    const char* m_At;
    const char* m_End;
};
}  // namespace

// Writes the version, the entry count, then one line per entry with its kind and all ten numbers,
// used or not. Four decimals are kept, so 0.00001 is saved as 0.0000.
std::vector<char> Model_FileText(const std::vector<C3DModelEntry>& entries)
{
    std::string text = std::string(kModelVersion) + "\n" + std::to_string(entries.size()) + "\n";
    // The longest float in this format has a space, a sign, 39 digits, a point and 4 decimals,
    // which with the NUL is 47 characters.
    char number[64];
    for (const C3DModelEntry& e : entries) {
        text += std::to_string(e.kind);
        for (float n : e.n) {
            std::snprintf(number, sizeof number, " %10.4f", static_cast<double>(n));
            text += number;
        }
        text += '\n';
    }
    return std::vector<char>(text.begin(), text.end());
}

// The result may be partly filled when this returns false, so callers should parse into a list
// they can throw away, as LoadFromFile does.
bool Model_ParseText(const char* data, int size, std::vector<C3DModelEntry>& entries)
{
    entries.clear();
    LineReader reader(data, size);
    std::string line;
    if (!reader.ReadLn(line) || line != kModelVersion) return false;
    // The count only says how many lines to read: a damaged one cannot ask for more
    // entries than the file has lines.
    const int count = reader.ReadLn(line) ? std::atoi(line.c_str()) : 0;
    // A zero or negative count runs no turns and gives a valid, empty model.
    for (int i = 0; i < count && reader.ReadLn(line); ++i) {
        C3DModelEntry e;
        float* n = e.n;
        const int read = std::sscanf(line.c_str(), "%d %f %f %f %f %f %f %f %f %f %f", &e.kind, &n[0], &n[1], &n[2],
                                     &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9]);
        // Only the kind is required: a line "2 1.5" is a vertex at (1.5, 0, 0), since the numbers
        // not read keep their zeros. The range check keeps out kinds Replay has no case for.
        if (read < 1 || e.kind < 0 || e.kind >= kModelEntryKinds) return false;
        entries.push_back(e);
    }
    return true;
}

// Defined here, where GraphicsRecorder is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
C3D_Model::C3D_Model() = default;
C3D_Model::~C3D_Model() = default;

void C3D_Model::Clear()
{
    m_Entries.clear();
    // Clearing alone keeps the vector's capacity; this asks for the memory to be given back as
    // well.
    m_Entries.shrink_to_fit();
    m_Recorders.clear();
}

// Appends only. Recordings already made are not touched, so a new command shows with textures
// first drawn after it was added.
void C3D_Model::AddEntry(int kind, float n1, float n2, float n3, float n4, float n5, float n6, float n7, float n8,
                         float n9, float n10)
{
    m_Entries.push_back(C3DModelEntry{kind, {n1, n2, n3, n4, n5, n6, n7, n8, n9, n10}});
}

bool C3D_Model::LoadFromFile(const char* path)
{
    int size = 0;
    char* data = LoadSave::_ReadFile(path, &size);
    if (data == nullptr) return false;
    // Parsed into a local list, so a bad file leaves both the entries and the recordings as they
    // were.
    std::vector<C3DModelEntry> entries;
    const bool ok = Model_ParseText(data, size, entries);
    // The file buffer belongs to this function and is released before the result is tested, so
    // both outcomes free it.
    MemoryManager::Free(data);
    if (!ok) return false;
    m_Entries = std::move(entries);
    // The recordings were made from the old entries; each is made again at its next draw.
    m_Recorders.clear();
    return true;
}

bool C3D_Model::SaveToFile(const char* path) const
{
    // The whole text is built in memory before any writing starts.
    const std::vector<char> text = Model_FileText(m_Entries);
    return LoadSave::_WriteFileReplacing(path, text.data(), static_cast<int>(text.size()));
}

// Runs all the commands with the primitive builder pointed at a new recorder, marked with the
// drawing colour in force. The model owns the recorder; the returned pointer lasts until Clear, a
// successful load or the model's destruction.
GraphicsRecorder* C3D_Model::Record(int64_t texture)
{
    m_Recorders.push_back(std::make_unique<GraphicsRecorder>(GR_3D_Drawing_Colour(), texture));
    GraphicsRecorder* recorder = m_Recorders.back().get();
    g_PrimBuilder.g_pRecorder = recorder;
    bool follows = false;
    for (const C3DModelEntry& e : m_Entries) {
        Replay(e, texture);
        follows = follows || FollowsDrawingColour(e.kind);
    }
    // Must be reset once the replay is over, or the builder would keep pointing at this model's
    // recorder during later drawing.
    g_PrimBuilder.g_pRecorder = nullptr;
    // Nothing to recolour: the mark takes a value no drawing colour has (their bit 0 is
    // clear), so a later draw in another colour never scans or uploads the vertices again.
    if (!follows) recorder->SetColourMark(kNoColourFollowers);
    return recorder;
}

// A linear search on the exact texture value, with -1 matched like any other key. Draw records
// only when this finds nothing, which keeps the keys unique.
GraphicsRecorder* C3D_Model::Find(int64_t texture) const
{
    for (const auto& r : m_Recorders)
        if (r->TextureKey() == texture) return r.get();
    return nullptr;
}

const GraphicsRecorder* C3D_Model::Recording(int64_t texture) const { return Find(texture); }

void C3D_Model::Draw(float x, float y, float z, int64_t texture)
{
    GraphicsRecorder* recorder = Find(texture);
    if (recorder == nullptr) {
        // A new recording already carries the current drawing colour, so it needs no recolouring.
        recorder = Record(texture);
    } else if (recorder->ColourMark() != kNoColourFollowers && recorder->ColourMark() != GR_3D_Drawing_Colour()) {
        // Reached only when the colour has changed since the recording was made or last
        // recoloured, so repeated draws in one colour skip the work.
        recorder->ChangeColour(Draw_Color);
    }
    recorder->Draw(x, y, z);
}

// Assigning an empty state destroys the models through their unique_ptrs, and handles start from 0
// again.
void GR_3DM_Reset() { g_Models = ModelState{}; }

// The one place where handles are checked: out-of-range numbers and emptied slots both give null.
// The table keeps ownership of the model.
C3D_Model* GR_3DM_Model(int model)
{
    if (model < 0 || model >= static_cast<int>(g_Models.g_TheModels.size())) return nullptr;
    return g_Models.g_TheModels[static_cast<size_t>(model)].get();
}

// Takes the lowest empty slot before growing the table. With 0, 1 and 2 in use and 1 destroyed,
// the next two calls return 1 and 3, so an old handle can come to name a new model.
int GR_3DM_Create()
{
    auto& models = g_Models.g_TheModels;
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i] == nullptr) {
            models[i] = std::make_unique<C3D_Model>();
            return static_cast<int>(i);
        }
    models.push_back(std::make_unique<C3D_Model>());
    return static_cast<int>(models.size() - 1);
}

void GR_3DM_Destroy(int model)
{
    // The slot is emptied but not erased, because erasing it would shift the handles of all later
    // models.
    if (GR_3DM_Model(model) != nullptr) g_Models.g_TheModels[static_cast<size_t>(model)].reset();
}

void GR_3DM_Clear(int model)
{
    if (C3D_Model* m = GR_3DM_Model(model)) m->Clear();
}

bool GR_3DM_LoadFromFile(int model, const char* path)
{
    C3D_Model* m = GR_3DM_Model(model);
    // False stands for an unknown handle as well as for a failed load.
    return m != nullptr && m->LoadFromFile(path);
}

bool GR_3DM_SaveToFile(int model, const char* path)
{
    C3D_Model* m = GR_3DM_Model(model);
    return m != nullptr && m->SaveToFile(path);
}

void GR_3DM_Draw(int model, float x, float y, float z, int64_t texture)
{
    if (C3D_Model* m = GR_3DM_Model(model)) m->Draw(x, y, z, texture);
}

namespace {
// Stores the arguments in the order given, from n[0] on, and leaves the rest at AddEntry's default
// of 0. Each is cast to float, so colours, flags and counts share one array with the coordinates.
template <typename... Numbers>
void Add(int model, int kind, Numbers... numbers)
{
    if (C3D_Model* m = GR_3DM_Model(model)) m->AddEntry(kind, static_cast<float>(numbers)...);
}
}  // namespace

// The parameter kind is the primitive type and goes into n[0]; the entry's own kind is 0.
void GR_3DM_Primitive_Begin(int model, int kind) { Add(model, 0, kind); }
void GR_3DM_Primitive_End(int model) { Add(model, 1); }
void GR_3DM_Vertex(int model, float x, float y, float z) { Add(model, 2, x, y, z); }
void GR_3DM_Vertex_Color(int model, float x, float y, float z, unsigned colour, float alpha)
{
    // The colour lands in n[3] and alpha in n[4], the places Replay reads for this kind.
    Add(model, 3, x, y, z, colour, alpha);
}
void GR_3DM_Vertex_Texture(int model, float x, float y, float z, float u, float v) { Add(model, 4, x, y, z, u, v); }
void GR_3DM_Vertex_Texture_Color(int model, float x, float y, float z, float u, float v, unsigned colour, float alpha)
{
    Add(model, 5, x, y, z, u, v, colour, alpha);
}
void GR_3DM_Vertex_N(int model, float x, float y, float z, float nx, float ny, float nz)
{
    Add(model, 6, x, y, z, nx, ny, nz);
}
void GR_3DM_Vertex_N_Color(int model, float x, float y, float z, float nx, float ny, float nz, unsigned colour,
                           float alpha)
{
    Add(model, 7, x, y, z, nx, ny, nz, colour, alpha);
}
void GR_3DM_Vertex_N_Texture(int model, float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    Add(model, 8, x, y, z, nx, ny, nz, u, v);
}
void GR_3DM_Vertex_N_Texture_Color(int model, float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                   unsigned colour, float alpha)
{
    // Uses all ten numbers, so a command with more would need a larger entry and a longer file
    // line.
    Add(model, 9, x, y, z, nx, ny, nz, u, v, colour, alpha);
}
void GR_3DM_Block(int model, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v)
{
    // The texture sits between z2 and h in the drawing call but is left out here; Replay puts it
    // back in.
    Add(model, 10, x1, y1, z1, x2, y2, z2, h, v);
}
void GR_3DM_Cylinder(int model, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v,
                     bool closed, int steps)
{
    Add(model, 11, x1, y1, z1, x2, y2, z2, h, v, closed ? 1 : 0, steps);
}
void GR_3DM_Cone(int model, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v, bool closed,
                 int steps)
{
    Add(model, 12, x1, y1, z1, x2, y2, z2, h, v, closed ? 1 : 0, steps);
}
void GR_3DM_Ellipsoid(int model, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v,
                      int steps)
{
    Add(model, 13, x1, y1, z1, x2, y2, z2, h, v, steps);
}
void GR_3DM_Wall(int model, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v)
{
    Add(model, 14, x1, y1, z1, x2, y2, z2, h, v);
}
void GR_3DM_Floor(int model, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v)
{
    Add(model, 15, x1, y1, z1, x2, y2, z2, h, v);
}
