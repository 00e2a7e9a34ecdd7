// Registers the online-service family in its order.
#include "network/kavo_builtins.h"

#include "library/digest_builtins.h"

void InitKavoFunctions()
{
    // The rows up to "os_is_paused" come first, "os_is_network_connected" and the rest
    // after the digests.
    InitDigestFunctions();
}
