// The bytecode generator: syntax tree to instruction words.
#include "script/codegen.h"

#include <cmath>
#include <cstring>

#include "foundation/memory_manager.h"
#include "script/variable_registry.h"
#include "script/vm.h"

namespace {

// Casts to an integer and back to see whether anything was lost: 2.5 becomes 2, which differs, so
// it fails. The out value is written on success alone.
bool IsIntegral(double v, int64_t* out)
{
    // The limits lie just inside the 64-bit range, which keeps the cast below defined.
    if (!(v > -9.2e18 && v < 9.2e18)) return false;  // also false for NaN
    int64_t i = static_cast<int64_t>(v);
    if (static_cast<double>(i) != v) return false;
    *out = i;
    return true;
}

// A constant instance fits the word's signed immediate directly, or with the
// 100000 bias of bit 30; others are pushed as an int before the access.
bool EncodeInstance(int instance, uint32_t* flags, int* immediate)
{
    if (instance >= -32768 && instance <= 32767) {
        *flags = VM_VAR_IMMEDIATE;
        *immediate = instance;
        return true;
    }
    // Instance 100005 is stored as immediate 5 with both flags; the largest that fits this way is
    // 132767.
    if (instance >= 100000 && instance - 100000 <= 32767) {
        *flags = VM_VAR_IMMEDIATE | VM_VAR_ADD_100000;
        *immediate = instance - 100000;
        return true;
    }
    return false;
}

eVM_Instruction BinaryInstruction(int op)
{
    // An assignment token inside an expression is an equality test. Logical and bitwise operators
    // share an instruction and differ by the operand types that BinaryTypeCoercion has prepared.
    switch (op) {
    case TK_ASSIGN:
    case TK_EQUAL: return eVM_SetEq;
    case TK_LESS: return eVM_SetLt;
    case TK_LESS_EQUAL: return eVM_SetLe;
    case TK_NOT_EQUAL: return eVM_SetNe;
    case TK_GREATER_EQUAL: return eVM_SetGe;
    case TK_GREATER: return eVM_SetGt;
    case TK_AND:
    case TK_BIT_AND: return eVM_And;
    case TK_OR:
    case TK_BIT_OR: return eVM_Or;
    case TK_XOR:
    case TK_BIT_XOR: return eVM_Xor;
    case TK_PLUS: return eVM_Add;
    case TK_MINUS: return eVM_Sub;
    case TK_TIMES: return eVM_Mul;
    case TK_DIVIDE: return eVM_Div;
    case TK_DIV: return eVM_Rem;
    case TK_MOD: return eVM_Mod;
    case TK_SHIFT_LEFT: return eVM_Shl;
    default: return eVM_Shr;
    }
}

// The range test depends on the order of the token values, so renumbering the comparison tokens
// affects it.
bool IsComparison(int op) { return op == TK_ASSIGN || (op >= TK_LESS && op <= TK_GREATER); }

}  // namespace

// Width in bytes of a value of the type. CompileBinary compares these widths to choose the result
// type, so a variable (16) wins over a double (8).
int TypeSize(int type)
{
    switch (type) {
    case eVM_Double:
    case eVM_Long: return 8;
    case eVM_Variable: return 16;
    case eVM_Float:
    case eVM_Int:
    case eVM_Bool:
    case eVM_String: return 4;
    default: return 0;
    }
}

// ---- Buffer, type stack, labels ---------------------------------------------

VMWriteBuffer::VMWriteBuffer(const uint32_t* words, size_t count)
{
    m_size = static_cast<int>(count * 4);
    // The buffer owns a copy of the words, which lets End clear the generator's vectors straight
    // after creating it.
    m_pBuffer = static_cast<uint32_t*>(MemoryManager::Alloc(count * 4, __FILE__, __LINE__, false));
    std::memcpy(m_pBuffer, words, count * 4);
}

VMWriteBuffer::~VMWriteBuffer() { MemoryManager::Free(m_pBuffer); }

void VMGenerator::Begin(int bytes, int)
{
    m_code.clear();
    // Converts bytes to words, so 1024 bytes reserve 256 words; a size below 4 bytes still
    // reserves 4 words.
    m_code.reserve(bytes / 4 > 0 ? bytes / 4 : 4);
    m_debug.clear();
    m_types.clear();
    m_maxDepth = 0;
    m_labels.clear();
    m_continue = m_break = nullptr;
    m_switchValues.clear();
    m_switchBase = 0;
}

