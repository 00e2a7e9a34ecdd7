// Ports on 127.0.0.1 for tests that run servers beside the runner.
#pragma once

namespace localports {

// A port on 127.0.0.1 that nothing uses at the moment (TCP, or UDP when asked).
int FreePort(bool udp = false);
// Waits until something accepts TCP connections on 127.0.0.1:port (false after the time-out).
bool WaitForListener(int port, int timeoutSeconds);

}  // namespace localports
