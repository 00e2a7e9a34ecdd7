// The socket pool: the 64 slots behind the script socket ids, the per-step poll, and
// the networking event (other, 68) with its one map.
#pragma once

#include <cstdint>

#include "network/network_state.h"

int AllocSocket();
// Whether AllocSocket would find a slot.
bool SocketPoolHasRoom();
// Releases the slot: its server and socket are deleted (later, while a poll runs).
void FreeSocket(int id);
// Releases the slot holding the socket; its index, or -1.
int FreeSocket(kvSocket* socket);
// Deletes a socket or server that no slot holds (or defers it during a poll).
void RetireSocket(kvSocket* socket);
void RetireServer(kvServer* server);

// Marks a poll in progress for its lifetime; the outermost one deletes what was
// released meanwhile.
class PollScope {
public:
    PollScope();
    ~PollScope();
    PollScope(const PollScope&) = delete;
    PollScope& operator=(const PollScope&) = delete;
};

// Releases every slot and forgets the networking map.
void SocketPool_Clear();

void ProcessNetworking();
void PollServersOnly();

void ThrowConnectingSocketNetworkEvent(int serverId, int socketId, bool connected);
// One data event: the bytes are copied into a buffer that lives only while it runs.
void ThrowNetworkEvent(int socketId, const char* ip, const uint8_t* data, int size);
