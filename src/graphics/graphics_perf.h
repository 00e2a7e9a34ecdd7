// The performance overlay: every frame is timed in nested, coloured blocks; over the
// finished frame it draws a timing bar and a frame-rate line (debug mode), and on request
// a version panel, opened by a hidden sequence of taps. Its text printer uses the
// built-in debug font page, so it needs no font of the game.
#pragma once

#include <cstdint>

struct SVertex_Float;
struct Texture;

constexpr int kPerfBlocks = 1024;    // timing records per frame
constexpr int kPerfStackDepth = 20;  // blocks open at once, the root "Total" included
constexpr int kPerfFormatBuffer = 2048;

struct TimingData {
    uint64_t start = 0, end = 0;  // microseconds of Timing_Time
    uint32_t colour = 0;          // 0xAABBGGRR
    const char* name = nullptr;
};

// Everything the overlay holds; PerfState{} is the start of a run (the font page aside).
struct PerfState {
    TimingData blocks[kPerfBlocks];
    int g_PerfCurrentBlock = 0;  // records used this frame
    int TimingStack[kPerfStackDepth] = {};
    int SP = 0;
    bool g_BeginPerf = false;
    uint64_t ms_Time = 0;
    uint64_t ms_TimingOverflow = 0;    // microseconds spent presenting, added to the frame time
    float ms_Resolution = 66666.664f;  // microseconds the whole bar width stands for
    int ms_frameCount = 0;
    int ms_minFPS = 2147483647, ms_maxFPS = -2147483647 - 1, ms_avgFPS = 30;
    int ms_lastFPS = 0;
    // 1: version panel shown; 2: timing bar and frame-rate line ("-debug"); 8: the
    // frame-rate switch is offered on the panel.
    int ms_DisplayFlags = 0;
    int g_PerfPosX = 0, g_PerfPosY = 0;  // the mouse in room coordinates
    int g_PerfDebugCount = 0;            // progress through the current tap sequence
    // Debug drawing saves these and puts them back.
    int g_OldZEnable = 0, g_OldCullMode = 0, g_OldLightingEnable = 0, g_OldFogState = 0;
    float g_old_projection[16] = {}, g_old_view[16] = {};
    int64_t g_MaxMemory = 25165824;
    float g_LastBarEdge = 0;
};
extern PerfState g_Perf;

// What the overlay reads of the running game; PerfGame{} is no room, no game and the
// pointer at the corner.
struct PerfGame {
    bool room = false;                  // a room runs: the pointer maps over the area below
    int areaWidth = 0, areaHeight = 0;  // the room's size, or its first view's port while it shows
    int mouseX = 0, mouseY = 0;         // the pointer in window pixels
    bool tapped = false;                // the left button was released this step
    bool paused = false;                // the game is paused: no timing bar
    const char* gameName = nullptr;     // the game file's name; null before a game loads
    int versionMajor = 0, versionMinor = 0;
    int64_t gameFileSize = 0;
};
// The run state installs the provider (runtime/run_state.cpp), which the overlay asks once
// for each part it draws; without one it sees PerfGame{}.
typedef PerfGame (*PerfGameProvider)();
// Installs the provider (null: none); returns the one it replaces.
PerfGameProvider GraphicsPerf_SetGameProvider(PerfGameProvider provider);

class GraphicsPerf {
public:
    // Loads the debug font page unless it is loaded; called when the device opens.
    static void Init();
    // The statistics and flags back to their start (the font page stays).
    static void Reset();
    static void BeginFrame();
    static void Push(unsigned colour, const char* name);
    static void Pop();
    static void EndFrame();
    // Whole frames a second for a frame of that many microseconds (truncated).
    static int FramesPerSecond(uint64_t microseconds);
    // Pixel drawing over the frame: one unit a pixel, y down from the top-left corner.
    static void BeginDebugDraw();
    static void EndDebugDraw();
    static void SetDebugFont();
    static void HandleInput();
    static void BuildPerfDisplay();
    static void DisplayFPS(float fps);
    static void DisplayVersionInfo();
    static void DisplayConsole() {}
    // Logs the minimum, maximum and average frame rates.
    static void Quit();
    static void GenerateMemoryPerf();
    static void AddMemoryBar(int bytes, unsigned colour, void* vertices);
    static void RenderRectangle(float x, float y, float w, float h, unsigned colour);

    // The glyph printer (colours 0xAABBGGRR); at most maxChars characters.
    static void Print(float x, float y, float xscale, float yscale, unsigned colour, const char* text, int maxChars);
    static void printf(float x, float y, unsigned colour, const char* format, ...);
    // Centred in a band of the width.
    static void cprintf(float y, float width, unsigned colour, const char* format, ...);
    // In colour over four prints in outline; nothing for a null format.
    static void oprintf(float x, float y, unsigned outline, unsigned colour, const char* format, ...);
    // Outlined and centred on the device width.
    static void coprintf(float y, unsigned outline, unsigned colour, const char* text);
    // Outlined, wrapped at the device width less 4; x = kCentreLines centres every line.
    static void oprintf_wrap(int x, int y, unsigned outline, unsigned colour, const char* format, ...);
    static int strwidth(const char* text, int maxChars);

    static constexpr int kCentreLines = static_cast<int>(0x81234567u);

    static inline uint64_t& ms_TimingOverflow = g_Perf.ms_TimingOverflow;
    static inline int& ms_DisplayFlags = g_Perf.ms_DisplayFlags;
    static Texture* g_pDebugFont;
};

// A bar from x0 to x1 between y 10 and 20 as six vertices.
void AddPerfBar(SVertex_Float* v, float x0, float x1, unsigned colour);
// One tap of a sequence (each step: cell x, cell y and tolerance in its low three bytes);
// true when the tap completes it.
bool CheckSequence(int* progress, const int* table, int length);
bool CheckInRect(int x, int y, int w, int h);
