// The script value RValue: a real or a string, 16 bytes. Strings are immutable
// and reference-counted, so copying a value shares its text (one count
// increment) while behaving exactly like a copy of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class IBuffer;

constexpr int32_t VALUE_REAL = 0;
constexpr int32_t VALUE_STRING = 1;

// An immutable, reference-counted, zero-terminated text from the managed heap.
// Engine thread only: the count is not atomic.
struct RefString {
    int32_t m_refCount;
    int32_t m_length;  // bytes before the terminator

    // The longest text the managed heap can hold in one block (its header,
    // this head and the terminator take the rest).
    static constexpr size_t kMaxLength = 0x7FFFFFFF - 16 - 8 - 1;

    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
    char* MutableText() { return reinterpret_cast<char*>(this + 1); }

    // A new text with a count of one; a null text gives an empty one.
    static RefString* Make(const char* text);
    static RefString* Make(const char* text, size_t length);
    // A text of the given length (at most kMaxLength), filled by the caller
    // through MutableText() before it is shared; the terminator is in place.
    static RefString* Allocate(size_t length);

    // Appends to a text only its caller holds (a count of one), in place when
    // its block has room, else in a larger block (growing by half again);
    // returns the text, which may have moved. Nobody else can see the change.
    // The bytes may be the text's own; the total is at most kMaxLength.
    static RefString* Append(RefString* text, const char* more, size_t length);

    void AddRef() { ++m_refCount; }
    void Release()
    {
        if (--m_refCount == 0) Destroy();
    }

private:
    void Destroy();
};

// The script value. Trivially copyable: a plain bitwise copy moves the
// reference without counting it (used by the interpreter's stack); use
// GetVariable or CopyFrom for a real copy, and Free to release.
struct RValue {
    int32_t kind;   // VALUE_REAL or VALUE_STRING
    int32_t flags;  // unused, zero
    union {
        double real;     // kind VALUE_REAL
        RefString* str;  // kind VALUE_STRING; null is an absent string
    };

    constexpr RValue() : kind(VALUE_REAL), flags(0), real(0.0) {}
    constexpr explicit RValue(double value) : kind(VALUE_REAL), flags(0), real(value) {}
    // A string value holding its own copy of the text (null: an absent string).
    static RValue String(const char* text)
    {
        RValue v;
        v.kind = VALUE_STRING;
        v.str = text ? RefString::Make(text) : nullptr;
        return v;
    }

    bool IsString() const { return kind == VALUE_STRING; }
    bool IsReal() const { return kind != VALUE_STRING; }
    // The text of a string value, null for an absent string or a real.
    const char* GetString() const { return kind == VALUE_STRING && str ? str->Text() : nullptr; }
    int StringLength() const { return kind == VALUE_STRING && str ? str->m_length : 0; }
    // The number of a real; a string reads as 0.
    double GetReal() const { return kind == VALUE_STRING ? 0.0 : real; }

    // Releases the string the value holds; the value becomes the real 0.
    void Free()
    {
        if (kind == VALUE_STRING && str) str->Release();
        kind = VALUE_REAL;
        real = 0.0;
    }
    void SetReal(double value)
    {
        if (kind == VALUE_STRING && str) str->Release();
        kind = VALUE_REAL;
        real = value;
    }
    // Replaces the value by a string holding its own copy of the text
    // (null: an absent string).
    void SetString(const char* text)
    {
        RefString* made = text ? RefString::Make(text) : nullptr;
        SetStringRef(made);
    }
    void SetString(const char* text, size_t length) { SetStringRef(RefString::Make(text, length)); }
    // Takes over one reference of the text (which may be null).
    void SetStringRef(RefString* text)
    {
        if (kind == VALUE_STRING && str) str->Release();
        kind = VALUE_STRING;
        str = text;
    }
    // Overwrites this value with a copy of the other (the old string released first).
    void CopyFrom(const RValue& other)
    {
        RValue copy = other;
        if (copy.kind == VALUE_STRING && copy.str) copy.str->AddRef();
        if (kind == VALUE_STRING && str) str->Release();
        *this = copy;
    }

    // Save record: kind (s32), real (f64), string (text; absent written as the
    // one-character text of code 4).
    void Serialise(IBuffer* buffer) const;
    // Reads a save record into this value without releasing what it held.
    // False, with the value left the real 0, when the record is cut short or damaged.
    bool DeSerialise(IBuffer* buffer);
};

static_assert(sizeof(RValue) == 16, "the interpreter stores values in 16-byte slots");

// Copy of src into dst without releasing anything dst held.
inline void GetVariable(RValue* dst, const RValue* src)
{
    if (src->kind == VALUE_STRING && src->str) src->str->AddRef();
    *dst = *src;
}
