// The byte forms of buffer value types, shared by typed access and filling:
// numbers encoded into at most 8 little-endian bytes and decoded back.
#pragma once

#include <cstdint>
#include <cstring>

#include "script/buffer.h"
#include "script/builtin_args.h"

template <typename T>
inline int StoreBytes(T value, uint8_t* out)
{
    std::memcpy(out, &value, sizeof value);
    return sizeof value;
}

template <typename T>
inline T LoadBytes(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Encodes a number as a numeric type (not f16, not string) into out; returns
// the width, 0 for a type without a numeric encoding.
inline int EncodeBufferNumber(eBuffer_Type type, double v, uint8_t out[8])
{
    switch (type) {
    case eBuffer_U8:
    case eBuffer_S8: return StoreBytes(static_cast<uint8_t>(Trunc_Int32(v)), out);
    case eBuffer_U16:
    case eBuffer_S16: return StoreBytes(static_cast<uint16_t>(Trunc_Int32(v)), out);
    // Through 64 bits, so that -1 and 4294967295 both store 0xFFFFFFFF.
    case eBuffer_U32: return StoreBytes(static_cast<uint32_t>(static_cast<uint64_t>(Trunc_Int64(v))), out);
    case eBuffer_S32: return StoreBytes(Trunc_Int32(v), out);
    case eBuffer_F32: return StoreBytes(static_cast<float>(v), out);
    case eBuffer_F64: return StoreBytes(v, out);
    case eBuffer_Bool: return StoreBytes(static_cast<uint8_t>(v > 0.5 ? 1 : 0), out);
    default: return 0;
    }
}

// Decodes the bytes of a numeric type; 0 for f16 and unknown types.
inline double DecodeBufferNumber(eBuffer_Type type, const uint8_t* p)
{
    switch (type) {
    case eBuffer_U8:
    case eBuffer_Bool: return p[0];
    case eBuffer_S8: return static_cast<int8_t>(p[0]);
    case eBuffer_U16: return LoadBytes<uint16_t>(p);
    case eBuffer_S16: return LoadBytes<int16_t>(p);
    case eBuffer_U32: return LoadBytes<uint32_t>(p);
    case eBuffer_S32: return LoadBytes<int32_t>(p);
    case eBuffer_F32: return LoadBytes<float>(p);
    case eBuffer_F64: return LoadBytes<double>(p);
    default: return 0.0;
    }
}

// The bytes a value of the type occupies as written: numbers by their
// encoding, a string its text and the zero byte (a real given the string type
// writes the empty string; a string given a numeric type writes 0). Returns
// the width, 0 for f16 and unknown types.
struct EncodedBufferValue {
    uint8_t number[8];
    const uint8_t* bytes = nullptr;
    int width = 0;

    EncodedBufferValue(eBuffer_Type type, const RValue* value)
    {
        if (type == eBuffer_String) {
            const char* text = value ? value->GetString() : nullptr;
            if (!text) text = "";
            bytes = reinterpret_cast<const uint8_t*>(text);
            width = static_cast<int>(std::strlen(text)) + 1;
            return;
        }
        width = EncodeBufferNumber(type, value ? value->GetReal() : 0.0, number);
        bytes = number;
    }
};
