// Frame timing, the overlay's bars, frame-rate line and version panel, the tap
// sequences that open the panel, and the debug-font text printer.
#include "graphics/graphics_perf.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "foundation/timing.h"
#include "graphics/display.h"
#include "graphics/graphics.h"
#include "graphics/matrix.h"
#include "graphics/render_states.h"
#include "graphics/rom_disk.h"
#include "graphics/texture.h"
#include "graphics/window.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Times a frame as nested blocks and draws the result over it, with all state in the single
// g_Perf. BeginFrame opens the root block, Push and Pop record start and end times through a stack
// of indexes, and EndFrame closes what is open, works out the frame rate, handles a tap and draws
// between BeginDebugDraw and EndDebugDraw. The bits of ms_DisplayFlags decide what appears, and
// taps matched by CheckSequence change them. The text methods measure with the glyph table and end
// in Print, which turns characters into textured quads.
PerfState g_Perf;
Texture* GraphicsPerf::g_pDebugFont = nullptr;

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;
constexpr float kFontPageWidth = 256, kFontPageHeight = 128;

// Steps of the tap sequences: cell x | cell y << 8 | tolerance << 16 on a 10 x 10 grid.
constexpr int Step(int x, int y, int tolerance) { return x | y << 8 | tolerance << 16; }
// The four corners clockwise from the top left, then across and back: opens the panel.
const int kPanelSequence[7] = {Step(0, 0, 1), Step(9, 0, 1), Step(9, 9, 1), Step(0, 9, 1),
                               Step(0, 0, 1), Step(9, 9, 1), Step(0, 0, 1)};
// On the open panel, the bottom corners in turn: offers the frame-rate switch.
const int kSwitchSequence[8] = {Step(0, 9, 1), Step(9, 9, 1), Step(0, 9, 1), Step(9, 9, 1),
                                Step(5, 5, 2), Step(0, 0, 1), Step(9, 0, 1), Step(5, 5, 2)};

// A glyph record holds left, top, width and height in page pixels, in that order. The argument is
// unsigned, so bytes from 128 up cannot become negative indexes.
const unsigned char* Glyph(unsigned char c)
{
    return (c >= kDebugFontFirstChar && c <= kDebugFontLastChar) ? g_DebugFontGlyphs[c - kDebugFontFirstChar] : nullptr;
}

// A character's advance: its glyph's width; a character without a glyph advances like a space.
int Advance(unsigned char c)
{
    const unsigned char* glyph = Glyph(c);
    return glyph != nullptr ? glyph[2] : g_DebugFontGlyphs[0][2];
}

int TextLength(const char* text, int maxChars)
{
    int n = 0;
    while (n < maxChars && text[n] != '\0') ++n;
    return n;
}

void OutlinedPrint(float x, float y, unsigned outline, unsigned colour, const char* text)
{
    // The lower copy sits two pixels away, the others one. They are printed before the coloured
    // text so that it lands on top.
    const float offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 2}};
    if (outline != 0)
        for (const auto& d : offsets) GraphicsPerf::Print(x + d[0], y + d[1], 1, 1, outline, text, kPerfFormatBuffer);
    GraphicsPerf::Print(x, y, 1, 1, colour, text, kPerfFormatBuffer);
}

int RegionWidth() { return GR_Window_Get_Region_Width(); }

PerfGame NoGame() { return PerfGame{}; }
PerfGameProvider s_gameProvider = NoGame;
}  // namespace

PerfGameProvider GraphicsPerf_SetGameProvider(PerfGameProvider provider)
{
    PerfGameProvider previous = s_gameProvider;
    s_gameProvider = provider ? provider : NoGame;
    return previous;
}

