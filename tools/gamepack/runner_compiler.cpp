// The writer's default compiler: the runner's compiler over the project's names.
#include "runner_compiler.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "gamedata/loader.h"
#include "gamedata/options.h"
#include "runtime/instance_variables.h"
#include "script/code.h"
#include "script/compile_error.h"
#include "script/constants.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/extension.h"
#include "script/function_registry.h"
#include "script/opcodes.h"
#include "script/rvalue.h"
#include "script/script.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "shell/composition.h"
#include "shell/tsl_functions.h"

#include <cstring>
#include <strings.h>

namespace gamepack {
namespace {

// The loader and the registration pass print progress lines; the writer keeps quiet.
class QuietConsole : public tagIConsole {
public:
    int Create(const wchar_t*, bool) override { return 1; }
    void Output(const char*, ...) override {}
};

class Quiet {
public:
    Quiet() : m_saved(dbg_csol) { dbg_csol = &m_quiet; }
    ~Quiet() { dbg_csol = m_saved; }

private:
    QuietConsole m_quiet;
    tagIConsole* m_saved;
};

std::vector<uint8_t> s_sourceFile;  // the loaded environment's file block stays alive

// The name the compiler resolved to extension function id: the first package's
// function with that id, as the runner will resolve the name again.
const char* ExtensionFunctionName(int id)
{
    for (int i = 0; i < g_ScriptEngine.extensions.Extension_Main_number; ++i)
        if (g_ScriptEngine.extensions.Extension_Main_packages[i])
            if (const CExtensionFunction* f = g_ScriptEngine.extensions.Extension_Main_packages[i]->FunctionFindId(id))
                return f->GetName();
    return nullptr;
}

// The first compile error as one line that names where the code is (its .tsl file, or
// its place in game.json), the line and column and what is wrong, then the source line.
std::string CompileErrorText(const CodeText& text)
{
    const int line = g_Errors.Code_Error_Line, column = g_Errors.Code_Error_Column;
    const std::string reason =
        g_Errors.Code_Error_Reason.empty() ? "the code does not compile" : g_Errors.Code_Error_Reason;
    const std::string at = std::to_string(line) + ":" + std::to_string(column);
    const std::string where = text.where.empty() ? text.name : text.where;
    std::string head;
    if (!text.file.empty())
        head = text.file + ":" + at + ": " + where + ": ";
    else if (!text.origin.empty())
        head = text.origin + ": " + where + ", line " + std::to_string(line) + " column " + std::to_string(column) +
               " of its code: ";
    else
        head = where + ":" + at + ": ";
    // The source line, without its line end.
    size_t start = 0;
    for (int n = 1; n < line && start != std::string::npos; ++n) {
        start = text.source.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    std::string source = start == std::string::npos ? std::string() : text.source.substr(start);
    source = source.substr(0, source.find_first_of("\r\n"));
    return head + reason + (source.empty() ? "" : "\n    " + source);
}

}  // namespace

void InitialiseRunnerTables()
{
    static bool initialised = false;
    if (initialised) return;
    // The runner as it is composed: the header pass registers its built-ins.
    Runner_Compose();
    Quiet quiet;
    MemoryManager::Init();
    INITIALIZE_Code_Constant();
    // The runner's own table, so a name compiles as the built-in it is when played.
    INITIALIZE_Variable_BuiltIn();
    initialised = true;
}

void InitialiseRunnerFunctions()
{
    InitialiseRunnerTables();
    Quiet quiet;
    FINALIZE_Code_Function();
    InitTSLFunctions();
}

bool RunnerKeyCode(const std::string& name, int& code)
{
    if (name.size() < 4 || strncasecmp(name.c_str(), "vk_", 3) != 0) return false;
    InitialiseRunnerTables();
    const RValue* value = Code_Constant_Find_IgnoreCase(name.c_str());
    if (!value || value->kind != VALUE_REAL) return false;
    code = int(value->real);
    return true;
}

bool RunnerCompiler::Begin(const Project& project, std::string& error)
{
    InitialiseRunnerTables();
    Quiet quiet;
    // Each game starts without the globalvar declarations of the one packed before.
    Variable_Global_Init();
    WriteOptions source;
    source.source = true;
    std::vector<uint8_t> bytes;
    if (!WriteGame(project, source, bytes, error)) return false;
    Loader_Reset();
    FINALIZE_Code_Function();
    g_Loader.g_pGameFileBuffer = static_cast<uint8_t*>(MemoryManager::Alloc(bytes.size() + 1));
    std::memcpy(g_Loader.g_pGameFileBuffer, bytes.data(), bytes.size());
    g_Loader.g_GameFileLength = int(bytes.size());
    if (!GetResolution(g_Loader.g_pGameFileBuffer, g_Loader.g_GameFileLength) || !RunnerLoadWad()) {
        error = "internal error: the project's own game file did not load";
        return false;
    }
    Code_Constant_Prepare();
    return true;
}

bool RunnerCompiler::Compile(const CodeText& text, BytecodeBlock& out, std::string& error)
{
    Quiet quiet;
    out = BytecodeBlock();
    CCode code(text.source.c_str(), false);
    if (!code.Compile(text.name.c_str())) {
        error = CompileErrorText(text);
        return false;
    }
    if (!code.m_pVM) return true;  // no statements (only comments, {} or declarations): no code
    if (const VMBuffer* table = code.m_pDebugInfo)
        out.debug.assign(table->m_pBuffer, table->m_pBuffer + table->m_size / 4);
    const uint32_t* words = code.m_pVM->m_pBuffer;
    const uint32_t count = uint32_t(code.m_pVM->m_size) / 4;
    out.words.assign(words, words + count);
    for (uint32_t at = 0; at < count;) {
        const uint32_t word = words[at];
        const uint32_t operandWords = uint32_t(VM_OperandSize(word)) / 4;
        if (operandWords == 1 && at + 1 < count) {
            const uint32_t operand = words[at + 1];
            if (VM_Opcode(word) == eVM_Call) {
                const int index = int32_t(operand);
                const char* name = nullptr;
                if (index >= VM_EXTENSION_BASE)
                    name = ExtensionFunctionName(index - VM_EXTENSION_BASE);
                else if (index >= VM_SCRIPT_BASE)
                    name = Script_Name(index - VM_SCRIPT_BASE);
                else if (index >= 0 && index < g_ScriptEngine.functions.the_numb)
                    name = g_ScriptEngine.functions.the_functions[index].f_name;
                if (!name) {
                    error = "a call the game file cannot name (callable " + std::to_string(index) + ")";
                    return false;
                }
                out.functions.push_back({at, name});
            } else if (VM_Type1(word) == eVM_Variable) {
                out.variables.push_back({at, Code_Variable_Find_Name(VM_VarId(operand))});
            } else if (VM_Type1(word) == eVM_String) {
                RefString* s = VM_ConstantString(int(operand));
                out.strings.push_back({at, s ? std::string(s->Text(), size_t(s->m_length)) : std::string()});
            }
        }
        at += 1 + operandWords;
    }
    return true;
}

std::vector<std::string> RunnerCompiler::DeclaredGlobals() const
{
    std::vector<std::string> names;
    for (int i = 0; i < g_ScriptEngine.variables.globdecl.length; ++i)
        if (g_ScriptEngine.variables.globdecl.data[i]) names.push_back(Variable_GetName(USER_VARIABLE_BASE + i));
    return names;
}

}  // namespace gamepack
