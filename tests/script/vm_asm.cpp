// The bytecode assembler and the run fixture of the interpreter tests.
#include "vm_asm.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/memory_manager.h"
#include "gamedata/options.h"
#include "gamedata/resource_lookup.h"
#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "script/arguments.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/script.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "script/vm_fast.h"

Asm& Asm::W(uint32_t word)
{
    m_words.push_back(word);
    return *this;
}

Asm& Asm::Op(uint32_t opcode, int type1, int type2, int immediate)
{
    // Packs everything into one word. An instruction with operands must have them appended by W()
    // straight afterwards, as the push methods do.
    return W(VM_Word(opcode, type1, type2, immediate));
}

// The value shares its word with the opcode and type, so it has no operand and a narrower range
// than PushI.
Asm& Asm::PushShort(int value) { return Op(eVM_Push, eVM_None, 0, value); }

Asm& Asm::PushI(int32_t value) { return Op(eVM_Push, eVM_Int).W(static_cast<uint32_t>(value)); }

// Takes three words, the instruction and two halves of the double. Tests that address words by
// index have to count them.
Asm& Asm::PushD(double value)
{
    uint32_t w[2];
    VM_SplitDouble(value, w);
    return Op(eVM_Push, eVM_Double).W(w[0]).W(w[1]);
}

Asm& Asm::PushF(float value) { return Op(eVM_Push, eVM_Float).W(VM_FloatWord(value)); }

Asm& Asm::PushL(int64_t value)
{
    uint32_t w[2];
    VM_SplitLong(value, w);
    return Op(eVM_Push, eVM_Long).W(w[0]).W(w[1]);
}

Asm& Asm::PushB(bool value) { return Op(eVM_Push, eVM_Bool).W(value ? 1 : 0); }

Asm& Asm::PushS(const char* text)
{
    // The operand is the number VM_AddConstantString() gives back, so the bytecode holds no
    // characters itself.
    return Op(eVM_Push, eVM_String).W(static_cast<uint32_t>(VM_AddConstantString(text)));
}

Asm& Asm::PushVS(const char* text) { return PushS(text).Conv(eVM_String, eVM_Variable); }

Asm& Asm::PushVR(double value) { return PushD(value).Conv(eVM_Double, eVM_Variable); }

namespace {

// Builds the operand word of a variable access and may lower *selector to fit the immediate:
// 100001 becomes 1 with VM_VAR_ADD_100000 set, while 5 stays as it is. With the selector on the
// stack it is left alone and neither flag is set.
uint32_t VariableOperand(int* selector, int id, bool indexed, bool selectorOnStack)
{
    // The mask keeps the id's upper bits out of the flag bits added below.
    uint32_t operand = static_cast<uint32_t>(id) & VM_VAR_ID_MASK;
    if (!indexed) operand |= VM_VAR_NO_INDEX;
    if (!selectorOnStack) {
        operand |= VM_VAR_IMMEDIATE;
        if (*selector >= 100000) {
            operand |= VM_VAR_ADD_100000;
            *selector -= 100000;
        }
    }
    return operand;
}

}  // namespace

Asm& Asm::PushVar(int selector, int id, bool indexed, bool selectorOnStack)
{
    // Done in a statement of its own, because it may change selector before Op() packs it.
    uint32_t operand = VariableOperand(&selector, id, indexed, selectorOnStack);
    return Op(eVM_Push, eVM_Variable, 0, selectorOnStack ? 0 : selector).W(operand);
}

Asm& Asm::PopVar(int selector, int id, int valueType, bool indexed, bool selectorOnStack)
{
    uint32_t operand = VariableOperand(&selector, id, indexed, selectorOnStack);
    // The type of the value being stored goes in the second type field; the first says that the
    // target is a variable.
    return Op(eVM_Pop, eVM_Variable, valueType, selectorOnStack ? 0 : selector).W(operand);
}

// The argument count is in the instruction and the function index in the next word, so a call
// takes 8 bytes.
Asm& Asm::Call(int index, int argc) { return Op(eVM_Call, eVM_Int, 0, argc).W(static_cast<uint32_t>(index)); }

// PushEnv jumps forward to PopEnv, and PopEnv jumps back to the first word of the body. With a
// two-word body, PushEnv is word 0, the body words 1 and 2 and PopEnv word 3, giving distances of
// 3 and -2.
Asm& Asm::With(const std::function<void(Asm&)>& body)
{
    int start = Label(), popenv = Label();
    Branch(eVM_PushEnv, popenv).Mark(start);
    body(*this);
    return Mark(popenv).Branch(eVM_PopEnv, start);
}