// Declares the buffer in the caller's own scope, so it works only inside a variadic function whose
// last named parameter is the format. Longer output is cut to 2047 characters and a terminator.
#define FORMAT_INTO(buffer, format)                                                                                    \
    char buffer[kPerfFormatBuffer];                                                                                    \
    do {                                                                                                               \
        va_list list;                                                                                                  \
        va_start(list, format);                                                                                        \
        std::vsnprintf(buffer, sizeof buffer, format, list);                                                           \
        va_end(list);                                                                                                  \
    } while (0)

void GraphicsPerf::Init()
{
    g_Perf.ms_Resolution = 66666.664f;
    g_Perf.SP = 0;
    g_Perf.g_BeginPerf = false;
    if (g_pDebugFont == nullptr) g_pDebugFont = RomDisk::LoadTexture(kRomDiskDebugFont);
}

// The assignment leaves g_Perf at its address, so the class's references to ms_TimingOverflow and
// ms_DisplayFlags stay valid.
void GraphicsPerf::Reset() { g_Perf = PerfState{}; }

void GraphicsPerf::BeginFrame()
{
    g_Perf.SP = 0;
    g_Perf.g_PerfCurrentBlock = 0;
    // Set before Push, which would otherwise call BeginFrame again without end.
    g_Perf.g_BeginPerf = true;
    // The zero point of the bars. It is read before the root block starts, so that a block's start
    // minus ms_Time does not wrap below zero.
    g_Perf.ms_Time = Timing_Time();
    g_TextureBinding.g_numTextureSwaps = 0;
    g_Batch.g_numVertexBatches = 0;
    Push(0xFF000080, "Total");
}

void GraphicsPerf::Push(unsigned colour, const char* name)
{
    if (!g_Perf.g_BeginPerf) BeginFrame();
    // Past the records or the stack the block is not timed; its pop closes the one around it.
    if (g_Perf.g_PerfCurrentBlock >= kPerfBlocks || g_Perf.SP >= kPerfStackDepth) return;
    const int index = g_Perf.g_PerfCurrentBlock++;
    g_Perf.blocks[index] = TimingData{Timing_Time(), 0, colour, name};
    g_Perf.TimingStack[g_Perf.SP++] = index;
}

void GraphicsPerf::Pop()
{
    // A pop on an empty stack does nothing, but a surplus one made while only the root is open
    // closes the root and shortens the measured frame, so calls must pair up.
    if (g_Perf.SP <= 0) return;
    g_Perf.blocks[g_Perf.TimingStack[--g_Perf.SP]].end = Timing_Time();
}

void GraphicsPerf::EndFrame()
{
    if (!g_Perf.g_BeginPerf) BeginFrame();
    // Every block still open closes with the frame, the root last: a step that ends early
    // (the game ending in it) leaves its blocks open, and the root must still be timed.
    while (g_Perf.SP > 0) Pop();
    const TimingData& root = g_Perf.blocks[0];
    const uint64_t frame = root.end - root.start + g_Perf.ms_TimingOverflow;
    const int fps = FramesPerSecond(frame);
    g_Perf.ms_lastFPS = fps;
    // The counter is raised after this test, so it reads 0 to 100 during the first 101 frames and
    // those stay out of the figures.
    if (g_Perf.ms_frameCount > 100) {
        g_Perf.ms_minFPS = std::min(g_Perf.ms_minFPS, fps);
        g_Perf.ms_maxFPS = std::max(g_Perf.ms_maxFPS, fps);
        // The new frame weighs as much as the whole past, so old frames fade quickly: starting
        // from 30, steady frames of 60 give 45, 52, 56.
        g_Perf.ms_avgFPS = static_cast<int>((int64_t{fps} + g_Perf.ms_avgFPS) / 2);
    }
    ++g_Perf.ms_frameCount;
    HandleInput();
    BeginDebugDraw();
    if (g_Perf.ms_DisplayFlags & 2) DisplayFPS(static_cast<float>(fps));
    if (g_Perf.ms_DisplayFlags & 1) DisplayVersionInfo();
    EndDebugDraw();
    g_Perf.g_BeginPerf = false;
}

