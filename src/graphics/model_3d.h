// 3D models: lists of drawing commands (primitive begin and end, eight kinds of vertex,
// six solids) built once and drawn many times. The first draw with a texture replays the
// commands into a recording, which that and every later draw with the texture reuses.
// Models live in a table of handles and are written to and read from a text file of one
// line per command.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class GraphicsRecorder;

// Command kinds: 0 begin, 1 end, 2-9 the vertices (plain, colour, texture, texture and
// colour, then the same four with a normal), 10 block, 11 cylinder, 12 cone,
// 13 ellipsoid, 14 wall, 15 floor.
constexpr int kModelEntryKinds = 16;

struct C3DModelEntry {
    int kind = 0;
    float n[10] = {};  // the command's numbers; what it does not use stays 0
};

class C3D_Model {
public:
    C3D_Model();
    ~C3D_Model();
    C3D_Model(const C3D_Model&) = delete;
    C3D_Model& operator=(const C3D_Model&) = delete;

    // Removes every entry and recording.
    void Clear();
    void AddEntry(int kind, float n1 = 0, float n2 = 0, float n3 = 0, float n4 = 0, float n5 = 0, float n6 = 0,
                  float n7 = 0, float n8 = 0, float n9 = 0, float n10 = 0);
    // Replaces the entries by the file's; false (the model left as it was) when the file
    // cannot be read or is not a model file.
    bool LoadFromFile(const char* path);
    // Writes the model file, replacing the file only once it is whole; false when it
    // could not be written.
    bool SaveToFile(const char* path) const;
    void Draw(float x, float y, float z, int64_t texture);

    const std::vector<C3DModelEntry>& Entries() const { return m_Entries; }
    int RecordingCount() const { return static_cast<int>(m_Recorders.size()); }
    // The recording made for the texture value, or null.
    const GraphicsRecorder* Recording(int64_t texture) const;

private:
    GraphicsRecorder* Record(int64_t texture);
    GraphicsRecorder* Find(int64_t texture) const;

    std::vector<C3DModelEntry> m_Entries;
    std::vector<std::unique_ptr<GraphicsRecorder>> m_Recorders;  // one per texture drawn with
};

// The text of the model file for the entries.
std::vector<char> Model_FileText(const std::vector<C3DModelEntry>& entries);
// The entries of a model file's text, or false when the text is not a model file: its
// first line is not "100", or a command line does not begin with a known kind. The
// count line says how many commands follow; fewer lines give fewer commands.
bool Model_ParseText(const char* data, int size, std::vector<C3DModelEntry>& entries);

// The model table: a handle is a slot; a destroyed model leaves its slot empty for the
// next create. Every function given a handle of no model does nothing and answers 0.
struct ModelState {
    std::vector<std::unique_ptr<C3D_Model>> g_TheModels;  // g_ModelNumb = its size
};
extern ModelState g_Models;

// Destroys every model and forgets the handles.
void GR_3DM_Reset();
// The model of a handle, or null.
C3D_Model* GR_3DM_Model(int model);

int GR_3DM_Create();
void GR_3DM_Destroy(int model);
void GR_3DM_Clear(int model);
bool GR_3DM_LoadFromFile(int model, const char* path);
bool GR_3DM_SaveToFile(int model, const char* path);
void GR_3DM_Draw(int model, float x, float y, float z, int64_t texture);
void GR_3DM_Primitive_Begin(int model, int kind);
void GR_3DM_Primitive_End(int model);
void GR_3DM_Vertex(int model, float x, float y, float z);
void GR_3DM_Vertex_Color(int model, float x, float y, float z, unsigned colour, float alpha);
void GR_3DM_Vertex_Texture(int model, float x, float y, float z, float u, float v);
void GR_3DM_Vertex_Texture_Color(int model, float x, float y, float z, float u, float v, unsigned colour, float alpha);
void GR_3DM_Vertex_N(int model, float x, float y, float z, float nx, float ny, float nz);
void GR_3DM_Vertex_N_Color(int model, float x, float y, float z, float nx, float ny, float nz, unsigned colour,
                           float alpha);
void GR_3DM_Vertex_N_Texture(int model, float x, float y, float z, float nx, float ny, float nz, float u, float v);
void GR_3DM_Vertex_N_Texture_Color(int model, float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                   unsigned colour, float alpha);
void GR_3DM_Block(int model, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v);
void GR_3DM_Cylinder(int model, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v,
                     bool closed, int steps);
void GR_3DM_Cone(int model, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v, bool closed,
                 int steps);
void GR_3DM_Ellipsoid(int model, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v,
                      int steps);
void GR_3DM_Wall(int model, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v);
void GR_3DM_Floor(int model, float x1, float y1, float z1, float x2, float y2, float z2, float h, float v);