// Returns an index into m_labels, not a position. A label that a branch uses must be marked before
// Words() is called.
int Asm::Label()
{
    m_labels.push_back(-1);
    return static_cast<int>(m_labels.size()) - 1;
}

Asm& Asm::Mark(int label)
{
    // The position is that of the next word to be added, so a label may also stand at the very end
    // of the code.
    m_labels[label] = Here();
    return *this;
}

Asm& Asm::Branch(uint32_t opcode, int label)
{
    // Noted before W() appends, so Here() is still the branch's own index. The distance stays 0
    // until Words() fills it in, which is what allows jumps to labels placed later.
    m_fixups.emplace_back(Here(), label);
    return W(VM_BranchWord(opcode, 0));
}

std::vector<uint32_t> Asm::Words() const
{
    // Patches a copy, so the assembler can be extended and asked for its words again.
    std::vector<uint32_t> words = m_words;
    // Distances are in words, counted from the branch itself: a branch at 3 to a label at 1 gets
    // -2.
    for (auto [at, label] : m_fixups) words[at] = VM_PatchBranch(words[at], m_labels[label] - at);
    return words;
}

std::string EngineName(const testing::TestParamInfo<bool>& info) { return info.param ? "PlainLoop" : "Decoded"; }

void VMTest::SetUp()
{
    g_ScriptEngine.vm.g_VMPlainLoopOnly = GetParam();
    Variable_Global_Init();
    // With errors suppressed, a failing block returns to Run(), which picks up the message.
    g_fSuppressErrors = true;
    option_variableerrors = false;
    g_ScriptEngine.vm.g_fVMTrace = false;
    MinimalResource_Clear();
    MinimalResource_Add(eMinimalResource::Object, "obj_a");
    MinimalResource_Add(eMinimalResource::Object, "obj_b");
    m_room = std::make_unique<TestRoom>(100001);
    self = m_room->Add(0);
    other = m_room->Add(1);
}

void VMTest::TearDown()
{
    // Takes the instances with it, so the two pointers are cleared next.
    m_room.reset();
    self = other = nullptr;
    g_InstanceChangeArray.clear();
    for (RValue& slot : g_ScriptEngine.arguments.Argument) slot.Free();
    g_ArgumentCount = 0;
    g_fSuppressErrors = false;
    g_ScriptEngine.vm.g_VMPlainLoopOnly = false;
    // Must come before m_scriptWords is cleared, because the scripts' buffers were built over
    // those words.
    Script_Free();
    m_scriptWords.clear();
    Visits().clear();
    g_ScriptEngine.vm.g_fVMTrace = false;
    MinimalResource_Clear();
}

void VMTest::Run(const Asm& code, VMRun* run, CInstance* s, CInstance* o)
{
    // Declared before block so that it is destroyed after it: the block's VMBuffer is built over
    // these words.
    std::vector<uint32_t> words = code.Words();
    CCode block("", false);
    block.m_pVM = new VMBuffer(static_cast<int>(words.size() * 4), words.data());
    block.m_pName = KVStrDup("test");
    ConsoleCapture capture;
    run->status = Code_Execute(s ? s : self, o ? o : other, &block, &run->value);
    run->error = run->status == ExecStatus::Error;
    // The text is copied only after an error, so a message left by an earlier run is not taken for
    // this one's.
    run->message = run->error && Code_Error_String ? Code_Error_String : "";
    run->output = capture.Text();
}

int VMTest::Var(const char* name) { return Variable_FindName(name); }

VMTest::Value VMTest::Get(CInstance* inst, int id, int index)
{
    RValue v;
    // The result is not checked: for an absent variable v keeps its default, which reads as real
    // 0.
    inst->m_variables.GetVar(id, index, &v);
    Value out;
    out.isString = v.IsString();
    out.real = v.GetReal();
    // Copied into a std::string, since the value's own text goes with Free().
    out.text = v.GetString() ? v.GetString() : "";
    v.Free();
    return out;
}

void VMTest::Set(CInstance* inst, int id, double value, int index)
{
    RValue v(value);
    inst->m_variables.SetVar(id, index, &v);
}