// The division drops the remainder: 16667 microseconds give 59 and 16666 give 60, while a frame
// longer than a second gives 0.
int GraphicsPerf::FramesPerSecond(uint64_t microseconds)
{
    // A frame too short for the clock to see counts as one microsecond.
    return static_cast<int>(1000000 / std::max<uint64_t>(microseconds, 1));
}

void GraphicsPerf::DisplayFPS(float fps)
{
    BuildPerfDisplay();
    oprintf(0, 0, kBlack, kWhite, "%dfps\t\t(%d)(%d)", static_cast<int>(fps), g_TextureBinding.g_numTextureSwaps,
            g_Batch.g_numVertexBatches);
}

void GraphicsPerf::BeginDebugDraw()
{
    PerfState& p = g_Perf;
    p.g_OldZEnable = g_GLStates.g_ZEnable, p.g_OldCullMode = g_GLStates.g_CullMode;
    p.g_OldLightingEnable = g_GLStates.g_LightingEnable, p.g_OldFogState = g_GLStates.g_FogState;
    Graphics::GetMatrix(eMatrix_Projection, p.g_old_projection);
    Graphics::GetMatrix(eMatrix_View, p.g_old_view);
    const float w = static_cast<float>(g_Display.g_DeviceWidth),
                h = static_cast<float>(g_Display.g_DeviceHeight);
    Matrix view, projection, identity;
    Matrix::Identity(view);
    Matrix::Identity(identity);
    // Moves the origin from the centre of the screen to its left edge: at a width of 640, x
    // becomes x - 320, less a further 1/640.
    view.m[12] = -static_cast<float>(g_Display.g_DeviceWidth / 2) - 1.0f / w;
    view.m[13] = -static_cast<float>(g_Display.g_DeviceHeight / 2) + 1.0f / h;
    view.m[14] = 16000.0f;
    // The negative height turns y round so that it grows downwards: with 480 rows, y = 0 has been
    // shifted to about -240 and lands on the top edge.
    Matrix::OrthoLH(projection, w, -h, 1.0f, 32000.0f);
    Graphics::SetMatrix(eMatrix_View, view.m);
    Graphics::SetMatrix(eMatrix_Projection, projection.m);
    // Turning y round also reverses the winding of triangles, so culling has to be off.
    Graphics::SetRenderState(eRS_CullMode, 0);
    Graphics::SetRenderState(eRS_ZEnable, 0);
    Graphics::SetRenderState(eRS_Lighting, 0);
    Graphics::SetRenderState(eRS_FogEnable, 0);
    Graphics::SetMatrix(eMatrix_World, identity.m);
    Graphics::SetRenderState(eRS_AlphaBlendEnable, 1);
    SetDebugFont();
}

void GraphicsPerf::EndDebugDraw()
{
    PerfState& p = g_Perf;
    // Comes before anything is restored, since vertices still waiting would otherwise be drawn
    // with the restored matrices and states.
    Graphics::Flush();
    Graphics::SetTexture(0, nullptr);
    Graphics::SetRenderState(eRS_AlphaBlendEnable, 1);
    Graphics::SetRenderState(eRS_CullMode, static_cast<unsigned>(p.g_OldCullMode));
    Graphics::SetRenderState(eRS_ZEnable, static_cast<unsigned>(p.g_OldZEnable));
    Graphics::SetRenderState(eRS_Lighting, static_cast<unsigned>(p.g_OldLightingEnable));
    Graphics::SetRenderState(eRS_FogEnable, static_cast<unsigned>(p.g_OldFogState));
    Graphics::SetMatrix(eMatrix_Projection, p.g_old_projection);
    Graphics::SetMatrix(eMatrix_View, p.g_old_view);
    g_States.Force();
}

void GraphicsPerf::SetDebugFont() { Graphics::SetTexture(0, g_pDebugFont); }

