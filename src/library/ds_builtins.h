// The data-structure built-ins (ds_set_precision and the ds_stack_, ds_queue_,
// ds_list_, ds_map_, ds_priority_ and ds_grid_ families), the direct entries
// for compiled scripts and the native entries for other code.
#pragma once

#include "script/rvalue.h"

// Registers the 111 built-ins in the order that fixes their indexes.
void InitDataStructuresFunctions();

// Direct entries for compiled scripts: plain integers, no argument conversion.
// A bad id reports "Data structure with index does not exist.".
int KVTSL_ds_stack_create();
void KVTSL_ds_stack_push(int id, const RValue& value);
// The popped slot (valid until the next push), or null.
RValue* KVTSL_ds_stack_pop(int id);
int KVTSL_ds_grid_create(int w, int h);
void KVTSL_ds_grid_set(int id, int x, int y, const RValue& value);
// The cell, or null outside the grid (after the console line).
RValue* KVTSL_ds_grid_get(int id, int x, int y);

// Native queue functions, callable from any thread: every queue operation and
// the queue table are serialised by one lock. Each works through its
// ds_queue_ built-in, so a bad id reports that built-in's error.
int DsQueueCreate();
// n pairs (double, const char* or null): a text when given, else the real. A negative id does nothing.
void DsQueueEnqueue(int id, int n, ...);
// The head value into out (real 0 when empty); a negative id leaves out unchanged.
void DsQueueDequeue(int id, RValue& out);
// The size; a negative id is returned as it is, an id naming no queue gives 0.
int DsQueueSize(int id);
void DsQueueClear(int id);

// Native entries with plain C names for native code.
extern "C" {
int dsMapCreate();
void dsMapAddInt(int map, const char* key, int value);
void dsMapAddString(int map, const char* key, const char* value);
int dsListCreate();
void dsListAddInt(int list, int value);
void dsListAddString(int list, const char* value);
}
