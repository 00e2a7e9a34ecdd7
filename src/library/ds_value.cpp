// Element values of the data structures: copy, match, order, stream form.
#include "library/ds_value.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/memory_manager.h"
#include "foundation/stream.h"

// These are the shared rules for element values, so that every structure copies, matches, orders
// and streams them alike. Matching and ordering use the same single-precision difference and the
// same tolerance, so reals that match also compare as 0. Copies share a text, fresh copies make
// their own, and moves pass it on.
double theprec = 1e-08;

// The sign is dropped. With 0 no two reals match, because the test is strictly below theprec.
void DS_SetPrecision(double p) { theprec = std::fabs(p); }

eDsNested DS_NestedKind(int kind)
{
    uint32_t word = static_cast<uint32_t>(kind);
    if ((word & 0xFFFFu) != 0 || word < DS_NESTED_LIST) return eDsNested::None;
    // The map bit is tested first, so a kind with both bits, 0xC0000000, counts as a map.
    return (word & DS_NESTED_MAP) ? eDsNested::Map : eDsNested::List;
}

int DS_NestedId(const RValue& value)
{
    double id = std::trunc(value.GetReal());
    // Written as a negation so that NaN fails it too; converting such a value to int would be
    // undefined. An id of 3.9 gives 3.
    if (!(id >= -2147483648.0 && id <= 2147483647.0)) return -1;
    return static_cast<int>(id);
}

void DS_CopyValue(RValue& slot, const RValue& source)
{
    if (&slot != &source) slot.CopyFrom(source);
}

void DS_CopyValueFresh(RValue& slot, const RValue& source)
{
    if (&slot == &source) return;
    RValue copy = source;
    if (copy.kind == VALUE_STRING && copy.str) copy.str = RefString::Make(source.str->Text(), source.str->m_length);
    slot.Free();
    slot = copy;
}

void DS_FreeValue(RValue& slot) { slot.Free(); }

void DS_MoveValue(RValue& slot, RValue& source)
{
    if (&slot == &source) return;
    slot.Free();
    slot = source;
    // Resetting the source leaves the text with a single holder, so it is released once.
    source = RValue();
}

void DS_SwapValues(RValue& a, RValue& b)
{
    RValue held = a;
    a = b;
    b = held;
}

// The single-precision difference that both the match rule and the order use.
static float FloatDifference(double a, double b) { return static_cast<float>(a) - static_cast<float>(b); }

bool DS_ValuesMatch(const RValue& a, const RValue& b)
{
    // In single precision 16777216 and 16777217 are the same number, so they match.
    if (a.kind == VALUE_REAL && b.kind == VALUE_REAL)
        return static_cast<double>(std::fabs(FloatDifference(a.real, b.real))) < theprec;
    if (a.kind == VALUE_STRING && b.kind == VALUE_STRING)
        return a.str && b.str && std::strcmp(a.str->Text(), b.str->Text()) == 0;
    return false;
}

int DS_CompareValues(const RValue& a, const RValue& b)
{
    if (a.kind == VALUE_REAL && b.kind == VALUE_REAL) {
        float d = FloatDifference(a.real, b.real);
        if (static_cast<double>(std::fabs(d)) < theprec) return 0;
        return d < 0.0f ? -1 : 1;
    }
    if (a.kind == VALUE_STRING && b.kind == VALUE_STRING && a.str && b.str) {
        int c = std::strcmp(a.str->Text(), b.str->Text());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return 1;
}

void WriteValue(CStream& stream, const RValue& value)
{
    stream.WriteInteger(value.kind);
    stream.WriteReal(value.GetReal());
    stream.WriteString(value.GetString());
}

void ReadValue(RValue& value, CStream& stream)
{
    value.Free();
    int32_t kind = stream.ReadInteger();
    double real = stream.ReadReal();
    // The text is read for every kind, to move the stream past it, but kept only for a string.
    char* text = stream.ReadString();
    if (kind == VALUE_STRING) {
        value.SetString(text);
    } else {
        value.real = real;
    }
    value.kind = kind;
    MemoryManager::Free(text);
}