void GraphicsPerf::HandleInput()
{
    PerfState& p = g_Perf;
    const PerfGame game = s_gameProvider();
    int roomW = g_Display.g_DeviceWidth, roomH = g_Display.g_DeviceHeight;
    if (game.room) roomW = game.areaWidth, roomH = game.areaHeight;
    if (g_Display.g_DeviceWidth <= 0 || g_Display.g_DeviceHeight <= 0) return;
    // The product is taken in 64 bits so that it cannot overflow. A pointer at 100 on a device 640
    // wide, in a room 1280 wide, gives 200.
    p.g_PerfPosX = static_cast<int>(int64_t{roomW} * game.mouseX / g_Display.g_DeviceWidth);
    p.g_PerfPosY = static_cast<int>(int64_t{roomH} * game.mouseY / g_Display.g_DeviceHeight);
    if (!game.tapped) return;
    const int w = RegionWidth();
    if (p.ms_DisplayFlags & 1) {
        // The area of the CLOSE text that DisplayVersionInfo prints at w - 80, 80: with w = 640, x
        // from 561 to 623. Text and area must move together, as must the FPS text and its area
        // below. Bit 2 is left alone, so the frame-rate line outlives the panel.
        if (w - 80 < p.g_PerfPosX && p.g_PerfPosX < w - 16 && p.g_PerfPosY >= 81 && p.g_PerfPosY <= 95)
            p.ms_DisplayFlags &= ~(1 | 8);
        if (p.ms_DisplayFlags & 8) {
            if (p.g_PerfPosX >= 11 && p.g_PerfPosX <= 73 && p.g_PerfPosY >= 11 && p.g_PerfPosY <= 25)
                p.ms_DisplayFlags ^= 2;
        } else if (CheckSequence(&p.g_PerfDebugCount, kSwitchSequence, 8)) {
            p.ms_DisplayFlags |= 8;
        }
    } else if (CheckSequence(&p.g_PerfDebugCount, kPanelSequence, 7)) {
        // Both sequences share one counter. It is back at 0 after a completed sequence, so the
        // other one starts from its first step.
        p.ms_DisplayFlags |= 1;
    }
}

bool CheckSequence(int* progress, const int* table, int length)
{
    const float w = static_cast<float>(RegionWidth()), h = static_cast<float>(GR_Window_Get_Region_Height());
    if (w <= 0 || h <= 0 || *progress < 0 || *progress >= length) {
        *progress = 0;
        return false;
    }
    // On a region of 640 x 480 the position 600, 20 becomes 9.375 and about 0.42, which is cell 9,
    // 0 in the top right corner.
    const float fx = static_cast<float>(g_Perf.g_PerfPosX) / w * 10,
                fy = static_cast<float>(g_Perf.g_PerfPosY) / h * 10;
    // A tap off the grid neither counts nor interrupts.
    if (!(fx >= 0 && fx < 10 && fy >= 0 && fy < 10)) return false;
    const int cellX = static_cast<int>(fx), cellY = static_cast<int>(fy);
    const int step = table[*progress];
    const int stepX = step & 0xFF, stepY = (step >> 8) & 0xFF, tolerance = (step >> 16) & 0xFF;
    // A tolerance of 1 around cell 9, 0 accepts columns 8 and 9 and rows 0 and 1. A miss starts
    // the sequence over, and the missed tap is not tried as its first step.
    if (std::abs(cellX - stepX) > tolerance || std::abs(cellY - stepY) > tolerance) {
        *progress = 0;
        return false;
    }
    if (++*progress < length) return false;
    *progress = 0;
    return true;
}

bool CheckInRect(int x, int y, int w, int h)
{
    return x < g_Perf.g_PerfPosX && g_Perf.g_PerfPosX < x + w && y < g_Perf.g_PerfPosY && g_Perf.g_PerfPosY < y + h;
}