// Hands the finished code and source map to the caller as new buffers. Without any code both come
// back null, and a map without entries is null too.
void VMGenerator::End(VMBuffer** out, VMBuffer** debug)
{
    if (out != nullptr) *out = m_code.empty() ? nullptr : new VMWriteBuffer(m_code.data(), m_code.size());
    if (debug != nullptr)
        *debug = m_code.empty() || m_debug.empty() ? nullptr : new VMWriteBuffer(m_debug.data(), m_debug.size());
    m_code.clear();
    m_debug.clear();
    m_labels.clear();
}

// Records where the next instruction comes from. m_debug is a flat list of pairs, bytecode offset
// then source position, so the last offset is the second element from the end.
void VMGenerator::MarkSource(int position)
{
    if (position < 0) return;
    const uint32_t offset = static_cast<uint32_t>(m_code.size() * 4);
    // Statements that begin at one offset (a block and its first statement): the
    // innermost names the code.
    if (!m_debug.empty() && m_debug[m_debug.size() - 2] == offset) {
        m_debug.back() = static_cast<uint32_t>(position);
        return;
    }
    // The last entry already names this position and stays in force until the next one, so no new
    // pair is needed.
    if (!m_debug.empty() && m_debug.back() == static_cast<uint32_t>(position)) return;
    m_debug.push_back(offset);
    m_debug.push_back(static_cast<uint32_t>(position));
}

// m_types models the types on the interpreter's stack while code is generated. Emitting an
// instruction does not update it, so the code that emits must push and pop here to match.
void VMGenerator::Push(eVM_Type type)
{
    m_types.push_back(type);
    if (static_cast<int>(m_types.size()) > m_maxDepth) m_maxDepth = static_cast<int>(m_types.size());
}

eVM_Type VMGenerator::Pop()
{
    // An empty model gives eVM_None instead of reading below the bottom.
    if (m_types.empty()) return eVM_None;
    eVM_Type t = m_types.back();
    m_types.pop_back();
    return t;
}

// Counts from the top, so 0 is the value pushed last; out of range gives eVM_None.
eVM_Type VMGenerator::Peek(int n) const
{
    if (n < 0 || n >= static_cast<int>(m_types.size())) return eVM_None;
    return m_types[m_types.size() - 1 - n];
}

void VMGenerator::AddVal(double v)
{
    uint32_t w[2];
    VM_SplitDouble(v, w);
    Add(w[0]);
    Add(w[1]);
}

void VMGenerator::AddVal(int64_t v)
{
    uint32_t w[2];
    VM_SplitLong(v, w);
    Add(w[0]);
    Add(w[1]);
}

// Appends the instruction word alone; operand words and the type model are left to the caller.
void VMGenerator::Emit(eVM_Instruction op, eVM_Type type1, eVM_Type type2, int immediate)
{
    Add(VM_Word(op, type1, type2, immediate));
}

void VMGenerator::EmitI(eVM_Instruction op, eVM_Type type, int32_t value)
{
    Add(VM_Word(op, type));
    AddVal(value);
}

// Branch distances are in words, measured from the branch's own word. A branch at byte 40 to a
// label placed at byte 16 gets (16 - 40) / 4 = -6.
void VMGenerator::EmitBranch(eVM_Instruction op, VMLabel* label)
{
    uint32_t offset = static_cast<uint32_t>(m_code.size() * 4);
    if (label->placed) {
        Add(VM_BranchWord(op, (static_cast<int32_t>(label->offset) - static_cast<int32_t>(offset)) / 4));
    } else {
        Add(VM_BranchWord(op, 0));
        // The target is not known yet, so the word holds distance 0 until MarkLabel fills it in. A
        // label that is branched to must therefore be marked later.
        label->fixups.push_back(offset);
    }
}

VMLabel* VMGenerator::DefineLabel(const char* name)
{
    // Callers hold this pointer while further labels are defined, so m_labels must be a container
    // that does not move its elements when it grows.
    m_labels.push_back(VMLabel{nullptr, name, 0, {}, false, 0});
    return &m_labels.back();
}

void VMGenerator::MarkLabel(VMLabel* label)
{
    label->offset = static_cast<uint32_t>(m_code.size() * 4);
    label->placed = true;
    // Resolves the forward branches recorded so far: one at byte 8 to a label at byte 32 gets
    // distance 6. Later branches see the label as placed and compute their distance directly.
    for (uint32_t at : label->fixups) {
        uint32_t& word = m_code[at / 4];
        word = VM_PatchBranch(word, (static_cast<int32_t>(label->offset) - static_cast<int32_t>(at)) / 4);
    }
    label->fixups.clear();
}