void VMTest::SetText(CInstance* inst, int id, const char* text)
{
    RValue v = RValue::String(text);
    inst->m_variables.SetVar(id, 0, &v);
    v.Free();
}

int VMTest::AddScript(const char* name, const Asm& code)
{
    // Kept in a deque, whose push_back leaves existing elements in place, so words handed to
    // earlier scripts stay valid until TearDown().
    m_scriptWords.push_back(code.Words());
    std::vector<uint32_t>& words = m_scriptWords.back();
    const int n = g_ScriptEngine.scripts.Script_Main_number;
    MemoryManager::SetLength(&g_ScriptEngine.scripts.Script_Main_items.items, sizeof(CScript*) * (n + 1), __FILE__,
                             __LINE__);
    MemoryManager::SetLength(&g_ScriptEngine.scripts.Script_Main_names, sizeof(char*) * (n + 1), __FILE__, __LINE__);
    // The table keeps its length in two fields, which must agree. Both arrays have been grown to n
    // + 1 before either is raised.
    g_ScriptEngine.scripts.Script_Main_items.count = g_ScriptEngine.scripts.Script_Main_number = n + 1;
    CScript* script = new CScript(name);
    script->m_pCode = new CCode("", false);
    script->m_pCode->m_pVM = new VMBuffer(static_cast<int>(words.size() * 4), words.data());
    script->m_pCode->m_pName = KVStrDup(name);
    g_ScriptEngine.scripts.Script_Main_items.items[n] = script;
    g_ScriptEngine.scripts.Script_Main_names[n] = KVStrDup(name);
    // Script calls are numbered from 100000, so the script in slot 2 is called as 100002.
    return 100000 + n;
}

namespace {

bool GetArgument(CInstance*, int index, RValue* out)
{
    // An index outside the slots reads slot 0 instead of failing.
    if (index < 0 || index >= ARGUMENT_SLOTS) index = 0;
    GetVariable(out, &g_ScriptEngine.arguments.Argument[index]);
    return true;
}

bool GetArgumentCount(CInstance*, int, RValue* out)
{
    out->SetReal(g_ArgumentCount);
    return true;
}

void F_Visit(RValue&, CInstance* self, CInstance*, int, RValue*)
{
    // Each id is followed by a space, so visits by self and then other leave "100001 100002 ". A
    // missing instance is logged as 0.
    VMTest::Visits() += std::to_string(self ? self->i_id : 0) + " ";
}

// Reals lose their fraction and a null string adds nothing, so "a" and 2.7 give "a,2".
void F_Join(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    std::string joined;
    for (int i = 0; i < argc; ++i) {
        if (i) joined += ",";
        if (args[i].IsString())
            joined += args[i].GetString() ? args[i].GetString() : "";
        else
            joined += std::to_string(static_cast<int>(args[i].real));
    }
    result.SetString(joined.c_str());
}

}  // namespace

// Registered on first use, and again when a game load rebuilt the registry.
static int TestFunction(const char* name, TRoutine routine, int argc)
{
    int index = -1;
    // The routine has to match as well as the name, so an entry of the same name with another
    // routine is not reused.
    if (Code_Function_Find(name, &index) && g_ScriptEngine.functions.the_functions[index].f_routine == routine)
        return index;
    Function_Add(name, routine, argc);
    // Relies on Function_Add() having appended the routine as the last entry.
    return g_ScriptEngine.functions.the_numb - 1;
}

int VMTest::JoinFunction() { return TestFunction("vm_test_join", F_Join, -1); }

namespace {

// The slot of a test's built-in variable, registered when the table lacks it: a test that
// empties the built-in table in the same process takes it away, so no slot is kept.
int TestVariable(const char* name, TGetVarRoutine get)
{
    int slot = Variable_BuiltIn_Find(name);
    if (slot < 0) {
        Variable_BuiltIn_Add(name, get, nullptr, false);
        slot = Variable_BuiltIn_Find(name);
    }
    return slot;
}

}  // namespace

int VMTest::ArgumentVariable() { return TestVariable("vm_test_argument", GetArgument); }

int VMTest::ArgumentCountVariable() { return TestVariable("vm_test_argument_count", GetArgumentCount); }

int VMTest::VisitFunction() { return TestFunction("vm_test_visit", F_Visit, 0); }

// The log is one string for the whole process, created on first use, which is why TearDown()
// empties it.
std::string& VMTest::Visits()
{
    static std::string log;
    return log;
}