void AddPerfBar(SVertex_Float* v, float x0, float x1, unsigned colour)
{
    const float corners[6][2] = {{x0, 10}, {x1, 10}, {x1, 20}, {x1, 20}, {x0, 20}, {x0, 10}};
    for (int i = 0; i < 6; ++i) v[i] = SVertex_Float{corners[i][0], corners[i][1], 0.5f, colour, 0, 0};
}

void GraphicsPerf::BuildPerfDisplay()
{
    if (s_gameProvider().paused) return;
    const PerfState& p = g_Perf;
    const float w = static_cast<float>(RegionWidth());
    if (p.g_PerfCurrentBlock > 0) {
        auto* v = static_cast<SVertex_Float*>(
            Graphics::AllocVerts(ePrimType_TriangleList, nullptr, sizeof(SVertex_Float), 6 * p.g_PerfCurrentBlock));
        // Records lie in the order of their Push, so an inner block is drawn after the one around
        // it and shows on top.
        for (int i = 0; i < p.g_PerfCurrentBlock; ++i) {
            const TimingData& b = p.blocks[i];
            // Microseconds become pixels: with w = 640, a block that starts 16667 microseconds
            // into the frame begins at about x = 160. Nothing clamps the result, so a long frame
            // runs past the right edge.
            const float x0 = static_cast<float>(b.start - p.ms_Time) / p.ms_Resolution * w;
            const float x1 =
                static_cast<float>(b.end >= b.start ? b.end - p.ms_Time : b.start - p.ms_Time) / p.ms_Resolution * w;
            AddPerfBar(v + 6 * i, x0, x1, b.colour);
        }
    }
    auto* ticks =
        static_cast<SVertex_Float*>(Graphics::AllocVerts(ePrimType_LineList, nullptr, sizeof(SVertex_Float), 10));
    // A quarter of the width stands for about 16667 microseconds, one frame at 60 a second, so at
    // that pace the root bar ends near the second tick.
    const int quarter = static_cast<int>(w) / 4;
    for (int i = 0; i < 5; ++i) {
        const auto x = static_cast<float>(i * quarter);
        ticks[2 * i] = SVertex_Float{x, 8, 0.4f, kWhite, 0, 0};
        ticks[2 * i + 1] = SVertex_Float{x, 20, 0.4f, kWhite, 0, 0};
    }
}

void GraphicsPerf::RenderRectangle(float x, float y, float w, float h, unsigned colour)
{
    auto* v = static_cast<SVertexNoTex_Float*>(
        Graphics::AllocVerts(ePrimType_TriangleStrip, nullptr, sizeof(SVertexNoTex_Float), 4));
    v[0] = {x, y + h, 0, colour};
    v[1] = {x, y, 0, colour};
    v[2] = {x + w, y + h, 0, colour};
    v[3] = {x + w, y, 0, colour};
}

void GraphicsPerf::DisplayVersionInfo()
{
    const int w = RegionWidth();
    RenderRectangle(0, 0, static_cast<float>(w), 100, 0xC0000000);
    cprintf(40, static_cast<float>(w), kWhite, "Kavo Games Runner v%d.%d(%d)[%s]", 1, 2, 929, "r24504");
    const PerfGame game = s_gameProvider();
    if (game.gameName != nullptr)
        cprintf(54, static_cast<float>(w), kWhite, "Game : %s v%d.%d", game.gameName, game.versionMajor,
                game.versionMinor);
    printf(static_cast<float>(w - 80), 80, kWhite, "CLOSE");
    if (g_Perf.ms_DisplayFlags & 8) printf(10, 10, kWhite, (g_Perf.ms_DisplayFlags & 2) ? "FPS : ON" : "FPS : OFF");
}

void GraphicsPerf::Quit()
{
    // The figures are measured from the 102nd frame on: a shorter run has none to show.
    if (g_Perf.ms_minFPS > g_Perf.ms_maxFPS) return;
    const char* dashes = "---------------------------------------------------------------\n";
    log_csol->Output("%s", dashes);
    log_csol->Output("minFPS, maxFPS, avgFPS\n");
    log_csol->Output("%d, %d, %d\n", g_Perf.ms_minFPS, g_Perf.ms_maxFPS, g_Perf.ms_avgFPS);
    log_csol->Output("%s", dashes);
}

