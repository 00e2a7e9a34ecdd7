// The interpreter's arithmetic, bit, comparison, negation and conversion
// instructions. The types in the instruction decide everything: the right
// operand is on top (first type), the left below it (second type).
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/engine_state.h"
#include "script/vm.h"
#include "script/vm_arith.h"
#include "script/vm_internal.h"
#include "script/vm_stack.h"

namespace vm {
namespace {

// One operand after decoding: a variable is replaced by its effective type
// (a real acts as a double, a string as a string).
struct Operand {
    // Decode narrows a well-formed variable to double or string. A malformed one keeps the
    // variable type, which matches no pair and which Consume ignores.
    int type = eVM_None;
    // Follows the type named by the instruction, not the narrowed one, so a variable holding a
    // real still counts with the full size of a variable.
    int size = 0;            // bytes on the stack
    bool variable = false;   // came from a variable
    bool malformed = false;  // a variable of neither kind
    double d = 0;
    float f = 0;
    int32_t i = 0;
    int64_t l = 0;
    uint32_t b = 0;
    RefString* s = nullptr;  // a string operand's text (still owned by its slot)
    uint32_t handle = 0;     // the slot's handle, for a plain string
};

// Only looks at the slot: nothing is popped and no reference changes hands. Every string decoded
// here must therefore end in Consume, in TakeText, or stay in its slot.
Operand Decode(int type, const uint8_t* p)
{
    Operand o;
    o.type = type;
    o.size = ParamSizeOnStack(type);
    switch (type) {
    case eVM_Double: o.d = LoadD(p); break;
    case eVM_Float: o.f = LoadF(p); break;
    case eVM_Int: o.i = LoadI(p); break;
    case eVM_Long: o.l = LoadL(p); break;
    case eVM_Bool: o.b = LoadU(p); break;
    case eVM_String:
        o.handle = LoadU(p);
        // Peek leaves the reference with the handle, so the pointer is good only until the handle
        // is released or taken.
        o.s = StringHandle_Peek(o.handle);
        break;
    case eVM_Variable: {
        RValue v = LoadV(p);
        o.variable = true;
        if (v.kind == VALUE_REAL) {
            o.type = eVM_Double;
            o.d = v.real;
        } else if (v.kind == VALUE_STRING) {
            o.type = eVM_String;
            o.s = v.str;
        } else {
            o.malformed = true;
        }
        break;
    }
    default: break;
    }
    return o;
}

// Releases the text a string operand held; the operand has been used up.
void Consume(Operand& o)
{
    // Numbers own nothing. The test also makes a call after TakeText harmless, because that sets
    // the type to none.
    if (o.type != eVM_String) return;
    if (o.variable) {
        // A variable holds the text pointer itself, while a plain string holds a handle, so each
        // has its own way to be released. The text may be absent in a variable.
        if (o.s) o.s->Release();
    } else {
        StringHandle_Release(o.handle);
    }
    o.s = nullptr;
}

// Moves a string operand's text reference out of its slot.
RefString* TakeText(Operand& o)
{
    // A variable's pointer already is the reference, but a handle has to be exchanged for one.
    // Clearing the type afterwards keeps Consume from releasing a text that now belongs to the
    // caller.
    RefString* text = o.variable ? o.s : StringHandle_Take(o.handle);
    o.s = nullptr;
    o.type = eVM_None;
    return text;
}

// The result of an instruction before it is stored.
struct Result {
    int type = eVM_Double;
    double d = 0;
    int32_t i = 0;
    int64_t l = 0;
    uint32_t b = 0;
    RefString* s = nullptr;  // owned
};

// Stores the result in place of both operands (base: just above them); a
// result of an instruction that had a variable operand becomes a variable.
uint8_t* StoreResult(uint8_t* base, const Result& r, bool asVariable)
{
    // A variable stores numbers only as reals, so ints, longs and booleans are widened here. A
    // long beyond 2^53 may be rounded on the way.
    if (asVariable) {
        RValue v;
        if (r.type == eVM_String) {
            v.kind = VALUE_STRING;
            v.str = r.s;
        } else {
            switch (r.type) {
            case eVM_Int: v.real = r.i; break;
            case eVM_Long: v.real = static_cast<double>(r.l); break;
            case eVM_Bool: v.real = (r.b & 1) ? 1.0 : 0.0; break;
            default: v.real = r.d; break;
            }
        }
        // The stack grows downwards and base lies just above the consumed operands. For a variable
        // and an int, 16 + 4 bytes are used up and 16 written, so the stack pointer ends 4 bytes
        // higher than it began.
        base -= 16;
        Store(base, v);
        return base;
    }
    switch (r.type) {
    case eVM_Int:
        base -= 4;
        Store(base, r.i);
        break;
    case eVM_Bool:
        base -= 4;
        Store(base, r.b);
        break;
    case eVM_Long:
        base -= 8;
        Store(base, r.l);
        break;
    case eVM_String:
        base -= 4;
        // A plain string lies on the stack as a four-byte handle, never as a pointer.
        Store(base, StringHandle_Make(r.s));
        break;
    default:
        base -= 8;
        Store(base, r.d);
        break;
    }
    return base;
}

// Meant for doubles, ints and longs. Any other type falls to the default and reads d, which is 0
// for a float or a boolean, so callers check the types first.
inline double AsDouble(const Operand& o)
{
    switch (o.type) {
    case eVM_Int: return o.i;
    case eVM_Long: return static_cast<double>(o.l);
    default: return o.d;
    }
}

// Longs are left out, so the instructions that test with BothDI alone refuse them; Add and the
// comparison name longs separately.
inline bool IsDI(const Operand& o) { return o.type == eVM_Double || o.type == eVM_Int; }
inline bool BothDI(const Operand& l, const Operand& r) { return IsDI(l) && IsDI(r); }
inline bool BothI(const Operand& l, const Operand& r) { return l.type == eVM_Int && r.type == eVM_Int; }
// Keeps the low 32 bits without signed overflow: 2147483648 becomes -2147483648.
inline int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

}  // namespace

// Borrows both texts and returns a new reference that the caller owns. The caller also has to
// check the joined length against the longest text beforehand, as Add does.
RefString* ConcatTexts(RefString* a, RefString* b)
{
    size_t na = a ? a->m_length : 0, nb = b ? b->m_length : 0;
    RefString* out = RefString::Allocate(na + nb);
    // The length tests also guard the pointers, since an absent text has length 0 here.
    if (na) std::memcpy(out->MutableText(), a->Text(), na);
    if (nb) std::memcpy(out->MutableText() + na, b->Text(), nb);
    return out;
}

namespace {

// Borrows the text and returns a new one, empty when the count is zero or negative or the text is
// empty. The product of length and count is not checked here; Mul refuses one that is too large
// before calling.
RefString* Repeat(RefString* text, int64_t n)
{
    size_t len = text ? text->m_length : 0;
    if (n <= 0 || len == 0) return RefString::Allocate(0);
    const size_t total = len * static_cast<size_t>(n);
    RefString* out = RefString::Allocate(total);
    char* p = out->MutableText();
    // One copy of the text, then what is already there doubles.
    std::memcpy(p, text->Text(), len);
    // For a text of 3 bytes taken 5 times, 3 bytes are there at first, then 3, 6 and 3 more are
    // copied, which makes 15. A chunk is never longer than what is done, so source and target do
    // not overlap.
    for (size_t done = len; done < total;) {
        const size_t chunk = std::min(done, total - done);
        std::memcpy(p + done, p, chunk);
        done += chunk;
    }
    return out;
}

// What a binary instruction computes for a pair of effective types; false
// for a pair it does not accept.
enum class Check { Ok, Unlisted, DivideByZero, TooLong };
// Such a function borrows its operands and leaves releasing them to Binary. It fills the result
// only when it returns Ok, so a refused pair leaves no text behind to free.
typedef Check (*BinaryFn)(const Operand& l, const Operand& r, Result& out);

// Binary takes a null message for success. A function that starts to return another check
// therefore needs the matching text in its table, or the failure passes unnoticed with whatever
// the result holds.
struct BinaryOp {
    BinaryFn fn;
    const char* error;        // an unlisted pair
    const char* stringError;  // null: strings reach the pair table
    const char* zeroError;    // division by zero
    const char* malformedError;
    const char* tooLongError;  // a text result beyond the longest text
};

inline size_t TextLength(const RefString* text) { return text ? static_cast<size_t>(text->m_length) : 0; }

// The numeric pairs of an arithmetic instruction: two ints give an int, any
// other two numbers (a long taken as a real) a real, through the kernels the
// decoded handlers compute with too.
template <Arith A>
Check Numeric(const Operand& l, const Operand& r, Result& out)
{
    // Two ints never pass through a double, so their division is the integer kernel's. A false
    // from either kernel is reported as a zero divisor, for which only the division and remainder
    // tables carry a message.
    if (BothI(l, r)) {
        out.type = eVM_Int;
        return ArithI<A>(l.i, r.i, &out.i) ? Check::Ok : Check::DivideByZero;
    }
    out.type = eVM_Double;
    return ArithD<A>(AsDouble(l), AsDouble(r), &out.d) ? Check::Ok : Check::DivideByZero;
}

// Besides two ints, a numeric pair needs at least one double: a double with a long is added as
// reals, while a long with an int or with another long is unlisted.
Check Add(const Operand& l, const Operand& r, Result& out)
{
    bool ld = l.type == eVM_Double, rd = r.type == eVM_Double;
    bool lnum = l.type == eVM_Double || l.type == eVM_Int || l.type == eVM_Long;
    bool rnum = r.type == eVM_Double || r.type == eVM_Int || r.type == eVM_Long;
    if (BothI(l, r) || (ld && rnum) || (rd && lnum)) return Numeric<Arith::Add>(l, r, out);
    if (l.type == eVM_String && r.type == eVM_String) {
        if (TextLength(l.s) + TextLength(r.s) > RefString::kMaxLength) return Check::TooLong;
        out.type = eVM_String;
        out.s = ConcatTexts(l.s, r.s);
        return Check::Ok;
    }
    return Check::Unlisted;
}

Check Sub(const Operand& l, const Operand& r, Result& out)
{
    return BothDI(l, r) ? Numeric<Arith::Sub>(l, r, out) : Check::Unlisted;
}

Check Mul(const Operand& l, const Operand& r, Result& out)
{
    if (BothDI(l, r)) return Numeric<Arith::Mul>(l, r, out);
    // Only a number on the left repeats a string on the right; the opposite order is unlisted. A
    // real count loses its fraction, so 2.7 times "ab" gives "abab".
    if (IsDI(l) && r.type == eVM_String) {
        int64_t n = l.type == eVM_Int ? l.i : TruncToInt32(l.d);
        size_t len = r.s ? r.s->m_length : 0;
        // Sizes are checked before they are multiplied.
        if (n > 0 && len && static_cast<uint64_t>(n) > RefString::kMaxLength / len) return Check::TooLong;
        out.type = eVM_String;
        out.s = Repeat(r.s, n);
        return Check::Ok;
    }
    return Check::Unlisted;
}

Check Div(const Operand& l, const Operand& r, Result& out)
{
    return BothDI(l, r) ? Numeric<Arith::Div>(l, r, out) : Check::Unlisted;
}

Check Rem(const Operand& l, const Operand& r, Result& out)
{
    return BothDI(l, r) ? Numeric<Arith::Rem>(l, r, out) : Check::Unlisted;
}

Check Mod(const Operand& l, const Operand& r, Result& out)
{
    return BothDI(l, r) ? Numeric<Arith::Mod>(l, r, out) : Check::Unlisted;
}

// and, or, xor over 64-bit integers (doubles truncated), 32-bit ints or bools.
template <typename Op>
Check Bitwise(const Operand& l, const Operand& r, Result& out, Op op)
{
    // The operation runs on unsigned words and is cast back, so two ints stay 32 bits wide and
    // give an int.
    if (BothI(l, r)) {
        out.type = eVM_Int;
        out.i = static_cast<int32_t>(op(static_cast<uint32_t>(l.i), static_cast<uint32_t>(r.i)));
        return Check::Ok;
    }
    if (BothDI(l, r)) {
        // An int is sign-extended to 64 bits before it meets a truncated double. So int -1 and
        // real 4294967296 under "and" give 4294967296, where a zero-extended int would give 0.
        int64_t a = l.type == eVM_Int ? l.i : TruncToInt64(l.d);
        int64_t b = r.type == eVM_Int ? r.i : TruncToInt64(r.d);
        out.type = eVM_Double;
        out.d = static_cast<double>(static_cast<int64_t>(op(static_cast<uint64_t>(a), static_cast<uint64_t>(b))));
        return Check::Ok;
    }
    // A boolean combines only with another boolean, and only the low bit of each counts.
    if (l.type == eVM_Bool && r.type == eVM_Bool) {
        out.type = eVM_Bool;
        out.b = op(l.b & 1u, r.b & 1u) & 1u;
        return Check::Ok;
    }
    return Check::Unlisted;
}

Check And(const Operand& l, const Operand& r, Result& out)
{
    return Bitwise(l, r, out, [](auto a, auto b) { return a & b; });
}
Check Or(const Operand& l, const Operand& r, Result& out)
{
    return Bitwise(l, r, out, [](auto a, auto b) { return a | b; });
}
Check Xor(const Operand& l, const Operand& r, Result& out)
{
    return Bitwise(l, r, out, [](auto a, auto b) { return a ^ b; });
}

template <bool Left>
Check Shift(const Operand& l, const Operand& r, Result& out)
{
    // The left shift goes through unsigned because shifting a negative signed value left is a
    // problem in older C++; the right shift stays signed and so keeps the sign.
    auto shift64 = [](int64_t v, int n) { return Left ? static_cast<int64_t>(static_cast<uint64_t>(v) << n) : v >> n; };
    auto shift32 = [](int32_t v, int n) { return Left ? static_cast<int32_t>(static_cast<uint32_t>(v) << n) : v >> n; };
    if (BothI(l, r)) {
        out.type = eVM_Int;
        // The count is taken modulo the width, which keeps the C++ shift defined: 1 shifted left
        // by 33 moves by 1 and gives 2. The 64-bit pairs mask with 63 in the same way.
        out.i = shift32(l.i, r.i & 31);
        return Check::Ok;
    }
    if (l.type == eVM_Double && r.type == eVM_Double) {
        out.type = eVM_Double;
        out.d = static_cast<double>(shift64(TruncToInt64(l.d), TruncToInt32(r.d) & 63));
        return Check::Ok;
    }
    if (l.type == eVM_Double && r.type == eVM_Int) {
        out.type = eVM_Double;
        out.d = static_cast<double>(shift64(TruncToInt64(l.d), (r.i & 0xFF) & 63));
        return Check::Ok;
    }
    // The left operand decides the width, so an int is shifted in 32 bits although the result is a
    // real: 1 shifted left by 31.0 gives -2147483648.0.
    if (l.type == eVM_Int && r.type == eVM_Double) {
        out.type = eVM_Double;
        out.d = shift32(l.i, TruncToInt32(r.d) & 31);
        return Check::Ok;
    }
    return Check::Unlisted;
}

const BinaryOp kMul = {Mul,     "DoMul :: Execution Error", nullptr,
                       nullptr, "Variable is malformed",    "DoMul :: Execution Error - Text too long"};
const BinaryOp kDiv = {Div, "DoDiv :: Execution Error", "DoDiv :: Execution Engine - Cannot operate on string type",
                       "DoDiv :: Divide by zero", "Malformed variable", nullptr};
const BinaryOp kRem = {Rem, "DoRem :: Execution Error", "DoRem :: Execution Engine - Cannot operate on string type",
                       "DoRem :: Divide by zero", "Malformed variable", nullptr};
const BinaryOp kMod = {Mod, "DoMod :: Execution Error", "DoMod :: Execution Engine - Cannot operate on string type",
                       "DoMod :: Divide by zero", "Malformed variable", nullptr};
const BinaryOp kAdd = {Add,     "DoAdd :: Execution Error", nullptr,
                       nullptr, "Malformed variable",       "DoAdd :: Execution Error - Text too long"};
const BinaryOp kSub = {Sub, "DoSub:: Execution Error", "DoSub :: Execution Engine - Cannot operate on string type",
                       nullptr, "Malformed variable", nullptr};
const BinaryOp kAnd = {And, "DoAnd :: Execution Error", "DoAnd :: Execution Engine - Cannot operate on string type",
                       nullptr, "Malformed variable", nullptr};
const BinaryOp kOr = {Or, "DoOr :: Execution Error", "DoOr :: Execution Engine - Cannot operate on string type",
                      nullptr, "Malformed variable", nullptr};
const BinaryOp kXor = {Xor, "DoXor :: Execution Error", "DoXor :: Execution Engine - Cannot operate on string type",
                       nullptr, "Malformed variable", nullptr};
const BinaryOp kShl = {Shift<true>, "DoShl :: Execution Error",
                       "DoShl :: Execution Engine - Cannot operate on string type", nullptr, "Malformed variable",
                       nullptr};
const BinaryOp kShr = {Shift<false>, "DoShr :: Execution Error",
                       "DoShr :: Execution Engine - Cannot operate on string type", nullptr, "Malformed variable",
                       nullptr};

// Shared by all the two-operand instructions: decode both, compute through the table's function,
// release the operands, store the result, then report. The stack is whole again before an error is
// raised.
uint8_t* Binary(const BinaryOp& op, uint32_t word, uint8_t* sp, VMExec* exec)
{
    const uint8_t types = static_cast<uint8_t>(VM_TypeByte(word));
    // The low four bits of the type byte describe the right operand, on top. Its size has to be
    // known before the left one can be found.
    Operand r = Decode(types & 0x0F, sp);
    Operand l = Decode(types >> 4, sp + r.size);
    uint8_t* base = sp + r.size + l.size;
    bool asVariable = l.variable || r.variable;
    Result out;
    const char* error = nullptr;
    if (l.malformed || r.malformed) {
        // Tested first because a malformed variable matches no pair and would otherwise get the
        // general message.
        error = op.malformedError;
    } else if (op.stringError && (l.type == eVM_String || r.type == eVM_String)) {
        // Also catches a variable that holds a string, since the type is the narrowed one.
        error = op.stringError;
    } else {
        switch (op.fn(l, r, out)) {
        case Check::Ok: break;
        case Check::Unlisted: error = op.error; break;
        case Check::DivideByZero: error = op.zeroError; break;
        case Check::TooLong: error = op.tooLongError; break;
        }
    }
    // Both are released on the error paths too. This must follow the computation, which reads
    // their texts; a text result is a separate copy and is not affected.
    Consume(l);
    Consume(r);
    if (error) out = Result();  // the run stops here: any well-formed value will do
    uint8_t* result = StoreResult(base, out, asVariable);
    if (error) VMError(exec, "%s", error);
    return result;
}

// Texts of a comparison: both present compare byte-wise; absent counts as
// equal to absent or empty, and as greater than anything else.
int CompareTexts(RefString* a, RefString* b)
{
    if (a && b) return std::strcmp(a->Text(), b->Text());
    RefString* present = a ? a : b;
    if (!present || present->m_length == 0) return 0;
    return 1;
}

}  // namespace

// The handlers here ignore the operand pointer, because everything they work on lies on the stack.
uint8_t* DoMul(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec) { return Binary(kMul, word, sp, exec); }
uint8_t* DoDiv(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec) { return Binary(kDiv, word, sp, exec); }
uint8_t* DoRem(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec) { return Binary(kRem, word, sp, exec); }
uint8_t* DoMod(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec) { return Binary(kMod, word, sp, exec); }
uint8_t* DoAdd(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec) { return Binary(kAdd, word, sp, exec); }
uint8_t* DoSub(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec) { return Binary(kSub, word, sp, exec); }
namespace {
// Two booleans (the operands of && and || in a condition) combine without decoding:
// the bit operation on their low bits, one boolean in place of both.
template <class Op>
inline uint8_t* BitsOfBooleans(const BinaryOp& op, uint32_t word, uint8_t* sp, VMExec* exec, Op bits)
{
    // The whole type byte must match, so a boolean paired with anything else, a variable included,
    // takes the full route.
    if (VM_TypeByte(word) != (eVM_Bool << 4 | eVM_Bool)) return Binary(op, word, sp, exec);
    const uint32_t right = LoadU(sp), left = LoadU(sp + 4);
    // The result overwrites the left operand and the pointer moves past the right one. Booleans
    // own nothing, so there is nothing to release.
    Store(sp + 4, bits(left, right) & 1u);
    return sp + 4;
}
}  // namespace

uint8_t* DoAnd(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec)
{
    return BitsOfBooleans(kAnd, word, sp, exec, [](uint32_t a, uint32_t b) { return a & b; });
}
uint8_t* DoOr(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec)
{
    return BitsOfBooleans(kOr, word, sp, exec, [](uint32_t a, uint32_t b) { return a | b; });
}
uint8_t* DoXor(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec)
{
    return BitsOfBooleans(kXor, word, sp, exec, [](uint32_t a, uint32_t b) { return a ^ b; });
}
uint8_t* DoShl(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec) { return Binary(kShl, word, sp, exec); }
uint8_t* DoShr(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec) { return Binary(kShr, word, sp, exec); }

// Subtracts right from left and lets the opcode's relation judge the difference. Unlike Binary, it
// leaves a plain four-byte boolean even when an operand was a variable.
uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec)
{
    const uint8_t types = static_cast<uint8_t>(VM_TypeByte(word));
    const uint32_t opcode = VM_Opcode(word);
    Operand r = Decode(types & 0x0F, sp);
    Operand l = Decode(types >> 4, sp + r.size);
    uint8_t* base = sp + r.size + l.size;
    const double eps = g_ScriptEngine.vm.g_TSLMathEpsilon;
    bool valid = !l.malformed && !r.malformed;
    bool textual = false;
    double d = 0;
    int c = 0;
    auto isIB = [](const Operand& o) { return o.type == eVM_Int || o.type == eVM_Bool; };
    auto bits = [](const Operand& o) { return o.type == eVM_Int ? o.i : static_cast<int32_t>(o.b); };
    // A malformed operand skips all the pairs; valid is already false and the error follows at the
    // end.
    if (!valid) {
    } else if (BothDI(l, r)) {
        d = AsDouble(l) - AsDouble(r);
    } else if (l.type == eVM_Double && r.type == eVM_Long) {
        // A long is accepted only here, on the right of a double.
        d = l.d - static_cast<double>(r.l);
    } else if (isIB(l) && isIB(r)) {
        // Two ints were caught by the first pair, so at least one side is a boolean here.
        d = Wrap(static_cast<int64_t>(bits(l)) - bits(r));
    } else if (l.type == eVM_Double && r.type == eVM_Bool) {
        // The difference drops its fraction before it is compared: 1.5 against true leaves 0.5,
        // which becomes 0.
        d = TruncToInt32(l.d - static_cast<int32_t>(r.b));
    } else if (l.type == eVM_Bool && r.type == eVM_Double) {
        d = TruncToInt32(static_cast<int32_t>(l.b) - r.d);
    } else if (l.type == eVM_String && r.type == eVM_String) {
        textual = true;
        c = CompareTexts(l.s, r.s);
    } else {
        valid = false;
    }
    // An invalid pair keeps false, so a well-formed 0 is on the stack when the error is raised.
    bool result = false;
    // A text comparison's sign, a whole number, compares within one half.
    if (valid) result = textual ? CompareReals(opcode, c, 0.5) : CompareReals(opcode, d, eps);
    Consume(l);
    Consume(r);
    base -= 4;
    Store<uint32_t>(base, result ? 1u : 0u);
    if (!valid) VMError(exec, "DoSet :: Invalid comparison type");
    return base;
}

