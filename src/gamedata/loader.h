// The game-file loader: finds the game file, reads it whole into one block, runs the
// header pre-pass (header, built-in registration, bytecode, string and variable
// tables) and the chunk walk that hands every resource chunk to its loader.
//
// The block is never patched with addresses: records are read through the view
// g_GameFile, and the tables below are side tables that point into the block.
#pragma once

#include "gamedata/game_file.h"

#include <cstdint>

class IniFile;

// Every resource chunk loader takes the file, the body's file offset and its size.
// The loader has already checked the chunk's {count, offsets} list when the chunk
// has one, so KVOffsetList::Open over the body succeeds.
typedef bool (*ChunkLoadFunction)(GameFileView& file, uint32_t body, uint32_t size);

// One bytecode block of the code chunk.
struct KVCode {
    const char* pName;    // the block's name (inside the file block)
    int32_t length;       // bytes of instructions
    uint32_t* pCode;      // the instruction words (inside the file block, 4-aligned)
    uint32_t fileOffset;  // file offset of the first instruction word
};

// The decoded game header (the GEN8 / GEN7 / GENL chunk).
struct KVHeader {
    uint32_t bodyOffset;  // file offset of the header body
    uint32_t bodySize;
    uint8_t buildFlags;        // byte 0 of word 0 (debug_mode)
    int version;               // byte 1 of word 0
    const char* pName;         // word 1
    const char* pConfigName;   // word 2
    int32_t lastInstanceId;    // word 3
    int32_t lastTileId;        // word 4
    int32_t gameId;            // word 5
    uint8_t guid[16];          // words 6-9
    const char* pProjectName;  // word 10
    const char* pDisplayName;  // word 25 (v >= 10), else null
    uint32_t steamAppId;       // word 30 (v >= 13), else 0
    uint32_t roomOrderOffset;  // file offset of the room order's count
};

// ---- Loader state ----
extern char* g_pGameFileName;       // full path of the game file (managed)
extern char* g_pGameName;           // the same, as the command line or the shell gave it
extern uint8_t* g_pGameFileBuffer;  // the whole file (managed; kept for the whole run)
extern int g_GameFileLength;
extern int g_GameFileSize;       // length + 128 (the performance overlay)
extern GameFileView g_GameFile;  // the view over the block
extern IniFile* g_pGameINI;      // options.ini beside the game file, or null
extern char* g_pGameININame;
extern uint8_t* g_pDebugFile;  // the .kvdebug file beside the game file, or null
extern int g_DebugFileLength;
extern char* g_pGameDBGName;
extern const uint8_t* g_pWADBaseAddress;  // first byte of the game file block
extern const uint8_t* g_pWADEndAddress;   // one past its last byte
extern int g_fileVersion;                 // 800; 700 for a GEN7 or GENL header
extern int g_wadVersion;                  // header version
extern bool g_fCompiledToVM;              // the file has a bytecode chunk
extern KVHeader* g_pKVHeader;             // null before a header was read

// Header values other units read.
extern int Game_Id;
extern uint8_t Game_GUID[16];
extern char* g_pGameProjectName;   // managed copy; names the high-score table
extern const char* g_pKavoConfig;  // the configuration name
extern const char* g_pGameDisplayName;
extern uint32_t g_SteamAppId;
// g_SteamWorkshop (runtime/run_state.h) is also set by bit 12 of the window flags.
extern int g_InitialScreenWidth, g_InitialScreenHeight;  // 800 x 480 unless the header says
extern uint32_t g_InitialScreenFlags;                    // 2 unless the header says

// Tables of the pre-pass: side tables into the block, index-aligned with the file's lists.
extern KVCode** g_ppKVCode;  // null entries for null list entries
extern int g_nKVCode;
extern const char** g_ppKVString;  // the characters of each string (null for a null entry)
extern int g_KVStringCount;
extern const char** g_ppDebugString;  // the debug file's string table
extern int g_DebugStringCount;
extern const int32_t** g_ppDebugInfo;  // per code block: its debug table (count, then pairs)
extern int g_DebugInfoCount;
extern const char** g_ppDebugScript;  // per code block: its source text
extern int g_DebugScriptCount;

// True when the address lies inside the game file's block.
bool MemoryInWad(const void* p);

// ---- Entry points ----
// Options file, debug file and the game file read whole; true when the file was read
// and begins with FORM (in either byte order).
bool RunnerLoadGame();
// The header pre-pass. False when the file is damaged (a message says how): start-up
// stops there. A file whose container length is wrong is left alone (the walk fails).
bool GetResolution(uint8_t* buffer, int length);
// Prints "LoadGameData()" and walks every chunk of the loaded file.
bool RunnerLoadWad();
// The chunk walk over a block; true when every chunk was known and sound.
bool LoadGameData(uint8_t* buffer, int length);
bool Header_Load(GameFileView& file, uint32_t body, uint32_t size);
bool VARI_Load(GameFileView& file, uint32_t body, uint32_t size);
bool FUNC_Load(GameFileView& file, uint32_t body, uint32_t size);
bool Code_Patch(GameFileView& file, uint32_t body, uint32_t size);
bool Texture_Load(GameFileView& file, uint32_t body, uint32_t size);
// The debug-information file; always succeeds (a damaged one is dropped with a message).
bool LoadDebugInfo(uint8_t* buffer, int length);
void FINALIZE_Runner_Form();

// Drops every table of the loaded game and the block itself (tests load many files).
void Loader_Reset();

// How an unresolvable variable or function name ends the process after its error report
// (std::exit; the fuzz target replaces it to go on with the next input).
extern void (*g_pLoaderExit)(int status);

// Reports a damaged game file: "Game file is damaged: <text>" on the debug console.
void Loader_ReportDamage(const GameFileView& file);

// After the global scope is made: the names that the game file's compiled code declared
// with globalvar become global, as compiling the source would have made them.
void Code_DeclareGlobals();