// Converts the top value and replaces its type in the model; nothing is emitted when the type
// already matches.
void VMGenerator::ConvertTo(eVM_Type type)
{
    eVM_Type top = Peek();
    if (top == type) return;
    Emit(eVM_Conv, top, type);
    Pop();
    Push(type);
}

// Makes the two labels the targets of break and continue and returns the previous ones, which the
// caller must give back to LeaveLoop after the body.
VMGenerator::LoopScope VMGenerator::EnterLoop(VMLabel* breakLabel, VMLabel* continueLabel)
{
    LoopScope saved{m_break, m_continue, m_switchBase};
    breakLabel->previous = m_break;
    continueLabel->previous = m_continue;
    m_break = breakLabel;
    m_continue = continueLabel;
    // Switches already open belong outside this loop; a continue must drop the values of those
    // opened after this point and no others.
    m_switchBase = m_switchValues.size();
    return saved;
}

void VMGenerator::LeaveLoop(const LoopScope& saved)
{
    m_break = saved.breakLabel;
    m_continue = saved.continueLabel;
    m_switchBase = saved.switchBase;
}

// ---- Entry points -----------------------------------------------------------

void VMGenerator::CompileProgram(RToken* root)
{
    if (root->kind == TK_BLOCK) CompileBlock(root);
}

void VMGenerator::CompilePrimaryExpression(RToken* root)
{
    CompileExpression(root);
    // Whatever the expression's own type, its result ends up on the stack as a variable.
    ConvertTo(eVM_Variable);
}

// ---- Expressions ------------------------------------------------------------

void VMGenerator::CompileExpression(RToken* node)
{
    switch (node->kind) {
    case TK_CONSTANT: CompileConstant(node->value); break;
    case TK_FUNCTION: CompileFunction(node); break;
    case TK_VARIABLE:
    case TK_VARIABLE_CONST: CompileVariable(node); break;
    case TK_UNARY: CompileUnary(node); break;
    case TK_BINARY: CompileBinary(node); break;
    default: break;
    }
}

void VMGenerator::CompileConstant(const RValue& value)
{
    if (value.kind == VALUE_STRING) {
        Emit(eVM_Push, eVM_String);
        // The instruction carries the number that VM_AddConstantString returns, not the text
        // itself.
        Add(VM_AddConstantString(value.GetString()));
        Push(eVM_String);
        return;
    }
    double v = value.real;
    int64_t i = 0;
    // Picks the shortest form that holds the value: 7 fits in the instruction word, 70000 takes an
    // int operand, 5000000000 a long, and 0.5 a double.
    if (!IsIntegral(v, &i)) {
        Emit(eVM_Push, eVM_Double);
        AddVal(v);
        Push(eVM_Double);
    } else if (i >= -32768 && i <= 32767) {
        Emit(eVM_Push, eVM_None, eVM_Double, static_cast<int>(i));
        Push(eVM_Int);
    } else if (i >= INT32_MIN && i <= INT32_MAX) {
        EmitI(eVM_Push, eVM_Int, static_cast<int32_t>(i));
        Push(eVM_Int);
    } else {
        Emit(eVM_Push, eVM_Long);
        AddVal(i);
        Push(eVM_Long);
    }
}