// Works in place: the type and the stack pointer stay the same, and a refused string keeps its
// slot and its reference.
uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec)
{
    const uint8_t types = static_cast<uint8_t>(VM_TypeByte(word));
    switch (types & 0x0F) {
    // Flips the sign bit, which lies in the upper word of a little-endian double, so 0 becomes -0
    // and no arithmetic is done.
    case eVM_Double: Store(sp + 4, LoadU(sp + 4) ^ 0x80000000u); break;
    case eVM_Float: Store(sp, LoadU(sp) ^ 0x80000000u); break;
    case eVM_Int:
    // Unsigned subtraction avoids signed overflow: the smallest int stays as it is. A boolean 1
    // becomes all ones, whose low bit is still set.
    case eVM_Bool: Store(sp, 0u - LoadU(sp)); break;
    case eVM_Long: Store(sp, uint64_t(0) - Load<uint64_t>(sp)); break;
    case eVM_Variable: {
        RValue v = LoadV(sp);
        if (v.kind == VALUE_REAL) {
            v.real = -v.real;
            Store(sp, v);
        } else if (v.kind == VALUE_STRING) {
            VMError(exec, "DoNeg :: Execution Engine - Cannot operate on string type");
        }
        break;
    }
    case eVM_String: VMError(exec, "DoNeg :: Execution Engine - Cannot operate on string type"); break;
    default: break;
    }
    return sp;
}

