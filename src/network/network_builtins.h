// The networking family: the twelve network_* built-ins over the socket pool.
#pragma once

// Empties the pool and registers the built-ins in their fixed order.
void InitNetworkingFunctions();
// Closes every socket and server, the debugger link and the HTTP transfers.
void QuitNetworkingFunctions();
