// libFuzzer target for the saved-game reader: each input is read as a save (whole, or as
// a change to a valid save so that the deep records are reached), from a buffer and as a
// file, by the reader the load uses, into its staging area, which is then dropped. Built
// and run by scripts/fuzz.sh.
#include "foundation/memory_manager.h"
#include "library/buffer_table.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "runtime/saved_game.h"
#include "script/buffer.h"
#include "script/rvalue.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> s_valid;  // a save of the run made at start

// Two live rooms with instances, tiles and variables, the second running; globals with a
// text and an array.
void MakeRun()
{
    Variable_Global_Init();
    RValue text = RValue::String("text");
    Variable_Global_SetVar(Variable_FindName("fuzz_text"), 0, &text);
    RValue n(3);
    Variable_Global_SetVar(Variable_FindName("fuzz_array"), 5, &n);
    Variable_Global_Declare(Variable_FindName("fuzz_declared"));
    g_Run.game.Run_Room_List.resize(3);
    for (int r : {0, 2}) {
        g_Run.game.Run_Room_List[size_t(r)] = std::make_unique<CRunRoom>();
        CRunRoom* room = g_Run.game.Run_Room_List[size_t(r)].get();
        room->SetCaption("room");
        for (int i = 0; i < 3; ++i) {
            CInstance* in = room->AddInstance(float(i * 10), float(r), -1);
            in->m_variables.SetVar(Variable_FindName("fuzz_local"), i, &text);
            in->i_depth = float(-i);
            if (r == 0) Instance_Unregister(in);
        }
        RTile tile{1, 2, 0, 0, 0, 8, 8, 5, 0, 1, 1, 0xFFFFFF, 1, true};
        room->AddTile(&tile);
    }
    g_Run.Current_Room = 2;
    g_Run.Run_Room = g_Run.game.Run_Room_List[2].get();
    text.Free();
    const int id = CreateBuffer(16, eBuffer_Format_Grow, 1);
    Command_SaveGame(id);
    const IBuffer* b = GetIBuffer(id);
    s_valid.assign(b->m_pData, b->m_pData + b->m_Position);
    FreeIBuffer(id);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader reports each refusal on the console; at fuzzing speed that is noise.
    if (!std::getenv("FUZZ_SAVE_VERBOSE")) std::freopen("/dev/null", "w", stdout);
    MemoryManager::Init();
    MakeRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes;
    if (size > 0 && data[0] % 3 != 0 && size >= 5) {
        // The valid save with the input's bytes written over it at an offset the input
        // chooses (mode 1), or cut to a length the input chooses (mode 2).
        uint32_t where;
        std::memcpy(&where, data + 1, 4);
        bytes = s_valid;
        if (data[0] % 3 == 1) {
            const size_t at = bytes.empty() ? 0 : where % bytes.size();
            for (size_t i = 5; i < size && at + i - 5 < bytes.size(); ++i) bytes[at + i - 5] = data[i];
        } else {
            bytes.resize(bytes.empty() ? 0 : where % bytes.size());
        }
    } else {
        bytes.assign(data, data + size);
    }
    // As a buffer's bytes (the save read first) and as a file's (its digest checked first).
    for (const bool asFile : {false, true}) {
        Buffer_Standard view(bytes.data(), int(bytes.size()), eBuffer_Format_Fixed, 1, false);
        SaveGame_Check(&view, asFile);
    }
    return 0;
}
