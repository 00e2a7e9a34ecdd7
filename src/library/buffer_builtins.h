// The buffer built-ins (buffer_create ... buffer_set_surface) over the buffer table.
#pragma once

struct RValue;
class CInstance;

// Registers the 24 buffer built-ins in their fixed order.
void InitBufferFunctions();

// The bindings of buffer_create and buffer_delete, which the socket code calls
// directly around each data event it raises.
void F_BUFFER_Create(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_BUFFER_Delete(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
