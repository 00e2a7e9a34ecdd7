// Frame timing in nested, coloured blocks for the performance overlay. The overlay
// itself is not drawn yet: the blocks are accepted and nothing is measured.
#pragma once

#include <cstdint>

class GraphicsPerf {
public:
    static void Init() {}
    static void BeginFrame() {}
    static void EndFrame() {}
    static void Push(unsigned colour, const char* name) {}
    static void Pop() {}

    // Microseconds spent presenting, added to the frame time.
    static uint64_t ms_TimingOverflow;
    // What the overlay shows; 2 ("-debug") asks for the timing bars.
    static int ms_DisplayFlags;
};
