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
#include "library/ds_text.h"

namespace {

// Reads the text into a new structure and, when it was taken, writes it back.
template <typename T, typename... Made>
void ReadAndWrite(const std::string& text, Made... made)
{
    T structure(made...);
    if (structure.ReadFromString(text.c_str())) DS_TextOf(structure);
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
    case 0: ReadAndWrite<CDS_Stack>(text); break;
    case 1: ReadAndWrite<CDS_Queue>(text); break;
    case 2: ReadAndWrite<CDS_List>(text); break;
    case 3: ReadAndWrite<CDS_Map>(text); break;
    case 4: ReadAndWrite<CDS_Priority>(text); break;
    default: ReadAndWrite<CDS_Grid>(text, 0, 0); break;
    }
    // Nested lists and maps a text made live in the id tables.
    DS_DestroyAll();
    return 0;
}
