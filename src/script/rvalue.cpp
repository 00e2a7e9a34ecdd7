// Reference-counted texts of script values and the value's save record.
#include "script/rvalue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/memory_manager.h"
#include "script/buffer.h"

static_assert(RefString::kMaxLength == MemoryManager::kLargestBlock - sizeof(RefString) - 1);

RefString* RefString::Allocate(size_t length)
{
    auto* s = static_cast<RefString*>(MemoryManager::Alloc(sizeof(RefString) + length + 1, __FILE__, __LINE__, false));
    s->m_refCount = 1;
    s->m_length = static_cast<int32_t>(length);
    s->MutableText()[length] = '\0';
    return s;
}

RefString* RefString::Make(const char* text, size_t length)
{
    RefString* s = Allocate(length);
    if (length) std::memcpy(s->MutableText(), text, length);
    return s;
}

RefString* RefString::Make(const char* text) { return Make(text ? text : "", text ? std::strlen(text) : 0); }

namespace {

// Copies up to 16 bytes, every byte read before any is written (the bytes may
// lie just before the place they go): cheaper than a call for the short texts
// appended most.
inline void CopyShort(char* to, const char* from, size_t n)
{
    auto pair = [&](auto word) {
        decltype(word) first, last;
        std::memcpy(&first, from, sizeof word);
        std::memcpy(&last, from + n - sizeof word, sizeof word);
        std::memcpy(to, &first, sizeof word);
        std::memcpy(to + n - sizeof word, &last, sizeof word);
    };
    if (n >= 8)
        pair(uint64_t{});
    else if (n >= 4)
        pair(uint32_t{});
    else if (n >= 2)
        pair(uint16_t{});
    else if (n == 1)
        *to = *from;
}

// The append that outgrows the text's block (which only the caller holds): a
// larger one takes both parts.
__attribute__((noinline)) RefString* AppendGrown(RefString* text, const char* more, size_t length)
{
    const size_t old = static_cast<size_t>(text->m_length), total = old + length;
    const size_t grown = std::min(total + total / 2, RefString::kMaxLength);
    auto* bigger =
        static_cast<RefString*>(MemoryManager::Alloc(sizeof(RefString) + grown + 1, __FILE__, __LINE__, false));
    bigger->m_refCount = 1;
    std::memcpy(bigger->MutableText(), text->Text(), old);
    // The appended bytes may be the text's own (s += s): copied before it goes.
    if (length) std::memcpy(bigger->MutableText() + old, more, length);
    text->Release();
    bigger->m_length = static_cast<int32_t>(total);
    bigger->MutableText()[total] = '\0';
    return bigger;
}

}  // namespace

RefString* RefString::Append(RefString* text, const char* more, size_t length)
{
    const size_t old = static_cast<size_t>(text->m_length), total = old + length;
    const size_t room = static_cast<size_t>(MemoryManager::GetSize(text)) - sizeof(RefString) - 1;
    if (total > room) return AppendGrown(text, more, length);
    char* const end = text->MutableText() + old;
    if (length <= 16)
        CopyShort(end, more, length);
    else
        std::memmove(end, more, length);
    text->m_length = static_cast<int32_t>(total);
    end[length] = '\0';
    return text;
}

void RefString::Destroy() { MemoryManager::Free(this); }

void RValue::Serialise(IBuffer* buffer) const
{
    RValue& temp = buffer->m_Temp;
    temp.SetReal(kind);
    buffer->Write(eBuffer_S32, &temp);
    temp.SetReal(GetReal());
    buffer->Write(eBuffer_F64, &temp);
    temp.Free();
    buffer->Write(GetString());
}

bool RValue::DeSerialise(IBuffer* buffer)
{
    kind = VALUE_REAL;
    real = 0.0;
    RValue& temp = buffer->m_Temp;
    // kind, real and at least the terminator of the text
    if (buffer->Remaining() < 4 + 8 + 1) return false;
    buffer->Read(eBuffer_S32, &temp);
    double storedKind = temp.real;
    buffer->Read(eBuffer_F64, &temp);
    double storedReal = temp.real;
    temp.Free();
    if (storedKind != VALUE_REAL && storedKind != VALUE_STRING) return false;
    char* text = buffer->ReadString();
    if (storedKind == VALUE_STRING) {
        kind = VALUE_STRING;
        str = text ? RefString::Make(text) : nullptr;
    } else {
        real = storedReal;
    }
    MemoryManager::Free(text);
    return true;
}
