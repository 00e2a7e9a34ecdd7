// Inside the interpreter: typed reads and writes of the value stack (a byte
// stack growing downwards, values packed in their own sizes) and the 4-byte
// handles through which string slots hold their texts.
#pragma once

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "script/opcodes.h"
#include "script/rvalue.h"

namespace vm {

template <typename T>
inline T Load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T>
inline void Store(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

// A string slot on the stack is 4 bytes: a handle naming a RefString reference
// that the slot owns. Handle 0 is the absent text.
uint32_t StringHandle_Make(RefString* text);    // takes over one reference
RefString* StringHandle_Take(uint32_t handle);  // gives the reference back, frees the handle
RefString* StringHandle_Peek(uint32_t handle);  // the text without taking it
void StringHandle_Release(uint32_t handle);     // drops the reference and the handle
int StringHandle_LiveCount();                   // handles in use (for tests)

// Values as the stack stores them.
inline double LoadD(const uint8_t* p) { return Load<double>(p); }
inline float LoadF(const uint8_t* p) { return Load<float>(p); }
inline int32_t LoadI(const uint8_t* p) { return Load<int32_t>(p); }
inline int64_t LoadL(const uint8_t* p) { return Load<int64_t>(p); }
inline uint32_t LoadU(const uint8_t* p) { return Load<uint32_t>(p); }
// A variable moves as two 8-byte words (kind and flags as one, then the
// payload) held in general registers, whoever wrote or reads it, so the
// processor forwards each store to the load after it. The empty asm keeps the
// compiler from joining the two loads into one 16-byte load, which cannot take
// its data from two narrower stores still on their way to the cache and stalls
// until they arrive.
inline RValue LoadV(const uint8_t* p)
{
    uint64_t head = Load<uint64_t>(p), payload = Load<uint64_t>(p + 8);
    asm("" : "+r"(head), "+r"(payload));
    RValue v;
    std::memcpy(static_cast<void*>(&v), &head, 8);
    std::memcpy(&v.real, &payload, 8);
    return v;
}
inline void StoreV(uint8_t* p, const RValue& v)
{
    uint64_t head, payload;
    std::memcpy(&head, static_cast<const void*>(&v), 8);
    std::memcpy(&payload, &v.real, 8);
    asm("" : "+r"(head), "+r"(payload));  // no joining into one 16-byte store either
    Store<uint64_t>(p, head);
    Store<uint64_t>(p + 8, payload);
}
// The same for a value stored anywhere else (a variable, an array element, an argument slot).
inline RValue LoadV(const RValue& v) { return LoadV(reinterpret_cast<const uint8_t*>(&v)); }
inline void StoreV(RValue& to, const RValue& v) { StoreV(reinterpret_cast<uint8_t*>(&to), v); }
inline void Store(uint8_t* p, const RValue& v) { StoreV(p, v); }
// Copies a 16-byte record (an argument window) the same way, as two 8-byte words.
inline void CopyWords16(void* to, const void* from)
{
    uint64_t low = Load<uint64_t>(static_cast<const uint8_t*>(from)),
             high = Load<uint64_t>(static_cast<const uint8_t*>(from) + 8);
    asm("" : "+r"(low), "+r"(high));
    Store<uint64_t>(static_cast<uint8_t*>(to), low);
    Store<uint64_t>(static_cast<uint8_t*>(to) + 8, high);
}
// The real 0 is all zero bits: two 8-byte stores of zero, with no register to fill.
inline void StoreZeroV(RValue& to)
{
    static_assert(VALUE_REAL == 0, "the real 0 is all zero bits");
    Store<uint64_t>(reinterpret_cast<uint8_t*>(&to), 0);
    Store<uint64_t>(reinterpret_cast<uint8_t*>(&to) + 8, 0);
}

// Truncation of a double toward zero as the processor does it: a value
// outside the range (or NaN) gives the lowest integer of the width. The
// processor's own conversion gives exactly that, in one instruction.
inline int32_t TruncToInt32(double x) { return _mm_cvttsd_si32(_mm_set_sd(x)); }
inline int64_t TruncToInt64(double x) { return _mm_cvttsd_si64(_mm_set_sd(x)); }

// The value of the type at p as a variable (a string's text moves into it);
// returns the bytes it took, or -1 for a float or a type that is no value
// (a float still takes its 4 bytes: -1 - 4).
inline int TakeValueAt(int type, uint8_t* p, RValue* out)
{
    *out = RValue();
    switch (type) {
    case eVM_Variable: *out = LoadV(p); return 16;
    case eVM_Double: out->real = LoadD(p); return 8;
    case eVM_Int: out->real = LoadI(p); return 4;
    case eVM_Bool: out->real = (LoadU(p) & 1) ? 1.0 : 0.0; return 4;
    case eVM_Long: out->real = static_cast<double>(LoadL(p)); return 8;
    case eVM_String:
        out->kind = VALUE_STRING;
        out->str = StringHandle_Take(LoadU(p));
        return 4;
    case eVM_Float: return -1 - 4;
    default: return -1;
    }
}

// Drops one value of the type at p, releasing a string it owns.
inline void FreeSlot(int type, uint8_t* p)
{
    if (type == eVM_String) {
        StringHandle_Release(LoadU(p));
    } else if (type == eVM_Variable) {
        RValue v = LoadV(p);
        v.Free();
    }
}

}  // namespace vm
