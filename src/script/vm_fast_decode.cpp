// The fast path's decoder: each instruction of a block gets the handler of
// its kind (Decode), then the fused runs of vm_fast_runs.h are looked for,
// row by row, and the first instruction of each run found gets the run's
// handler (FindRuns). Every instruction keeps its own handler too, which the
// run's handler falls back to.
#include <cstring>
#include <vector>

#include "script/engine_state.h"
#include "script/function_registry.h"
#include "script/variable_registry.h"
#include "script/vm_fast_code.h"
#include "script/vm_fast_runs.h"

namespace vm::fast {
namespace {

// ---- One instruction -------------------------------------------------------

// The arithmetic handler of a pair of stack types (variable, double, int), or
// -1 for any other pair.
int PairIndex(int left, int right)
{
    auto slot = [](int t) { return t == eVM_Variable ? 0 : t == eVM_Double ? 1 : t == eVM_Int ? 2 : -1; };
    static const int kOrder[3][3] = {{0, 3, 1}, {4, 5, 6}, {2, 7, 8}};  // VV VD VI / DV DD DI / IV ID II
    int l = slot(left), r = slot(right);
    return l < 0 || r < 0 ? -1 : kOrder[l][r];
}

// The first pair handler of an arithmetic instruction, -1 for the others.
int ArithBase(uint32_t opcode)
{
    switch (opcode) {
#define FAST_ARITH_BASE(X, NAME)                                                                                       \
    case eVM_##NAME: return F_##NAME##_VV;
        FAST_ARITH(FAST_ARITH_BASE, _)
#undef FAST_ARITH_BASE
    default: return -1;
    }
}

bool IsUserVariable(int id) { return id >= USER_VARIABLE_BASE; }

// The scope (VarKind) a constant selector names among the scoped handlers,
// -1 for the others.
int ScopeOf(int selector)
{
    switch (selector) {
    case eVM_Local: return kVarLocal;
    case eVM_Self: return kVarSelf;
    case eVM_Global: return kVarGlobal;
    case eVM_Unqualified: return kVarUnqualified;
    default: return -1;
    }
}

// The slot a built-in variable named argument0 ... argument15 reads (their
// getters read exactly those slots), -1 for any other.
int ArgumentSlotOf(int id)
{
    const char* name = g_ScriptEngine.variables.builtin_variables[id].name;
    if (!name || std::strncmp(name, "argument", 8) != 0) return -1;
    const char* digits = name + 8;
    if (!*digits || (digits[1] && digits[2])) return -1;
    int slot = 0;
    for (const char* c = digits; *c; ++c) {
        if (*c < '0' || *c > '9') return -1;
        slot = slot * 10 + (*c - '0');
    }
    return (slot < ARGUMENT_SLOTS && !(digits[0] == '0' && digits[1])) ? slot : -1;
}

// Where a slot's record lies among the call's records, in bytes (FInsn::slot of a slotted local).
int SlotOffset(int slot) { return slot * static_cast<int>(sizeof(RVariable)); }

// The scope of a scoped push or pop: a local variable in its slot when it gets one.
int ScopeWithSlot(VMFastCode* fc, FInsn& f, int kind)
{
    if (kind != kVarLocal) return kind;
    const int slot = fc->SlotFor(f.id);
    if (slot < 0) return kVarLocal;
    f.slot = SlotOffset(slot);
    return kVarSlot;
}

// Picks the handler of one instruction and fills its operands.
int Decode(VMFastCode* fc, FInsn& f, const uint32_t* operand)
{
    const uint32_t w = f.word, op = VM_Opcode(w), t1 = VM_Type1(w), t2 = VM_Type2(w);
    switch (op) {
    case eVM_Push:
        switch (t1) {
        case eVM_None:
            f.a.bits = static_cast<uint32_t>(VM_Immediate(w));
            f.constant = VM_Immediate(w);
            return F_Push4;
        case eVM_Int:
            f.constant = static_cast<int32_t>(operand[0]);
            f.a.bits = operand[0];
            return F_Push4;
        case eVM_Float:
        case eVM_Bool: f.a.bits = operand[0]; return F_Push4;
        case eVM_Double:
        case eVM_Long: std::memcpy(&f.a.bits, operand, 8); return F_Push8;
        case eVM_String: f.a.text = VM_ConstantString(static_cast<int>(operand[0])); return F_PushText;
        case eVM_Variable: {
            const uint32_t v = operand[0];
            f.id = VM_VarId(v);
            f.constant = static_cast<int32_t>(v);
            if (!(v & VM_VAR_IMMEDIATE)) return IsUserVariable(f.id) ? F_PushAtStack : F_Generic;
            const bool indexed = !(v & VM_VAR_NO_INDEX);
            f.sel = VM_Immediate(w) + ((v & VM_VAR_ADD_100000) ? USER_VARIABLE_BASE : 0);
            if (!IsUserVariable(f.id)) {
                if (indexed) return F_Generic;
                if ((f.sel == eVM_Self || f.sel == eVM_Unqualified) && f.id >= 0 &&
                    f.id < g_ScriptEngine.variables.builtin_numb &&
                    g_ScriptEngine.variables.builtin_variables[f.id].f_getroutine) {
                    f.a.getter = g_ScriptEngine.variables.builtin_variables[f.id].f_getroutine;
                    const int argument = ArgumentSlotOf(f.id);
                    f.slot = argument * static_cast<int>(sizeof(RValue));  // where it lies in the slots, in bytes
                    return argument >= 0 ? F_PushArgument : F_PushBuiltIn;
                }
                return F_PushVariable;
            }
            const int kind = ScopeOf(f.sel);
            if (kind < 0) return indexed ? F_Generic : F_PushVariable;
            return (indexed ? F_PushLocalAt : F_PushLocal) + ScopeWithSlot(fc, f, kind);
        }
        default: return F_Generic;
        }
    case eVM_Pop: {
        if (t1 != eVM_Variable || t2 == eVM_Float || t2 > eVM_String) return F_Generic;
        const uint32_t v = operand[0];
        f.id = VM_VarId(v);
        f.constant = static_cast<int32_t>(v);
        if (!(v & VM_VAR_IMMEDIATE)) return IsUserVariable(f.id) ? F_PopAtStack : F_Generic;
        const bool indexed = !(v & VM_VAR_NO_INDEX);
        f.sel = VM_Immediate(w) + ((v & VM_VAR_ADD_100000) ? USER_VARIABLE_BASE : 0);
        const int kind = IsUserVariable(f.id) ? ScopeOf(f.sel) : -1;
        if (kind < 0) return indexed ? F_Generic : F_PopVariable;
        return (indexed ? F_PopLocalAt : F_PopLocal) + ScopeWithSlot(fc, f, kind);
    }
    case eVM_B: return F_B;
    case eVM_PopEnv: return w == VM_POPENV_BREAK_OUT ? F_Generic : F_PopEnv;
    case eVM_Bt: return F_Bt;
    case eVM_Bf: return F_Bf;
    case eVM_PopZ:
        switch (t1) {
        case eVM_Float:
        case eVM_Int:
        case eVM_Bool: return F_PopZ4;
        case eVM_Double:
        case eVM_Long: return F_PopZ8;
        case eVM_Variable: return F_PopZV;
        default: return F_Generic;
        }
    case eVM_Dup: return (VM_TypeByte(w) == eVM_Int && VM_Count(w) == 0) ? F_DupI : F_Generic;
    case eVM_Conv:
        switch (VM_TypeByte(w)) {
        case eVM_Int | (eVM_Variable << 4): return F_ConvIV;
        case eVM_Double | (eVM_Variable << 4): return F_ConvDV;
        case eVM_Bool | (eVM_Variable << 4): return F_ConvBV;
        case eVM_Variable | (eVM_Bool << 4): return F_ConvVB;
        case eVM_Variable | (eVM_Int << 4): return F_ConvVI;
        case eVM_Int | (eVM_Bool << 4): return F_ConvIB;
        case eVM_Double | (eVM_Bool << 4): return F_ConvDB;
        case eVM_Double | (eVM_Int << 4): return F_ConvDI;
        case eVM_String | (eVM_Variable << 4): return F_ConvSV;
        default: return F_Generic;
        }
    case eVM_Call:
        if (t1 != eVM_Int) return F_Generic;
        f.id = static_cast<int32_t>(operand[0]);
        f.constant = 16 * static_cast<int32_t>(VM_Count(w));  // the bytes of the arguments
        if (f.id >= 0 && f.id < CALLABLE_SCRIPT_BASE) return F_CallBuiltIn;
        if (f.id >= CALLABLE_SCRIPT_BASE && f.id < CALLABLE_EXTENSION_BASE && VM_Count(w) <= ARGUMENT_SLOTS) {
            f.id -= CALLABLE_SCRIPT_BASE;
            return F_CallScript;
        }
        return F_Generic;
    case eVM_Ret: return t1 == eVM_Variable ? F_Ret : F_Generic;  // the generator returns variables
    case eVM_SetLt:
    case eVM_SetLe:
    case eVM_SetEq:
    case eVM_SetNe:
    case eVM_SetGe:
    case eVM_SetGt: {
        int pair = PairIndex(t2, t1);
        f.sel = static_cast<int32_t>(op);
        return pair < 0 ? F_Generic : F_Set_VV + pair;
    }
    default: {
        int base = ArithBase(op), pair = PairIndex(t2, t1);
        return base < 0 || pair < 0 ? F_Generic : base + pair;
    }
    }
}

// The plain variable pushes and pops whose variable a fused instruction may read.
int VarKindOf(int kind)
{
    if (InScopes(kind, F_PushLocal)) return kind - F_PushLocal;
    if (kind == F_PushArgument) return kVarArgument;
    if (InScopes(kind, F_PopLocal)) return kind - F_PopLocal;
    return -1;
}

// Where a frame keeps the list of each of the first three kinds.
CVariableList* VMExec::*const kListField[3] = {&VMExec::locals, &VMExec::selfVars, &VMExec::globalVars};

// ---- Finding the runs ------------------------------------------------------

// What the search sees of a block being decoded.
struct Block {
    VMFastCode* fc;
    size_t n;                           // instructions, the end included
    std::vector<int> kinds;             // the handler each instruction starts (its own, or its run's)
    std::vector<int> plain;             // each instruction's own handler
    std::vector<bool> targeted;         // something branches to it
    std::vector<const Element*> runAt;  // the shape of the run found at each instruction, null for none
};

// An arithmetic handler of the pair (F_Add_VV, F_Add_VI) of some instruction of FAST_ARITH.
bool IsArith(int kind, int pair)
{
    const int d = kind - pair;
    return d >= 0 && d % kPairStride == 0 && d / kPairStride < kArithCount;
}
// Its instruction's place in FAST_ARITH.
int ArithFamily(int kind, int pair) { return (kind - pair) / kPairStride; }

// Whether the instruction at k is of the element's class (or starts its run).
bool IsA(const Element& e, const Block& b, size_t k)
{
    const int p = b.plain[k];
    const FInsn& f = b.fc->insns[k];
    const uint32_t w = f.word;
    const bool indexed = !(static_cast<uint32_t>(f.constant) & VM_VAR_NO_INDEX);
    switch (e.is) {
    case Is::VarPush: return InScopes(p, F_PushLocal) || p == F_PushArgument;
    case Is::SlotPush: return p == F_PushSlot;
    case Is::IntPush: return p == F_Push4 && (VM_Type1(w) == eVM_None || VM_Type1(w) == eVM_Int);
    case Is::TextPush: return p == F_PushText;
    case Is::ArithVV: return IsArith(p, F_Add_VV);
    case Is::ArithVI: return IsArith(p, F_Add_VI);
    case Is::TextAdd: return w == VM_Word(eVM_Add, eVM_String, eVM_Variable);
    case Is::VarStore: return InScopes(p, F_PopLocal) && VM_Type2(w) == eVM_Variable;
    case Is::SlotStore: return p == F_PopSlot && VM_Type2(w) == eVM_Variable;
    case Is::ConvVI: return p == F_ConvVI;
    case Is::ElementRead: return indexed && p == F_PushAtStack;
    case Is::ElementWrite: return indexed && p == F_PopAtStack && VM_Type2(w) == eVM_Variable;
    case Is::Compare: return p >= F_Set_VV && p <= F_Set_II;
    case Is::CompareVI: return p == F_SetBranch_VI;
    case Is::CompareVV: return p == F_SetBranch_VV;
    case Is::CondBranch: return p == F_Bt || p == F_Bf;
    case Is::Jump: return p == F_B;
    case Is::Ret: return p == F_Ret;
    case Is::ScriptCall: return p == F_CallScript;
    case Is::Run: return b.runAt[k] == e.run;
    }
    return false;
}

// Whether the row's shape stands at i, with nothing branching into it past
// its first instruction.
bool Matches(const Block& b, size_t i, const Element* shape, int elements)
{
    size_t k = i;
    for (int j = 0; j < elements; ++j) {
        if (k >= b.n || !IsA(shape[j], b, k)) return false;
        k += shape[j].length;
    }
    for (size_t q = i + 1; q < k; ++q)
        if (b.targeted[q]) return false;
    return true;
}

// A row's shape found at an instruction: its handler is chosen (and operands
// filled) by the row's Accept, which may still refuse it (-1).
struct Match {
    Block& b;
    size_t at;
    FInsn& operator[](int k) const { return b.fc->insns[at + k]; }
    int Plain(int k) const { return b.plain[at + k]; }
    int Kind(int k) const { return b.kinds[at + k]; }
    int Index(const FInsn& f) const { return static_cast<int>(&f - b.fc->insns.data()); }
    // Whether the variables at these places (-1 none) are all locals in slots, or all arguments.
    bool Slotted(int k, int l = -1) const
    {
        return (*this)[k].varKind == kVarSlot && (l < 0 || (*this)[l].varKind == kVarSlot);
    }
    bool Arguments(int k, int l = -1) const
    {
        return (*this)[k].varKind == kVarArgument && (l < 0 || (*this)[l].varKind == kVarArgument);
    }
    bool SameVariable(int k, int l) const
    {
        return (*this)[k].varKind == (*this)[l].varKind && (*this)[k].id == (*this)[l].id;
    }
};
typedef int (*Accept)(Match& m);

struct Row {
    const Element* shape;
    int elements;
    Accept accept;
};
template <class R>
constexpr Row RowOf(Accept accept)
{
    return {R::kShape, R::kElements, accept};
}

// Looks for the rows, in their order, at every instruction: the first that
// stands there and is accepted gives it its handler (a run found by an
// earlier search at the same place is replaced).
template <size_t N>
void FindRuns(Block& b, const Row (&rows)[N])
{
    for (size_t i = 0; i < b.n; ++i) {
        for (const Row& row : rows) {
            if (!Matches(b, i, row.shape, row.elements)) continue;
            Match m{b, i};
            const int kind = row.accept(m);
            if (kind < 0) continue;
            b.kinds[i] = kind;
            b.runAt[i] = row.shape;
            break;
        }
    }
}

// ---- What each row's handler is --------------------------------------------

int AcceptCompareAndBranch(Match& m)
{
    using R = CompareAndBranch;
    m[R::set].id = m.Plain(R::branch) == F_Bt ? 1 : 0;  // branch when the result is this
    return m.Plain(R::set) + (F_SetBranch_VV - F_Set_VV);
}

int AcceptConstantOperand(Match& m)
{
    using R = ConstantOperand;
    m[R::op].a.real = m[R::c].constant;  // for the handlers that add, subtract or multiply by it
    return F_AddConst + ArithFamily(m.Plain(R::op), F_Add_VI);
}

int AcceptConstantComparison(Match& m)
{
    using R = ConstantComparison;
    m[R::c].sel = m[R::set].sel;
    m[R::c].id = m[R::set].id;
    m[R::c].target = m[R::branch].target;
    return F_CompareConst;
}

// The run's selector, as the element's push or pop would take it from the
// stack; a local array gets its slot.
template <class R>
void ElementSelector(Match& m)
{
    FInsn& element = m[R::element];
    const bool add = static_cast<uint32_t>(element.constant) & VM_VAR_ADD_100000;
    m[R::selector].sel = m[R::selector].constant + (add ? USER_VARIABLE_BASE : 0);
    if (m[R::selector].sel != eVM_Local) return;
    const int slot = m.b.fc->SlotFor(element.id);
    if (slot < 0) return;
    element.slot = SlotOffset(slot);
    element.varKind = kVarSlot;
}

template <class R, bool Write>
int AcceptElement(Match& m)
{
    ElementSelector<R>(m);
    // a[j] with both the array and the index locals in slots
    if (m.Slotted(R::element, R::j)) return Write ? F_StoreElementSlot : F_ElementSlot;
    return Write ? F_StoreElementVar : F_ElementVar;
}

template <class R, bool Write>
int AcceptElementAt(Match& m)
{
    ElementSelector<R>(m);
    return Write ? F_StoreElementConst : F_ElementConst;
}

int AcceptAppendText(Match& m)
{
    using R = AppendText;
    return m.SameVariable(R::x, R::store) ? F_AppendConst : -1;
}

int AcceptAppendVariable(Match& m)
{
    using R = AppendVariable;
    return m.Plain(R::add) == F_Add_VV && m.SameVariable(R::x, R::store) ? F_AppendVar : -1;
}

int AcceptReturnArgumentSum(Match& m)
{
    using R = ReturnArgumentSum;
    if (m.Plain(R::add) != F_Add_VV || !m.Arguments(R::a, R::b)) return -1;
    return m[R::a].slot == 0 && m[R::b].slot == static_cast<int>(sizeof(RValue)) ? F_AddArg01Ret : F_AddArgRet;
}

// The handler of a fused operation of the kind (0 VarVar ... 5 ConstStore,
// as FUSED_OPS lists them) for the operator, over slotted locals, arguments
// or any variables.
enum Scope { kAny, kSlots, kArguments };
int Fused(int kind, int family, Scope scope)
{
    const int first = scope == kSlots ? F_AddSlotVarVar : scope == kArguments ? F_AddArgVarVar : F_AddVarVar;
    return first + family * kFusedStride + kind;
}

int AcceptOperandsStored(Match& m)
{
    using R = OperandsStored;
    return Fused(2, ArithFamily(m.Plain(R::op), F_Add_VV), m.Slotted(R::a, R::b) && m.Slotted(R::x) ? kSlots : kAny);
}

int AcceptOperands(Match& m)
{
    using R = Operands;
    return Fused(0, ArithFamily(m.Plain(R::op), F_Add_VV),
                 m.Slotted(R::a, R::b)     ? kSlots
                 : m.Arguments(R::a, R::b) ? kArguments
                                           : kAny);
}

int AcceptOperandConstantStored(Match& m)
{
    using R = OperandConstantStored;
    return Fused(3, ArithFamily(m.Plain(R::c + ConstantOperand::op), F_Add_VI), m.Slotted(R::a, R::x) ? kSlots : kAny);
}

int AcceptOperandConstant(Match& m)
{
    using R = OperandConstant;
    return Fused(1, ArithFamily(m.Plain(R::c + ConstantOperand::op), F_Add_VI),
                 m.Slotted(R::a)     ? kSlots
                 : m.Arguments(R::a) ? kArguments
                                     : kAny);
}

int AcceptResultStored(Match& m)
{
    using R = ResultStored;
    return Fused(4, ArithFamily(m.Plain(R::op), F_Add_VV), m.Slotted(R::x) ? kSlots : kAny);
}

int AcceptConstantResultStored(Match& m)
{
    using R = ConstantResultStored;
    return Fused(5, ArithFamily(m.Plain(R::c + ConstantOperand::op), F_Add_VI), m.Slotted(R::x) ? kSlots : kAny);
}

int AcceptReturnVariable(Match& m) { return m.Arguments(ReturnVariable::x) ? F_RetArg : F_RetVar; }

int AcceptReturnSum(Match& m) { return m.Plain(ReturnSum::add) == F_Add_VV ? F_AddRet : -1; }

int AcceptCompareWithConstant(Match& m)
{
    using R = CompareWithConstant;
    const FInsn& constant = m[R::compare + ConstantComparison::c];
    // Where each result goes (in the set's instruction), and the bounds that stand for c and the epsilon.
    FInsn& set = m[R::compare + ConstantComparison::set];
    FInsn* const after = &m[R::kLength];
    const bool onTrue = constant.id != 0;
    set.target = onTrue ? constant.target : after;
    set.otherwise = onTrue ? after : constant.target;
    FoldComparison(&m[0]);
    const int first = m.Slotted(R::a)     ? F_CompareSlotConstLt
                      : m.Arguments(R::a) ? F_CompareArgConstLt
                                          : F_CompareVarConstLt;
    return first + constant.sel - eVM_SetLt;
}

int AcceptCompareVariables(Match& m)
{
    return m.Slotted(CompareVariables::a, CompareVariables::b) ? F_CompareSlotSlot : F_CompareVarVar;
}

// A variable stored into a slotted local, the commonest store, skips the
// choice of how to take the value; a push of one, most often of a real,
// tries that first.
int AcceptStoreSlot(Match&) { return F_PopSlotV; }
int AcceptPushSlot(Match&) { return F_PushSlotReal; }

// The handler of an update form whose last operator is o (the store after it).
template <class R>
int Update(Match& m, int form)
{
    const int o = m.Plain(R::outer);
    const bool self = m[R::y].slot == m[R::x].slot;
    return form + (o == F_Add_VV ? 0 : o == F_Sub_VV ? 1 : 2) + (self ? 3 : 0);
}

int AcceptUpdateVV(Match& m) { return Update<UpdateVV>(m, F_UpdateSlotVVAdd); }
int AcceptUpdateVVC(Match& m) { return Update<UpdateVVC>(m, F_UpdateSlotVVCAdd); }
int AcceptUpdateVC(Match& m) { return Update<UpdateVC>(m, F_UpdateSlotVCAdd); }
int AcceptUpdateElement(Match& m)
{
    if (m.Kind(UpdateElement::element) != F_ElementSlot) return -1;
    return Update<UpdateElement>(m, F_UpdateSlotElementAdd);
}
// The handler of a[j] = b i c: i a multiplication (known when decoding), j the local b.
int AcceptStoreElementVC(Match& m)
{
    using R = StoreElementVC;
    if (m.Kind(R::element) != F_StoreElementSlot) return -1;
    const bool mul = VM_Opcode(m[R::c + ConstantOperand::op].word) == eVM_Mul;
    const bool same = m[R::element + WriteElement::j].slot == m[R::b].slot;
    return F_StoreElementSlotVCAny + (mul ? 2 : 0) + (same ? 1 : 0);
}

// The b and the comparison keep their own handlers for any other way into them.
int AcceptLoopStep(Match& m)
{
    using R = LoopStep;
    using Step = OperandConstantStored;
    const int kind = m.Kind(R::step);
    const bool add = kind == F_AddSlotVarConstStore, sub = kind == F_SubSlotVarConstStore;
    if (!add && !sub) return -1;
    // the comparison the b goes back to, of the local the step stores, which it reads (x = x + c)
    FInsn* const head = m[R::back].target;
    const int at = m.Index(*head);
    const int compare = m.b.kinds[at];
    if (head > &m[0] || compare < F_CompareSlotConstLt || compare > F_CompareSlotConstGt ||
        head->slot != m[R::step + Step::x].slot || m[R::step + Step::a].slot != m[R::step + Step::x].slot)
        return -1;
    // The comparison's constant as a real, and where each result goes.
    const FInsn& constant = head[CompareWithConstant::compare + ConstantComparison::c];
    FInsn* const body = head + CompareWithConstant::kLength;
    m[0].a.real = constant.constant;  // (and the step as a real in its operator's, AcceptConstantOperand)
    m[0].target = constant.id != 0 ? constant.target : body;
    m[0].otherwise = constant.id != 0 ? body : constant.target;
    return (add ? F_CompareStepAddConstLt : F_CompareStepSubConstLt) + (compare - F_CompareSlotConstLt);
}

int AcceptCallOfSlot(Match& m) { return VM_Count(m[CallOfSlot::call].word) == 1 ? F_CallSlots1 : -1; }
int AcceptCallOfSlots(Match& m) { return VM_Count(m[CallOfSlots::call].word) == 2 ? F_CallSlots2 : -1; }
int AcceptCallOfOperand(Match& m)
{
    if (VM_Count(m[CallOfOperand::call].word) != 1) return -1;
    const int kind = m.Kind(CallOfOperand::operand);
    return kind == F_AddArgVarConst ? F_CallArgAdd1 : kind == F_SubArgVarConst ? F_CallArgSub1 : -1;
}

// ---- The searches, in order: each may find runs of the ones before it ------

// A comparison followed by bt or bf: its own handler becomes the one that branches.
const Row kBranchingComparisons[] = {RowOf<CompareAndBranch>(AcceptCompareAndBranch)};
// An int constant pushed just before an operation on a variable goes into that operation.
const Row kConstantRuns[] = {
    RowOf<ConstantOperand>(AcceptConstantOperand),
    RowOf<ConstantComparison>(AcceptConstantComparison),
};
// Runs of variables: operands read from them, results stored into them.
const Row kVariableRuns[] = {
    RowOf<ReadElement>(AcceptElement<ReadElement, false>),
    RowOf<WriteElement>(AcceptElement<WriteElement, true>),
    RowOf<ReadElementAt>(AcceptElementAt<ReadElementAt, false>),
    RowOf<WriteElementAt>(AcceptElementAt<WriteElementAt, true>),
    RowOf<AppendText>(AcceptAppendText),
    RowOf<AppendVariable>(AcceptAppendVariable),
    RowOf<ReturnArgumentSum>(AcceptReturnArgumentSum),
    RowOf<OperandsStored>(AcceptOperandsStored),
    RowOf<Operands>(AcceptOperands),
    RowOf<OperandConstantStored>(AcceptOperandConstantStored),
    RowOf<OperandConstant>(AcceptOperandConstant),
    RowOf<ResultStored>(AcceptResultStored),
    RowOf<ConstantResultStored>(AcceptConstantResultStored),
    RowOf<ReturnVariable>(AcceptReturnVariable),
    RowOf<ReturnSum>(AcceptReturnSum),
    RowOf<CompareWithConstant>(AcceptCompareWithConstant),
    RowOf<CompareVariables>(AcceptCompareVariables),
    RowOf<StoreSlot>(AcceptStoreSlot),
    RowOf<PushSlot>(AcceptPushSlot),
};
// Expressions over slotted locals.
const Row kExpressions[] = {
    RowOf<UpdateVV>(AcceptUpdateVV),
    RowOf<UpdateVVC>(AcceptUpdateVVC),
    RowOf<UpdateVC>(AcceptUpdateVC),
    RowOf<UpdateElement>(AcceptUpdateElement),
    RowOf<StoreElementVC>(AcceptStoreElementVC),
};
const Row kLoopSteps[] = {RowOf<LoopStep>(AcceptLoopStep)};
const Row kCallsOfSlots[] = {RowOf<CallOfSlot>(AcceptCallOfSlot), RowOf<CallOfSlots>(AcceptCallOfSlots),
                             RowOf<CallOfOperand>(AcceptCallOfOperand)};

// Whether any word of the code, read as an instruction (a jump may land
// anywhere, and the plain loop follows it), pushes or pops a variable
// through the local selector or through a selector taken from the stack. A
// breakpoint word counts as one: it stands for a word not seen here.
bool ReachesLocals(const VMBuffer* code)
{
    const int words = code->m_size / 4;
    for (int at = 0; at < words; ++at) {
        const uint32_t w = code->m_pBuffer[at], op = VM_Opcode(w), t1 = VM_Type1(w);
        if (op == eVM_Break && VM_Count(w) == 0) return true;
        const bool variable =
            (op == eVM_Push && t1 == eVM_Variable) || (op == eVM_Pop && (t1 == eVM_Variable || t1 == eVM_Int));
        if (!variable) continue;
        if (at + 1 >= words) return true;
        const uint32_t v = code->m_pBuffer[at + 1];
        if (!(v & VM_VAR_IMMEDIATE)) return true;
        if (VM_Immediate(w) + ((v & VM_VAR_ADD_100000) ? USER_VARIABLE_BASE : 0) == eVM_Local) return true;
    }
    return false;
}

}  // namespace

VMFastCode* Translate(const VMBuffer* code, const void* const* labels)
{
    auto* fc = new VMFastCode;
    fc->builtinGeneration = g_ScriptEngine.variables.g_builtinVariablesGeneration;
    const int words = code->m_size / 4;
    fc->size = words * 4;
    fc->byWord.assign(words + 1, -1);
    Block b{fc, 0, {}, {}, {}, {}};
    for (int at = 0; at < words;) {
        FInsn f{};
        f.word = code->m_pBuffer[at];
        f.pos = at * 4;
        const int operandWords = VM_OperandSize(f.word) / 4;
        if (at + 1 + operandWords > words) break;  // cut short by the end: the end comes first
        f.next = f.pos + 4 + 4 * operandWords;
        b.kinds.push_back(Decode(fc, f, code->m_pBuffer + at + 1));
        fc->byWord[at] = static_cast<int32_t>(fc->insns.size());
        fc->insns.push_back(f);
        at += 1 + operandWords;
    }
    FInsn end{};
    end.pos = end.next = fc->size;
    b.kinds.push_back(F_End);
    fc->insns.push_back(end);
    b.n = fc->insns.size();
    // Branch targets; a target that is no instruction start leaves the branch
    // to ExecuteInstruction (the frame then continues in the plain loop).
    b.targeted.assign(b.n, false);
    for (size_t i = 0; i < b.n; ++i) {
        FInsn& f = fc->insns[i];
        const uint32_t op = VM_Opcode(f.word);
        int& kind = b.kinds[i];
        if (kind == F_End || !VM_IsBranch(op)) continue;
        const int64_t target = int64_t(f.pos) + 4 * int64_t(VM_BranchDistance(f.word));
        FInsn* t = (target >= 0 && target <= fc->size) ? fc->At(static_cast<int>(target)) : nullptr;
        if (t) b.targeted[t - fc->insns.data()] = true;
        if (kind == F_B || kind == F_Bt || kind == F_Bf || kind == F_PopEnv) {
            if (t)
                f.target = t;
            else
                kind = F_Generic;
        }
        // A conditional branch back closes a loop (do ... until): it runs the
        // plain way, which passes the stop check of resync, and is not fused.
        if ((kind == F_Bt || kind == F_Bf) && t && t <= &f) kind = F_Generic;
    }
    b.runAt.assign(b.n, nullptr);
    b.plain = b.kinds;
    FindRuns(b, kBranchingComparisons);
    b.plain = b.kinds;
    FindRuns(b, kConstantRuns);
    for (size_t i = 0; i < b.n; ++i) {
        FInsn& f = fc->insns[i];
        f.plain = labels[b.plain[i]];
        f.plainKind = b.plain[i];
        f.handler = Handler(VM_Opcode(f.word));
        f.varKind = VarKindOf(b.plain[i]);
        if (f.varKind >= 0 && f.varKind <= kVarGlobal) f.list = kListField[f.varKind];
    }
    FindRuns(b, kVariableRuns);
    FindRuns(b, kExpressions);
    FindRuns(b, kLoopSteps);
    FindRuns(b, kCallsOfSlots);
    for (size_t i = 0; i < b.n; ++i) {
        fc->insns[i].op = labels[b.kinds[i]];
        if (b.kinds[i] == F_CallScript) {
            if (VM_Count(fc->insns[i].word) == 1) fc->insns[i].op = labels[F_CallScript1];
            FInsn* const after = &fc->insns[i + 1];
            fc->insns[i].target = reinterpret_cast<FInsn*>(reinterpret_cast<uintptr_t>(after) +
                                                           (b.kinds[i + 1] == F_PopSlotV ? kResultToSlot : 0));
        }
    }
    fc->slotCount = static_cast<int>(fc->slotIds.size());
    fc->noLocals = fc->slotCount == 0 && !ReachesLocals(code);  // a decoded call relies on both
    return fc;
}

}  // namespace vm::fast
