// Inside the interpreter: what the arithmetic and comparison instructions
// compute on numbers, written once for both engines (the plain handlers of
// vm_operators.cpp and the decoded handlers of the fast path).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "script/opcodes.h"
#include "script/vm_stack.h"

#define ALWAYS_INLINE __attribute__((always_inline))

namespace vm {

// Numbers this close to zero refuse to divide.
constexpr double kZeroDivisor = 1e-10;

// C's fmod, quicker for whole numbers (the common case): the remainder of two
// integers below 2^53 is exact, with the sign of the dividend (-0 included).
inline double RealMod(double a, double b)
{
    constexpr double kExact = 9007199254740992.0;
    if (std::fabs(a) < kExact && std::fabs(b) < kExact) {
        const int64_t ia = static_cast<int64_t>(a), ib = static_cast<int64_t>(b);
        if (static_cast<double>(ia) == a && static_cast<double>(ib) == b && ib != 0) {
            const int64_t r = ia % ib;
            if (r == 0) return std::signbit(a) ? -0.0 : 0.0;
            return static_cast<double>(r);
        }
    }
    return std::fmod(a, b);
}

// A numeric comparison (opcode set.lt ... set.gt) of the difference d = left
// - right, equal within eps.
// Tested in turn, the loop's < first: a chain of compares costs less than
// the jump table a switch becomes.
inline bool CompareReals(uint32_t opcode, double d, double eps)
{
    if (opcode == eVM_SetLt) return d < -eps;
    if (opcode == eVM_SetEq) return d > -eps && d < eps;
    if (opcode == eVM_SetNe) return d < -eps || d > eps;
    if (opcode == eVM_SetLe) return d <= eps;
    if (opcode == eVM_SetGe) return d >= -eps;
    return d > eps;
}

// The six arithmetic instructions.
enum class Arith { Add, Sub, Mul, Div, Rem, Mod };

// Two reals (a double, or an int or long taken as one); false for a divisor
// that refuses (the instruction's "Divide by zero").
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
        // the quotient of both truncated to 32 bits; a divisor truncating to 0 refuses too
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

// Two 32-bit ints, the result wrapping to 32 bits; false for a zero divisor.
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

ALWAYS_INLINE inline uint64_t BitsOf(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// ArithD with an int constant on the right: only 0 refuses a division, and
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
                *out = __builtin_expect(r != 0, 1) ? static_cast<double>(r) : (std::signbit(l) ? -0.0 : 0.0);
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

// The opcode of an arithmetic instruction.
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

}  // namespace vm