// A bitwise complement for numbers and a logical not only for booleans: int 0 gives -1, boolean 0
// gives 1. It works in place, as DoNeg does.
uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec)
{
    const uint8_t types = static_cast<uint8_t>(VM_TypeByte(word));
    switch (types & 0x0F) {
    case eVM_Int: Store(sp, ~LoadU(sp)); break;
    case eVM_Long: Store(sp, ~Load<uint64_t>(sp)); break;
    case eVM_Bool: Store(sp, ~LoadU(sp) & 1u); break;
    // The fraction is dropped first: 5.7 becomes 5, and its complement is -6.
    case eVM_Double: Store(sp, static_cast<double>(~TruncToInt64(LoadD(sp)))); break;
    case eVM_Float: Store(sp, static_cast<float>(~TruncToInt32(LoadF(sp)))); break;
    case eVM_Variable: {
        RValue v = LoadV(sp);
        if (v.kind == VALUE_REAL) {
            v.real = static_cast<double>(~TruncToInt64(v.real));
            Store(sp, v);
        } else if (v.kind == VALUE_STRING) {
            VMError(exec, "DoNot :: Execution Engine - Cannot operate on string type");
        }
        break;
    }
    case eVM_String: VMError(exec, "DoNot :: Execution Engine - Cannot operate on string type"); break;
    default: break;
    }
    return sp;
}

