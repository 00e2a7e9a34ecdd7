// Inside the fast path: the fused runs, each described once. A run is a row
// naming its instructions in order, each by the name its handler reads it by
// and the class of instruction it must be (or a shorter run it contains).
// From the row come both the decoder's matcher (vm_fast_decode.cpp: the
// classes, in order) and the layout its handlers read (vm_fast_*.inc): the
// position of every named instruction (`ip[Run::name]`), the run's length,
// and the stack checks the plain instructions would have made on the way
// (kDepth, kTake: see RUN_OUT_OF_STACK in vm_fast.cpp).
#pragma once

#include <cstdint>

namespace vm::fast {

// The classes of instruction a run is made of.
enum class Is : uint8_t {
    VarPush,       // a push of a variable through a constant selector, no index (any scope, argumentN)
    SlotPush,      // a push of a local in its slot
    IntPush,       // a push of an int constant (the immediate or an int operand)
    TextPush,      // a push of a text constant
    ArithVV,       // an arithmetic instruction on two variables
    ArithVI,       // an arithmetic instruction on a variable (below) and an int (on top)
    TextAdd,       // add of a variable (below) and a text (on top)
    VarStore,      // a pop of a variable into a variable through a constant selector, no index
    SlotStore,     // the same into a local in its slot
    ConvVI,        // conversion of a variable into an int
    ElementRead,   // a push of an array element through a selector and index from the stack
    ElementWrite,  // the same pop of a variable
    Compare,       // any comparison
    CompareVI,     // a comparison of a variable (below) with an int, followed by its branch
    CompareVV,     // a comparison of two variables, followed by its branch
    CondBranch,    // bt or bf (forward)
    Jump,          // b
    Ret,           // ret of a variable
    ScriptCall,    // a call of a script
    Run,           // a shorter run, matched before
};

// One instruction of a run (or a shorter run within it): what it must be and
// what it does to the stack (bytes, positive for pushed).
struct Element {
    Is is;
    int length;          // instructions
    int effect;          // the stack's growth over the whole element
    int depth;           // a run: the most it grows below its start before one of its instructions
    int take;            // the most it takes above its start after one of its instructions
    const Element* run;  // a run: its row's shape
};

constexpr Element Plain(Is is, int effect) { return {is, 1, effect, 0, effect < 0 ? -effect : 0, nullptr}; }

// Each class's stack effect; a comparison, a jump and a script call leave
// their stack checks to their own handlers (0 here).
constexpr Element VarPush = Plain(Is::VarPush, 16), SlotPush = Plain(Is::SlotPush, 16), IntPush = Plain(Is::IntPush, 4),
                  TextPush = Plain(Is::TextPush, 4), ArithVV = Plain(Is::ArithVV, -16),
                  ArithVI = Plain(Is::ArithVI, -4), TextAdd = Plain(Is::TextAdd, -4),
                  VarStore = Plain(Is::VarStore, -16), SlotStore = Plain(Is::SlotStore, -16),
                  ConvVI = Plain(Is::ConvVI, -12), ElementRead = Plain(Is::ElementRead, 8),
                  ElementWrite = Plain(Is::ElementWrite, -24), Compare = Plain(Is::Compare, 0),
                  CompareVI = Plain(Is::CompareVI, -16), CompareVV = Plain(Is::CompareVV, -28),
                  CondBranch = Plain(Is::CondBranch, -4), Jump = Plain(Is::Jump, 0), Ret = Plain(Is::Ret, -16),
                  ScriptCall = Plain(Is::ScriptCall, 0);

// Where an element starts in its run (instructions), and the run's checks.
constexpr int Offset(const Element* shape, int k)
{
    int at = 0;
    for (int j = 0; j < k; ++j) at += shape[j].length;
    return at;
}
constexpr int Growth(const Element* shape, int count)
{
    int grown = 0;
    for (int j = 0; j < count; ++j) grown += shape[j].effect;
    return grown;
}
constexpr int Depth(const Element* shape, int count)
{
    int grown = 0, deepest = 0;
    for (int j = 0; j < count; ++j) {
        if (grown + shape[j].depth > deepest) deepest = grown + shape[j].depth;
        grown += shape[j].effect;
    }
    return deepest;
}
constexpr int Take(const Element* shape, int count)
{
    int grown = 0, most = 0;
    for (int j = 0; j < count; ++j) {
        if (shape[j].take - grown > most) most = shape[j].take - grown;
        grown += shape[j].effect;
    }
    return most;
}

// A shorter run as an element of a longer one.
template <class R>
constexpr Element RunOf()
{
    return {Is::Run, R::kLength, R::kGrowth, R::kDepth, R::kTake, R::kShape};
}

#define VM_RUN_1(M, e) M e
#define VM_RUN_2(M, e, ...) M e VM_RUN_1(M, __VA_ARGS__)
#define VM_RUN_3(M, e, ...) M e VM_RUN_2(M, __VA_ARGS__)
#define VM_RUN_4(M, e, ...) M e VM_RUN_3(M, __VA_ARGS__)
#define VM_RUN_5(M, e, ...) M e VM_RUN_4(M, __VA_ARGS__)
#define VM_RUN_6(M, e, ...) M e VM_RUN_5(M, __VA_ARGS__)
#define VM_RUN_7(M, e, ...) M e VM_RUN_6(M, __VA_ARGS__)
#define VM_RUN_PICK(_1, _2, _3, _4, _5, _6, _7, N, ...) VM_RUN_##N
#define VM_RUN_EACH(M, ...) VM_RUN_PICK(__VA_ARGS__, 7, 6, 5, 4, 3, 2, 1)(M, __VA_ARGS__)
#define VM_RUN_INDEX(name, is) k_##name,
#define VM_RUN_SHAPE(name, is) is,
#define VM_RUN_AT(name, is) static constexpr int name = Offset(kShape, k_##name);

// A row: VM_FAST_RUN(Name, (name, class), ...) makes struct Name with the
// position of each named element, kLength, kDepth and kTake.
#define VM_FAST_RUN(Name, ...)                                                                                         \
    struct Name {                                                                                                      \
        enum : int { VM_RUN_EACH(VM_RUN_INDEX, __VA_ARGS__) kElements };                                               \
        static constexpr Element kShape[kElements] = {VM_RUN_EACH(VM_RUN_SHAPE, __VA_ARGS__)};                         \
        VM_RUN_EACH(VM_RUN_AT, __VA_ARGS__)                                                                            \
        static constexpr int kLength = Offset(kShape, kElements);                                                      \
        static constexpr int kGrowth = Growth(kShape, kElements);                                                      \
        static constexpr int kDepth = Depth(kShape, kElements);                                                        \
        static constexpr int kTake = Take(kShape, kElements);                                                          \
    };

// ---- The runs, in the order the decoder looks for them (a run may contain
// only runs above it). Letters: x the stored variable, y, a, b and j read
// ones, c an int constant, i, k and o arithmetic operators.

// A comparison and the bt or bf after it: the comparison branches itself.
VM_FAST_RUN(CompareAndBranch, (set, Compare), (branch, CondBranch))
// c pushed onto a variable and an operator on the two: `ip[op].a.real` keeps c as a real.
VM_FAST_RUN(ConstantOperand, (c, IntPush), (op, ArithVI))
// c pushed onto a variable and a comparison of the two, then its branch.
VM_FAST_RUN(ConstantComparison, (c, IntPush), (set, CompareVI), (branch, CondBranch))

// a[j] and a[c] through a constant selector (pushed first): the element read
// or written in place.
VM_FAST_RUN(ReadElement, (selector, IntPush), (j, VarPush), (index, ConvVI), (element, ElementRead))
VM_FAST_RUN(WriteElement, (selector, IntPush), (j, VarPush), (index, ConvVI), (element, ElementWrite))
VM_FAST_RUN(ReadElementAt, (selector, IntPush), (c, IntPush), (element, ElementRead))
VM_FAST_RUN(WriteElementAt, (selector, IntPush), (c, IntPush), (element, ElementWrite))
// x += "text" and x += y: a text appended to x's own.
VM_FAST_RUN(AppendText, (x, VarPush), (text, TextPush), (add, TextAdd), (store, VarStore))
VM_FAST_RUN(AppendVariable, (x, VarPush), (y, VarPush), (add, ArithVV), (store, VarStore))
// return a + b of two arguments.
VM_FAST_RUN(ReturnArgumentSum, (a, VarPush), (b, VarPush), (add, ArithVV), (ret, Ret))
// x = a i b, a i b, x = a i c, a i c.
VM_FAST_RUN(OperandsStored, (a, VarPush), (b, VarPush), (op, ArithVV), (x, VarStore))
VM_FAST_RUN(Operands, (a, VarPush), (b, VarPush), (op, ArithVV))
VM_FAST_RUN(OperandConstantStored, (a, VarPush), (c, RunOf<ConstantOperand>()), (x, VarStore))
VM_FAST_RUN(OperandConstant, (a, VarPush), (c, RunOf<ConstantOperand>()))
// x = the result of an operator on the stack's values, or of one with c.
VM_FAST_RUN(ResultStored, (op, ArithVV), (x, VarStore))
VM_FAST_RUN(ConstantResultStored, (c, RunOf<ConstantOperand>()), (x, VarStore))
// return x, and return of the sum of the stack's two values.
VM_FAST_RUN(ReturnVariable, (x, VarPush), (ret, Ret))
VM_FAST_RUN(ReturnSum, (add, ArithVV), (ret, Ret))
// if (a < c) ... and if (a < b) ...: the comparison of variables and its branch.
VM_FAST_RUN(CompareWithConstant, (a, VarPush), (compare, RunOf<ConstantComparison>()))
VM_FAST_RUN(CompareVariables, (a, VarPush), (b, VarPush), (set, CompareVV), (branch, CondBranch))
// One instruction on its own: a store into a slotted local of a variable, a
// push of one (most often a real).
VM_FAST_RUN(StoreSlot, (x, SlotStore))
VM_FAST_RUN(PushSlot, (y, SlotPush))

// Expressions whose every variable is a local in its slot, stored into one.
//   x = y o (a i b)        UpdateVV
//   x = y o ((a i b) k c)  UpdateVVC
//   x = y o (a i c)        UpdateVC
//   x = y o a[j]           UpdateElement
//   a[j] = b i c           StoreElementVC
VM_FAST_RUN(UpdateVV, (y, SlotPush), (a, SlotPush), (b, SlotPush), (inner, ArithVV), (outer, ArithVV), (x, SlotStore))
VM_FAST_RUN(UpdateVVC, (y, SlotPush), (a, SlotPush), (b, SlotPush), (inner, ArithVV), (c, RunOf<ConstantOperand>()),
            (outer, ArithVV), (x, SlotStore))
VM_FAST_RUN(UpdateVC, (y, SlotPush), (a, SlotPush), (c, RunOf<ConstantOperand>()), (outer, ArithVV), (x, SlotStore))
VM_FAST_RUN(UpdateElement, (y, SlotPush), (element, RunOf<ReadElement>()), (outer, ArithVV), (x, SlotStore))
VM_FAST_RUN(StoreElementVC, (b, SlotPush), (c, RunOf<ConstantOperand>()), (element, RunOf<WriteElement>()))

// The step of a counting loop: x = x + c (or - c) and the b back to a
// comparison of x with a constant (a CompareWithConstant run), which the
// step runs too.
VM_FAST_RUN(LoopStep, (step, RunOf<OperandConstantStored>()), (back, Jump))

// f(a) and f(a, b) of slotted locals: the arguments copied from their slots
// (the last push is the first argument).
VM_FAST_RUN(CallOfSlot, (first, RunOf<PushSlot>()), (call, ScriptCall))
VM_FAST_RUN(CallOfSlots, (second, RunOf<PushSlot>()), (first, RunOf<PushSlot>()), (call, ScriptCall))
// f(a + c) and f(a - c) of an argument a: the argument computed straight into
// the callee's slot.
VM_FAST_RUN(CallOfOperand, (operand, RunOf<OperandConstant>()), (call, ScriptCall))

}  // namespace vm::fast
