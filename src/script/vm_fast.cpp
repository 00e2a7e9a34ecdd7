// The interpreter's fast path: each block's words are decoded once into an
// array of instructions that carry their handler's address and their operands
// ready to use (threaded code; the decoder is vm_fast_decode.cpp). The
// handlers work on the same value stack, call records and with loops as the
// plain loop, so any instruction they do not specialise runs through its own
// handler from the list of instructions (opcodes.h), and a frame can leave the
// fast path for the plain loop at any instruction. The handlers are labels of
// one function, VM_RunFast, so that each jumps to the next through its own
// indirect jump; their text is in one file per family (vm_fast_*.inc,
// included below in the order of FAST_OPS).
#include "script/vm_fast.h"
#include "script/engine_state.h"

#include <limits>

#include "script/vm_fast_access.h"
#include "script/vm_fast_code.h"
#include "script/vm_fast_runs.h"

using namespace vm;
using namespace vm::fast;

// The bounds of a comparison of a variable with an int constant (see
// FoldComparison in vm_fast_code.h), here beside the loop that finds them
// again when the epsilon has changed: the compiler then knows which
// registers the call uses, and the comparisons keep their operand in one
// across it.
namespace vm::fast {
namespace {

// ---- Comparisons with an int constant: their bounds ------------------------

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

}  // namespace

__attribute__((noinline)) void FoldComparison(FInsn* push)
{
    using R = CompareWithConstant;
    const FInsn& constant = push[R::compare + ConstantComparison::c];
    FInsn* const set = &push[R::compare + ConstantComparison::set];
    const uint32_t op = static_cast<uint32_t>(constant.sel);
    const double c = constant.constant, eps = g_ScriptEngine.vm.g_TSLMathEpsilon;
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
    set[0].a.real = first;
    set[1].a.real = second;
    set[0].cacheGeneration = EpsilonBits();
}

}  // namespace vm::fast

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
    VMBuffer* current = e->CodeBuffer();
    bool checked = false;  // the running block's decoded form was checked against the built-in variables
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
    VMCallLevel* returning = nullptr;  // and the call level it returns from
    bool done = true;

#define NEXT_INSN()                                                                                                    \
    do {                                                                                                               \
        if (__builtin_expect(static_cast<uintptr_t>(sp - low) > span, 0)) goto stack_check;                            \
        goto * ip->op;                                                                                                 \
    } while (0)
// The dispatch into a callee: a call only lowers the stack pointer (its
// record lies below its arguments, which lay within the stack), so only the
// low water mark can be passed.
#define ENTER_CALLEE()                                                                                                 \
    do {                                                                                                               \
        if (__builtin_expect(sp < low, 0)) goto stack_check;                                                           \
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

// Whether a fused run (a row of vm_fast_runs.h) would reach, on the way of
// its plain instructions, a stack check that fails: below `low` before one of
// them, or past the empty stack after one. Such a run goes the plain way,
// which reports the error where the plain loop does.
#define RUN_OUT_OF_STACK(R) ((R::kDepth > 0 && sp - R::kDepth < low) || (R::kTake > 0 && sp + R::kTake > empty))
// The int constant of a run's ConstantOperand (its element c), and the same
// as the real its operator keeps.
#define RUN_CONSTANT(R) (ip[R::c + ConstantOperand::c].constant)
#define RUN_CONSTANT_REAL(R) (ip[R::c + ConstantOperand::op].a.real)

// The operands of a handler of a pair of stack types (V variable, D double,
// I int): loading one (a variable that is no real goes the plain way) and its
// size.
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

// The operands of the fused runs, by where their variables are: any
// variable, a slotted local, an argument. REAL reads a variable's real (false
// for anything else), VALUE finds its value, FIRST reads the first operand
// and keeps where it is stored, STORE finds the stored variable.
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

resync:
    if (e->aborted) goto finish;
    if (VM_StopPending()) goto stop;
    if (e->pc >= e->CodeSize()) {
        if (AtTopLevel(e)) goto finish;
        sp = PerformReturn(sp, e);  // a script ran off its end
        goto resync;
    }
    if (e->CodeBuffer() != current || !checked) {
        current = e->CodeBuffer();
        if (VM_FastCode(current, kLabels)->builtinGeneration != g_ScriptEngine.variables.g_builtinVariablesGeneration)
            goto stale;
        checked = true;
    }
    {
        // The running block's decoded form (a call or return that moved to
        // another block went on in that block's, which is its buffer's).
        VMFastCode* const fc = current->m_pFast;
        // A call that starts here takes its slot records (the slots are given
        // when its block is decoded).
        if (e->pc == 0 && e->localRecords == g_unsetLocalRecords && fc->slotCount)
            ReserveLocalRecords(e, fc->slotCount);
        locals = reinterpret_cast<uint8_t*>(e->localRecords);
        ip = fc->At(e->pc);
    }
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
    if (e->CodeBuffer() == current && e->pc == ip->next) ADVANCE();
    goto resync;

#include "script/vm_fast_stack.inc"
#include "script/vm_fast_variables.inc"
#include "script/vm_fast_elements.inc"
#include "script/vm_fast_calls.inc"
#include "script/vm_fast_arith.inc"
#include "script/vm_fast_compare.inc"
#include "script/vm_fast_expressions.inc"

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
    if (m_pFast) ++g_ScriptEngine.vm.g_VMCodeGeneration;  // no call keeps it as its callee
    VM_FreeFastCode(m_pFast);
}
