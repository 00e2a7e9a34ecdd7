// Builds a FORM container in memory: chunks of little-endian words, with labels for
// file offsets that are only known once everything is laid out.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gamepack {

class FormBuilder {
public:
    using Label = uint32_t;

    FormBuilder();

    uint32_t Pos() const { return uint32_t(m_out.size()); }
    void U8(uint8_t v) { m_out.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void S32(int32_t v) { U32(uint32_t(v)); }
    void F32(float v);
    void F64(double v);
    void Bytes(const void* data, size_t size);
    void Align(uint32_t n);
    void PutU32At(uint32_t pos, uint32_t v);
    uint32_t U32At(uint32_t pos) const;

    // Labels: a place in the file whose offset other words refer to.
    Label NewLabel();
    void Bind(Label label);                 // the label is the current position
    void Ref(Label label);                  // a u32 word holding the label's file offset
    void RefOrZero(Label label, bool none)  // a stored 0 means none
    {
        if (none)
            U32(0);
        else
            Ref(label);
    }

    // Texts shared through the string chunk: the word refers to the text's characters.
    void RefString(const std::string& text);
    // The string table entries in first-use order (for the string chunk).
    const std::vector<std::string>& Strings() const { return m_strings; }
    Label StringLabel(const std::string& text);
    // Index of a text in the string table (adds it when new).
    uint32_t StringIndex(const std::string& text);

    void BeginChunk(const char (&tag)[5]);
    void EndChunk();

    // Resolves every label and fills in the container's length; the builder is spent.
    std::vector<uint8_t> Finish(std::string& error);

private:
    std::vector<uint8_t> m_out;
    std::vector<int64_t> m_labels;                   // position of each label, -1 unbound
    std::vector<std::pair<uint32_t, Label>> m_refs;  // word position, label
    std::vector<std::string> m_strings;
    std::map<std::string, uint32_t> m_stringIndex;
    std::vector<Label> m_stringLabels;
    uint32_t m_chunkStart = 0;
    bool m_inChunk = false;
};

}  // namespace gamepack
