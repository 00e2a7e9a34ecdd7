// Event handlers: loading from the event record, compiling and running.
#include "gamedata/event.h"

#include "foundation/memory_manager.h"
#include "gamedata/event_context.h"
#include "gamedata/loader.h"
#include "gamedata/resource_lookup.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/error.h"

#include <cstdio>

#include "script/arguments.h"

namespace {

// The source of a handler that holds bytecode.
const char kBytecodeMarker[] = "";

// Both constants count 4-byte words within the action record: word 8 lies at byte 32 and word 15
// at byte 60.
constexpr uint32_t kActionCodeIndexWord = 8;
constexpr uint32_t kActionTextWord = 15;

}  // namespace

CEvent::~CEvent() { delete m_pCode; }

bool CEvent::LoadFromChunk(const GameFileView& file, uint32_t record)
{
    // Frees the old code first, so an event can be loaded again without a leak, and a failed range
    // check leaves it empty.
    delete m_pCode;
    m_pCode = nullptr;
    m_pSource = nullptr;
    if (!file.Contains(record, 8)) return file.Fault("an event record lies outside the file");
    const uint32_t action = file.u32(record + 4);
    // Asks for 4 * (15 + 1) = 64 bytes, enough to cover the code index and the text offset in
    // either mode.
    if (!file.Contains(action, 4 * (kActionTextWord + 1))) return file.Fault("an action record lies outside the file");
    if (g_ScriptEngine.code.g_fCompiledToVM) {
        // There is no text in this mode; the marker's non-null address is what makes HasCode
        // return true.
        m_pSource = kBytecodeMarker;
        m_pCode = new CCode(file.s32(action + 4 * kActionCodeIndexWord), false);
    } else {
        m_pSource = file.StringAt(action + 4 * kActionTextWord);
        // Without text no code object is made, and Execute then reports Ran.
        if (m_pSource) m_pCode = new CCode(m_pSource, false);
    }
    return !file.Failed();
}

bool CEvent::Compile()
{
    // Bytecode needs no compiling, and an event without code counts as a success.
    if (g_ScriptEngine.code.g_fCompiledToVM || !m_pCode) return true;
    char name[512];
    // Object_Name and the short event name use different buffers, so both can stand in one call.
    std::snprintf(name, sizeof name, "Object.%s.%s.%d", Object_Name(g_EventContext.Current_Object),
                  Get_Event_Name_Short(g_EventContext.Current_Event_Type, g_EventContext.Current_Event_Number),
                  g_EventContext.Current_Action_Index);
    if (m_pCode->Compile(name)) return true;
    const char* error = g_Errors.Code_Error_String ? g_Errors.Code_Error_String : "";
    // The first pass only measures, because the compiler's error text has no fixed limit; the
    // extra byte allocated below holds the terminator.
    const int n = std::snprintf(nullptr, 0, "COMPILATION ERROR in code action\n%s", error);
    char* message = static_cast<char*>(MemoryManager::Alloc(size_t(n) + 1, __FILE__, __LINE__, false));
    std::snprintf(message, size_t(n) + 1, "COMPILATION ERROR in code action\n%s", error);
    Error_Show_Action(message, true);
    MemoryManager::Free(message);
    return false;
}

// Tests the pointer first, so it can be asked of an event that was never loaded.
bool CEvent::RunsCode() const { return m_pCode && m_pCode->m_kind != CODE_CONSTANT && m_pCode->m_pVM; }

ExecStatus CEvent::Execute(CInstance* self, CInstance* other)
{
    if (!m_pCode) return ExecStatus::Ran;
    // The flag is shared engine state, so the caller's value is put back whatever status the run
    // returns. An event started from inside a relative action therefore does not disturb that
    // action. The script's result value is dropped.
    const bool relative = g_ScriptEngine.arguments.Argument_Relative;
    g_ScriptEngine.arguments.Argument_Relative = false;
    RValue result;
    const ExecStatus status = Code_Execute(self, other, m_pCode, &result);
    g_ScriptEngine.arguments.Argument_Relative = relative;
    return status;
}