void GraphicsPerf::AddMemoryBar(int bytes, unsigned colour, void* vertices)
{
    const float w = static_cast<float>(RegionWidth());
    const float x0 = g_Perf.g_LastBarEdge;
    const float x1 = x0 + static_cast<float>(bytes) / static_cast<float>(g_Perf.g_MaxMemory) * w;
    const float corners[6][2] = {{x0, 30}, {x1, 30}, {x1, 40}, {x1, 40}, {x0, 40}, {x0, 30}};
    auto* v = static_cast<SVertex_Float*>(vertices);
    for (int i = 0; i < 6; ++i) v[i] = SVertex_Float{corners[i][0], corners[i][1], 0.5f, colour, 0, 0};
    g_Perf.g_LastBarEdge = x1;
}

void GraphicsPerf::GenerateMemoryPerf()
{
    const int64_t total = MemoryManager::Total(), inUse = MemoryManager::InUse();
    const int64_t standard = MemoryManager::StandardSize(), file = s_gameProvider().gameFileSize;
    while (total > g_Perf.g_MaxMemory) g_Perf.g_MaxMemory *= 3;
    // Four bars of six vertices. The loop above only raises the scale: a total of 30000000 lifts
    // it from 25165824 to 75497472, where it stays for later calls.
    auto* v =
        static_cast<SVertex_Float*>(Graphics::AllocVerts(ePrimType_TriangleList, nullptr, sizeof(SVertex_Float), 24));
    g_Perf.g_LastBarEdge = 0;
    // Each length is the difference from the figure before it (file, standard, in use, total), so
    // the four add up to the total and the last bar ends there.
    AddMemoryBar(static_cast<int>(file), 0xFFFF0000, v);
    AddMemoryBar(static_cast<int>(standard - file), 0xFF00FF00, v + 6);
    AddMemoryBar(static_cast<int>(inUse - standard), 0xFFFFFF00, v + 12);
    AddMemoryBar(static_cast<int>(total - inUse), 0xFF808080, v + 18);
}

void GraphicsPerf::Print(float x, float y, float xscale, float yscale, unsigned colour, const char* text, int maxChars)
{
    if (text == nullptr || maxChars <= 0) return;
    const int n = TextLength(text, maxChars);
    if (n == 0) return;
    auto* v = static_cast<SVertex_Float*>(
        Graphics::AllocVerts(ePrimType_TriangleList, g_pDebugFont, sizeof(SVertex_Float), 6 * n));
    float pen = static_cast<float>(static_cast<int>(x));
    const float top = static_cast<float>(static_cast<int>(y));
    int drawn = 0;
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\t') {
            // Rounds the pen up to a multiple of 64 pixels: 10 goes to 64 and 65 to 128, while 64
            // stays where it is.
            pen = static_cast<float>(static_cast<int>((pen + 63) / 64) * 64);
            continue;
        }
        const unsigned char* glyph = Glyph(c);
        const float advance = static_cast<float>(Advance(c)) * xscale;
        if (c == ' ' || glyph == nullptr) {
            pen += advance;
            continue;
        }
        const float right = pen + advance, bottom = top + static_cast<float>(glyph[3]) * yscale;
        // Page pixels become fractions of the page: a glyph at left 16 with width 8 spans u from
        // 0.0625 to 0.09375.
        const float u0 = glyph[0] / kFontPageWidth, u1 = (glyph[0] + glyph[2]) / kFontPageWidth;
        const float v0 = glyph[1] / kFontPageHeight, v1 = (glyph[1] + glyph[3]) / kFontPageHeight;
        SVertex_Float* q = v + 6 * drawn++;
        q[0] = {pen, top, 0.7f, colour, u0, v0};
        q[1] = {right, top, 0.7f, colour, u1, v0};
        q[2] = {right, bottom, 0.7f, colour, u1, v1};
        q[3] = q[2];
        q[4] = {pen, bottom, 0.7f, colour, u0, v1};
        q[5] = q[0];
        pen = right;
    }
    // Hands back the part of the allocation that spaces, tabs and characters without a glyph left
    // unused. The call is given only a count, so no other AllocVerts may come in between.
    Graphics::FreeVerts(6 * (n - drawn));
}

