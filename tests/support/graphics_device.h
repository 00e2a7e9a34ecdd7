// The real drawing device for tests: a window on the test display (DISPLAY), the game
// view's primary render target and the device opened on it, as the runner opens them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KVGLView;

namespace testgfx {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Opens everything once per process; false (with the reason in Failure()) without a display.
bool OpenDevice();
const std::string& Failure();
KVGLView& View();

// One frame (into the window, or the primary render target where frames cannot go
// straight to the window): begins with a black clear.
void BeginFrame();
void EndFrame();
// Puts every remembered render setting back to its start value and rebuilds the states;
// the 3D unit starts afresh too (2D mode, identity world, lights off).
void ResetSettings();

// Pixels of the frame's framebuffer as read back by the device (flushes first):
// words whose bytes in memory are R, G, B, A.
uint32_t Pixel(int x, int y);
std::vector<uint32_t> Pixels(int x, int y, int w, int h);

// 0xAABBGGRR from bytes.
constexpr uint32_t RGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return r | g << 8 | b << 16 | a << 24; }
std::string Hex(uint32_t word);

// A managed copy of the bytes, for creators that take the blob over.
unsigned char* ManagedCopy(const std::vector<unsigned char>& bytes);

}  // namespace testgfx
