// Frame timing state.
#include "graphics/graphics_perf.h"

uint64_t GraphicsPerf::ms_TimingOverflow = 0;
int GraphicsPerf::ms_DisplayFlags = 0;
