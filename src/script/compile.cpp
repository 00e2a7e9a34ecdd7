// Compiling a text code block: CCode::Compile drives the lexer, the name
// conversion, the parser, the optimiser and the bytecode generator.
#include <cctype>
#include <cstring>

#include "foundation/memory_manager.h"
#include "script/code.h"
#include "script/codegen.h"
#include "script/compile_error.h"
#include "script/engine_state.h"
#include "script/lexer.h"
#include "script/optimiser.h"
#include "script/parser.h"

namespace {

// The block's name: a copy with every white-space character replaced by '_'.
void StoreName(CCode* code, const char* name)
{
    if (name == nullptr) {
        MemoryManager::Free(code->m_pName);
        code->m_pName = nullptr;
        return;
    }
    size_t n = std::strlen(name) + 1;
    if (code->m_pName == nullptr || static_cast<size_t>(MemoryManager::GetSize(code->m_pName)) < n) {
        MemoryManager::Free(code->m_pName);
        code->m_pName = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    }
    for (size_t i = 0; i < n; ++i) {
        char c = name[i];
        code->m_pName[i] = (c != '\0' && std::isspace(static_cast<unsigned char>(c))) ? '_' : c;
    }
}

bool Parse(CCode* code)
{
    RTokenList1 raw{0, nullptr};
    RTokenList2 resolved{0, nullptr};
    bool ok = Code_Convert1(code, &raw) && Code_Convert2(code, &raw, &resolved);
    if (ok) {
        ok = code->m_kind == CODE_EXPRESSION ? Code_Convert3_Expression(code, &resolved, &code->m_token)
                                             : Code_Convert3_Program(code, &resolved, &code->m_token);
    }
    if (ok) ok = Code_Optimize(code, &code->m_token);
    FREE_RTokenList1(&raw);
    FREE_RTokenList2(&resolved);
    return ok;
}

}  // namespace

bool CCode::Compile(const char* name)
{
    StoreName(this, name);
    if (m_compiled) {
        Code_BeginPhase();  // this error is the compile's first
        Code_Report_Error(this, 0, "Internal Error: Recompiling compiled code.");
        return false;
    }
    if (!Parse(this)) {
        // What a failed parse left of the tree goes now: the block stays uncompiled.
        Code_Token_Clear(&m_token);
        return false;
    }
    if (m_kind == CODE_EXPRESSION && m_token.kind == TK_CONSTANT) {
        m_value.Free();
        GetVariable(&m_value, &m_token.value);
        m_kind = CODE_CONSTANT;
    }
    m_compiled = true;
    if (g_ScriptEngine.compiler.g_fVMUse && m_kind != CODE_CONSTANT) {
        VMGenerator generator;
        generator.Begin(16, 16);
        if (m_kind == CODE_EXPRESSION)
            generator.CompilePrimaryExpression(&m_token);
        else
            generator.CompileProgram(&m_token);
        // The debug table maps the code back to the lines of this block's text, for
        // the run-time error reports.
        generator.End(&m_pVM, &m_pDebugInfo);
        if (m_pDebugInfo) m_pDebugText = m_pText;
    }
    return true;
}

void Code_Report_Error(CCode* code, int position, const char* message)
{
    if (Code_ErrorRecorded()) return;
    g_ScriptEngine.compiler.errorOccurred = true;
    Code_Report_Error(code->GetText(), code->m_kind == CODE_PROGRAM, position, message);
}
