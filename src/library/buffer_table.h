// The table of script buffers: ids are slot indexes, a new buffer takes the
// lowest empty slot, and the table only grows (32 slots, then doubling).
#pragma once

class IBuffer;

// The table; BufferTableState{} is the empty table.
struct BufferTableState {
    IBuffer** g_Buffers = nullptr;  // managed block; empty slots are null
    int g_BufferCount = 0;          // slots in g_Buffers
};
extern BufferTableState g_BufferTable;

inline IBuffer**& g_Buffers = g_BufferTable.g_Buffers;
inline int& g_BufferCount = g_BufferTable.g_BufferCount;

// Deletes every buffer and the table itself.
void Buffer_Reset();

// The buffer of an id; null for an id outside the table or an empty slot.
IBuffer* GetIBuffer(int id);
// The lowest empty slot, growing the table when none is free; the caller
// stores its buffer there.
int AllocBuffer();
// A new buffer in a new slot: Buffer_Fast for format 3, else Buffer_Standard.
// Arguments are not checked here.
int CreateBuffer(int size, int format, int alignment);
// A fixed buffer of alignment 1 viewing existing memory (no copy).
int AllocateIBuffer(void* memory, int size, bool owns);
// Deletes the slot's buffer and empties the slot; ids outside the table are ignored.
void FreeIBuffer(int id);
