// 3D model files (d3d_model_load reads them from the save folder or the bundle): each
// input is a file's bytes, parsed into commands and, when accepted, written back as text
// and parsed again.
#include "fuzz_target.h"
#include "graphics/model_3d.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<C3DModelEntry> entries;
    if (!Model_ParseText(reinterpret_cast<const char*>(data), static_cast<int>(size), entries)) return 0;
    // A file of n lines holds at most n - 2 commands, whatever its count line says.
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i) lines += data[i] == '\n' || data[i] == '\r' || data[i] == '\0';
    if (entries.size() > lines) __builtin_trap();
    const std::vector<char> text = Model_FileText(entries);
    std::vector<C3DModelEntry> again;
    // What the runner writes it reads back, with as many commands.
    if (!Model_ParseText(text.data(), static_cast<int>(text.size()), again) || again.size() != entries.size())
        __builtin_trap();
    return 0;
}
