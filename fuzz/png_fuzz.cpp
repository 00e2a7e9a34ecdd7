// PNG images (sprite_add, background_add, the texture pages of a game file): each input
// is a PNG file, its size read and the image decoded.
#include "fuzz_target.h"
#include "graphics/png_decode.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24)) return 0;
    int width = 0, height = 0;
    ReadPNGSize(data, int(size), &width, &height);
    ReadPNGFile(data, int(size), &width, &height, false);
    FreePNGFile();
    return 0;
}