// Pushes the instance and index of a variable access (as needed) and gives
// the operand word and immediate of its push or pop.
void VMGenerator::CompileVariableAddress(RToken* node, uint32_t* operand, int* immediate)
{
    // The mask clears the upper bits so that the access flags can be combined with the id.
    uint32_t id = static_cast<uint32_t>(node->index) & VM_VAR_ID_MASK;
    *immediate = 0;
    if (node->kind == TK_VARIABLE_CONST) {
        uint32_t flags = 0;
        if (EncodeInstance(node->instance, &flags, immediate)) {
            *operand = id | VM_VAR_NO_INDEX | flags;
            return;
        }
        // Too large for the immediate: the selector goes on the stack.
        EmitI(eVM_Push, eVM_Int, node->instance);
        Pop();  // taken by the access itself
        *operand = id | VM_VAR_NO_INDEX;
        return;
    }
    CompileExpression(&node->items[0]);
    ConvertTo(eVM_Int);
    // The access takes the instance from the interpreter's stack, so the model drops it now
    // although the value is still there when the code runs.
    Pop();
    if (node->itemnumb <= 1) {
        *operand = id | VM_VAR_NO_INDEX;
        return;
    }
    CompileExpression(&node->items[1]);
    ConvertTo(eVM_Int);
    if (node->itemnumb > 2) {
        // Folds two indexes into one: [3, 5] becomes 3 * 32000 + 5 = 96005. The pushed 32000 is
        // consumed by the multiplication at once, so the model skips both.
        EmitI(eVM_Push, eVM_Int, 32000);
        Emit(eVM_Mul, eVM_Int, eVM_Int);
        CompileExpression(&node->items[2]);
        ConvertTo(eVM_Int);
        Pop();
        Emit(eVM_Add, eVM_Int, eVM_Int);
    }
    Pop();
    *operand = id;
}

void VMGenerator::CompileVariable(RToken* node)
{
    uint32_t operand = 0;
    int immediate = 0;
    // The address code leaves the instance and index, where needed, for the push, which replaces
    // them with the variable's value.
    CompileVariableAddress(node, &operand, &immediate);
    Emit(eVM_Push, eVM_Variable, eVM_Double, immediate);
    Add(operand);
    Push(eVM_Variable);
}

void VMGenerator::CompileFunction(RToken* node)
{
    // Arguments are compiled last to first, so the first one is on top of the stack at the call:
    // f(a, b) pushes b, then a.
    for (int i = node->itemnumb - 1; i >= 0; --i) {
        CompileExpression(&node->items[i]);
        ConvertTo(eVM_Variable);
    }
    Emit(eVM_Call, eVM_Int, eVM_Double, node->itemnumb);
    AddVal(static_cast<int32_t>(node->index));
    // The call replaces its arguments with one result, also when there are none.
    for (int i = 0; i < node->itemnumb; ++i) Pop();
    Push(eVM_Variable);
}

void VMGenerator::CompileUnary(RToken* node)
{
    CompileExpression(&node->items[0]);
    eVM_Type t = Peek();
    switch (node->index) {
    case TK_NOT:
        // Logical not needs a bool, because the same instruction on an int is the bitwise form.
        // Bools and strings pass through unconverted.
        if (t == eVM_Double || t == eVM_Float || t == eVM_Int || t == eVM_Long || t == eVM_Variable)
            ConvertTo(eVM_Bool);
        Emit(eVM_Not, Peek());
        break;
    case TK_BIT_NEGATE:
        // Ints and longs keep their width here; fractional and variable operands become ints
        // first.
        if (t == eVM_Double || t == eVM_Float || t == eVM_Variable) ConvertTo(eVM_Int);
        Emit(eVM_Not, Peek());
        break;
    case TK_MINUS: Emit(eVM_Neg, t); break;
    default: break;
    }
}

// Prepares the operand on top of the stack for the operator. Arithmetic just turns bools into
// ints, bitwise operators and shifts work on ints, logical ones on bools, and comparisons take the
// operand as it is.
void VMGenerator::BinaryTypeCoercion(int op)
{
    eVM_Type t = Peek();
    if (op >= TK_PLUS && op <= TK_MOD) {
        if (t == eVM_Bool) ConvertTo(eVM_Int);
    } else if (op == TK_BIT_OR || op == TK_BIT_AND || op == TK_BIT_XOR || op == TK_SHIFT_LEFT || op == TK_SHIFT_RIGHT) {
        if (t != eVM_Int) ConvertTo(eVM_Int);
    } else if (op == TK_AND || op == TK_OR || op == TK_XOR) {
        if (t != eVM_Bool) ConvertTo(eVM_Bool);
    }
}

// Both operands are always evaluated, for logical operators too: no branch skips the right side
// when the left decides the result.
void VMGenerator::CompileBinary(RToken* node)
{
    int op = node->index;
    CompileExpression(&node->items[0]);
    // Has to come before the second operand is compiled, since a conversion reaches the top value
    // alone.
    BinaryTypeCoercion(op);
    CompileExpression(&node->items[1]);
    BinaryTypeCoercion(op);
    eVM_Type right = Pop();
    eVM_Type left = Pop();
    Emit(BinaryInstruction(op), right, left);
    // Other results take the wider operand type, and the left one on a tie: int plus variable
    // gives a variable, since 16 is more than 4.
    if (IsComparison(op))
        Push(eVM_Bool);
    else
        Push(TypeSize(right) > TypeSize(left) ? right : left);
}

