// The id table of script buffers.
#include "library/buffer_table.h"

#include "foundation/memory_manager.h"
#include "script/buffer.h"

// Owns the script buffers and hands out their ids. The create functions get a slot from
// AllocBuffer and fill it; FreeIBuffer empties it, so a later buffer can get the same id. A slot
// counts as free as long as it is null, so it must be filled before AllocBuffer is called again.
BufferTableState g_BufferTable;

IBuffer* GetIBuffer(int id)
{
    if (id < 0 || id >= g_BufferTable.g_BufferCount) return nullptr;
    return g_BufferTable.g_Buffers[id];
}

int AllocBuffer()
{
    for (int i = 0; i < g_BufferTable.g_BufferCount; ++i) {
        if (!g_BufferTable.g_Buffers[i]) return i;
    }
    // The first new slot has the old count as its index: a full table of 32 grows to 64 and gives
    // id 32.
    int id = g_BufferTable.g_BufferCount;
    int count = g_BufferTable.g_BufferCount == 0 ? 32 : g_BufferTable.g_BufferCount * 2;
    MemoryManager::SetLength(&g_BufferTable.g_Buffers, sizeof(IBuffer*) * count, __FILE__, __LINE__);
    g_BufferTable.g_BufferCount = count;
    return id;
}

int CreateBuffer(int size, int format, int alignment)
{
    int id = AllocBuffer();
    if (format == eBuffer_Format_Fast)
        g_BufferTable.g_Buffers[id] = new Buffer_Fast(size, format, alignment);
    else
        g_BufferTable.g_Buffers[id] = new Buffer_Standard(size, format, alignment);
    return id;
}

int AllocateIBuffer(void* memory, int size, bool owns)
{
    int id = AllocBuffer();
    g_BufferTable.g_Buffers[id] = new Buffer_Standard(memory, size, eBuffer_Format_Fixed, 1, owns);
    return id;
}

void Buffer_Reset()
{
    for (int i = 0; i < g_BufferTable.g_BufferCount; ++i) delete g_BufferTable.g_Buffers[i];
    MemoryManager::Free(g_BufferTable.g_Buffers);
    // Clears the freed pointer and the count, so the next AllocBuffer starts again with 32 slots.
    g_BufferTable = BufferTableState{};
}

void FreeIBuffer(int id)
{
    if (id < 0 || id >= g_BufferTable.g_BufferCount) return;
    delete g_BufferTable.g_Buffers[id];
    g_BufferTable.g_Buffers[id] = nullptr;
}
