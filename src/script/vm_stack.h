// Inside the interpreter: typed reads and writes of the value stack (a byte
// stack growing downwards, values packed in their own sizes) and the 4-byte
// handles through which string slots hold their texts.
#pragma once

#include <cstdint>
#include <cstring>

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
uint32_t StringHandle_Make(RefString* text);  // takes over one reference
RefString* StringHandle_Take(uint32_t handle);   // gives the reference back, frees the handle
RefString* StringHandle_Peek(uint32_t handle);   // the text without taking it
void StringHandle_Release(uint32_t handle);      // drops the reference and the handle
int StringHandle_LiveCount();                    // handles in use (for tests)

// Values as the stack stores them.
inline double LoadD(const uint8_t* p) { return Load<double>(p); }
inline float LoadF(const uint8_t* p) { return Load<float>(p); }
inline int32_t LoadI(const uint8_t* p) { return Load<int32_t>(p); }
inline int64_t LoadL(const uint8_t* p) { return Load<int64_t>(p); }
inline uint32_t LoadU(const uint8_t* p) { return Load<uint32_t>(p); }
inline RValue LoadV(const uint8_t* p) { return Load<RValue>(p); }

// Truncation of a double toward zero as the processor does it: a value
// outside the range (or NaN) gives the lowest integer of the width.
inline int32_t TruncToInt32(double x)
{
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(x);
}
inline int64_t TruncToInt64(double x)
{
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(x);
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
