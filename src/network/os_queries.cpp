// Questions about the host system.
#include "network/os_queries.h"

int GetOrientation() { return 0; }
