// The interpreter's fast path: each block's words are decoded once into an
// array of instructions that carry their handler's address and their operands
// ready to use (threaded code). The handlers work on the same value stack,
// call records and with loops as the plain loop, so any instruction they do
// not specialise runs through its own handler from the list of instructions
// (opcodes.h), and a frame can leave the fast path for the plain loop at any
// instruction.
#include "script/vm_fast.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/memory_manager.h"
#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "script/arguments.h"
#include "script/function_registry.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "script/vm_calls.h"
#include "script/vm_internal.h"
#include "script/vm_stack.h"

extern double g_TSLMathEpsilon;

bool g_VMPlainLoopOnly = false;
uint64_t g_VMCodeGeneration = 1;  // 0 is an empty call cache

using namespace vm;

#define ALWAYS_INLINE __attribute__((always_inline))

namespace {

// The arithmetic instructions the fast path computes itself, with the name
// of their kernel (ArithD and its kin).
#define FAST_ARITH(M, X) M(X, Add) M(X, Sub) M(X, Mul) M(X, Div) M(X, Rem) M(X, Mod)
// The scopes whose user variables a push or pop with a constant selector
// finds itself, in the order of VarKind.
#define FAST_SCOPES(M, X) M(X, Local) M(X, Self) M(X, Global) M(X, Unqualified) M(X, Slot)

// Handlers, in the order of the label table in RunFast. Every specialised
// handler stands for one instruction of the list and falls back to that
// instruction's own handler (Generic) for anything it does not cover.
enum FOp : uint16_t {
#define FAST_OPS(X)                                                                                                    \
    X(End)                                                                                                             \
    X(Generic)                                                                                                         \
    X(Push4)                                                                                                           \
    X(Push8)                                                                                                           \
    X(PushText)                                                                                                        \
    FAST_SCOPES(SCOPE_OPS_PUSH, X)                                                                                     \
    X(PushBuiltIn)                                                                                                     \
    X(PushArgument)                                                                                                    \
    X(PushVariable)                                                                                                    \
    FAST_SCOPES(SCOPE_OPS_PUSH_AT, X)                                                                                  \
    FAST_SCOPES(SCOPE_OPS_POP, X)                                                                                      \
    X(PopVariable)                                                                                                     \
    FAST_SCOPES(SCOPE_OPS_POP_AT, X)                                                                                   \
    X(PushAtStack)                                                                                                     \
    X(PopAtStack)                                                                                                      \
    X(AppendConst)                                                                                                     \
    X(AppendVar)                                                                                                       \
    X(ElementVar)                                                                                                      \
    X(ElementConst)                                                                                                    \
    X(StoreElementVar)                                                                                                 \
    X(StoreElementConst)                                                                                               \
    X(ElementSlot)                                                                                                     \
    X(StoreElementSlot)                                                                                                \
    FAST_ARITH(CONST_OP, X)                                                                                            \
    X(CompareConst)                                                                                                    \
    X(B)                                                                                                               \
    X(Bt)                                                                                                              \
    X(Bf)                                                                                                              \
    X(PopZ4)                                                                                                           \
    X(PopZ8)                                                                                                           \
    X(PopZV)                                                                                                           \
    X(DupI)                                                                                                            \
    X(ConvIV)                                                                                                          \
    X(ConvDV)                                                                                                          \
    X(ConvBV)                                                                                                          \
    X(ConvVB)                                                                                                          \
    X(ConvVI)                                                                                                          \
    X(ConvIB)                                                                                                          \
    X(ConvDB)                                                                                                          \
    X(ConvDI)                                                                                                          \
    X(ConvSV) X(CallBuiltIn) X(CallScript) X(Ret) FAST_ARITH(PAIR_OPS, X) PAIR_OPS(X, Set) PAIR_OPS(X, SetBranch)      \
        FAST_ARITH(FUSED_OPS, X) COMPARE_OPS(X, Var) X(CompareVarVar) FAST_ARITH(FUSED_SLOT_OPS, X)                    \
            COMPARE_OPS(X, Slot) X(CompareSlotSlot) X(PopSlotV) X(PushSlotReal) X(PopEnv) X(RetVar) X(CallSlots1)      \
                X(CallSlots2) FAST_ARITH(FUSED_ARG_OPS, X) COMPARE_OPS(X, Arg) COMPARE_OPS(X, StepAdd)                 \
                    COMPARE_OPS(X, StepSub) EXPRESSION_OPS(X) X(RetArg) X(AddRet) X(AddArgRet)
#define SCOPE_OPS_PUSH(X, SCOPE) X(Push##SCOPE)
#define SCOPE_OPS_PUSH_AT(X, SCOPE) X(Push##SCOPE##At)
#define SCOPE_OPS_POP(X, SCOPE) X(Pop##SCOPE)
#define SCOPE_OPS_POP_AT(X, SCOPE) X(Pop##SCOPE##At)
#define CONST_OP(X, NAME) X(NAME##Const)
// One handler per pair of stack types (variable, double, int).
#define PAIR_OPS(X, NAME)                                                                                              \
    X(NAME##_VV) X(NAME##_VI) X(NAME##_IV) X(NAME##_VD) X(NAME##_DV) X(NAME##_DD) X(NAME##_DI) X(NAME##_ID) X(NAME##_II)
// Operations that read their operands from variables or store their result
// into one: var op var, var op constant, each also followed by a store, and a
// plain variable op variable followed by a store.
#define FUSED_OPS(X, NAME)                                                                                             \
    X(NAME##VarVar) X(NAME##VarConst) X(NAME##VarVarStore) X(NAME##VarConstStore) X(NAME##Store) X(NAME##ConstStore)
// A variable (or slotted local) compared with an int constant and the branch
// on the result, one handler per comparison, in the order of the opcodes.
// The step of a counting loop (a slotted local plus or minus an int constant
// and the branch back to that local's comparison) runs the comparison too.
#define COMPARE_OPS(X, S)                                                                                              \
    X(Compare##S##ConstLt)                                                                                             \
    X(Compare##S##ConstLe) X(Compare##S##ConstEq) X(Compare##S##ConstNe) X(Compare##S##ConstGe) X(Compare##S##ConstGt)
// The same runs when every variable of the run is a local in its slot.
#define FUSED_SLOT_OPS(X, NAME)                                                                                        \
    X(NAME##SlotVarVar)                                                                                                \
    X(NAME##SlotVarConst) X(NAME##SlotVarVarStore) X(NAME##SlotVarConstStore) X(NAME##SlotStore) X(NAME##SlotConstStore)
// The same runs when every operand is an argument (argument0 ... argument15)
// and nothing is stored.
#define FUSED_ARG_OPS(X, NAME)                                                                                         \
    X(NAME##ArgVarVar)                                                                                                 \
    X(NAME##ArgVarConst) X(NAME##ArgVarVarStore) X(NAME##ArgVarConstStore) X(NAME##ArgStore) X(NAME##ArgConstStore)
// Expressions over slotted locals whose result goes into a slotted local or
// an element of a local array, each run one instruction (see FuseExpressions).
// The forms of x = y o ... come in three: o an addition, a subtraction, or
// any operator (read from its word).
#define EXPRESSION_OPS(X)                                                                                              \
    UPDATE_OPS(X, UpdateSlotVV)                                                                                        \
    UPDATE_OPS(X, UpdateSlotVC) UPDATE_OPS(X, UpdateSlotVVC) UPDATE_OPS(X, UpdateSlotElement) X(StoreElementSlotVC)
// Each also comes as x = x o ... (Self: y is the stored local).
#define UPDATE_OPS(X, FORM) X(FORM##Add) X(FORM##Sub) X(FORM##Any) X(FORM##AddSelf) X(FORM##SubSelf) X(FORM##AnySelf)
#define FAST_ENUM(name) F_##name,
    FAST_OPS(FAST_ENUM)
#undef FAST_ENUM
        F_Count
};

// One decoded instruction.
struct FInsn {
    const void* op;     // the handler's label (of the fused run it starts, if any)
    const void* plain;  // the label of this instruction's own handler
    uint32_t word;      // the instruction word
    int32_t pos;        // byte offset of the word
    int32_t next;       // byte offset of the next instruction
    int32_t id;         // variable id, callable index, count, or a branch's sense
    int32_t sel;        // instance selector, or the comparison's opcode
    int32_t constant;   // the int of a fused constant push
    union {
        uint64_t bits;          // a 4- or 8-byte constant
        RefString* text;        // a string constant
        TGetVarRoutine getter;  // a built-in variable's getter
        const CCode* code;      // a script call's callee, found last
        double real;            // the constant a loop step compares with (in its addition's: the step; in
                                // an arithmetic operator after an int constant: that constant; in the set
                                // and branch of a variable compared with one: the bounds, FoldComparison)
    } a;
    // A branch's target (also of a comparison that branches); for a script
    // call, where its return goes on: the next instruction, with kResultToSlot
    // added when that is a pop into a slotted local, which the return then
    // does itself.
    FInsn* target;
    // The variable this instruction found last, valid while its list keeps
    // the generation it had then; for a script call, the decoded form of the
    // callee it found last, valid while g_VMCodeGeneration is the same.
    union {
        RVariable* cacheVar;
        VMFastCode* callee;
        FInsn* otherwise;  // a loop step, or the set of a variable compared with a constant: where a false
                           // comparison goes (`target` where a true one does)
    };
    uint64_t cacheGeneration;  // of the list it was found in (unique to that list), or of the code, or (the
                               // set of a comparison with a constant) the bits of the epsilon of its bounds
    int32_t slot;              // a push of argument0 ... argument15: its slot's offset in bytes; a local's SlotOffset
    int32_t varKind;           // a plain variable push or pop: VarKind, else -1
    CVariableList* VMExec::*list;  // the frame's field holding the list (kVarLocal ... kVarGlobal)
    int32_t plainKind;             // the handler `plain` names (label addresses are not compared)
    VMHandler handler;             // the instruction's own handler (null for one that does nothing)
};

// The mark in a script call's return address (FInsn::target, VMCallRecord::resume)
// that its result goes into a slotted local (instructions are 8-aligned).
constexpr uintptr_t kResultToSlot = 1;

// Where a plain push or pop finds its variable: the first three in a list the
// frame points at, the unqualified ones in self's list unless globalvar
// declared them, a slotted local in the call's record of its slot, argument0
// ... argument15 in the argument slots.
enum VarKind : int32_t { kVarLocal, kVarSelf, kVarGlobal, kVarUnqualified, kVarSlot, kVarArgument };

// Where a frame keeps the list of each of the first three kinds.
CVariableList* VMExec::*const kListField[3] = {&VMExec::locals, &VMExec::selfVars, &VMExec::globalVars};

#define FAST_COUNT(X, NAME) +1
constexpr int kScopeCount = 0 FAST_SCOPES(FAST_COUNT, _);
constexpr int kArithCount = 0 FAST_ARITH(FAST_COUNT, _);
#undef FAST_COUNT
// Distances between the handlers of two neighbouring arithmetic instructions.
constexpr int kPairStride = F_Sub_VV - F_Add_VV, kFusedStride = F_SubVarVar - F_AddVarVar;
static_assert(F_SubSlotVarVar - F_AddSlotVarVar == kFusedStride && F_SubArgVarVar - F_AddArgVarVar == kFusedStride,
              "slot and argument runs in the order of the others");
static_assert(F_CompareVarConstGt - F_CompareVarConstLt == eVM_SetGt - eVM_SetLt &&
                  F_CompareSlotConstGt - F_CompareSlotConstLt == eVM_SetGt - eVM_SetLt &&
                  F_CompareArgConstGt - F_CompareArgConstLt == eVM_SetGt - eVM_SetLt &&
                  F_CompareStepAddConstGt - F_CompareStepAddConstLt == eVM_SetGt - eVM_SetLt &&
                  F_CompareStepSubConstLt - F_CompareStepAddConstLt == eVM_SetGt - eVM_SetLt + 1,
              "comparisons in the order of their opcodes");

// Whether a handler is one of the scoped pushes or pops of the first.
inline bool InScopes(int kind, int first) { return kind >= first && kind < first + kScopeCount; }

}  // namespace

struct VMFastCode {
    std::vector<FInsn> insns;      // the last one is the end of the code
    std::vector<int32_t> byWord;   // instruction index of each word, -1 inside an operand
    std::vector<int32_t> slotIds;  // the local variable of each slot
    int size = 0;
    int slotCount = 0;      // slotIds.size()
    bool noLocals = false;  // no word of the block can reach a local variable
    // The built-in variables' generation when the block was decoded: the
    // decoded argument pushes stand for the getters of then.
    uint64_t builtinGeneration = 0;

    // The slot given to a local variable, or -1.
    int FindSlot(int id) const
    {
        for (size_t k = 0; k < slotIds.size(); ++k)
            if (slotIds[k] == id) return static_cast<int>(k);
        return -1;
    }
    // The slot of a local variable, given on its first sight; -1 when the
    // slots are all given.
    int SlotFor(int id)
    {
        if (const int found = FindSlot(id); found >= 0) return found;
        if (slotIds.size() >= static_cast<size_t>(kMaxLocalSlots)) return -1;
        slotIds.push_back(id);
        return static_cast<int>(slotIds.size()) - 1;
    }

    FInsn* At(int pc)
    {
        if (pc == size) return &insns.back();
        if (pc < 0 || pc > size || pc % 4) return nullptr;
        int index = byWord[pc / 4];
        return index < 0 ? nullptr : &insns[index];
    }
};

namespace {

// ---- Decoding -------------------------------------------------------------

// The arithmetic handler of a pair of stack types (variable, double, int), or
// F_Generic for any other pair.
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
    case INSTANCE_LOCAL: return kVarLocal;
    case INSTANCE_SELF: return kVarSelf;
    case INSTANCE_GLOBAL: return kVarGlobal;
    case INSTANCE_UNQUALIFIED: return kVarUnqualified;
    default: return -1;
    }
}

// The slot a built-in variable named argument0 ... argument15 reads (their
// getters read exactly those slots), -1 for any other.
int ArgumentSlotOf(int id)
{
    const char* name = builtin_variables[id].name;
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

// ---- Comparisons with an int constant ----
// A comparison of l with c is CompareReals of the rounded difference l - c,
// which never decreases as l grows: for a fixed c and epsilon, the reals for
// which it holds are those up to a bound (<, <=), from a bound (>, >=),
// between two (==) or outside two (!=). Those bounds, found once by
// bisecting the ordered reals, stand for the subtraction and the epsilon:
// testing l against them gives what CompareReals gives for every real, and
// NaN, which no bound holds for, is false as the subtraction makes it. A
// decoded comparison keeps its bounds with the epsilon they were found for,
// and finds them again when math_set_epsilon has changed it.

// The bits of the epsilon now (a bound's record of its epsilon).
inline uint64_t EpsilonBits()
{
    uint64_t bits;
    std::memcpy(&bits, &g_TSLMathEpsilon, sizeof bits);
    return bits;
}

// The reals in their order as integers (-0 and 0 are one: both 0).
constexpr uint64_t kSignBit = uint64_t{1} << 63;
int64_t OrderOf(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return (bits & kSignBit) ? -static_cast<int64_t>(bits & ~kSignBit) : static_cast<int64_t>(bits);
}
double RealAtOrder(int64_t k)
{
    const uint64_t bits = k >= 0 ? static_cast<uint64_t>(k) : (static_cast<uint64_t>(-k) | kSignBit);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The greatest real a comparison holds for, given that it holds for every
// real below it (NaN when it holds for none); with Up, the least, given that
// it holds for every real above it.
template <bool Up, typename Holds>
double BoundOf(Holds holds)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    if (!holds(Up ? kInf : -kInf)) return std::numeric_limits<double>::quiet_NaN();
    if (holds(Up ? -kInf : kInf)) return Up ? -kInf : kInf;
    // It holds at one end of [lo, hi] and not at the other: halve until they meet.
    int64_t lo = OrderOf(-kInf), hi = OrderOf(kInf);
    while (static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) > 1) {
        const int64_t mid = lo + static_cast<int64_t>((static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo)) / 2);
        (holds(RealAtOrder(mid)) != Up ? lo : hi) = mid;
    }
    return RealAtOrder(Up ? hi : lo);
}

// The bounds of a decoded comparison of a variable with an int constant
// (`push` its first instruction: push, push c, set, branch), for the epsilon
// now: the first in the set's `a`, the second (== and !=) in the branch's.
__attribute__((noinline)) void FoldComparison(FInsn* push)
{
    const uint32_t op = static_cast<uint32_t>(push[1].sel);
    const double c = push[1].constant, eps = g_TSLMathEpsilon;
    auto below = [c, eps](double l) { return l - c < -eps; };
    auto above = [c, eps](double l) { return l - c > eps; };
    double first = 0, second = 0;
    switch (op) {
    case eVM_SetLt: first = BoundOf<false>(below); break;
    case eVM_SetLe: first = BoundOf<false>([c, eps](double l) { return l - c <= eps; }); break;
    case eVM_SetGt: first = BoundOf<true>(above); break;
    case eVM_SetGe: first = BoundOf<true>([c, eps](double l) { return l - c >= -eps; }); break;
    case eVM_SetEq:  // within eps both ways
        first = BoundOf<false>([c, eps](double l) { return l - c < eps; });
        second = BoundOf<true>([c, eps](double l) { return l - c > -eps; });
        break;
    default:  // beyond eps either way
        first = BoundOf<false>(below);
        second = BoundOf<true>(above);
        break;
    }
    push[2].a.real = first;
    push[3].a.real = second;
    push[2].cacheGeneration = EpsilonBits();
}

// Whether l passes the bounds of a comparison (`set` its set instruction).
template <uint32_t Op>
ALWAYS_INLINE inline bool WithinBounds(double l, const FInsn* set)
{
    switch (Op) {
    case eVM_SetLt:
    case eVM_SetLe: return l <= set[0].a.real;
    case eVM_SetGt:
    case eVM_SetGe: return l >= set[0].a.real;
    case eVM_SetEq: return l <= set[0].a.real && l >= set[1].a.real;
    default: return l <= set[0].a.real || l >= set[1].a.real;
    }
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
                if ((f.sel == INSTANCE_SELF || f.sel == INSTANCE_UNQUALIFIED) && f.id >= 0 && f.id < builtin_numb &&
                    builtin_variables[f.id].f_getroutine) {
                    f.a.getter = builtin_variables[f.id].f_getroutine;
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
        // A call with fewer arguments than the built-in takes gets them made up by CallBuiltIn.
        if (f.id >= 0 && f.id < CALLABLE_SCRIPT_BASE)
            return VM_BuiltInSlots(f.id, int(VM_Count(w))) > int(VM_Count(w)) ? F_Generic : F_CallBuiltIn;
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

// Runs of instructions that become one: operations whose operands are
// variables (or a variable and an int constant), and those whose result goes
// straight into a variable. Nothing may branch into the middle of a run.
void FuseVariables(VMFastCode* fc, std::vector<int>& kinds, const std::vector<int>& plain,
                   const std::vector<bool>& targeted)
{
    const size_t n = fc->insns.size();
    for (size_t i = 0; i < n; ++i) {
        fc->insns[i].varKind = VarKindOf(plain[i]);
        if (fc->insns[i].varKind >= 0 && fc->insns[i].varKind <= kVarGlobal)
            fc->insns[i].list = kListField[fc->insns[i].varKind];
    }
    auto isPush = [&](size_t i) { return i < n && (InScopes(plain[i], F_PushLocal) || plain[i] == F_PushArgument); };
    auto isStore = [&](size_t i) {
        return i < n && InScopes(plain[i], F_PopLocal) && VM_Type2(fc->insns[i].word) == eVM_Variable && !targeted[i];
    };
    auto free = [&](size_t from, size_t to) {
        for (size_t k = from; k <= to; ++k)
            if (k >= n || targeted[k]) return false;
        return true;
    };
    // Whether the variables of a run are all locals in slots (an index past
    // the end stands for no variable).
    auto slotted = [&](size_t a, size_t b) {
        return fc->insns[a].varKind == kVarSlot && (b >= n || fc->insns[b].varKind == kVarSlot);
    };
    // Whether the operands of a run are all arguments.
    auto arguments = [&](size_t a, size_t b) {
        return fc->insns[a].varKind == kVarArgument && (b >= n || fc->insns[b].varKind == kVarArgument);
    };
    for (size_t i = 0; i < n; ++i) {
        for (int f = 0; f < kArithCount; ++f) {
            const int vv = F_Add_VV + f * kPairStride, vc = F_AddConst + f;
            const int base = F_AddVarVar + f * kFusedStride, slots = F_AddSlotVarVar + f * kFusedStride;
            const int args = F_AddArgVarVar + f * kFusedStride;
            if (isPush(i) && isPush(i + 1) && i + 2 < n && plain[i + 2] == vv && free(i + 1, i + 2)) {
                const bool store = isStore(i + 3);
                const bool all = slotted(i, i + 1) && (!store || slotted(i + 3, n));
                kinds[i] = (all ? slots : !store && arguments(i, i + 1) ? args : base) + (store ? 2 : 0);
            } else if (isPush(i) && i + 2 < n && kinds[i + 1] == vc && free(i + 1, i + 2)) {
                const bool store = isStore(i + 3);
                kinds[i] = (slotted(i, store ? i + 3 : n) ? slots
                            : !store && arguments(i, n)   ? args
                                                          : base) +
                           (store ? 3 : 1);
            } else if (kinds[i] == vv && isStore(i + 1)) {
                kinds[i] = (slotted(i + 1, n) ? slots : base) + 4;
            } else if (kinds[i] == vc && isStore(i + 2) && !targeted[i + 1]) {
                kinds[i] = (slotted(i + 2, n) ? slots : base) + 5;
            }
        }
        // a[i] and a[3] through a constant selector: the index and the selector
        // come from the run, the array element is read or written in place.
        auto intPush = [&](size_t k) {
            const uint32_t w = fc->insns[k].word;
            return k < n && plain[k] == F_Push4 && (VM_Type1(w) == eVM_None || VM_Type1(w) == eVM_Int);
        };
        auto elementAt = [&](size_t k) {
            if (k >= n || (static_cast<uint32_t>(fc->insns[k].constant) & VM_VAR_NO_INDEX)) return false;
            return plain[k] == F_PushAtStack ||
                   (plain[k] == F_PopAtStack && VM_Type2(fc->insns[k].word) == eVM_Variable);
        };
        // The run's selector, as the element's push or pop would take it from the stack.
        // A local array gets its slot.
        auto selectorFor = [&](size_t k) {
            const bool add = static_cast<uint32_t>(fc->insns[k].constant) & VM_VAR_ADD_100000;
            fc->insns[i].sel = fc->insns[i].constant + (add ? USER_VARIABLE_BASE : 0);
            if (fc->insns[i].sel != INSTANCE_LOCAL) return;
            const int slot = fc->SlotFor(fc->insns[k].id);
            if (slot < 0) return;
            fc->insns[k].slot = SlotOffset(slot);
            fc->insns[k].varKind = kVarSlot;
        };
        if (intPush(i) && isPush(i + 1) && i + 2 < n && plain[i + 2] == F_ConvVI && elementAt(i + 3) &&
            free(i + 1, i + 3)) {
            kinds[i] = plain[i + 3] == F_PushAtStack ? F_ElementVar : F_StoreElementVar;
            selectorFor(i + 3);
            // a[i] with both the array and the index locals in slots
            if (fc->insns[i + 3].varKind == kVarSlot && fc->insns[i + 1].varKind == kVarSlot)
                kinds[i] = kinds[i] == F_ElementVar ? F_ElementSlot : F_StoreElementSlot;
            continue;
        }
        if (intPush(i) && intPush(i + 1) && elementAt(i + 2) && free(i + 1, i + 2)) {
            kinds[i] = plain[i + 2] == F_PushAtStack ? F_ElementConst : F_StoreElementConst;
            selectorFor(i + 2);
            continue;
        }
        // x += "text" and x += y on the same variable: texts append in place.
        const bool sameStore = isStore(i + 3) && fc->insns[i + 3].varKind == fc->insns[i].varKind &&
                               fc->insns[i + 3].id == fc->insns[i].id;
        if (isPush(i) && sameStore && plain[i + 1] == F_PushText && i + 2 < n &&
            fc->insns[i + 2].word == VM_Word(eVM_Add, eVM_String, eVM_Variable) && free(i + 1, i + 3)) {
            kinds[i] = F_AppendConst;
            continue;
        }
        if (isPush(i) && sameStore && isPush(i + 1) && plain[i + 2] == F_Add_VV && free(i + 1, i + 3)) {
            kinds[i] = F_AppendVar;
            continue;
        }
        if (isPush(i) && kinds[i] == plain[i] && i + 1 < n && plain[i + 1] == F_Ret &&
            VM_Type1(fc->insns[i + 1].word) == eVM_Variable && free(i + 1, i + 1)) {
            kinds[i] = fc->insns[i].varKind == kVarArgument ? F_RetArg : F_RetVar;
            continue;
        }
        // return a + b: the sum returned without its push (of two arguments: without theirs either)
        if (kinds[i] == F_Add_VV && i + 1 < n && plain[i + 1] == F_Ret && free(i + 1, i + 1)) {
            kinds[i] = F_AddRet;
            continue;
        }
        if (kinds[i] == F_AddArgVarVar && i + 3 < n && plain[i + 3] == F_Ret && free(i + 3, i + 3)) {
            kinds[i] = F_AddArgRet;
            continue;
        }
        if (isPush(i) && i + 3 < n && kinds[i + 1] == F_CompareConst && free(i + 1, i + 3)) {
            kinds[i] = (slotted(i, n)     ? F_CompareSlotConstLt
                        : arguments(i, n) ? F_CompareArgConstLt
                                          : F_CompareVarConstLt) +
                       fc->insns[i + 1].sel - eVM_SetLt;
            // Where each result goes (in the set's instruction), and the bounds that stand for c and the epsilon.
            FInsn* const set = &fc->insns[i + 2];
            const bool onTrue = fc->insns[i + 1].id != 0;
            set->target = onTrue ? fc->insns[i + 1].target : &fc->insns[i + 4];
            set->otherwise = onTrue ? &fc->insns[i + 4] : fc->insns[i + 1].target;
            FoldComparison(&fc->insns[i]);
        } else if (isPush(i) && isPush(i + 1) && i + 3 < n && kinds[i + 2] == F_SetBranch_VV && free(i + 1, i + 3)) {
            kinds[i] = slotted(i, i + 1) ? F_CompareSlotSlot : F_CompareVarVar;
        }
    }
}

// Expressions whose every variable is a local in its slot, stored into one
// (x the stored local, y, a, b and j locals, c an int constant, i, k and o
// any of the arithmetic operators):
//   x = y o (a i b)        push y, push a, push b, i, o, pop x
//   x = y o (a i c)        push y, push a, push c, i, o, pop x
//   x = y o ((a i b) k c)  push y, push a, push b, i, push c, k, o, pop x
//   x = y o a[j]           push y, the element run of a[j], o, pop x
//   a[j] = b i c           push b, push c, i, the element store run of a[j]
// Each becomes one instruction at its first push; nothing may branch into it.
void FuseExpressions(VMFastCode* fc, std::vector<int>& kinds, const std::vector<int>& plain,
                     const std::vector<bool>& targeted)
{
    const size_t n = fc->insns.size();
    auto slotPush = [&](size_t k) { return k < n && plain[k] == F_PushSlot; };
    auto slotStore = [&](size_t k) {
        return k < n && plain[k] == F_PopSlot && VM_Type2(fc->insns[k].word) == eVM_Variable;
    };
    // An operator on two variables, and an int constant pushed for one (its operator follows).
    auto arith = [&](size_t k) {
        const int pair = k < n ? plain[k] - F_Add_VV : -1;
        return pair >= 0 && pair % kPairStride == 0 && pair / kPairStride < kArithCount;
    };
    // (Its operator's instruction keeps the constant as a real: see Translate.)
    auto constant = [&](size_t k) {
        if (k + 1 >= n || plain[k] != F_Push4) return false;
        const uint32_t w = fc->insns[k].word;
        const int pair = plain[k + 1] - F_Add_VI;
        return (VM_Type1(w) == eVM_None || VM_Type1(w) == eVM_Int) && pair >= 0 && pair % kPairStride == 0 &&
               pair / kPairStride < kArithCount;
    };
    auto free = [&](size_t from, size_t to) {
        for (size_t k = from; k <= to; ++k)
            if (k >= n || targeted[k]) return false;
        return true;
    };
    size_t i = 0;
    // The handler of an update form at i whose last operator (o) is at k, the
    // store after it.
    static_assert(F_UpdateSlotVVAddSelf - F_UpdateSlotVVAdd == 3, "the Self forms after the others");
    auto update = [&](int form, size_t k) {
        const int o = plain[k];
        const bool self = fc->insns[i].slot == fc->insns[k + 1].slot;
        return form + (o == F_Add_VV ? 0 : o == F_Sub_VV ? 1 : 2) + (self ? 3 : 0);
    };
    for (i = 0; i < n; ++i) {
        if (slotPush(i) && slotPush(i + 1) && slotPush(i + 2) && arith(i + 3)) {
            if (arith(i + 4) && slotStore(i + 5) && free(i + 1, i + 5))
                kinds[i] = update(F_UpdateSlotVVAdd, i + 4);
            else if (constant(i + 4) && arith(i + 6) && slotStore(i + 7) && free(i + 1, i + 7))
                kinds[i] = update(F_UpdateSlotVVCAdd, i + 6);
        } else if (slotPush(i) && slotPush(i + 1) && constant(i + 2) && arith(i + 4) && slotStore(i + 5) &&
                   free(i + 1, i + 5)) {
            kinds[i] = update(F_UpdateSlotVCAdd, i + 4);
        } else if (slotPush(i) && i + 1 < n && kinds[i + 1] == F_ElementSlot && arith(i + 5) && slotStore(i + 6) &&
                   free(i + 1, i + 6)) {
            kinds[i] = update(F_UpdateSlotElementAdd, i + 5);
        } else if (slotPush(i) && constant(i + 1) && i + 3 < n && kinds[i + 3] == F_StoreElementSlot &&
                   free(i + 1, i + 6)) {
            kinds[i] = F_StoreElementSlotVC;
        }
    }
}

// The step of a counting loop: `x = x + c` (or `- c`) into a slotted local,
// then `b` back to a comparison of that local with a constant, become one
// instruction that steps, passes the branch back and compares. The b and the
// comparison keep their own handlers for any other way into them.
void FuseLoopSteps(VMFastCode* fc, std::vector<int>& kinds)
{
    const size_t n = fc->insns.size();
    for (size_t i = 0; i + 4 < n; ++i) {
        const bool add = kinds[i] == F_AddSlotVarConstStore, sub = kinds[i] == F_SubSlotVarConstStore;
        if ((!add && !sub) || kinds[i + 4] != F_B) continue;
        const FInsn* back = fc->insns[i + 4].target;
        const int head = static_cast<int>(back - fc->insns.data());
        if (back > &fc->insns[i] || kinds[head] < F_CompareSlotConstLt || kinds[head] > F_CompareSlotConstGt ||
            back->slot != fc->insns[i + 3].slot || fc->insns[i].slot != fc->insns[i + 3].slot)
            continue;
        kinds[i] = (add ? F_CompareStepAddConstLt : F_CompareStepSubConstLt) + (kinds[head] - F_CompareSlotConstLt);
        // The comparison's constant as a real, and where each result goes.
        FInsn& step = fc->insns[i];
        const FInsn& constant = back[1];
        step.a.real = constant.constant;  // (and the step as a real in its addition's, see Translate)
        FInsn* const body = &fc->insns[head + 4];
        step.target = constant.id != 0 ? constant.target : body;
        step.otherwise = constant.id != 0 ? body : constant.target;
    }
}

// A script call of one or two arguments, each pushed from a slotted local
// just before it, starts at its first push (F_CallSlots1, F_CallSlots2): the
// call reads the arguments from their slots, without the round trip through
// the stack. The pushes keep their own handlers for every other way into them.
void FuseCallArguments(VMFastCode* fc, std::vector<int>& kinds)
{
    for (size_t i = 0; i < fc->insns.size(); ++i) {
        if (kinds[i] != F_CallScript) continue;
        const size_t n = VM_Count(fc->insns[i].word);
        if (n < 1 || n > 2 || i < n) continue;
        bool pushes = true;
        for (size_t k = 1; k <= n; ++k) pushes = pushes && kinds[i - k] == F_PushSlotReal;
        if (pushes) kinds[i - n] = n == 1 ? F_CallSlots1 : F_CallSlots2;
    }
}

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
        if (VM_Immediate(w) + ((v & VM_VAR_ADD_100000) ? USER_VARIABLE_BASE : 0) == INSTANCE_LOCAL) return true;
    }
    return false;
}

VMFastCode* Translate(const VMBuffer* code, const void* const* labels)
{
    auto* fc = new VMFastCode;
    fc->builtinGeneration = g_builtinVariablesGeneration;
    const int words = code->m_size / 4;
    fc->size = words * 4;
    fc->byWord.assign(words + 1, -1);
    std::vector<int> kinds;
    for (int at = 0; at < words;) {
        FInsn f{};
        f.word = code->m_pBuffer[at];
        f.pos = at * 4;
        const int operandWords = VM_OperandSize(f.word) / 4;
        if (at + 1 + operandWords > words) break;  // cut short by the end: the end comes first
        f.next = f.pos + 4 + 4 * operandWords;
        kinds.push_back(Decode(fc, f, code->m_pBuffer + at + 1));
        fc->byWord[at] = static_cast<int32_t>(fc->insns.size());
        fc->insns.push_back(f);
        at += 1 + operandWords;
    }
    FInsn end{};
    end.pos = end.next = fc->size;
    kinds.push_back(F_End);
    fc->insns.push_back(end);
    // Branch targets; a target that is no instruction start leaves the branch
    // to ExecuteInstruction (the frame then continues in the plain loop).
    std::vector<bool> targeted(fc->insns.size(), false);
    for (size_t i = 0; i < fc->insns.size(); ++i) {
        FInsn& f = fc->insns[i];
        const uint32_t op = VM_Opcode(f.word);
        if (kinds[i] == F_End || !VM_IsBranch(op)) continue;
        const int64_t target = int64_t(f.pos) + 4 * int64_t(VM_BranchDistance(f.word));
        FInsn* t = (target >= 0 && target <= fc->size) ? fc->At(static_cast<int>(target)) : nullptr;
        if (t) targeted[t - fc->insns.data()] = true;
        if (kinds[i] == F_B || kinds[i] == F_Bt || kinds[i] == F_Bf || kinds[i] == F_PopEnv) {
            if (t)
                f.target = t;
            else
                kinds[i] = F_Generic;
        }
        // A conditional branch back closes a loop (do ... until): it runs the
        // plain way, which passes the stop check of resync, and is not fused.
        if ((kinds[i] == F_Bt || kinds[i] == F_Bf) && t && t <= &f) kinds[i] = F_Generic;
    }
    // A comparison followed by bt or bf (that nothing else branches to) branches itself.
    for (size_t i = 0; i + 1 < fc->insns.size(); ++i) {
        if (kinds[i] < F_Set_VV || kinds[i] > F_Set_II) continue;
        const int next = kinds[i + 1];
        if ((next != F_Bt && next != F_Bf) || targeted[i + 1]) continue;
        kinds[i] += F_SetBranch_VV - F_Set_VV;
        fc->insns[i].id = next == F_Bt ? 1 : 0;  // branch when the result is this
    }
    const std::vector<int> plainKinds = kinds;
    // An int constant pushed just before an operation on a variable goes into
    // that operation (the pair then runs as one instruction). The operator's
    // instruction, which keeps no operand of its own, keeps the constant as a
    // real, for the handlers that add, subtract or multiply by it.
    for (size_t i = 0; i + 1 < fc->insns.size(); ++i) {
        const uint32_t w = fc->insns[i].word;
        const bool intConstant = VM_Opcode(w) == eVM_Push && (VM_Type1(w) == eVM_None || VM_Type1(w) == eVM_Int);
        if (kinds[i] != F_Push4 || !intConstant) continue;
        const int next = kinds[i + 1];
        int fused = -1;
        for (int family = 0; family < kArithCount; ++family)
            if (next == F_Add_VI + family * kPairStride) {
                fused = F_AddConst + family;
                fc->insns[i + 1].a.real = fc->insns[i].constant;
            }
        if (targeted[i + 1]) continue;
        if (next == F_SetBranch_VI && i + 2 < fc->insns.size() && !targeted[i + 2]) {
            fused = F_CompareConst;
            fc->insns[i].sel = fc->insns[i + 1].sel;
            fc->insns[i].id = fc->insns[i + 1].id;
            fc->insns[i].target = fc->insns[i + 2].target;
        }
        if (fused >= 0) kinds[i] = fused;
    }
    for (size_t i = 0; i < fc->insns.size(); ++i) {
        fc->insns[i].plain = labels[plainKinds[i]];
        fc->insns[i].plainKind = plainKinds[i];
        fc->insns[i].handler = Handler(VM_Opcode(fc->insns[i].word));
    }
    FuseVariables(fc, kinds, plainKinds, targeted);
    // A variable stored into a slotted local, the commonest store, skips the
    // choice of how to take the value; a push of one, most often of a real,
    // tries that first.
    for (size_t i = 0; i < fc->insns.size(); ++i) {
        if (kinds[i] == F_PopSlot && VM_Type2(fc->insns[i].word) == eVM_Variable) kinds[i] = F_PopSlotV;
        if (kinds[i] == F_PushSlot) kinds[i] = F_PushSlotReal;
    }
    FuseExpressions(fc, kinds, plainKinds, targeted);
    FuseLoopSteps(fc, kinds);
    FuseCallArguments(fc, kinds);
    for (size_t i = 0; i < fc->insns.size(); ++i) {
        fc->insns[i].op = labels[kinds[i]];
        if (kinds[i] == F_CallScript) {
            FInsn* const after = &fc->insns[i + 1];
            fc->insns[i].target = reinterpret_cast<FInsn*>(reinterpret_cast<uintptr_t>(after) +
                                                           (kinds[i + 1] == F_PopSlotV ? kResultToSlot : 0));
        }
    }
    fc->slotCount = static_cast<int>(fc->slotIds.size());
    fc->noLocals = fc->slotCount == 0 && !ReachesLocals(code);  // a decoded call relies on both
    return fc;
}

// ---- Arithmetic -----------------------------------------------------------

enum class Arith { Add, Sub, Mul, Div, Rem, Mod };

// False when the slow path must decide (a divisor that raises the error).
template <Arith A>
ALWAYS_INLINE inline bool ArithD(double l, double r, double* out)
{
    switch (A) {
    case Arith::Add: *out = l + r; return true;
    case Arith::Sub: *out = l - r; return true;
    case Arith::Mul: *out = l * r; return true;
    case Arith::Div:
        if (std::fabs(r) < kZeroDivisor) return false;
        *out = l / r;
        return true;
    case Arith::Rem: {
        const int32_t b = TruncToInt32(r);
        if (std::fabs(r) < kZeroDivisor || b == 0) return false;
        *out = static_cast<double>(static_cast<int64_t>(TruncToInt32(l)) / b);
        return true;
    }
    case Arith::Mod:
        if (std::fabs(r) < kZeroDivisor) return false;
        *out = RealMod(l, r);
        return true;
    }
    return false;
}

ALWAYS_INLINE inline uint64_t BitsOf(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// The same with an int constant on the right: only 0 refuses a division, and
// the remainder of a whole dividend needs no check of the divisor.
template <Arith A>
ALWAYS_INLINE inline bool ArithConst(double l, int32_t c, double* out)
{
    switch (A) {
    case Arith::Add:
    case Arith::Sub:
    case Arith::Mul: return ArithD<A>(l, c, out);
    case Arith::Div:
        if (c == 0) return false;
        *out = l / c;
        return true;
    case Arith::Rem: {
        if (c == 0) return false;
        // a 32-bit division when it cannot overflow (only the lowest int by -1 does)
        const int32_t il = TruncToInt32(l);
        *out = static_cast<double>(c != -1 ? il / c : -static_cast<int64_t>(il));
        return true;
    }
    case Arith::Mod:
        if (c == 0) return false;
        // A whole dividend within 32 bits converts back to its own bits (-0 does
        // not, and takes the 64-bit way); the lowest int by -1 would go beyond.
        if (const int32_t il = TruncToInt32(l); __builtin_expect(BitsOf(static_cast<double>(il)) == BitsOf(l), 1)) {
            if (__builtin_expect(c != -1, 1)) {
                const int32_t r = il % c;
                *out = r == 0 ? (std::signbit(l) ? -0.0 : 0.0) : static_cast<double>(r);
                return true;
            }
        }
        if (std::fabs(l) < 9007199254740992.0) {
            const int64_t il = static_cast<int64_t>(l);
            if (static_cast<double>(il) == l) {
                const int64_t r = il % c;
                *out = r == 0 ? (std::signbit(l) ? -0.0 : 0.0) : static_cast<double>(r);
                return true;
            }
        }
        *out = std::fmod(l, c);
        return true;
    }
    return false;
}

// The same with the constant also as the real the decoder kept (`real`,
// exactly c), which an addition, subtraction or multiplication takes.
template <Arith A>
ALWAYS_INLINE inline bool ArithConstReal(double l, int32_t c, double real, double* out)
{
    if constexpr (A == Arith::Add || A == Arith::Sub || A == Arith::Mul) return ArithD<A>(l, real, out);
    return ArithConst<A>(l, c, out);
}

template <Arith A>
ALWAYS_INLINE inline bool ArithI(int32_t l, int32_t r, int32_t* out)
{
    int64_t v = 0;
    switch (A) {
    case Arith::Add: v = int64_t(l) + r; break;
    case Arith::Sub: v = int64_t(l) - r; break;
    case Arith::Mul: v = int64_t(l) * r; break;
    case Arith::Div:
    case Arith::Rem:
        if (r == 0) return false;
        v = int64_t(l) / r;
        break;
    case Arith::Mod:
        if (r == 0) return false;
        v = int64_t(l) % r;
        break;
    }
    *out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

// The operator of an arithmetic instruction's opcode on two reals, and on a
// real and an int constant (false as ArithD and ArithConst give it).
ALWAYS_INLINE inline bool ArithOf(uint32_t opcode, double l, double r, double* out)
{
    switch (opcode) {
    case eVM_Add: return ArithD<Arith::Add>(l, r, out);
    case eVM_Sub: return ArithD<Arith::Sub>(l, r, out);
    case eVM_Mul: return ArithD<Arith::Mul>(l, r, out);
    case eVM_Div: return ArithD<Arith::Div>(l, r, out);
    case eVM_Rem: return ArithD<Arith::Rem>(l, r, out);
    default: return ArithD<Arith::Mod>(l, r, out);
    }
}
ALWAYS_INLINE inline bool ArithOfConst(uint32_t opcode, double l, int32_t c, double* out)
{
    switch (opcode) {
    case eVM_Add: return ArithConst<Arith::Add>(l, c, out);
    case eVM_Sub: return ArithConst<Arith::Sub>(l, c, out);
    case eVM_Mul: return ArithConst<Arith::Mul>(l, c, out);
    case eVM_Div: return ArithConst<Arith::Div>(l, c, out);
    case eVM_Rem: return ArithConst<Arith::Rem>(l, c, out);
    default: return ArithConst<Arith::Mod>(l, c, out);
    }
}

// The same, tested first against the operator a form most often holds there:
// a compare and a branch in place of the switch's jump table (about six
// instructions fewer when it holds).
constexpr uint32_t OpcodeOf(Arith a)
{
    switch (a) {
    case Arith::Add: return eVM_Add;
    case Arith::Sub: return eVM_Sub;
    case Arith::Mul: return eVM_Mul;
    case Arith::Div: return eVM_Div;
    case Arith::Rem: return eVM_Rem;
    default: return eVM_Mod;
    }
}
template <Arith Likely>
ALWAYS_INLINE inline bool ArithOfLikely(uint32_t opcode, double l, double r, double* out)
{
    if (__builtin_expect(opcode == OpcodeOf(Likely), 1)) return ArithD<Likely>(l, r, out);
    return ArithOf(opcode, l, r, out);
}
// With an int constant and the real the decoder kept for it (ArithConstReal).
template <Arith Likely>
ALWAYS_INLINE inline bool ArithOfConstLikely(uint32_t opcode, double l, int32_t c, double real, double* out)
{
    if (__builtin_expect(opcode == OpcodeOf(Likely), 1)) return ArithConstReal<Likely>(l, c, real, out);
    return ArithOfConst(opcode, l, c, out);
}

// An update form's last operator: Add, Sub, or Any (read from the word).
enum class Outer { Add, Sub, Any };
template <Outer O>
ALWAYS_INLINE inline bool ArithOuter(uint32_t opcode, double l, double r, double* out)
{
    switch (O) {
    case Outer::Add: *out = l + r; return true;
    case Outer::Sub: *out = l - r; return true;
    default: return ArithOf(opcode, l, r, out);
    }
}

ALWAYS_INLINE inline void PushReal(uint8_t*& sp, double v)
{
    RValue r(v);
    sp -= 16;
    Store(sp, r);
}

// Copies a stored value for the stack (one more reference of a text).
// Both move values in two 8-byte words (see LoadV).
ALWAYS_INLINE inline RValue Copy(const RValue& stored)
{
    const RValue v = LoadV(stored);
    if (v.kind == VALUE_STRING && v.str) v.str->AddRef();
    return v;
}

// Overwrites a stored scalar with a value the caller hands over.
ALWAYS_INLINE inline void Replace(RValue& slot, const RValue& value)
{
    RValue old = LoadV(slot);
    StoreV(slot, value);
    old.Free();
}

// The same without an RValue of the old value (whose address the sanitizer
// build would give a slot of the interpreter's frame): its two words are read,
// the new value stored, then a text among them released.
ALWAYS_INLINE inline void ReplaceWords(RValue& slot, const RValue& value)
{
    const uint8_t* const bytes = reinterpret_cast<const uint8_t*>(&slot);
    const uint64_t head = Load<uint64_t>(bytes), payload = Load<uint64_t>(bytes + 8);
    StoreV(slot, value);
    if (static_cast<uint32_t>(head) == VALUE_STRING && payload) reinterpret_cast<RefString*>(payload)->Release();
}

// The variable of the instruction's id in the list, through its cache: list
// generations are unique, so a matching one names the same list, unchanged.
__attribute__((noinline)) RVariable* FindAndCache(FInsn* ip, const CVariableList* list)
{
    RVariable* var = list->Find(ip->id);
    if (var) {
        ip->cacheGeneration = list->Generation();
        ip->cacheVar = var;
    }
    return var;
}

// A cached variable is never null: the cache is only filled with a found one,
// and no list has generation 0, the generation of an empty cache.
ALWAYS_INLINE inline RVariable* FindCached(FInsn* ip, const CVariableList* list)
{
    if (__builtin_expect(list->Generation() == ip->cacheGeneration, 1)) {
        RVariable* var = ip->cacheVar;
        if (!var) __builtin_unreachable();
        return var;
    }
    return FindAndCache(ip, list);
}

// The same, the bucket's first variable tried before the cache: it costs the
// cache's two loads (the bucket for the generation, the record's id, which
// shares a line with the value about to be read), and a with loop, which meets
// each instance's own list once a pass, finds its variable there without
// reading the list's generation or filling the cache.
ALWAYS_INLINE inline RVariable* FindFirstOrCached(FInsn* ip, const CVariableList* list)
{
    RVariable* first = list->FirstInBucket(ip->id);
    if (__builtin_expect(first && first->m_id == ip->id, 1)) return first;
    return FindCached(ip, list);
}

// The array element an index names, when it exists (index 0: the scalar).
// The first row past index 0, the usual case, is tested first with one
// compare and laid out in line.
ALWAYS_INLINE inline RValue* ExistingItem(RVariable* var, int index)
{
    if (__builtin_expect(static_cast<unsigned>(index) - 1 < static_cast<unsigned>(ARRAY_ROW_SPAN - 1), 1)) {
        if (__builtin_expect(var->m_rowCount > 0, 1)) {
            const RArrayRow& row = var->m_pRows[0];
            if (__builtin_expect(index < row.length, 1)) return &row.items[index];
        }
        return nullptr;
    }
    if (index == 0) return &var->m_value;
    if (index < -(ARRAY_ROW_SPAN - 1)) return nullptr;
    const int row = index / ARRAY_ROW_SPAN, column = index - row * ARRAY_ROW_SPAN;
    if (row >= var->m_rowCount || column < 0 || column >= var->m_pRows[row].length) return nullptr;
    return &var->m_pRows[row].items[column];
}

ALWAYS_INLINE inline bool DeclaredGlobal(int id)
{
    const int flag = id - USER_VARIABLE_BASE;
    return flag >= 0 && flag < globdecl.length && globdecl.data[flag];
}

// The variable of a scoped push or pop, when it exists (an unqualified one
// only while globalvar has not declared it; then the plain way decides).
// The record of a slotted local, when the variable exists.
ALWAYS_INLINE inline RVariable* SlotRecord(const FInsn* ip, VMExec* e)
{
    RVariable* var = reinterpret_cast<RVariable*>(reinterpret_cast<uint8_t*>(e->localRecords) + ip->slot);
    return var->m_value.kind != kUnsetKind ? var : nullptr;
}

template <int Scope>
ALWAYS_INLINE inline RVariable* FindInScope(FInsn* ip, VMExec* e)
{
    switch (Scope) {
    case kVarSlot: return SlotRecord(ip, e);
    case kVarLocal: return FindCached(ip, e->locals);
    case kVarSelf: return FindCached(ip, e->selfVars);
    case kVarGlobal: return FindCached(ip, e->globalVars);
    default: return DeclaredGlobal(ip->id) ? nullptr : FindCached(ip, e->selfVars);
    }
}

// A slotted local's value in the call's records (`locals`), when it exists.
ALWAYS_INLINE inline RValue* SlotValue(uint8_t* locals, const FInsn* f)
{
    RValue* v = &reinterpret_cast<RVariable*>(locals + f->slot)->m_value;
    return v->kind != kUnsetKind ? v : nullptr;
}
// The same when it holds a real (null for anything else, unset included).
ALWAYS_INLINE inline RValue* SlotRealValue(uint8_t* locals, const FInsn* f)
{
    RValue* v = &reinterpret_cast<RVariable*>(locals + f->slot)->m_value;
    return v->kind == VALUE_REAL ? v : nullptr;
}
ALWAYS_INLINE inline bool SlotReal(const uint8_t* locals, const FInsn* f, double* out)
{
    const RValue* v = &reinterpret_cast<const RVariable*>(locals + f->slot)->m_value;
    if (v->kind != VALUE_REAL) return false;
    *out = v->real;
    return true;
}

// The argument slot of a push of argument0 ... argument15.
ALWAYS_INLINE inline RValue* ArgumentSlot(const FInsn* f)
{
    return reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(Argument.slots) + f->slot);
}

// A variable on the value stack, which lies on a 4-byte boundary where a
// 4-byte value is below it (read in place, without copying it out).
struct __attribute__((packed)) StackValue {
    int32_t kind;
    int32_t flags;
    double real;
};
static_assert(sizeof(StackValue) == sizeof(RValue) && offsetof(StackValue, real) == offsetof(RValue, real),
              "a stack value is laid out as a value");
ALWAYS_INLINE inline const StackValue* StackValueAt(const uint8_t* p) { return reinterpret_cast<const StackValue*>(p); }

// The number of a value, when it is a real.
ALWAYS_INLINE inline bool RealIn(const RValue* v, double* out)
{
    if (v->kind != VALUE_REAL) return false;
    *out = v->real;
    return true;
}
// The number in an argument slot, when it holds one.
ALWAYS_INLINE inline bool ArgumentReal(const FInsn* f, double* out) { return RealIn(ArgumentSlot(f), out); }

// The scalar a plain variable push or pop reaches, when it exists (an
// argument slot: the decoded code runs only while the built-in variables are
// those it was decoded against).
ALWAYS_INLINE inline RValue* ValueOf(FInsn* f, VMExec* e)
{
    // An unqualified variable (an instance's own, the commonest in object
    // code) is tested right after the three kept in lists.
    const CVariableList* list;
    if (__builtin_expect(f->varKind <= kVarGlobal, 1)) {
        list = e->*(f->list);
    } else if (__builtin_expect(f->varKind == kVarUnqualified, 1)) {
        if (DeclaredGlobal(f->id)) return nullptr;  // declared by globalvar
        list = e->selfVars;
    } else if (f->varKind == kVarSlot) {
        return SlotValue(reinterpret_cast<uint8_t*>(e->localRecords), f);
    } else {
        return ArgumentSlot(f);
    }
    RVariable* var = FindFirstOrCached(f, list);
    return var ? &var->m_value : nullptr;
}

// The list a selector taken from the stack names, for the user variable id,
// when access through it is a plain list access (else the plain way decides).
ALWAYS_INLINE inline const CVariableList* ListOfSelector(VMExec* e, int selector, int id, bool write)
{
    switch (selector) {
    case INSTANCE_LOCAL: return e->locals;
    case INSTANCE_SELF: return e->selfVars;
    case INSTANCE_UNQUALIFIED: return DeclaredGlobal(id) ? e->globalVars : e->selfVars;
    case INSTANCE_GLOBAL: return e->globalVars;
    default:
        if (selector >= INSTANCE_ID_BASE && !write) {
            CInstance* inst = Instance_Find(selector);
            if (inst && !inst->i_marked) return &inst->m_variables;
        }
        return nullptr;
    }
}

// a[n] = value with n the length of the first row: the row grows by one
// inside its block, as the plain store grows it (the block's tail beyond the
// length is zero, the real 0), when the block has room; null otherwise.
__attribute__((noinline)) RValue* AppendedItem(RVariable* var, int index)
{
    if (index <= 0 || index >= ARRAY_ROW_SPAN || var->m_rowCount <= 0) return nullptr;
    RArrayRow& row = var->m_pRows[0];
    const size_t needed = sizeof(RValue) * (static_cast<size_t>(index) + 1);
    if (index != row.length || static_cast<size_t>(MemoryManager::GetSize(row.items)) < needed) return nullptr;
    row.length = index + 1;
    return &row.items[index];
}

// The element of an array run (`run` its first instruction, with the
// selector; `element` its push or pop), when access is a plain list access:
// an existing one, or for a write the one just past the end of the first row.
template <bool Write>
ALWAYS_INLINE inline RValue* ElementOf(VMExec* e, const FInsn* run, FInsn* element, int index)
{
    RVariable* var;
    if (element->varKind == kVarSlot) {
        var = SlotRecord(element, e);
    } else {
        const CVariableList* list = ListOfSelector(e, run->sel, element->id, Write);
        if (!list) return nullptr;
        var = FindCached(element, list);
    }
    if (!var) return nullptr;
    RValue* item = ExistingItem(var, index);
    if (Write && __builtin_expect(!item, 0)) return AppendedItem(var, index);
    return item;
}

// Drops the reference a value holds on its text, leaving the value as it is
// (for values whose slot is given up).
ALWAYS_INLINE inline void ReleaseText(const RValue& v)
{
    if (v.kind == VALUE_STRING && v.str) v.str->Release();
}

// Copies a built-in's n arguments, which lie off the alignment of values, to
// the aligned place just below them; returns the copy.
__attribute__((noinline)) RValue* AlignedArguments(const uint8_t* sp, int n)
{
    auto* const moved = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(sp) - 16 * n) & ~uintptr_t{15});
    for (int i = 0; i < n; ++i) CopyWords16(moved + 16 * i, sp + 16 * i);
    return reinterpret_cast<RValue*>(moved);
}

// Appends a text to a string variable, in place when only the variable holds its text.
ALWAYS_INLINE inline bool Append(RValue* target, RefString* more)
{
    if (target->kind != VALUE_STRING) return false;
    const size_t length = more ? more->m_length : 0, had = target->str ? target->str->m_length : 0;
    if (had + length > RefString::kMaxLength) return false;  // the plain way reports it
    if (target->str && target->str->m_refCount == 1) {
        if (length) target->str = RefString::Append(target->str, more->Text(), length);
    } else {
        RefString* joined = ConcatTexts(target->str, more);
        if (target->str) target->str->Release();
        target->str = joined;
    }
    return true;
}

// x = x + y, with the variable's text as the left operand: when the stack's
// copy and the variable are the text's only holders, the variable's block
// takes the appended text (amortised, as it grows by half again) and the
// operands are used up; false leaves everything to the plain way.
ALWAYS_INLINE inline bool AppendToStored(RValue* z, const RValue& l, const RValue& r)
{
    if (l.kind != VALUE_STRING || r.kind != VALUE_STRING || z->kind != VALUE_STRING || !l.str || z->str != l.str ||
        l.str->m_refCount != 2)
        return false;
    const size_t more = r.str ? static_cast<size_t>(r.str->m_length) : 0;
    if (static_cast<size_t>(l.str->m_length) + more > RefString::kMaxLength) return false;
    RefString* text = l.str;
    text->m_refCount = 1;  // the stack's copy is used up
    if (more) text = RefString::Append(text, r.str->Text(), more);
    z->str = text;
    if (r.str) r.str->Release();
    return true;
}

// Stores a real into a stored value (a real stays one: only its number changes).
ALWAYS_INLINE inline void StoreReal(RValue* z, double v)
{
    if (z->kind == VALUE_REAL)
        z->real = v;
    else
        Replace(*z, RValue(v));
}

// The numeric comparison of l with r, equal within eps, as CompareReals
// gives it for the difference l - r (r - l is exactly its negation, so the
// bound needs no negation).
template <uint32_t Op>
ALWAYS_INLINE inline bool CompareRealWith(double l, double r, double eps)
{
    switch (Op) {
    case eVM_SetLt: return r - l > eps;
    case eVM_SetLe: return l - r <= eps;
    case eVM_SetEq: return std::fabs(l - r) < eps;
    case eVM_SetNe: return std::fabs(l - r) > eps;
    case eVM_SetGe: return r - l <= eps;
    default: return l - r > eps;
    }
}

// Whether two plain pushes or pops name the same variable.
ALWAYS_INLINE inline bool SameVariable(const FInsn* a, const FInsn* b)
{
    return a->id == b->id && a->varKind == b->varKind;
}

// Where a plain variable push finds its number, when it is a real (null otherwise).
ALWAYS_INLINE inline RValue* RealAt(FInsn* f, VMExec* e, double* out)
{
    RValue* v = ValueOf(f, e);
    if (!v || v->kind != VALUE_REAL) return nullptr;
    *out = v->real;
    return v;
}
ALWAYS_INLINE inline bool RealOf(FInsn* f, VMExec* e, double* out) { return RealAt(f, e, out) != nullptr; }

// The popped value of a pop instruction, as a variable; false for a type that is no value.
#define TAKE_VALUE(type, out)                                                                                          \
    ([&]() {                                                                                                           \
        const int taken_ = TakeValueAt(type, sp, out);                                                                 \
        sp += taken_ >= 0 ? taken_ : -1 - taken_;                                                                      \
        return taken_ >= 0;                                                                                            \
    }())

}  // namespace

void VM_FreeFastCode(VMFastCode* code) { delete code; }

int VM_LocalSlot(const VMBuffer* code, int id)
{
    const VMFastCode* fc = code ? code->m_pFast : nullptr;
    return fc ? fc->FindSlot(id) : -1;
}

// Runs the frame from its pc. True when the frame is done (its code ended at
// depth 0, or an error stopped it); false when it must go on in the plain loop.
// Without common-subexpression elimination and cross-jumping the optimiser
// keeps one indirect jump at the end of every handler instead of folding them
// into a few shared ones, so the processor predicts each handler's successor
// on its own (about 440 dispatch jumps instead of 26).
__attribute__((optimize("no-gcse", "no-crossjumping", "no-tree-slp-vectorize"))) bool VM_RunFast(VMExec* e,
                                                                                                 uint8_t** spInOut)
{
    static const void* const kLabels[] = {
#define FAST_LABEL(name) &&L_##name,
        FAST_OPS(FAST_LABEL)
#undef FAST_LABEL
    };
    static_assert(sizeof kLabels / sizeof kLabels[0] == F_Count, "one label per handler");

    uint8_t* sp = *spInOut;
    uint8_t* const empty = e->stackTop - kStackTopPad;
    uint8_t* low = e->stack + kStackLowWater;
    uintptr_t span = static_cast<uintptr_t>(empty - low);  // the stack pointer's room above `low`
    VMBuffer* current = e->codeBuffer;
    VMFastCode* fc = nullptr;
    FInsn* ip = nullptr;
    int index = 0;              // the array index a push or pop took
    int selector = 0;           // and the selector it took
    RVariable* var = nullptr;   // the variable a push or pop found
    RValue* element = nullptr;  // the array element a fused run reaches
    uint8_t* locals = nullptr;  // the running call's slot records (VMExec::localRecords)
    // The operands and result of the handler running now (one set for all, so
    // that instrumented builds keep the function's frame small).
    double l = 0, r = 0, v = 0, x = 0;
    RValue* found = nullptr;  // where the first operand of a fused run is stored
    RValue ret;               // the value a script returns
    bool done = true;

#define NEXT_INSN()                                                                                                    \
    do {                                                                                                               \
        if (__builtin_expect(static_cast<uintptr_t>(sp - low) > span, 0)) goto stack_check;                            \
        goto * ip->op;                                                                                                 \
    } while (0)
#define ADVANCE()                                                                                                      \
    do {                                                                                                               \
        ++ip;                                                                                                          \
        NEXT_INSN();                                                                                                   \
    } while (0)
#define SYNC_PC() (e->pc = ip->next)
#define CHECK_ABORT()                                                                                                  \
    do {                                                                                                               \
        if (e->aborted) goto finish;                                                                                   \
    } while (0)

resync:
    if (e->aborted) goto finish;
    if (VM_StopPending()) goto stop;
    if (e->pc >= e->CodeSize()) {
        if (e->depth == 0) goto finish;
        sp = PerformReturn(sp, e);  // a script ran off its end
        goto resync;
    }
    if (e->codeBuffer != current || !fc) {
        current = e->codeBuffer;
        fc = VM_FastCode(current, kLabels);
        if (fc->builtinGeneration != g_builtinVariablesGeneration) goto stale;
    }
    // A call that starts here takes its slot records (the slots are given
    // when its block is decoded).
    if (e->pc == 0 && e->localRecords == g_unsetLocalRecords && fc->slotCount) ReserveLocalRecords(e, fc->slotCount);
    locals = reinterpret_cast<uint8_t*>(e->localRecords);
    ip = fc->At(e->pc);
    if (!ip) {
        done = false;  // a pc inside an operand: only the plain loop can follow it
        goto finish;
    }
    NEXT_INSN();

stack_check:
    if (sp > empty) {
        SYNC_PC();
        VMError(e, "Stack underflow...");
        goto finish;
    }
    if (e->stackSize >= kStackMax) {
        e->pc = ip->pos;
        VMError(e, "Stack overflow...");
        goto finish;
    }
    e->stackSize += kStackStep;
    e->stack = e->stackTop - e->stackSize;
    low = e->stack + kStackLowWater;
    span = static_cast<uintptr_t>(empty - low);
    NEXT_INSN();

stale:  // decoded before the built-in variables changed: the plain loop goes on
    done = false;
    goto finish;

stop:  // a stop request: this frame and the frames around it end
    VM_StopFrames(e);
    goto finish;

L_End:
    e->pc = e->CodeSize();
    goto resync;

L_Generic:
    // The instruction's own handler (the decoder saw the whole operand).
    e->pc = ip->next;
    if (ip->handler)
        sp = ip->handler(ip->word, sp, reinterpret_cast<const uint8_t*>(current->m_pBuffer) + ip->pos + 4, e);
    if (e->aborted) goto finish;
    locals = reinterpret_cast<uint8_t*>(e->localRecords);
    if (e->codeBuffer == current && e->pc == ip->next) ADVANCE();
    goto resync;

    // ---- Constants ----
L_Push4:
    sp -= 4;
    Store<uint32_t>(sp, static_cast<uint32_t>(ip->a.bits));
    ADVANCE();
L_Push8:
    sp -= 8;
    Store<uint64_t>(sp, ip->a.bits);
    ADVANCE();
L_PushText:
    if (ip->a.text) ip->a.text->AddRef();
    sp -= 4;
    Store(sp, StringHandle_Make(ip->a.text));
    ADVANCE();

    // ---- Variables ----
    // Each scoped push and pop finds its variable in its scope, then goes on
    // in the one text of its kind.
#define SCOPE_HANDLERS(X, SCOPE)                                                                                       \
    L_Push##SCOPE : var = FindInScope<kVar##SCOPE>(ip, e);                                                             \
    goto push_found;                                                                                                   \
    L_Push##SCOPE##At : var = FindInScope<kVar##SCOPE>(ip, e);                                                         \
    goto push_item;                                                                                                    \
    L_Pop##SCOPE : var = FindInScope<kVar##SCOPE>(ip, e);                                                              \
    goto pop_found;                                                                                                    \
    L_Pop##SCOPE##At : var = FindInScope<kVar##SCOPE>(ip, e);                                                          \
    goto pop_item;
    FAST_SCOPES(SCOPE_HANDLERS, _)
#undef SCOPE_HANDLERS

L_PushSlotReal : {
    // The kind and flags of a real are both zero: its first word is 0.
    const uint8_t* const value =
        reinterpret_cast<const uint8_t*>(&reinterpret_cast<const RVariable*>(locals + ip->slot)->m_value);
    const uint64_t head = Load<uint64_t>(value), payload = Load<uint64_t>(value + 8);
    if (head != 0) goto L_PushSlot;
    sp -= 16;
    Store<uint64_t>(sp, head);
    Store<uint64_t>(sp + 8, payload);
    ADVANCE();
}
push_found:
    if (!var) goto push_slow;
    sp -= 16;
    Store(sp, Copy(var->m_value));
    ADVANCE();
push_item:
    index = LoadI(sp);
    sp += 4;
    selector = ip->sel;
push_element : {
    RValue* item = var ? ExistingItem(var, index) : nullptr;
    if (!item) {
        SYNC_PC();
        sp = PushVariable(e, sp, selector, ip->id, index);
        CHECK_ABORT();
        ADVANCE();
    }
    sp -= 16;
    Store(sp, Copy(*item));
    ADVANCE();
}
L_PushAtStack:
L_PopAtStack : {
    // The index (when there is one) on top, the selector below it.
    const uint32_t v = static_cast<uint32_t>(ip->constant);
    index = 0;
    if (!(v & VM_VAR_NO_INDEX)) {
        index = LoadI(sp);
        sp += 4;
    }
    selector = LoadI(sp) + ((v & VM_VAR_ADD_100000) ? USER_VARIABLE_BASE : 0);
    sp += 4;
    const bool write = ip->plainKind == F_PopAtStack;
    const CVariableList* list = ListOfSelector(e, selector, ip->id, write);
    var = list ? FindCached(ip, list) : nullptr;
    if (write) goto pop_element;
    goto push_element;
}
    // ---- Array elements through a constant selector ----
L_ElementVar : {
    if (sp - 20 < low || !RealOf(ip + 1, e, &x) || !(element = ElementOf<false>(e, ip, ip + 3, TruncToInt32(x))))
        goto * ip->plain;
    ip += 4;
    goto element_read;
}
L_ElementSlot : {
    RVariable* array = reinterpret_cast<RVariable*>(locals + ip[3].slot);
    if (sp - 20 < low || !SlotReal(locals, ip + 1, &x) || array->m_value.kind == kUnsetKind ||
        !(element = ExistingItem(array, TruncToInt32(x))))
        goto * ip->plain;
    ip += 4;
    goto element_read;
}
L_StoreElementSlot : {
    RVariable* array = reinterpret_cast<RVariable*>(locals + ip[3].slot);
    if (sp - 20 < low || sp + 16 > empty || !SlotReal(locals, ip + 1, &x) || array->m_value.kind == kUnsetKind)
        goto * ip->plain;
    const int at = TruncToInt32(x);
    element = ExistingItem(array, at);
    if (__builtin_expect(!element, 0) && !(element = AppendedItem(array, at))) goto * ip->plain;
    ip += 4;
    goto element_write;
}
L_ElementConst:
    if (sp - 8 < low || !(element = ElementOf<false>(e, ip, ip + 2, ip[1].constant))) goto * ip->plain;
    ip += 3;
element_read:
    sp -= 16;
    Store(sp, Copy(*element));
    goto * ip->op;
L_StoreElementVar : {
    if (sp - 20 < low || sp + 16 > empty || !RealOf(ip + 1, e, &x) ||
        !(element = ElementOf<true>(e, ip, ip + 3, TruncToInt32(x))))
        goto * ip->plain;
    ip += 4;
    goto element_write;
}
L_StoreElementConst:
    if (sp - 8 < low || sp + 16 > empty || !(element = ElementOf<true>(e, ip, ip + 2, ip[1].constant)))
        goto * ip->plain;
    ip += 3;
element_write:
    // Every way here checked that the value lies within the stack: taking it
    // leaves the pointer within it.
    g_fIndexOutOfRange = false;
    Replace(*element, LoadV(sp));
    sp += 16;
    goto * ip->op;
L_AppendConst : {
    RValue* x;
    if (sp - 20 < low || !(x = ValueOf(ip, e)) || !Append(x, ip[1].a.text)) goto * ip->plain;
    g_fIndexOutOfRange = false;
    ip += 4;
    goto * ip->op;
}
L_AppendVar : {
    RValue* x;
    const RValue* y;
    if (sp - 32 < low || !(x = ValueOf(ip, e)) || !(y = ValueOf(ip + 1, e))) goto * ip->plain;
    if (x->kind == VALUE_REAL && y->kind == VALUE_REAL) {
        x->real += y->real;
    } else if (y->kind != VALUE_STRING || !Append(x, y->str)) {
        goto * ip->plain;
    }
    g_fIndexOutOfRange = false;
    ip += 4;
    goto * ip->op;
}
L_PushArgument:
    sp -= 16;
    Store(sp, Copy(*ArgumentSlot(ip)));
    ADVANCE();
L_PushBuiltIn : {
    RValue value;
    SYNC_PC();
    g_fIndexOutOfRange = false;
    bool ok = ip->a.getter(e->self, 0, &value);
    sp -= 16;
    Store(sp, value);
    if (!ok) {
        ReportReadError(e, ip->sel, ip->id, 0);
        CHECK_ABORT();
    }
    ADVANCE();
}
L_PushVariable:
push_slow:
    SYNC_PC();
    sp = PushVariable(e, sp, ip->sel, ip->id, 0);
    CHECK_ABORT();
    ADVANCE();

pop_found : {
    if (!var) goto pop_slow;
    RValue value;
    if (!TAKE_VALUE(VM_Type2(ip->word), &value)) goto pop_slow_taken;
    g_fIndexOutOfRange = false;
    Replace(var->m_value, value);
    ADVANCE();
}
pop_item:
    index = LoadI(sp);
    sp += 4;
    selector = ip->sel;
pop_element : {
    RValue value;
    if (!TAKE_VALUE(VM_Type2(ip->word), &value)) goto pop_slow_taken;
    RValue* item = var ? ExistingItem(var, index) : nullptr;
    if (!item) {
        SYNC_PC();
        StoreVariable(e, selector, ip->id, index, &value);
        CHECK_ABORT();
        ADVANCE();
    }
    g_fIndexOutOfRange = false;
    Replace(*item, value);
    ADVANCE();
}
L_PopSlotV : {
    RVariable* slot = reinterpret_cast<RVariable*>(locals + ip->slot);
    if (slot->m_value.kind == kUnsetKind) goto pop_slow;
    const RValue value = LoadV(sp);
    sp += 16;
    g_fIndexOutOfRange = false;
    Replace(slot->m_value, value);
    ADVANCE();
}
L_PopVariable:
pop_slow : {
    RValue value;
    SYNC_PC();
    if (!TAKE_VALUE(VM_Type2(ip->word), &value)) goto pop_slow_taken;
    StoreVariable(e, ip->sel, ip->id, 0, &value);
    CHECK_ABORT();
    ADVANCE();
}
pop_slow_taken:
    SYNC_PC();
    VMError(e, "Pop :: Execution Engine");
    goto finish;

    // ---- Branches and stack ----
L_B:
    // Every loop goes back through a b, or through a bt or bf that runs the
    // plain way (see Translate): there the stop request is checked.
    if (VM_StopPending()) goto stop;
    ip = ip->target;
    goto * ip->op;  // the stack pointer is where the last check left it
L_PopEnv : {
    // The next instance of a with loop over its candidates, without leaving
    // decoded code; the loop's other states and its end run the plain way.
    VMWithStack& withs = e->storage->withs;
    if (withs.Count() <= WithBase(e)) goto L_Generic;
    VMWithRecord& w = withs.Back();
    if (w.mode != -1) goto L_Generic;
    CInstance* next = g_withInstances[w.cursor - 1];
    if (!next) goto L_Generic;
    // The record of a loop over the candidates (the size known, not read again after the writes below).
    uint8_t* const record = e->stackTop - w.recordPos - WithRecordBytes(-1);
    if (VM_StopPending()) goto stop;  // a branch back, as L_B
    --w.cursor;
    VM_SetSelf(e, next);
    sp = record;
    ip = ip->target;
    NEXT_INSN();
}
L_Bt : {
    const bool flag = LoadU(sp) & 1;
    sp += 4;
    ip = flag ? ip->target : ip + 1;
    NEXT_INSN();
}
L_Bf : {
    const bool flag = LoadU(sp) & 1;
    sp += 4;
    ip = flag ? ip + 1 : ip->target;
    NEXT_INSN();
}
L_PopZ4:
    sp += 4;
    ADVANCE();
L_PopZ8:
    sp += 8;
    ADVANCE();
L_PopZV : {
    RValue v = LoadV(sp);
    v.Free();
    sp += 16;
    ADVANCE();
}
L_DupI : {
    if (sp + 4 > empty) goto L_Generic;
    const uint32_t v = LoadU(sp);
    sp -= 4;
    Store(sp, v);
    ADVANCE();
}

    // ---- Conversions ----
L_ConvIV : {
    const int32_t v = LoadI(sp);
    sp += 4;
    PushReal(sp, v);
    ADVANCE();
}
L_ConvDV : {
    const double v = LoadD(sp);
    sp += 8;
    PushReal(sp, v);
    ADVANCE();
}
L_ConvBV : {
    const uint32_t v = LoadU(sp);
    sp += 4;
    PushReal(sp, (v & 1) ? 1.0 : 0.0);
    ADVANCE();
}
L_ConvVB : {
    const RValue v = LoadV(sp);
    if (v.kind != VALUE_REAL) goto L_Generic;
    sp += 16 - 4;
    Store<uint32_t>(sp, v.real > 0.5 ? 1u : 0u);
    ADVANCE();
}
L_ConvVI : {
    const RValue v = LoadV(sp);
    if (v.kind != VALUE_REAL) goto L_Generic;
    sp += 16 - 4;
    Store<int32_t>(sp, TruncToInt32(v.real));
    ADVANCE();
}
L_ConvIB:
    Store<uint32_t>(sp, LoadI(sp) != 0 ? 1u : 0u);
    ADVANCE();
L_ConvDB : {
    const double v = LoadD(sp);
    sp += 4;
    Store<uint32_t>(sp, v > 0.5 ? 1u : 0u);
    ADVANCE();
}
L_ConvDI : {
    const double v = LoadD(sp);
    sp += 4;
    Store<int32_t>(sp, TruncToInt32(v));
    ADVANCE();
}
L_ConvSV : {
    RValue v;
    v.kind = VALUE_STRING;
    v.str = StringHandle_Take(LoadU(sp));
    sp += 4 - 16;
    Store(sp, v);
    ADVANCE();
}

    // ---- Calls ----
L_CallBuiltIn : {
    if (ip->constant > empty - sp) goto L_Generic;  // the arguments must lie within the stack
    SYNC_PC();
    // A registered built-in is called here, its result made in the free slot
    // below its arguments and moved over them once they are released. The
    // arguments are read in place when they lie aligned as values are; else
    // (a repeat loop's 4-byte counter below them, say) from an aligned copy just
    // below them. Both fit the kStackLowWater bytes the stack keeps below `low`,
    // which sp is above. An extension, an index without a built-in, a trace or
    // more arguments than that room takes go through CallBuiltIn.
    TRoutine routine;
    if (__builtin_expect(ip->id < the_numb && !g_fVMTrace && ip->constant <= kStackLowWater - 32, 1) &&
        (routine = the_functions[ip->id].f_routine)) {
        const int n = static_cast<int>(VM_Count(ip->word));
        RValue* args = reinterpret_cast<RValue*>(sp);
        if (__builtin_expect(reinterpret_cast<uintptr_t>(sp) % alignof(RValue) != 0, 0)) args = AlignedArguments(sp, n);
        RValue* const result = args - 1;
        StoreZeroV(*result);
        routine(*result, e->self, e->other, n, args);
        e->globalVars = Variable_Global ? Variable_Global : g_noLocals;  // a built-in may have made a new global scope
        for (int i = 0; i < n; ++i) ReleaseText(args[i]);
        sp += ip->constant - 16;
        Store(sp, LoadV(*result));
    } else {
        sp = CallBuiltIn(e, sp, ip->id, static_cast<int>(VM_Count(ip->word)));
    }
    CHECK_ABORT();
    ADVANCE();
}

L_CallSlots1:
    index = 1;
    goto call_slots;
L_CallSlots2:
    index = 2;
call_slots : {
    // f(a) or f(a, b) with a and b locals in their slots: the pushes and the
    // call in one, each argument copied from its slot into the callee's (the
    // last push is the first argument). Anything the pushes and the call
    // would not do here (a value that is no real, no room for the pushes, a
    // callee not found yet, the nesting limit, a trace) runs the pushes and
    // the call on their own.
    if (index > 2) __builtin_unreachable();
    FInsn* const call = ip + index;
    const RValue* const first = &reinterpret_cast<const RVariable*>(locals + ip[index - 1].slot)->m_value;
    const RValue* const second = &reinterpret_cast<const RVariable*>(locals + ip->slot)->m_value;
    // The kind and flags of a real are both zero: its first word is 0.
    if ((Load<uint64_t>(reinterpret_cast<const uint8_t*>(first)) |
         Load<uint64_t>(reinterpret_cast<const uint8_t*>(second))) != 0 ||
        sp - 16 * index < low || call->cacheGeneration != g_VMCodeGeneration || g_localVarsSP >= kMaxCallDepth ||
        g_fVMTrace)
        goto L_PushSlotReal;
    const CCode* const code = call->a.code;
    VMFastCode* const callee = call->callee;
    current = code->m_pVM;  // read before the call's stores, as the call reads it
    sp -= 16 * index;
    if (callee->noLocals) {
        sp = EnterScriptWith<true>(e, sp, code, index, call->constant, call->next, call->target, true, first, second);
    } else {
        sp = EnterScriptWith<true>(e, sp, code, index, call->constant, call->next, call->target, false, first, second);
        if (callee->slotCount) ReserveLocalRecords(e, callee->slotCount);
    }
    fc = callee;
    locals = reinterpret_cast<uint8_t*>(e->localRecords);
    ip = fc->insns.data();
    NEXT_INSN();
}
L_CallScript : {
    // The arguments must lie within the stack (their end, which is also where
    // the call record ends, at most the empty stack's top).
    if (reinterpret_cast<uintptr_t>(sp) + ip->constant > reinterpret_cast<uintptr_t>(empty)) goto L_Generic;
    // A script with decoded code that is up to date is entered here; any
    // other call (no such script, no bytecode, not decoded yet, the nesting
    // limit, a trace) goes the plain way. The callee found is kept until
    // a decoded block is freed or the script table changes.
    const CCode* code;
    VMFastCode* callee;
    // The generation also moves with the built-in variables, so a callee kept
    // is one decoded against the built-in variables of now.
    if (__builtin_expect(ip->cacheGeneration == g_VMCodeGeneration, 1)) {
        code = ip->a.code;
        callee = ip->callee;
    } else {
        const CScript* script = Script_Data(ip->id);
        code = script ? script->GetCode() : nullptr;
        VMBuffer* const words = code ? code->m_pVM : nullptr;
        callee = words ? words->m_pFast : nullptr;
        if (!callee || callee->builtinGeneration != g_builtinVariablesGeneration) goto call_plain;
        ip->a.code = code;
        ip->callee = callee;
        ip->cacheGeneration = g_VMCodeGeneration;
    }
    if (g_localVarsSP >= kMaxCallDepth || g_fVMTrace) goto call_plain;
    current = code->m_pVM;  // read before the call's stores, as the call reads it
    {
        const int n = static_cast<int>(VM_Count(ip->word));
        if (n > kArgumentSlots) __builtin_unreachable();  // the decoder leaves longer calls to the plain way
        // Code that names no local has no slotted locals either (two copies
        // of the entry, so that such a callee tests one flag).
        if (callee->noLocals) {
            sp = EnterScript(e, sp, code, n, ip->constant, ip->next, ip->target, true);
        } else {
            sp = EnterScript(e, sp, code, n, ip->constant, ip->next, ip->target, false);
            if (callee->slotCount) ReserveLocalRecords(e, callee->slotCount);
        }
    }
    fc = callee;
    locals = reinterpret_cast<uint8_t*>(e->localRecords);
    ip = fc->insns.data();
    NEXT_INSN();
}
call_plain : {
    // The instruction's own handler makes the call.
    const int depth = e->depth;
    SYNC_PC();
    sp = ip->handler(ip->word, sp, reinterpret_cast<const uint8_t*>(e->Code()) + ip->pos + 4, e);
    CHECK_ABORT();
    if (e->depth == depth) ADVANCE();  // a script without bytecode gave 0
    // The call record goes on after the call in decoded code.
    VMCallRecord& rec = CallRecord(e, depth);
    rec.resume = ip->target;
    goto resync;
}
L_Ret:
    // A return of a variable (any other type goes the plain way).
    if (e->depth == 0) goto L_Generic;
    ret = LoadV(sp);
    sp += 16;
    goto return_value;
L_RetVar:
    // return x: the variable's value, without the push
    if (e->depth == 0 || sp - 16 < low || !(found = ValueOf(ip, e))) goto * ip->plain;
    goto return_copy;
L_RetArg:
    // return argumentN, the usual return of a script's argument
    if (e->depth == 0 || sp - 16 < low) goto * ip->plain;
    found = ArgumentSlot(ip);
return_copy:
    ret = Copy(*found);
    goto return_value;
L_AddRet:
    // add .v.v and ret .v: the sum of two reals returned without its push
    // (VALUE_REAL is 0: two reals' kinds or to 0)
    if (e->depth == 0 || sp + 32 > empty || (StackValueAt(sp)->kind | StackValueAt(sp + 16)->kind) != VALUE_REAL)
        goto * ip->plain;
    r = StackValueAt(sp)->real;
    l = StackValueAt(sp + 16)->real;
    sp += 32;
    goto return_sum;
L_AddArgRet:
    // return argumentA + argumentB: the plain run would push both
    if (e->depth == 0 || sp - 32 < low || !ArgumentReal(ip, &l) || !ArgumentReal(ip + 1, &r)) goto * ip->plain;
return_sum:  // (into `ret` field by field: no RValue temporary)
    ret.kind = VALUE_REAL;
    ret.flags = 0;
    ret.real = l + r;
    goto return_value;
return_value : {
    const VMCallRecord& rec = InnermostCall(e);
    FInsn* resume = static_cast<FInsn*>(const_cast<void*>(rec.resume));
    if (reinterpret_cast<uintptr_t>(resume) & kResultToSlot) {
        // x = f(...) into a slotted local of the caller: the result goes
        // straight into x, as the pop after the call would take it, without
        // the round trip through the stack.
        resume = reinterpret_cast<FInsn*>(reinterpret_cast<uintptr_t>(resume) - kResultToSlot);
        RVariable* const slot =
            reinterpret_cast<RVariable*>(reinterpret_cast<uint8_t*>(rec.localRecords) + resume->slot);
        if (slot->m_value.kind != kUnsetKind) {
            sp = LeaveScript(e);
            g_fIndexOutOfRange = false;
            ReplaceWords(slot->m_value, ret);
            locals = reinterpret_cast<uint8_t*>(e->localRecords);
            current = e->codeBuffer;
            fc = current->m_pFast;
            ip = resume + 1;
            NEXT_INSN();
        }
    }
    sp = ReturnFromScript(e, ret);
    locals = reinterpret_cast<uint8_t*>(e->localRecords);
    current = e->codeBuffer;
    if (resume) {
        // called by decoded code: it goes on after its call, in its block's
        // decoded form. The stack needs no check: the return leaves its
        // pointer above the callee's record, which passed the check when the
        // call entered it, and within the call's arguments, which lay in the stack.
        fc = current->m_pFast;
        ip = resume;
        goto * ip->op;
    }
    fc = VM_FastCode(current, kLabels);
    ip = fc->At(e->pc);
    if (!ip) {
        done = false;
        goto finish;
    }
    NEXT_INSN();
}

// ---- Arithmetic over numbers; anything else goes the plain way ----
#define LOAD_V(p, out)                                                                                                 \
    do {                                                                                                               \
        const RValue t_ = LoadV(p);                                                                                    \
        if (t_.kind != VALUE_REAL) goto L_Generic;                                                                     \
        out = t_.real;                                                                                                 \
    } while (0)
#define LOAD_D(p, out) (out = LoadD(p))
#define LOAD_I(p, out) (out = LoadI(p))
#define SIZE_V 16
#define SIZE_D 8
#define SIZE_I 4
#define IS_V_V 1
#define IS_V_D 0
#define IS_V_I 0
#define ARITH_HANDLER(NAME, OP, L, R)                                                                                  \
    L_##NAME##_##L##R:                                                                                                 \
    {                                                                                                                  \
        LOAD_##R(sp, r);                                                                                               \
        LOAD_##L(sp + SIZE_##R, l);                                                                                    \
        if (!ArithD<Arith::OP>(l, r, &v)) goto L_Generic;                                                              \
        sp += SIZE_##R + SIZE_##L;                                                                                     \
        if (IS_V_##L || IS_V_##R) {                                                                                    \
            PushReal(sp, v);                                                                                           \
        } else {                                                                                                       \
            sp -= 8;                                                                                                   \
            Store(sp, v);                                                                                              \
        }                                                                                                              \
        ADVANCE();                                                                                                     \
    }
#define ARITH_INT_HANDLER(NAME, OP)                                                                                    \
    L_##NAME##_II:                                                                                                     \
    {                                                                                                                  \
        int32_t v;                                                                                                     \
        if (!ArithI<Arith::OP>(LoadI(sp + 4), LoadI(sp), &v)) goto L_Generic;                                          \
        sp += 4;                                                                                                       \
        Store(sp, v);                                                                                                  \
        ADVANCE();                                                                                                     \
    }
#define ARITH_FAMILY(NAME, OP)                                                                                         \
    ARITH_HANDLER(NAME, OP, V, V)                                                                                      \
    ARITH_HANDLER(NAME, OP, V, I)                                                                                      \
    ARITH_HANDLER(NAME, OP, I, V)                                                                                      \
    ARITH_HANDLER(NAME, OP, V, D)                                                                                      \
    ARITH_HANDLER(NAME, OP, D, V)                                                                                      \
    ARITH_HANDLER(NAME, OP, D, D)                                                                                      \
    ARITH_HANDLER(NAME, OP, D, I) ARITH_HANDLER(NAME, OP, I, D) ARITH_INT_HANDLER(NAME, OP)
    ARITH_FAMILY(Add, Add)
    ARITH_FAMILY(Sub, Sub)
    ARITH_FAMILY(Mul, Mul)
    ARITH_FAMILY(Div, Div)
    ARITH_FAMILY(Rem, Rem)
    ARITH_FAMILY(Mod, Mod)

    // ---- A variable on top and an int constant that was pushed onto it ----
#define CONST_HANDLER(NAME, OP)                                                                                        \
    L_##NAME##Const:                                                                                                   \
    {                                                                                                                  \
        if (sp - 4 < low) goto L_Push4; /* the plain pair's stack check */                                             \
        const RValue t = LoadV(sp);                                                                                    \
        if (t.kind != VALUE_REAL || !ArithConstReal<Arith::OP>(t.real, ip->constant, ip[1].a.real, &v)) goto L_Push4;  \
        Store(sp, RValue(v));                                                                                          \
        ip += 2;                                                                                                       \
        NEXT_INSN();                                                                                                   \
    }
    CONST_HANDLER(Add, Add)
    CONST_HANDLER(Sub, Sub)
    CONST_HANDLER(Mul, Mul)
    CONST_HANDLER(Div, Div)
    CONST_HANDLER(Rem, Rem)
    CONST_HANDLER(Mod, Mod)
L_CompareConst : {
    if (sp - 4 < low) goto L_Push4;
    const RValue t = LoadV(sp);
    if (t.kind != VALUE_REAL) goto L_Push4;
    sp += 16;
    const bool result = CompareReals(ip->sel, t.real - ip->constant, g_TSLMathEpsilon);
    ip = (result == (ip->id != 0)) ? ip->target : ip + 3;
    NEXT_INSN();
}

// ---- Runs fused into one: operands from variables, results into one ----
// Each first checks the deepest stack the plain run would reach; any
// other doubt runs the first instruction alone and goes on from there.
#define FUSED_OPERAND_HANDLERS(NAME, OP, S, REAL)                                                                      \
    L_##NAME##S##VarVar:                                                                                               \
    {                                                                                                                  \
        if (sp - 32 < low || !REAL(ip, &l) || !REAL(ip + 1, &r) || !ArithD<Arith::OP>(l, r, &v)) goto * ip->plain;     \
        PushReal(sp, v);                                                                                               \
        ip += 3;                                                                                                       \
        goto * ip->op;                                                                                                 \
    }                                                                                                                  \
    L_##NAME##S##VarConst:                                                                                             \
    {                                                                                                                  \
        if (sp - 20 < low || !REAL(ip, &l) || !ArithConstReal<Arith::OP>(l, ip[1].constant, ip[2].a.real, &v))         \
            goto * ip->plain;                                                                                          \
        PushReal(sp, v);                                                                                               \
        ip += 3;                                                                                                       \
        goto * ip->op;                                                                                                 \
    }
#define FUSED_HANDLERS(NAME, OP, S, FIRST, REAL, VALUE, STORE)                                                         \
    FUSED_OPERAND_HANDLERS(NAME, OP, S, REAL)                                                                          \
    L_##NAME##S##VarVarStore:                                                                                          \
    {                                                                                                                  \
        RValue* z;                                                                                                     \
        if (sp - 32 < low || !FIRST(ip, &l) || !REAL(ip + 1, &r) || !ArithD<Arith::OP>(l, r, &v) ||                    \
            !(z = STORE(ip + 3, ip)))                                                                                  \
            goto * ip->plain;                                                                                          \
        g_fIndexOutOfRange = false;                                                                                    \
        StoreReal(z, v);                                                                                               \
        ip += 4;                                                                                                       \
        goto * ip->op;                                                                                                 \
    }                                                                                                                  \
    L_##NAME##S##VarConstStore:                                                                                        \
    {                                                                                                                  \
        RValue* z;                                                                                                     \
        if (sp - 20 < low || !FIRST(ip, &l) || !ArithConstReal<Arith::OP>(l, ip[1].constant, ip[2].a.real, &v) ||      \
            !(z = STORE(ip + 3, ip)))                                                                                  \
            goto * ip->plain;                                                                                          \
        g_fIndexOutOfRange = false;                                                                                    \
        StoreReal(z, v);                                                                                               \
        ip += 4;                                                                                                       \
        goto * ip->op;                                                                                                 \
    }                                                                                                                  \
    L_##NAME##S##Store:                                                                                                \
    {                                                                                                                  \
        const RValue r = LoadV(sp), l = LoadV(sp + 16);                                                                \
        RValue* z;                                                                                                     \
        if (sp + 32 > empty) goto * ip->plain;                                                                         \
        if (l.kind != VALUE_REAL || r.kind != VALUE_REAL) {                                                            \
            /* x = x + text: appended to the variable's own text */                                                    \
            if (Arith::OP != Arith::Add || !(z = VALUE(ip + 1)) || !AppendToStored(z, l, r)) goto * ip->plain;         \
        } else {                                                                                                       \
            if (!ArithD<Arith::OP>(l.real, r.real, &v) || !(z = VALUE(ip + 1))) goto * ip->plain;                      \
            StoreReal(z, v);                                                                                           \
        }                                                                                                              \
        sp += 32;                                                                                                      \
        g_fIndexOutOfRange = false;                                                                                    \
        ip += 2;                                                                                                       \
        goto * ip->op;                                                                                                 \
    }                                                                                                                  \
    L_##NAME##S##ConstStore:                                                                                           \
    {                                                                                                                  \
        const RValue l = LoadV(sp);                                                                                    \
        RValue* z;                                                                                                     \
        if (sp - 4 < low || sp + 16 > empty || l.kind != VALUE_REAL ||                                                 \
            !ArithConstReal<Arith::OP>(l.real, ip->constant, ip[1].a.real, &v) || !(z = VALUE(ip + 2)))                \
            goto * ip->plain;                                                                                          \
        sp += 16;                                                                                                      \
        g_fIndexOutOfRange = false;                                                                                    \
        StoreReal(z, v);                                                                                               \
        ip += 3;                                                                                                       \
        goto * ip->op;                                                                                                 \
    }
#define VAR_REAL(insn, out) RealOf(insn, e, out)
#define VAR_VALUE(insn) ValueOf(insn, e)
// x = x op y: the variable the first push found is the one stored.
#define VAR_FIRST(insn, out) (found = RealAt(insn, e, out))
#define VAR_STORE(insn, first) (SameVariable(first, insn) ? found : ValueOf(insn, e))
#define SLOT_REAL(insn, out) SlotReal(locals, insn, out)
#define SLOT_VALUE(insn) SlotValue(locals, insn)
#define SLOT_STORE(insn, first) SlotValue(locals, insn)
#define SLOT_FIRST SLOT_REAL
#define ARG_REAL(insn, out) ArgumentReal(insn, out)
#define FUSED_FAMILY(NAME)                                                                                             \
    FUSED_HANDLERS(NAME, NAME, , VAR_FIRST, VAR_REAL, VAR_VALUE, VAR_STORE)                                            \
    FUSED_HANDLERS(NAME, NAME, Slot, SLOT_FIRST, SLOT_REAL, SLOT_VALUE, SLOT_STORE)                                    \
    FUSED_OPERAND_HANDLERS(NAME, NAME, Arg, ARG_REAL)                                                                  \
    /* the argument runs that store are never chosen: they run as the others */                                        \
    L_##NAME##ArgVarVarStore : goto L_##NAME##VarVarStore;                                                             \
    L_##NAME##ArgVarConstStore : goto L_##NAME##VarConstStore;                                                         \
    L_##NAME##ArgStore : goto L_##NAME##Store;                                                                         \
    L_##NAME##ArgConstStore : goto L_##NAME##ConstStore;
    FUSED_FAMILY(Add)
    FUSED_FAMILY(Sub)
    FUSED_FAMILY(Mul)
    FUSED_FAMILY(Div)
    FUSED_FAMILY(Rem)
    FUSED_FAMILY(Mod)
// A variable compared with an int constant: l against the bounds that stand
// for the constant and the epsilon (found again when the epsilon changed),
// and on to where that result goes.
#define COMPARE_HANDLER(S, REAL, OP)                                                                                   \
    L_Compare##S##Const##OP:                                                                                           \
    {                                                                                                                  \
        if (sp - 20 < low || !REAL(ip, &l)) goto * ip->plain;                                                          \
        if (__builtin_expect(EpsilonBits() != ip[2].cacheGeneration, 0)) FoldComparison(ip);                           \
        ip = WithinBounds<eVM_Set##OP>(l, ip + 2) ? ip[2].target : ip[2].otherwise;                                    \
        goto * ip->op;                                                                                                 \
    }
#define COMPARE_HANDLERS(S, REAL)                                                                                      \
    COMPARE_HANDLER(S, REAL, Lt)                                                                                       \
    COMPARE_HANDLER(S, REAL, Le)                                                                                       \
    COMPARE_HANDLER(S, REAL, Eq) COMPARE_HANDLER(S, REAL, Ne) COMPARE_HANDLER(S, REAL, Ge) COMPARE_HANDLER(S, REAL, Gt)
// The step of a counting loop: the store of `x = x op c` (the handler of
// that run), the branch back, and the comparison of x that the branch reaches.
#define STEP_HANDLER(OP, CMP)                                                                                          \
    L_CompareStep##OP##Const##CMP:                                                                                     \
    {                                                                                                                  \
        /* the local stepped is the one read */                                                                        \
        if (sp - 20 < low || !(found = SlotRealValue(locals, ip)) ||                                                   \
            !ArithD<Arith::OP>(found->real, ip[2].a.real, &v))                                                         \
            goto * ip->plain;                                                                                          \
        g_fIndexOutOfRange = false;                                                                                    \
        found->real = v;                                                                                               \
        if (VM_StopPending()) {                                                                                        \
            ip += 4; /* at the branch back */                                                                          \
            goto stop;                                                                                                 \
        }                                                                                                              \
        /* the comparison, of the real just stored */                                                                  \
        ip = CompareRealWith<eVM_Set##CMP>(v, ip->a.real, g_TSLMathEpsilon) ? ip->target : ip->otherwise;              \
        goto * ip->op;                                                                                                 \
    }
#define STEP_HANDLERS(OP)                                                                                              \
    STEP_HANDLER(OP, Lt)                                                                                               \
    STEP_HANDLER(OP, Le) STEP_HANDLER(OP, Eq) STEP_HANDLER(OP, Ne) STEP_HANDLER(OP, Ge) STEP_HANDLER(OP, Gt)
    STEP_HANDLERS(Add)
    STEP_HANDLERS(Sub)
    COMPARE_HANDLERS(Var, VAR_REAL)
    COMPARE_HANDLERS(Slot, SLOT_REAL)
    COMPARE_HANDLERS(Arg, ARG_REAL)
#define COMPARE_PAIR_HANDLER(S, REAL)                                                                                  \
    L_Compare##S:                                                                                                      \
    {                                                                                                                  \
        if (sp - 32 < low || !REAL(ip, &l) || !REAL(ip + 1, &r)) goto * ip->plain;                                     \
        const bool result = CompareReals(ip[2].sel, l - r, g_TSLMathEpsilon);                                          \
        ip = (result == (ip[2].id != 0)) ? ip[3].target : ip + 4;                                                      \
        goto * ip->op;                                                                                                 \
    }
    COMPARE_PAIR_HANDLER(VarVar, VAR_REAL)
    COMPARE_PAIR_HANDLER(SlotSlot, SLOT_REAL)

// ---- Comparisons; those followed by a branch take it themselves ----
#define CMP_HANDLER(L, R)                                                                                              \
    L_Set_##L##R:                                                                                                      \
    {                                                                                                                  \
        LOAD_##R(sp, r);                                                                                               \
        LOAD_##L(sp + SIZE_##R, l);                                                                                    \
        sp += SIZE_##R + SIZE_##L - 4;                                                                                 \
        Store<uint32_t>(sp, CompareReals(ip->sel, l - r, g_TSLMathEpsilon));                                           \
        ADVANCE();                                                                                                     \
    }                                                                                                                  \
    L_SetBranch_##L##R:                                                                                                \
    {                                                                                                                  \
        LOAD_##R(sp, r);                                                                                               \
        LOAD_##L(sp + SIZE_##R, l);                                                                                    \
        uint8_t* after = sp + SIZE_##R + SIZE_##L;                                                                     \
        if (after - 4 < low) goto L_Set_##L##R; /* the plain pair's stack check */                                     \
        sp = after;                                                                                                    \
        const bool result = CompareReals(ip->sel, l - r, g_TSLMathEpsilon);                                            \
        ip = (result == (ip->id != 0)) ? ip[1].target : ip + 2;                                                        \
        NEXT_INSN();                                                                                                   \
    }
    CMP_HANDLER(V, V)
    CMP_HANDLER(V, I)
    CMP_HANDLER(I, V)
    CMP_HANDLER(V, D)
    CMP_HANDLER(D, V)
    CMP_HANDLER(D, D)
    CMP_HANDLER(D, I)
    CMP_HANDLER(I, D)
L_Set_II : {
    const double d = static_cast<int32_t>(static_cast<uint32_t>(LoadI(sp + 4)) - static_cast<uint32_t>(LoadI(sp)));
    sp += 4;
    Store<uint32_t>(sp, CompareReals(ip->sel, d, g_TSLMathEpsilon));
    ADVANCE();
}
L_SetBranch_II : {
    if (sp + 8 - 4 < low) goto L_Set_II;
    const double d = static_cast<int32_t>(static_cast<uint32_t>(LoadI(sp + 4)) - static_cast<uint32_t>(LoadI(sp)));
    sp += 8;
    const bool result = CompareReals(ip->sel, d, g_TSLMathEpsilon);
    ip = (result == (ip->id != 0)) ? ip[1].target : ip + 2;
    NEXT_INSN();
}

// ---- Expressions over slotted locals (FuseExpressions) ----
// Every operand is read and the target found before the store, so any
// doubt (an operand no real, an unset local, a divisor that refuses, an
// element that does not exist, a target that holds no real) runs the
// first instruction the plain way with nothing changed. The targets are
// reals, so only their numbers change (no RValue temporaries, which would
// each take room in the instrumented builds' frame). Each checks the
// deepest stack the plain run reaches.
#define OPERATOR(k) VM_Opcode(ip[k].word)
// The result into the real of the slotted local that the run's last instruction (at k) pops into.
#define STORE_RESULT(k)                                                                                                \
    do {                                                                                                               \
        if (!(found = SlotRealValue(locals, ip + (k)))) goto * ip->plain;                                              \
        g_fIndexOutOfRange = false;                                                                                    \
        found->real = v;                                                                                               \
        ip += (k) + 1;                                                                                                 \
        goto * ip->op;                                                                                                 \
    } while (0)
// The same when the stored local is y, whose real the handler checked first
// (nothing between writes): no second check.
#define STORE_INTO_Y(k)                                                                                                \
    do {                                                                                                               \
        found = &reinterpret_cast<RVariable*>(locals + ip->slot)->m_value;                                             \
        g_fIndexOutOfRange = false;                                                                                    \
        found->real = v;                                                                                               \
        ip += (k) + 1;                                                                                                 \
        goto * ip->op;                                                                                                 \
    } while (0)
// y's number is read last, where the outer operator takes it: a value kept
// across the inner operators would wait in the frame (stored and loaded again)
// on the chain from one iteration's store of x to the next one's.
#define Y_REAL() (reinterpret_cast<const RVariable*>(locals + ip->slot)->m_value.real)
#define UPDATE_HANDLERS(OUTER, TO, STORE)                                                                              \
    L_UpdateSlotVV##OUTER##TO:                                                                                         \
    {                                                                                                                  \
        if (sp - 48 < low || !SlotRealValue(locals, ip) || !SlotReal(locals, ip + 1, &l) ||                            \
            !SlotReal(locals, ip + 2, &r) || !ArithOfLikely<Arith::Mul>(OPERATOR(3), l, r, &v) ||                      \
            !ArithOuter<Outer::OUTER>(OPERATOR(4), Y_REAL(), v, &v))                                                   \
            goto * ip->plain;                                                                                          \
        STORE(5);                                                                                                      \
    }                                                                                                                  \
    L_UpdateSlotVC##OUTER##TO:                                                                                         \
    {                                                                                                                  \
        if (sp - 36 < low || !SlotRealValue(locals, ip) || !SlotReal(locals, ip + 1, &l) ||                            \
            !ArithOfConstLikely<Arith::Mul>(OPERATOR(3), l, ip[2].constant, ip[3].a.real, &v) ||                       \
            !ArithOuter<Outer::OUTER>(OPERATOR(4), Y_REAL(), v, &v))                                                   \
            goto * ip->plain;                                                                                          \
        STORE(5);                                                                                                      \
    }                                                                                                                  \
    L_UpdateSlotVVC##OUTER##TO:                                                                                        \
    {                                                                                                                  \
        if (sp - 48 < low || !SlotRealValue(locals, ip) || !SlotReal(locals, ip + 1, &l) ||                            \
            !SlotReal(locals, ip + 2, &r) || !ArithOfLikely<Arith::Mul>(OPERATOR(3), l, r, &v) ||                      \
            !ArithOfConstLikely<Arith::Mod>(OPERATOR(5), v, ip[4].constant, ip[5].a.real, &v) ||                       \
            !ArithOuter<Outer::OUTER>(OPERATOR(6), Y_REAL(), v, &v))                                                   \
            goto * ip->plain;                                                                                          \
        STORE(7);                                                                                                      \
    }                                                                                                                  \
    L_UpdateSlotElement##OUTER##TO:                                                                                    \
    {                                                                                                                  \
        /* y, then a[j] as the element run at ip + 1 reads it */                                                       \
        RVariable* array = reinterpret_cast<RVariable*>(locals + ip[4].slot);                                          \
        if (sp - 36 < low || !SlotRealValue(locals, ip) || !SlotReal(locals, ip + 2, &l) ||                            \
            array->m_value.kind == kUnsetKind || !(element = ExistingItem(array, TruncToInt32(l))) ||                  \
            element->kind != VALUE_REAL || !ArithOuter<Outer::OUTER>(OPERATOR(5), Y_REAL(), element->real, &v))        \
            goto * ip->plain;                                                                                          \
        STORE(6);                                                                                                      \
    }
    UPDATE_HANDLERS(Add, , STORE_RESULT)
    UPDATE_HANDLERS(Sub, , STORE_RESULT)
    UPDATE_HANDLERS(Any, , STORE_RESULT)
    UPDATE_HANDLERS(Add, Self, STORE_INTO_Y)
    UPDATE_HANDLERS(Sub, Self, STORE_INTO_Y)
    UPDATE_HANDLERS(Any, Self, STORE_INTO_Y)
L_StoreElementSlotVC : {
    // b i c, then the element store run at ip + 3 (the element found last:
    // growing the row is a change, made only when the store follows)
    RVariable* array = reinterpret_cast<RVariable*>(locals + ip[6].slot);
    if (sp - 36 < low || !SlotReal(locals, ip, &l) ||
        !ArithOfConstLikely<Arith::Mul>(OPERATOR(2), l, ip[1].constant, ip[2].a.real, &v) ||
        !SlotReal(locals, ip + 4, &x) || array->m_value.kind == kUnsetKind)
        goto * ip->plain;
    const int at = TruncToInt32(x);
    element = ExistingItem(array, at);
    if (__builtin_expect(element != nullptr, 1)) {
        if (__builtin_expect(element->kind != VALUE_REAL, 0)) goto * ip->plain;
    } else if (!(element = AppendedItem(array, at))) {  // a grown row's new element is the real 0
        goto * ip->plain;
    }
    g_fIndexOutOfRange = false;
    element->real = v;
    ip += 7;
    goto * ip->op;
}
#undef OPERATOR
#undef STORE_RESULT
#undef STORE_INTO_Y
#undef Y_REAL

finish:
    *spInOut = sp;
    return done;
}

VMFastCode* VM_FastCode(VMBuffer* code, const void* const* labels)
{
    if (!code->m_pFast) code->m_pFast = Translate(code, labels);
    return code->m_pFast;
}

VMBuffer::~VMBuffer()
{
    if (m_pFast) ++g_VMCodeGeneration;  // no call keeps it as its callee
    VM_FreeFastCode(m_pFast);
}
