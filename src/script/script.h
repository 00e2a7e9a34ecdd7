// Scripts: the game's named, callable units of code, in one table indexed by
// script number (called from code as 100000 + number), running with their
// arguments in the 16 argument slots.
#pragma once

#include <cstdint>
#include <optional>

#include "script/engine_state.h"
#include "script/exec_status.h"
#include "script/rvalue.h"

class CCode;
class CInstance;
class GameFileView;
struct DynamicArrayOfRValue;

class CScript {
public:
    explicit CScript(const char* name);
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Deletes the code block and forgets the text or index.
    void Clear();
    // Fills the script from its two-word record at `record`: the name, and the
    // bytecode index (a game with bytecode) or the source text.
    bool LoadFromChunk(const GameFileView& file, uint32_t record);
    // Makes the code block: the game file's block, or the text compiled as "Script.<name>".
    bool Compile();
    CCode* GetCode() const { return m_pCode; }
    // The source text; an empty text when the script holds a code index.
    const char* GetText();

    CCode* m_pCode = nullptr;  // owned
    char* m_pText = nullptr;   // managed copy of the source text (text games)
    int m_index = -1;          // bytecode index (bytecode games)
    const char* m_pName;       // inside the game-file image, not owned
};

// The script table is g_ScriptEngine.scripts (engine_state.h).

// Deletes every script (called before a game is loaded).
void Script_Reset();
// Fills the table from the script chunk (body and size are file offsets). A
// record outside the file leaves its slot empty and the result false.
bool Script_Load(GameFileView& file, uint32_t body, uint32_t size);
// The same over a chunk in memory: base is where the chunk's offsets count from.
bool Script_Load(const uint8_t* chunk, int length, const uint8_t* base);
// Compiles every script; the first failure is shown as a fatal error.
bool Script_Prepare();
void Script_Free();
void FINALIZE_Script_Main();

int Script_Number();
bool Script_Exists(int index);
// The name of an existing script, else "<undefined>".
const char* Script_Name(int index);
// The lowest index of a script with exactly this name, -1 when none.
int Script_Find(const char* name);
// The slot's script, null for an empty slot or an index outside the table
// (inline: every script call of the interpreter asks it).
inline CScript* Script_Data(int index)
{
    if (index < 0 || index >= g_ScriptEngine.scripts.Script_Main_number) return nullptr;
    return g_ScriptEngine.scripts.Script_Main_items.items[index];
}

// Runs script index with count arguments in the argument slots, which are
// restored afterwards, and says how the run ended; nothing when there is no
// such script.
std::optional<ExecStatus> Script_Perform(int index, CInstance* self, CInstance* other, int count, RValue* result,
                    DynamicArrayOfRValue* arguments);