// ---- Statements -------------------------------------------------------------

void VMGenerator::CompilePop(RToken* target, eVM_Type type)
{
    uint32_t operand = 0;
    int immediate = 0;
    // The value to store is already on the stack, so any instance and index land above it.
    CompileVariableAddress(target, &operand, &immediate);
    Emit(eVM_Pop, eVM_Variable, type, immediate);
    Add(operand);
    Pop();  // the stored value
}

void VMGenerator::CompileAssign(RToken* node)
{
    RToken* target = &node->items[0];
    RToken* value = &node->items[1];
    int op = node->index;
    if (op == TK_ASSIGN) {
        CompileExpression(value);
        CompilePop(target, Peek());
        return;
    }
    // A compound assignment compiles the target's address twice, once to read and once to store. A
    // call inside an index, as in a[f()] += 1, therefore runs twice.
    CompileVariable(target);
    CompileExpression(value);
    eVM_Instruction instruction;
    if (op >= TK_ASSIGN_PLUS && op <= TK_ASSIGN_DIVIDE) {
        if (Peek() == eVM_Bool) ConvertTo(eVM_Int);
        instruction = op == TK_ASSIGN_PLUS    ? eVM_Add
                      : op == TK_ASSIGN_MINUS ? eVM_Sub
                      : op == TK_ASSIGN_TIMES ? eVM_Mul
                                              : eVM_Div;
    } else {
        // Bitwise forms accept ints and longs as they are and turn other types into ints.
        if (Peek() != eVM_Int && Peek() != eVM_Long) ConvertTo(eVM_Int);
        instruction = op == TK_ASSIGN_OR ? eVM_Or : op == TK_ASSIGN_AND ? eVM_And : eVM_Xor;
    }
    eVM_Type right = Pop();
    // Drops the target's old value, which lies below the right operand; the instruction replaces
    // both with one variable.
    Pop();
    Emit(instruction, right, eVM_Variable);
    Push(eVM_Variable);
    CompilePop(target, eVM_Variable);
}

void VMGenerator::CompileIf(RToken* node)
{
    VMLabel* end = DefineLabel("End");
    VMLabel* otherwise = DefineLabel("Else");
    CompileExpression(&node->items[0]);
    ConvertTo(eVM_Bool);
    Pop();
    // The branch consumes the condition. Without an else part its target is simply the code after
    // the body.
    EmitBranch(eVM_Bf, otherwise);
    CompileStatement(&node->items[1]);
    if (node->itemnumb > 2) {
        EmitBranch(eVM_B, end);
        MarkLabel(otherwise);
        CompileStatement(&node->items[2]);
    } else {
        MarkLabel(otherwise);
    }
    MarkLabel(end);
}

void VMGenerator::CompileWhile(RToken* node)
{
    VMLabel* end = DefineLabel("End");
    VMLabel* repeat = DefineLabel("Repeat");
    // Continue goes back to the condition, which shares its label with the top of the loop.
    LoopScope saved = EnterLoop(end, repeat);
    MarkLabel(repeat);
    CompileExpression(&node->items[0]);
    ConvertTo(eVM_Bool);
    Pop();
    EmitBranch(eVM_Bf, end);
    CompileStatement(&node->items[1]);
    EmitBranch(eVM_B, repeat);
    MarkLabel(end);
    LeaveLoop(saved);
}

void VMGenerator::CompileDo(RToken* node)
{
    VMLabel* end = DefineLabel("End");
    VMLabel* repeat = DefineLabel("Repeat");
    // Continue must reach the until test and not the start of the body, so the test has a label of
    // its own.
    VMLabel* test = DefineLabel("Repeat");
    LoopScope saved = EnterLoop(end, test);
    MarkLabel(repeat);
    CompileStatement(&node->items[0]);
    MarkLabel(test);
    MarkSource(node->items[1].position);  // the until test, after the body
    CompileExpression(&node->items[1]);
    ConvertTo(eVM_Bool);
    Pop();
    // Branches back on false, since the loop ends once the until condition holds.
    EmitBranch(eVM_Bf, repeat);
    MarkLabel(end);
    LeaveLoop(saved);
}

