// The FORM container builder of the game-file writer.
#include "form_builder.h"

#include <algorithm>
#include <cstring>

namespace gamepack {

// Appends everything to one byte buffer, so a position in the buffer is also the offset in the
// finished file. Words whose value is not yet known are written as 0 and overwritten later:
// EndChunk fills in a chunk's length, Finish the words left by Ref and the container's length. A
// label may be referred to before or after Bind gives it a position, but must be bound by the time
// Finish runs. Finish moves the buffer out, so it comes last.
FormBuilder::FormBuilder()
{
    Bytes("FORM", 4);
    U32(0);  // length, filled in by Finish
}

void FormBuilder::U16(uint16_t v)
{
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
}

void FormBuilder::U32(uint32_t v)
{
    for (int i = 0; i < 4; ++i) U8(uint8_t(v >> (8 * i)));
}

void FormBuilder::F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void FormBuilder::F64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U32(uint32_t(bits));
    U32(uint32_t(bits >> 32));
}

void FormBuilder::Bytes(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_out.resize(m_out.size() + size);
    std::copy(p, p + size, m_out.end() - std::ptrdiff_t(size));
}

void FormBuilder::Align(uint32_t n)
{
    while (m_out.size() % n) m_out.push_back(0);
}

void FormBuilder::PutU32At(uint32_t pos, uint32_t v)
{
    for (int i = 0; i < 4; ++i) m_out[pos + i] = uint8_t(v >> (8 * i));
}

uint32_t FormBuilder::U32At(uint32_t pos) const
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(m_out[pos + i]) << (8 * i);
    return v;
}

FormBuilder::Label FormBuilder::NewLabel()
{
    m_labels.push_back(-1);
    return Label(m_labels.size() - 1);
}

void FormBuilder::Bind(Label label) { m_labels[label] = Pos(); }

void FormBuilder::Ref(Label label)
{
    m_refs.emplace_back(Pos(), label);
    U32(0);
}

uint32_t FormBuilder::StringIndex(const std::string& text)
{
    auto it = m_stringIndex.find(text);
    if (it != m_stringIndex.end()) return it->second;
    uint32_t index = uint32_t(m_strings.size());
    m_strings.push_back(text);
    // The label starts unbound: whoever writes the string chunk must bind it to the text's
    // characters, or Finish fails on a reference to it.
    m_stringLabels.push_back(NewLabel());
    m_stringIndex.emplace(text, index);
    return index;
}

FormBuilder::Label FormBuilder::StringLabel(const std::string& text) { return m_stringLabels[StringIndex(text)]; }

void FormBuilder::RefString(const std::string& text) { Ref(StringLabel(text)); }

void FormBuilder::BeginChunk(const char (&tag)[5])
{
    Align(4);
    Bytes(tag, 4);
    m_chunkStart = Pos();
    U32(0);
    m_inChunk = true;
}

void FormBuilder::EndChunk()
{
    Align(4);
    // The length leaves out the tag and the length word but counts the padding: a start of 12 and
    // an end of 32 store 16.
    PutU32At(m_chunkStart, Pos() - m_chunkStart - 4);
    m_inChunk = false;
}

std::vector<uint8_t> FormBuilder::Finish(std::string& error)
{
    for (auto [pos, label] : m_refs) {
        if (m_labels[label] < 0) {
            error = "internal error: an offset refers to a place that was never written";
            return {};
        }
        PutU32At(pos, uint32_t(m_labels[label]));
    }
    PutU32At(4, Pos() - 8);
    return std::move(m_out);
}

}  // namespace gamepack
