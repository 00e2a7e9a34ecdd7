// The text forms of the six data structures (ds_*_read): the first byte picks the kind;
// the rest is the text, given as bytes that become its hexadecimal digits (so that the
// reader sees well-formed digits) or, when the byte's top bit is set, as it stands.
#include "fuzz_target.h"
#include "library/ds_grid.h"
#include "library/ds_ids.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "library/ds_priority.h"
#include "library/ds_queue.h"
#include "library/ds_stack.h"

namespace {

template <typename T>
void ReadAndWrite(T& structure, const std::string& text)
{
    if (!structure.ReadFromString(text.c_str())) return;
    char* written = nullptr;
    structure.WriteToString(written);
    MemoryManager::Free(written);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    std::string text;
    if (data[0] & 0x80) {
        text = FuzzText(data + 1, size - 1);
    } else {
        static const char digits[] = "0123456789ABCDEF";
        for (size_t i = 1; i < size; ++i) (text += digits[data[i] >> 4]) += digits[data[i] & 15];
    }
    switch (data[0] % 6) {
    case 0: {
        CDS_Stack stack;
        ReadAndWrite(stack, text);
        break;
    }
    case 1: {
        CDS_Queue queue;
        ReadAndWrite(queue, text);
        break;
    }
    case 2: {
        CDS_List list;
        ReadAndWrite(list, text);
        break;
    }
    case 3: {
        CDS_Map map;
        ReadAndWrite(map, text);
        break;
    }
    case 4: {
        CDS_Priority priority;
        ReadAndWrite(priority, text);
        break;
    }
    default: {
        CDS_Grid grid(0, 0);
        ReadAndWrite(grid, text);
        break;
    }
    }
    // Nested lists and maps a text made live in the id tables.
    DS_DestroyAll();
    return 0;
}