namespace {

// C's atoi and atol of a 32-bit library: out-of-range numbers are clamped.
int32_t TextToInt32(const char* text)
{
    // Reading stops at the first character that does not belong to the number, so "12abc" gives 12
    // and a text without a number gives 0. Even a number too long for 64 bits saturates and is
    // then clamped below.
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

RefString* Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
RefString* Format(const char* format, ...)
{
    char buffer[64];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) n = 0;
    // vsnprintf returns the length the full text would have had, which may exceed the buffer.
    // Without the clamp, Make would read past its end.
    if (n >= static_cast<int>(sizeof buffer)) n = sizeof buffer - 1;
    return RefString::Make(buffer, n);
}

}  // namespace

// The low four bits of the type byte name the source and the high four the target. A refused
// conversion returns with the operand untouched on the stack.
uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* exec)
{
    const uint8_t types = static_cast<uint8_t>(VM_TypeByte(word));
    const int from = types & 0x0F, to = types >> 4;
    if (from > eVM_String || to > eVM_String) {
        VMError(exec, "DoConv :: Execution Error");
        return sp;
    }
    Operand o = Decode(from, sp);
    if (o.malformed) {
        VMError(exec, "Malformed variable");
        return sp;
    }
    uint8_t* base = sp + o.size;
    // Borrowed from the operand's slot, so it may be read only until Consume. An absent text
    // converts like an empty one.
    const char* text = o.s ? o.s->Text() : "";
    Result r;
    r.type = to;
    // Compares the narrowed type: a variable holding a real and converted to double comes here,
    // while a variable converted to a variable does not and is wrapped again below.
    if (o.type == to) {
        // A variable's text or number given as a plain value; any other
        // conversion of a type to itself is refused.
        if (!o.variable) {
            VMError(exec, "DoConv :: Execution Error");
            return sp;
        }
        if (to == eVM_String) {
            // The reference moves from the variable to the result, so this path needs no Consume.
            r.s = TakeText(o);
        } else {
            r.d = o.d;
        }
        return StoreResult(base, r, false);
    }
    switch (to) {
    case eVM_Double:
    case eVM_Float: {
        double v = 0;
        switch (o.type) {
        case eVM_Double: v = o.d; break;
        case eVM_Float: v = o.f; break;
        case eVM_Int: v = o.i; break;
        case eVM_Long: v = static_cast<double>(o.l); break;
        case eVM_Bool: v = (o.b & 1) ? 1.0 : 0.0; break;
        case eVM_String: v = std::atof(text); break;
        }
        // Result has no float field, so a float is stored directly. This path returns early and
        // must release a string source itself.
        if (to == eVM_Float) {
            Consume(o);
            base -= 4;
            Store(base, static_cast<float>(v));
            return base;
        }
        r.d = v;
        break;
    }
    case eVM_Int:
        switch (o.type) {
        case eVM_Double: r.i = TruncToInt32(o.d); break;
        case eVM_Float: r.i = TruncToInt32(o.f); break;
        // Keeps the low 32 bits, so 4294967297 gives 1, whereas a number in a text is clamped.
        case eVM_Long: r.i = static_cast<int32_t>(static_cast<uint32_t>(o.l)); break;
        case eVM_Bool: r.i = o.b & 1; break;
        case eVM_String: r.i = TextToInt32(text); break;
        }
        break;
    case eVM_Long:
        switch (o.type) {
        case eVM_Double: r.l = TruncToInt64(o.d); break;
        case eVM_Float: r.l = TruncToInt64(o.f); break;
        case eVM_Int: r.l = o.i; break;
        case eVM_Bool: r.l = o.b & 1; break;
        // Goes through the 32-bit reading, so "5000000000" gives 2147483647 as a long too.
        case eVM_String: r.l = TextToInt32(text); break;
        }
        break;
    case eVM_Bool: {
        bool v = false;
        switch (o.type) {
        // Reals need to exceed one half, so 0.5 and -1.0 are false, while any int or long other
        // than 0 is true.
        case eVM_Double: v = o.d > 0.5; break;
        case eVM_Float: v = o.f > 0.5f; break;
        case eVM_Int: v = o.i != 0; break;
        case eVM_Long: v = o.l != 0; break;
        // Only the exact text "true" counts; "True" and "1" are false.
        case eVM_String: v = std::strcmp(text, "true") == 0; break;
        }
        r.b = v ? 1u : 0u;
        break;
    }
    // The result keeps the source's type so that StoreResult knows which field to read; its last
    // argument makes it a variable. Int 7 thus becomes a variable holding 7.0.
    case eVM_Variable:
        switch (o.type) {
        case eVM_Double:
            r.type = eVM_Double;
            r.d = o.d;
            break;
        case eVM_Float:
            r.type = eVM_Double;
            r.d = o.f;
            break;
        case eVM_Int:
            r.type = eVM_Int;
            r.i = o.i;
            break;
        case eVM_Long:
            r.type = eVM_Long;
            r.l = o.l;
            break;
        case eVM_Bool:
            r.type = eVM_Bool;
            r.b = o.b;
            break;
        case eVM_String:
            r.type = eVM_String;
            r.s = TakeText(o);
            break;
        }
        return StoreResult(base, r, true);
    case eVM_String:
        switch (o.type) {
        // Gives at most six significant digits: 3.14159265 becomes "3.14159" and 1234567 becomes
        // "1.23457e+06".
        case eVM_Double: r.s = Format("%g", o.d); break;
        case eVM_Float: r.s = Format("%g", static_cast<double>(o.f)); break;
        case eVM_Int: r.s = Format("%d", o.i); break;
        case eVM_Long: r.s = Format("%lld", static_cast<long long>(o.l)); break;
        case eVM_Bool: r.s = RefString::Make((o.b & 1) ? "true" : "false"); break;
        }
        break;
    }
    // Comes after the last use of the source text and before the result overwrites the slot.
    Consume(o);
    return StoreResult(base, r, false);
}

}  // namespace vm