void VMGenerator::CompileFor(RToken* node)
{
    // Compiled before EnterLoop, so the initial statement is not yet part of the loop.
    CompileStatement(&node->items[0]);
    VMLabel* end = DefineLabel("End");
    VMLabel* repeat = DefineLabel("Repeat");
    VMLabel* start = DefineLabel("Start");
    LoopScope saved = EnterLoop(end, repeat);
    MarkLabel(start);
    CompileExpression(&node->items[1]);
    ConvertTo(eVM_Bool);
    Pop();
    EmitBranch(eVM_Bf, end);
    // Item 3 is the body and item 2 the step. The body is emitted first, and the repeat label sits
    // between them so that continue still performs the step.
    CompileStatement(&node->items[3]);
    MarkLabel(repeat);
    CompileStatement(&node->items[2]);
    EmitBranch(eVM_B, start);
    MarkLabel(end);
    LeaveLoop(saved);
}

// The remaining count stays on the interpreter's stack while the body runs. A count of 3 goes 3,
// 2, 1 and leaves the loop at 0.
void VMGenerator::CompileRepeat(RToken* node)
{
    CompileExpression(&node->items[0]);
    ConvertTo(eVM_Int);
    VMLabel* end = DefineLabel("End");
    VMLabel* repeat = DefineLabel("Repeat");
    VMLabel* next = DefineLabel("Repeat");
    // The test works on a copy and branches out when the count is 0 or less. The copy, the 0 and
    // the result are used up here, so the model is left alone.
    Emit(eVM_Dup, eVM_Int);
    EmitI(eVM_Push, eVM_Int, 0);
    Emit(eVM_SetLe, eVM_Int, eVM_Int);
    EmitBranch(eVM_Bt, end);
    LoopScope saved = EnterLoop(end, next);
    MarkLabel(repeat);
    CompileStatement(&node->items[1]);
    MarkLabel(next);
    EmitI(eVM_Push, eVM_Int, 1);
    Emit(eVM_Sub, eVM_Int, eVM_Int);
    Emit(eVM_Dup, eVM_Int);
    Emit(eVM_Conv, eVM_Int, eVM_Bool);
    EmitBranch(eVM_Bt, repeat);
    MarkLabel(end);
    // A skipped loop, a finished one and a break all arrive with the count still on the stack, so
    // a single drop after the end label serves them all.
    Emit(eVM_PopZ, eVM_Int);
    Pop();
    LeaveLoop(saved);
}

void VMGenerator::CompileWith(RToken* node)
{
    CompileExpression(&node->items[0]);
    ConvertTo(eVM_Int);
    // The instance selector is consumed by the instruction that enters the environment.
    Pop();
    VMLabel* end = DefineLabel("End");
    VMLabel* popEnv = DefineLabel("PopEnv");
    VMLabel* start = DefineLabel("Start");
    LoopScope saved = EnterLoop(end, popEnv);
    // Branches forward to the PopEnv instruction, which in turn branches back to the start of the
    // body; continue uses that same label.
    EmitBranch(eVM_PushEnv, popEnv);
    MarkLabel(start);
    CompileStatement(&node->items[1]);
    MarkLabel(popEnv);
    EmitBranch(eVM_PopEnv, start);
    // CompileBreak counts its uses of the label. Only a with that contains such a break needs the
    // extra word, and the normal way out branches around it.
    if (end->useCount >= 1) {
        VMLabel* cleanUp = DefineLabel("CleanUpEnd");
        EmitBranch(eVM_B, cleanUp);
        MarkLabel(end);
        Add(VM_POPENV_BREAK_OUT);
        MarkLabel(cleanUp);
    } else {
        MarkLabel(end);
    }
    LeaveLoop(saved);
}

