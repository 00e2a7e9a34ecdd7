// The buffer built-ins (buffer_create ... buffer_set_surface) over the buffer table.
#pragma once

#include "script/builtin_args.h"

// Registers the 24 buffer built-ins in their fixed order.
void InitBufferFunctions();

// The bindings of buffer_create and buffer_delete, which the socket code calls
// directly around each data event it raises.
BUILTIN(F_BUFFER_Create);
BUILTIN(F_BUFFER_Delete);
