// The game-file loader: finds the game file, reads it whole into one block, runs the
// header pre-pass (header, built-in registration, bytecode, string and variable
// tables) and the chunk walk that hands every resource chunk to its loader.
//
// The block is never patched with addresses: records are read through the view
// g_GameFile, and the tables below are side tables that point into the block.
#pragma once

#include "foundation/game_file.h"
#include "gamedata/game_format.h"

#include <cstdint>
#include <vector>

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
// The bytecode and string tables of the pre-pass (code_tables.cpp).
struct CodeTableState {
    KVCode** g_ppKVCode = nullptr;  // null entries for null list entries
    int g_nKVCode = 0;
    const char** g_ppKVString = nullptr;  // the characters of each string (null for a null entry)
    int g_KVStringCount = 0;
    std::vector<KVCode> s_blocks;
    std::vector<KVCode*> s_blockPointers;
    std::vector<const char*> s_strings;
    std::vector<uint32_t> s_stringLengths;
    // Per word of the file: what kind of instruction starts there, and whether its
    // operand has been resolved.
    std::vector<uint8_t> s_wordKind;
    uint32_t s_count[5] = {};  // instructions of each kind
    bool s_codeLoaded = false;
    std::vector<int> s_globalDeclarations;  // user variable ids of the globalvar chunk's names
};

// The debug-information file's tables (debug_info.cpp).
struct DebugInfoState {
    const char** g_ppDebugString = nullptr;  // the debug file's string table
    int g_DebugStringCount = 0;
    const int32_t** g_ppDebugInfo = nullptr;  // per code block: its debug table (count, then pairs)
    int g_DebugInfoCount = 0;
    const char** g_ppDebugScript = nullptr;  // per code block: its source text
    int g_DebugScriptCount = 0;
    std::vector<const char*> s_strings, s_scripts;
    std::vector<const int32_t*> s_tables;
};

// Everything the loaded game holds: the files read, the header's values. LoaderState{}
// is the state before any game is read.
struct LoaderState {
    char* g_pGameFileName = nullptr;       // full path of the game file (managed)
    uint8_t* g_pGameFileBuffer = nullptr;  // the whole file (managed; kept for the whole run)
    int g_GameFileLength = 0;
    int g_GameFileSize = 0;         // length + 128 (the performance overlay)
    GameFileView g_GameFile;        // the view over the block
    IniFile* g_pGameINI = nullptr;  // options.ini beside the game file, or null
    char* g_pGameININame = nullptr;
    uint8_t* g_pDebugFile = nullptr;  // the .kvdebug file beside the game file, or null
    int g_DebugFileLength = 0;
    char* g_pGameDBGName = nullptr;
    const uint8_t* g_pWADBaseAddress = nullptr;  // first byte of the game file block
    const uint8_t* g_pWADEndAddress = nullptr;   // one past its last byte
    int g_fileVersion = 800;                     // 800; 700 for a GEN7 or GENL header
    int g_wadVersion = 0;                        // header version
    KVHeader header = {};                        // the header read last
    KVHeader* g_pKVHeader = nullptr;             // &header once a header was read

    // Header values other units read.
    int Game_Id = 0;
    uint8_t Game_GUID[16] = {};
    char* g_pGameProjectName = nullptr;   // managed copy; names the high-score table
    const char* g_pKavoConfig = nullptr;  // the configuration name
    const char* g_pGameDisplayName = "Tessellon";
    uint32_t g_SteamAppId = 0;
    // g_SteamWorkshop (script/external.h) is also set by bit 12 of the window flags.
    int g_InitialScreenWidth = gamefile::kDefaultWindowWidth;  // unless the header says
    int g_InitialScreenHeight = gamefile::kDefaultWindowHeight;
    uint32_t g_InitialScreenFlags = gamefile::kDefaultWindowFlags;

    CodeTableState code;
    DebugInfoState debug;
};
extern LoaderState g_Loader;

extern char* g_pGameName;  // the game file as the command line or the shell gave it

// True when the address lies inside the game file's block.
bool MemoryInWad(const void* p);

// ---- Entry points ----
// Options file, debug file and the game file read whole; true when the file was read
// and begins with FORM (in either byte order).
bool RunnerLoadGame();
// What reads the input's settings of an options.ini found beside the game: the input
// hands it down (IO_Setup, runtime/virtual_keys.cpp); without it they are not read.
typedef void (*LoaderOptionsReader)(IniFile* options);
// Installs the reader (null: none); returns the one it replaces.
LoaderOptionsReader Loader_SetInputSetUp(LoaderOptionsReader reader);
// What registers every built-in function in its fixed order at the header pass: the shell
// hands it down when it composes the runner (InitTSLFunctions, shell/tsl_functions.h);
// without it no built-in is registered.
typedef void (*LoaderFunctionRegistration)();
// Installs the registration (null: none); returns the one it replaces.
LoaderFunctionRegistration Loader_SetFunctionRegistration(LoaderFunctionRegistration registration);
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

// Drops the loaded game whole: its files and block, every table of it (code, strings,
// debug information, texture pages) and its options; a new game or a test starts here.
void Loader_Reset();

// Reports a damaged game file: "Game file is damaged: <text>" on the debug console.
void Loader_ReportDamage(const GameFileView& file);

// After the global scope is made: the names that the game file's compiled code declared
// with globalvar become global, as compiling the source would have made them.
void Code_DeclareGlobals();
