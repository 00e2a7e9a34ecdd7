// The hexadecimal text form shared by stack, queue, list, priority queue and
// grid: a stream of int32 header, counts and values rendered two upper-case
// digits per byte. Reading is checked: a text that is not well-formed is
// refused with one console line, and the structure is left as it was.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/memory_manager.h"
#include "foundation/stream.h"
#include "library/ds_value.h"

// Renders the bytes written to the stream as a new managed text (null when
// nothing was written), as the write functions return it.
char* DS_StreamToText(CStream& stream);
// Appends count values in their stream form.
void DS_WriteValues(CStream& stream, const RValue* values, int64_t count);

// The text form any of the six structures writes (the map's included), as a string.
template <typename T>
std::string DS_TextOf(const T& structure)
{
    char* text = nullptr;
    structure.WriteToString(text);
    std::string out = text ? text : "";
    MemoryManager::Free(text);
    return out;
}

// Reads a text form. Every accessor returns false once the text is known to be
// malformed; the first fault prints "<reader>: malformed text refused (<why>)".
class CDS_TextReader {
public:
    // reader names the script function for the console line (e.g. "ds_list_read").
    CDS_TextReader(const char* text, const char* reader);

    // The decoded text is even-length hexadecimal.
    bool Ok() const { return m_ok; }
    // Reads the header; false without a report when it is not the kind's own.
    bool Header(int32_t expected);
    // An int32 field; a missing field is a fault.
    bool Integer(int32_t& out);
    // A count of items that each take at least itemBytes more bytes of the text:
    // refused when negative or when the text cannot hold that many.
    bool Count(int64_t count, int64_t itemBytes);
    // One value; refused when it is cut short or its kind is not one the structures hold.
    bool Value(RValue& out);
    // A new slot array of count values (count already checked); null slots and
    // false when one of them is refused.
    bool Values(RValue*& slots, int64_t count);
    // Reports a fault found by the caller (for example inconsistent positions).
    bool Fail(const char* why);

private:
    int64_t Remaining() const;

    CStream m_stream;
    const char* m_reader;
    bool m_ok = true;
};
