// The legacy session-based multiplayer built-ins (mplay_*). This platform has no such
// transport: every call answers as if no connection, session, player or message exists.
#pragma once

void InitDPlayFunctions();
