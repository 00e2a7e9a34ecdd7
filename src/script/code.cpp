// Code blocks: the two constructors, the registry of live blocks, and the
// execution entry every block runs through.
#include "script/code.h"

#include <cstring>

#include "foundation/memory_manager.h"
#include "script/engine_state.h"
#include "script/opcodes.h"
#include "script/vm.h"
#include "script/vm_gamefile.h"

namespace {

char* ManagedCopy(const char* text) { return text ? KVStrDup(text) : nullptr; }

// Pushes the block on the front of the doubly linked live list. Both constructors call it and the
// destructor undoes it, so the head, the neighbour links and the count must change together.
void Link(CCode* code)
{
    code->m_pPrevCode = nullptr;
    code->m_pNextCode = g_ScriptEngine.code.ms_pFirstCode;
    if (g_ScriptEngine.code.ms_pFirstCode) g_ScriptEngine.code.ms_pFirstCode->m_pPrevCode = code;
    g_ScriptEngine.code.ms_pFirstCode = code;
    ++g_ScriptEngine.code.ms_TotalCodeBlocks;
}

}  // namespace

CCode::CCode(const char* text, bool expression)
    : m_kind(expression ? CODE_EXPRESSION : CODE_PROGRAM), m_compiled(false), m_pText(text), m_token{}, m_pVM(nullptr),
      m_pDebugInfo(nullptr), m_pDebugText(nullptr), m_pName(nullptr), m_index(-1)
{
    Link(this);
}

CCode::CCode(int index, bool expression)
    : m_kind(expression ? CODE_EXPRESSION : CODE_PROGRAM), m_compiled(true), m_pText(""), m_token{}, m_pVM(nullptr),
      m_pDebugInfo(nullptr), m_pDebugText(""), m_pName(nullptr), m_index(index)
{
    // Linked before the lookup that can return early, because the destructor unlinks and lowers
    // the count even for a block that found no code.
    Link(this);
    GameFileCodeBlock block;
    if (!GameFile_CodeBlock(index, &block)) return;
    m_pVM = new VMBuffer(block.length, block.words);
    m_pName = ManagedCopy(block.name);
    if (block.source) {
        m_pText = block.source;
        m_pDebugText = block.source;
    }
    // A pair is two 32-bit words, so 3 pairs give a size of 24 bytes.
    if (block.debugPairs) m_pDebugInfo = new VMBuffer(block.debugCount * 8, block.debugPairs);
}

CCode::~CCode()
{
    // A block with no predecessor is the head of the list, so the head moves on to its successor.
    if (m_pPrevCode)
        m_pPrevCode->m_pNextCode = m_pNextCode;
    else
        g_ScriptEngine.code.ms_pFirstCode = m_pNextCode;
    if (m_pNextCode) m_pNextCode->m_pPrevCode = m_pPrevCode;
    --g_ScriptEngine.code.ms_TotalCodeBlocks;
    // Runs while the bytecode still exists, since the range is given by word addresses. m_size
    // counts bytes, hence the division by 4.
    if (m_pVM && m_pVM->m_pBuffer) VM::ForgetBreakpoints(m_pVM->m_pBuffer, m_pVM->m_pBuffer + m_pVM->m_size / 4);
    FREE_RToken(&m_token, false);
    m_value.Free();
    delete m_pVM;
    delete m_pDebugInfo;
    MemoryManager::Free(m_pName);
}

bool CCode::IsInstructionAddress(const uint32_t* address)
{
    for (CCode* code = g_ScriptEngine.code.ms_pFirstCode; code; code = code->m_pNextCode) {
        const VMBuffer* vm = code->m_pVM;
        if (!vm || !vm->m_pBuffer || address < vm->m_pBuffer) continue;
        const int words = vm->m_size / 4;
        if (address >= vm->m_pBuffer + words) continue;
        // Walk the instructions: operands are not instruction words.
        for (int at = 0; at < words;) {
            if (vm->m_pBuffer + at == address) return true;
            // Passing the address without meeting it means that it points at an operand of this
            // block.
            if (vm->m_pBuffer + at > address) break;
            // One word for the instruction plus its operand words: with 8 operand bytes the walk
            // moves on by 3.
            at += 1 + VM_OperandSize(vm->m_pBuffer[at]) / 4;
        }
    }
    return false;
}

ExecStatus Code_ExecuteConstant(CCode* code, RValue* result)
{
    if (!result) return ExecStatus::Ran;
    const RValue& constant = code->m_value;
    if (constant.kind == VALUE_STRING) {
        // An absent or empty constant text gives a string with no text.
        RefString* text = constant.str && constant.str->m_length > 0 ? constant.str : nullptr;
        // The result shares the constant's text, so it needs a reference of its own besides the
        // one the block holds.
        if (text) text->AddRef();
        result->SetStringRef(text);
    } else {
        result->SetReal(constant.real);
    }
    return ExecStatus::Ran;
}