void VMGenerator::CompileSwitch(RToken* node)
{
    CompileExpression(&node->items[0]);
    // Leaves the model, but the value itself stays on the interpreter's stack until the end of the
    // switch. m_switchValues keeps its type so that CompileContinue can drop it.
    eVM_Type t = Pop();
    VMLabel* end = DefineLabel("End");
    end->previous = m_break;
    VMLabel* savedBreak = m_break;
    // Just the break target changes; continue inside a switch still belongs to the enclosing loop.
    m_break = end;
    m_switchValues.push_back(t);

    std::vector<VMLabel*> labels;
    for (int i = 1; i < node->itemnumb; ++i) {
        RToken* child = &node->items[i];
        if (child->kind == TK_CASE || child->kind == TK_CASE_CONST) {
            // The comparison consumes its operands, so it gets a copy and the original remains for
            // the next case.
            Emit(eVM_Dup, t);
            Push(t);
            CompileExpression(&child->items[0]);
            eVM_Type caseType = Pop();
            Pop();
            Emit(eVM_SetEq, caseType, t);
            VMLabel* clause = DefineLabel("Switch Clause");
            labels.push_back(clause);
            EmitBranch(eVM_Bt, clause);
        } else if (child->kind == TK_DEFAULT) {
            VMLabel* clause = DefineLabel("Switch Default");
            labels.push_back(clause);
            EmitBranch(eVM_B, clause);
        }
    }
    EmitBranch(eVM_B, end);

    // The second pass emits the bodies in source order, so one falls through into the next. Labels
    // wait until a statement follows: for "case 1: case 2: x" both land on x. Those left at the
    // end are placed after the last body.
    size_t counted = 0, placed = 0;
    for (int i = 1; i < node->itemnumb; ++i) {
        RToken* child = &node->items[i];
        if (child->kind == TK_CASE || child->kind == TK_CASE_CONST || child->kind == TK_DEFAULT) {
            ++counted;
            continue;
        }
        while (placed < counted) MarkLabel(labels[placed++]);
        CompileStatement(child);
    }
    while (placed < counted) MarkLabel(labels[placed++]);
    MarkLabel(end);
    // A break, a finished last body and a switch without a match all come here with the value
    // still on the stack.
    Emit(eVM_PopZ, t);
    m_switchValues.pop_back();
    m_break = savedBreak;
}

// Has no effect outside a loop or switch. No switch value is dropped here, since the code at the
// switch's end label does that.
void VMGenerator::CompileBreak()
{
    if (m_break == nullptr) return;
    ++m_break->useCount;
    EmitBranch(eVM_B, m_break);
}

// With one switch open around the loop and two inside it, the list holds 3 and the base is 1, so
// two values are dropped, innermost first.
void VMGenerator::CompileContinue()
{
    if (m_continue == nullptr) return;
    // The values of the switches between here and the loop stay on the stack
    // while their bodies run: drop them before leaving for the loop's next pass.
    for (size_t i = m_switchValues.size(); i > m_switchBase; --i) Emit(eVM_PopZ, m_switchValues[i - 1]);
    EmitBranch(eVM_B, m_continue);
}

void VMGenerator::CompileExit() { Emit(eVM_Exit, eVM_Int); }

void VMGenerator::CompileReturn(RToken* node)
{
    CompileExpression(&node->items[0]);
    // Return hands back a variable whatever the expression's type, as the type in the instruction
    // says.
    ConvertTo(eVM_Variable);
    Emit(eVM_Ret, eVM_Variable);
    Pop();
}

void VMGenerator::CompileGlobalVar(RToken* node)
{
    // Takes effect during compilation: the names are declared and no instruction is emitted.
    for (int i = 0; i < node->itemnumb; ++i) Variable_Global_Declare(node->items[i].index);
}

void VMGenerator::CompileBlock(RToken* node)
{
    for (int i = 0; i < node->itemnumb; ++i) CompileStatement(&node->items[i]);
}

void VMGenerator::CompileStatement(RToken* node)
{
    // Marked before any code of the statement, so the offset is that of its first instruction.
    if (node->kind != TK_BLOCK) MarkSource(node->position);
    switch (node->kind) {
    case TK_FUNCTION:
        CompileFunction(node);
        // A call used as a statement still leaves its result, which has to be dropped to keep the
        // stack level.
        Emit(eVM_PopZ, Pop());
        break;
    case TK_ASSIGN: CompileAssign(node); break;
    case TK_IF: CompileIf(node); break;
    case TK_WHILE: CompileWhile(node); break;
    case TK_DO: CompileDo(node); break;
    case TK_FOR: CompileFor(node); break;
    case TK_REPEAT: CompileRepeat(node); break;
    case TK_WITH: CompileWith(node); break;
    case TK_SWITCH: CompileSwitch(node); break;
    case TK_EXIT: CompileExit(); break;
    case TK_BREAK: CompileBreak(); break;
    case TK_CONTINUE: CompileContinue(); break;
    case TK_RETURN: CompileReturn(node); break;
    case TK_GLOBALVAR: CompileGlobalVar(node); break;
    case TK_BLOCK: CompileBlock(node); break;
    default: break;
    }
}
