// Inside the fast path: the decoded form of a block (one FInsn per
// instruction, each carrying the label of its handler) and the list of
// handlers, family by family, that the decoder picks from and the decoded
// loop (VM_RunFast, vm_fast.cpp) runs.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "script/engine_state.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "script/vm_internal.h"

namespace vm::fast {

// The arithmetic instructions the fast path computes itself, with the name
// of their kernel (Arith::Add and its kin, vm_arith.h).
#define FAST_ARITH(M, X) M(X, Add) M(X, Sub) M(X, Mul) M(X, Div) M(X, Rem) M(X, Mod)
// The scopes whose user variables a push or pop with a constant selector
// finds itself, in the order of VarKind.
#define FAST_SCOPES(M, X) M(X, Local) M(X, Self) M(X, Global) M(X, Unqualified) M(X, Slot)

// The handlers, family by family, each family in the file that holds its
// handlers (included into VM_RunFast, in this order). Every specialised
// handler stands for one instruction, or for a fused run of them (a row of
// vm_fast_runs.h), and falls back to the first instruction's own handler for
// anything it does not cover.
#define FAST_OPS(X)                                                                                                    \
    X(End)                                                                                                             \
    X(Generic) FAST_STACK_OPS(X) FAST_VARIABLE_OPS(X) FAST_ELEMENT_OPS(X) FAST_CALL_OPS(X) FAST_ARITH_OPS(X)           \
        FAST_COMPARE_OPS(X) FAST_EXPRESSION_OPS(X)

// vm_fast_stack.inc: constants, branches, drops, dups and conversions.
#define FAST_STACK_OPS(X)                                                                                              \
    X(Push4)                                                                                                           \
    X(Push8) X(PushText) X(B) X(Bt) X(Bf) X(PopEnv) X(PopZ4) X(PopZ8) X(PopZV) X(DupI) X(ConvIV) X(ConvDV) X(ConvBV)   \
        X(ConvVB) X(ConvVI) X(ConvIB) X(ConvDB) X(ConvDI) X(ConvSV)

// vm_fast_variables.inc: pushes and pops of variables, by the scope of a
// constant selector (each also with an array index from the stack), of
// built-in variables and arguments, and through a selector from the stack.
#define FAST_VARIABLE_OPS(X)                                                                                           \
    FAST_SCOPES(SCOPE_OPS_PUSH, X)                                                                                     \
    X(PushBuiltIn)                                                                                                     \
    X(PushArgument) X(PushVariable) FAST_SCOPES(SCOPE_OPS_PUSH_AT, X) FAST_SCOPES(SCOPE_OPS_POP, X) X(PopVariable)     \
        FAST_SCOPES(SCOPE_OPS_POP_AT, X) X(PushAtStack) X(PopAtStack) X(PushSlotReal) X(PopSlotV)
#define SCOPE_OPS_PUSH(X, SCOPE) X(Push##SCOPE)
#define SCOPE_OPS_PUSH_AT(X, SCOPE) X(Push##SCOPE##At)
#define SCOPE_OPS_POP(X, SCOPE) X(Pop##SCOPE)
#define SCOPE_OPS_POP_AT(X, SCOPE) X(Pop##SCOPE##At)

// vm_fast_elements.inc: array elements through a constant selector, texts
// appended in place.
#define FAST_ELEMENT_OPS(X)                                                                                            \
    X(AppendConst)                                                                                                     \
    X(AppendVar)                                                                                                       \
    X(ElementVar) X(ElementConst) X(StoreElementVar) X(StoreElementConst) X(ElementSlot) X(StoreElementSlot)

// vm_fast_calls.inc: built-in and script calls, returns.
#define FAST_CALL_OPS(X)                                                                                               \
    X(CallBuiltIn)                                                                                                     \
    X(CallScript) X(CallScript1) X(CallSlots1) X(CallSlots2) X(CallArgAdd1) X(CallArgSub1) X(CallSlots1Kept)           \
        X(CallSlots1Own) X(CallSlots2Kept) X(CallSlots2Own) X(CallArgAdd1Kept) X(CallArgAdd1Own) X(CallArgSub1Kept)    \
        X(CallArgSub1Own) X(Ret) X(RetVar) X(RetArg) X(AddRet) X(AddArgRet) X(AddArg01Ret)

// vm_fast_arith.inc: arithmetic on the stack's values (one handler per pair
// of stack types), after an int constant pushed onto a variable, and the runs
// that read their operands from variables or store their result into one.
#define FAST_ARITH_OPS(X)                                                                                              \
    FAST_ARITH(PAIR_OPS, X)                                                                                            \
    FAST_ARITH(CONST_OP, X) FAST_ARITH(FUSED_OPS, X) FAST_ARITH(FUSED_SLOT_OPS, X) FAST_ARITH(FUSED_ARG_OPS, X)
#define CONST_OP(X, NAME) X(NAME##Const)
// One handler per pair of stack types (variable, double, int).
#define PAIR_OPS(X, NAME)                                                                                              \
    X(NAME##_VV) X(NAME##_VI) X(NAME##_IV) X(NAME##_VD) X(NAME##_DV) X(NAME##_DD) X(NAME##_DI) X(NAME##_ID) X(NAME##_II)
// Operations that read their operands from variables or store their result
// into one: var op var, var op constant, each also followed by a store, and a
// plain variable op variable followed by a store.
#define FUSED_OPS(X, NAME)                                                                                             \
    X(NAME##VarVar) X(NAME##VarConst) X(NAME##VarVarStore) X(NAME##VarConstStore) X(NAME##Store) X(NAME##ConstStore)
// The same runs when every variable of the run is a local in its slot.
#define FUSED_SLOT_OPS(X, NAME)                                                                                        \
    X(NAME##SlotVarVar)                                                                                                \
    X(NAME##SlotVarConst) X(NAME##SlotVarVarStore) X(NAME##SlotVarConstStore) X(NAME##SlotStore) X(NAME##SlotConstStore)
// The same runs when every operand is an argument (argument0 ... argument15)
// and nothing is stored.
#define FUSED_ARG_OPS(X, NAME)                                                                                         \
    X(NAME##ArgVarVar)                                                                                                 \
    X(NAME##ArgVarConst) X(NAME##ArgVarVarStore) X(NAME##ArgVarConstStore) X(NAME##ArgStore) X(NAME##ArgConstStore)

// vm_fast_compare.inc: comparisons (those followed by a branch take it
// themselves), of a variable with an int constant or with another variable,
// and the step of a counting loop, which runs its comparison too.
#define FAST_COMPARE_OPS(X)                                                                                            \
    PAIR_OPS(X, Set)                                                                                                   \
    PAIR_OPS(X, SetBranch)                                                                                             \
    X(CompareConst) COMPARE_OPS(X, Var) COMPARE_OPS(X, Slot) COMPARE_OPS(X, Arg) X(CompareVarVar) X(CompareSlotSlot)   \
        COMPARE_OPS(X, StepAdd) COMPARE_OPS(X, StepSub)
// One handler per comparison, in the order of the opcodes.
#define COMPARE_OPS(X, S)                                                                                              \
    X(Compare##S##ConstLt)                                                                                             \
    X(Compare##S##ConstLe) X(Compare##S##ConstEq) X(Compare##S##ConstNe) X(Compare##S##ConstGe) X(Compare##S##ConstGt)

// vm_fast_expressions.inc: expressions over slotted locals whose result goes
// into a slotted local or an element of a local array, each run one
// instruction. The forms of x = y o ... come in three: o an addition, a
// subtraction, or any operator (read from its word).
#define FAST_EXPRESSION_OPS(X)                                                                                         \
    UPDATE_OPS(X, UpdateSlotVV)                                                                                        \
    UPDATE_OPS(X, UpdateSlotVC) UPDATE_OPS(X, UpdateSlotVVC) UPDATE_OPS(X, UpdateSlotElement) STORE_ELEMENT_OPS(X)
// a[j] = b i c: i any operator (read from its word) or a multiplication, each
// also with j the local b (Same).
#define STORE_ELEMENT_OPS(X)                                                                                           \
    X(StoreElementSlotVCAny) X(StoreElementSlotVCAnySame) X(StoreElementSlotVCMul) X(StoreElementSlotVCMulSame)
// Each also comes as x = x o ... (Self: y is the stored local).
#define UPDATE_OPS(X, FORM) X(FORM##Add) X(FORM##Sub) X(FORM##Any) X(FORM##AddSelf) X(FORM##SubSelf) X(FORM##AnySelf)

enum FOp : uint16_t {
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
    // callee it found last, valid while g_ScriptEngine.vm.g_VMCodeGeneration is the same.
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
    uint32_t undeclaredAt;         // an unqualified variable: the globalvar flags' generation when it
                                   // was last found undeclared (0, none, before the first look)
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
static_assert(F_UpdateSlotVVAddSelf - F_UpdateSlotVVAdd == 3, "the Self forms after the others");

// Whether a handler is one of the scoped pushes or pops of the first.
inline bool InScopes(int kind, int first) { return kind >= first && kind < first + kScopeCount; }

}  // namespace vm::fast

struct VMFastCode {
    std::vector<vm::fast::FInsn> insns;  // the last one is the end of the code
    std::vector<int32_t> byWord;         // instruction index of each word, -1 inside an operand
    std::vector<int32_t> slotIds;        // the local variable of each slot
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
        if (slotIds.size() >= static_cast<size_t>(vm::kMaxLocalSlots)) return -1;
        slotIds.push_back(id);
        return static_cast<int>(slotIds.size()) - 1;
    }

    vm::fast::FInsn* At(int pc)
    {
        if (pc == size) return &insns.back();
        if (pc < 0 || pc > size || pc % 4) return nullptr;
        int index = byWord[pc / 4];
        return index < 0 ? nullptr : &insns[index];
    }
};

namespace vm::fast {

// Decodes a block (vm_fast_decode.cpp): each instruction gets its handler's
// label from the labels of VM_RunFast, in the order of FOp.
VMFastCode* Translate(const VMBuffer* code, const void* const* labels);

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
    std::memcpy(&bits, &g_ScriptEngine.vm.g_TSLMathEpsilon, sizeof bits);
    return bits;
}

// Finds the bounds of a decoded comparison of a variable with an int
// constant (`push` its first instruction, a CompareWithConstant run) for the
// epsilon now: the first in the set's `a`, the second (== and !=) in the
// branch's.
void FoldComparison(FInsn* push);

}  // namespace vm::fast
