// Saved games: the whole run state (the game's counters and captions, the global
// variables, the id counters and every live room with its layers, views, tiles and
// instances) written into a buffer or a save-folder file at once, and read back at the
// start of the next step, so that a load asked for inside an event never replaces the
// room under the running code. Each save is followed by a digest of its bytes, which a
// load checks when it is there (older saves have none). A save that is cut short,
// damaged, of another version or of another game is refused with a message and changes
// nothing.
#pragma once

class IBuffer;

constexpr int SAVE_GAME_VERSION = 850;
// The largest save file written or read (256 MiB): a larger one is refused with a line
// on the console, and the game goes on.
constexpr int SAVE_GAME_FILE_LIMIT = 256 << 20;

// Writes a saved game into the script buffer at its position; false when no buffer has
// the id (or the buffer cannot hold it, which the console reports).
bool Command_SaveGame(int buffer);
// Writes a saved game to the save-folder file: a new file beside it replaces the old one
// only once it is whole. False (reported on the console) when it cannot be written.
bool Command_SaveGame(const char* name);
// Queues the script buffer for loading, read from its position when the load is applied;
// false (with a warning) when a file load is already queued or no buffer has the id.
bool Command_LoadGame(int buffer);
// Reads the save-folder file and queues it; false (reported) when it is missing or a
// file load is already queued.
bool Command_LoadGame(const char* name);
// Applies a queued load; true when a saved game was applied. Called at the start of
// every step.
bool Check_LoadGameState();

// Reads a whole saved game from the buffer's position into a staging area and drops it:
// true when it would load. The reader the load uses, without applying anything; asFile
// reads the bytes as a save file's, whose digest ends them.
bool SaveGame_Check(IBuffer* buffer, bool asFile = false);

// Empties the queue (a new run).
void SaveGame_Reset();