void GraphicsPerf::printf(float x, float y, unsigned colour, const char* format, ...)
{
    if (format == nullptr) return;
    FORMAT_INTO(text, format);
    Print(x, y, 1, 1, colour, text, kPerfFormatBuffer);
}

void GraphicsPerf::cprintf(float y, float width, unsigned colour, const char* format, ...)
{
    if (format == nullptr) return;
    FORMAT_INTO(text, format);
    // The added 1 rounds halves up once Print cuts x to whole pixels: text 101 wide in a band of
    // 640 starts at 270, not 269.
    const float x = (width + 1 - static_cast<float>(strwidth(text, kPerfFormatBuffer))) * 0.5f;
    Print(x, y, 1, 1, colour, text, kPerfFormatBuffer);
}

void GraphicsPerf::oprintf(float x, float y, unsigned outline, unsigned colour, const char* format, ...)
{
    if (format == nullptr) return;
    FORMAT_INTO(text, format);
    OutlinedPrint(x, y, outline, colour, text);
}

void GraphicsPerf::coprintf(float y, unsigned outline, unsigned colour, const char* text)
{
    if (text == nullptr) return;
    const int x = (g_Display.g_DeviceWidth - strwidth(text, kPerfFormatBuffer) + 1) / 2;
    OutlinedPrint(static_cast<float>(x), y, outline, colour, text);
}

void GraphicsPerf::oprintf_wrap(int x, int y, unsigned outline, unsigned colour, const char* format, ...)
{
    if (format == nullptr) return;
    FORMAT_INTO(text, format);
    const int limit = g_Display.g_DeviceWidth - 4;
    const int lineHeight = Glyph('@')[3] + 2;
    const char* at = text;
    char line[kPerfFormatBuffer];
    for (;;) {
        while (*at == ' ' || *at == '\n') ++at;
        if (*at == '\0') break;
        int length = 0, width = 0, lastSpace = -1;
        while (at[length] != '\0' && at[length] != '\n') {
            // With a limit of 636 and characters 8 wide, 79 fit at 632 and the 80th would reach
            // 640. The test for length > 0 accepts a first character of whatever width, so each
            // round moves on and the loop ends.
            const int next = width + Advance(static_cast<unsigned char>(at[length]));
            if (next > limit && length > 0) {
                // Past the limit: back to the last space, or cut where the limit was passed.
                if (lastSpace > 0) length = lastSpace;
                break;
            }
            if (at[length] == ' ') lastSpace = length;
            width = next;
            ++length;
        }
        std::memcpy(line, at, static_cast<size_t>(length));
        line[length] = '\0';
        // The space or newline at the break is still ahead. The next round skips it before
        // measuring, which also folds blank lines away.
        at += length;
        const int left = x == kCentreLines ? (limit - strwidth(line, length)) / 2 : x;
        OutlinedPrint(static_cast<float>(left), static_cast<float>(y), outline, colour, line);
        y += lineHeight;
    }
}

// Sums unscaled advances, so the result matches what Print draws only at an xscale of 1 and for
// text without tabs.
int GraphicsPerf::strwidth(const char* text, int maxChars)
{
    if (text == nullptr) return 0;
    int width = 0;
    for (int i = 0; i < maxChars && text[i] != '\0'; ++i) width += Advance(static_cast<unsigned char>(text[i]));
    return width;
}
