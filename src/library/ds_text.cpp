// Checked reading of the hexadecimal text forms.
#include "library/ds_text.h"

#include <cstring>

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "library/ds_slots.h"

// Converts between value streams and hexadecimal text. The reader checks the whole text when it is
// constructed, decodes it, and then hands out header, counts and values in the order they were
// written. The first fault clears m_ok, after which the accessors return false without reading, so
// a caller can chain them and test once.
char* DS_StreamToText(CStream& stream)
{
    char* text = nullptr;
    stream.ConvertToString(text);
    return text;
}

void DS_WriteValues(CStream& stream, const RValue* values, int64_t count)
{
    for (int64_t i = 0; i < count; ++i) WriteValue(stream, values[i]);
}

static bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

CDS_TextReader::CDS_TextReader(const char* text, const char* reader) : m_stream(0), m_reader(reader)
{
    size_t length = text ? std::strlen(text) : 0;
    if (length == 0) {
        Fail("empty text");
        return;
    }
    if (length % 2 != 0) {
        Fail("odd number of digits");
        return;
    }
    // Each character is checked before the conversion, so a refused text leaves the stream empty.
    for (size_t i = 0; i < length; ++i) {
        if (!IsHexDigit(text[i])) {
            Fail("not hexadecimal text");
            return;
        }
    }
    m_stream.ConvertFromString(text);
}

bool CDS_TextReader::Fail(const char* why)
{
    // Later faults find m_ok already false and print nothing. The result is always false, so
    // callers can return it directly.
    if (m_ok) dbg_csol->Output("%s: malformed text refused (%s)\n", m_reader, why);
    m_ok = false;
    return false;
}

int64_t CDS_TextReader::Remaining() const
{
    return static_cast<int64_t>(m_stream.GetSize()) - static_cast<int64_t>(m_stream.GetPosition());
}

bool CDS_TextReader::Header(int32_t expected)
{
    if (!m_ok) return false;
    if (Remaining() < 4) return Fail("too short for a header");
    // A text of another kind carries another header: refused without a report.
    if (m_stream.ReadInteger() != expected) {
        m_ok = false;
        return false;
    }
    return true;
}

bool CDS_TextReader::Integer(int32_t& out)
{
    if (!m_ok) return false;
    if (Remaining() < 4) return Fail("cut short");
    out = m_stream.ReadInteger();
    return true;
}

bool CDS_TextReader::Count(int64_t count, int64_t itemBytes)
{
    if (!m_ok) return false;
    if (count < 0) return Fail("negative count");
    // Dividing avoids the overflow that count * itemBytes could cause: with 40 bytes left and 16
    // per item, a count of 2 passes and 3 fails. It also bounds the array that is allocated from
    // the count.
    if (count > Remaining() / itemBytes) return Fail("announces more values than it holds");
    return true;
}

static bool IsStoredKind(int32_t kind)
{
    uint32_t word = static_cast<uint32_t>(kind);
    if (word == 0 || word == 1) return true;
    // This accepts 0x40000000, 0x80000000 and both bits together.
    return (word & 0x3FFFFFFFu) == 0;  // a nested marker on a real
}

bool CDS_TextReader::Value(RValue& out)
{
    if (!m_ok) return false;
    // The smallest value is 4 bytes of kind, 8 of real and 4 of text length.
    if (Remaining() < 16) return Fail("value cut short");
    int32_t kind = m_stream.ReadInteger();
    double real = m_stream.ReadReal();
    int64_t at = m_stream.GetPosition();
    int32_t length = m_stream.ReadInteger();
    if (!IsStoredKind(kind)) return Fail("unknown value kind");
    if (length < 0 || length > Remaining()) return Fail("text of a value cut short");
    // ReadString reads the length itself, so the stream goes back to it once the length has been
    // checked.
    m_stream.SetPosition(at);
    char* text = m_stream.ReadString();
    out.Free();
    if (kind == VALUE_STRING) {
        out.SetString(text);
    } else {
        out.real = real;  // a text stored with a real is not kept
    }
    out.kind = kind;
    MemoryManager::Free(text);
    return true;
}

bool CDS_TextReader::Values(RValue*& slots, int64_t count)
{
    slots = nullptr;
    DS_ResizeSlots(slots, 0, count);
    for (int64_t i = 0; i < count; ++i) {
        if (!Value(slots[i])) {
            // Slots not yet read are still zero, so releasing all of them is right after a partial
            // read too.
            DS_ReleaseSlots(slots, count);
            return false;
        }
    }
    return true;
}
