// INI documents: parsing, lookups, changes and the written text form.
#include "foundation/ini_file.h"

#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"

#include <cstdlib>
#include <cstring>

namespace {

// Text need not be terminated: exactly n bytes are taken and the '\0' added, so the parser can cut
// names and values straight out of m_pText. The caller owns the block.
char* Copy(const char* text, int n)
{
    char* out = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(n) + 1, __FILE__, __LINE__, false));
    if (n > 0) std::memcpy(out, text, static_cast<size_t>(n));
    out[n] = '\0';
    return out;
}

// Null becomes an empty string, so stored names and values can go straight to strcmp and strlen.
char* Copy(const char* text)
{
    return Copy(text != nullptr ? text : "", text != nullptr ? static_cast<int>(std::strlen(text)) : 0);
}

bool Blank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Frees the whole chain from key on; to free a single key, cut its next first, as DeleteKey does.
void FreeKeys(IniFile::Key* key)
{
    while (key != nullptr) {
        IniFile::Key* next = key->next;
        MemoryManager::Free(key->name);
        MemoryManager::Free(key->str);
        MemoryManager::Free(key);
        key = next;
    }
}

// Does not follow section->next: the caller must have unlinked the section or saved its next
// beforehand.
void FreeSection(IniFile::Section* section)
{
    FreeKeys(section->keys);
    MemoryManager::Free(section->name);
    MemoryManager::Free(section);
}

// A null section counts as one without keys, so GetKey can pass on a failed GetSection lookup
// unchecked.
IniFile::Key* FindKey(IniFile::Section* section, const char* name)
{
    for (IniFile::Key* k = section != nullptr ? section->keys : nullptr; k != nullptr; k = k->next)
        if (std::strcmp(k->name, name) == 0) return k;
    return nullptr;
}

// The quote a value must be written in to read back as itself, or 0 when it
// reads back plainly (or holds both quote marks, which no form keeps whole).
// Trailing blanks are cut on reading either way.
char QuoteFor(const char* value)
{
    size_t n = std::strlen(value);
    // Read plainly, a leading blank would be skipped, a leading quote taken for an opening one,
    // and '#' or ';' would start a comment: a;b would come back as a, so it is written as "a;b".
    bool needs = n > 0 && (value[0] == ' ' || value[0] == '\t' || value[0] == '\'' || value[0] == '"' ||
                           std::strpbrk(value, "#;") != nullptr);
    if (!needs) return 0;
    // The quote must not occur in the value, since ReadKey ends the value at the next matching
    // mark.
    if (std::strchr(value, '"') == nullptr) return '"';
    return std::strchr(value, '\'') == nullptr ? '\'' : 0;
}

}  // namespace

IniFile::IniFile() = default;

IniFile::IniFile(const char* name, bool echo) : m_pFileName(Copy(name))
{
    // The text has no terminator, so the precision m_Length bounds the print. Loading here fills
    // m_pText, and ReadIniFile then parses that instead of reading the file again.
    if (echo && _sysReadIniFile()) log_csol->Output("%s file contents: %.*s\n", m_pFileName, m_Length, m_pText);
    ReadIniFile();
}

// Nothing is written here: changes not yet passed through WriteIniFile are lost.
IniFile::~IniFile()
{
    while (m_pSections != nullptr) {
        Section* next = m_pSections->next;
        FreeSection(m_pSections);
        m_pSections = next;
    }
    MemoryManager::Free(m_pFileName);
    MemoryManager::Free(m_pText);
}

// Sections already held are kept. The new ones go in front of them, so lookups find those first.
void IniFile::SetText(const char* text)
{
    MemoryManager::Free(m_pText);
    m_Length = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
    // Null text is stored as an empty string; a null m_pText would make ReadIniFile load the file
    // instead.
    m_pText = Copy(text);
    ReadIniFile();
}

bool IniFile::_sysReadIniFile()
{
    int size = 0;
    char* text = nullptr;
    if (LoadSave::SaveFileExists(m_pFileName))
        text = LoadSave::ReadSaveFile(m_pFileName, &size);
    else if (LoadSave::BundleFileExists(m_pFileName))
        text = LoadSave::ReadBundleFile(m_pFileName, &size);
    if (text == nullptr) return false;
    // The old text goes only once a new one is in hand, so a failed read leaves m_pText and
    // m_Length matching.
    MemoryManager::Free(m_pText);
    m_pText = text;
    m_Length = size;
    return true;
}

bool IniFile::_sysWriteIniFile(const char* name, const char* text, int size)
{
    return LoadSave::WriteFile(name, text, size);
}

// Skips blanks and comments ('#' or ';' to the end of the line); true when a
// line break was crossed.
bool IniFile::SkipBlanks()
{
    bool crossed = false;
    while (m_Cursor < m_Length) {
        char c = m_pText[m_Cursor];
        if (Blank(c)) {
            if (c == '\n') ++m_Line;
            // Either character marks the break, but only '\n' counts a line, so "\r\n" adds one to
            // m_Line.
            if (c == '\n' || c == '\r') crossed = true;
            ++m_Cursor;
        } else if (c == '#' || c == ';') {
            while (m_Cursor < m_Length && m_pText[m_Cursor] != '\n' && m_pText[m_Cursor] != '\r') ++m_Cursor;
        } else {
            break;
        }
    }
    return crossed;
}

bool IniFile::ReadSectionHeader()
{
    // Passes over leading comments first, so a '[' inside them opens no section: "; [old]"
    // followed by "[a]" gives a.
    SkipBlanks();
    const char* open =
        static_cast<const char*>(std::memchr(m_pText + m_Cursor, '[', static_cast<size_t>(m_Length - m_Cursor)));
    if (open == nullptr) return false;
    int start = static_cast<int>(open - m_pText) + 1;
    const char* close =
        static_cast<const char*>(std::memchr(m_pText + start, ']', static_cast<size_t>(m_Length - start)));
    // A '[' that is never closed ends the parse; the sections read so far stay.
    if (close == nullptr) return false;
    int end = static_cast<int>(close - m_pText);
    // keys is not set below, so the list starts empty only if the block comes zeroed.
    auto* section = static_cast<Section*>(MemoryManager::Alloc(sizeof(Section), __FILE__, __LINE__, true));
    section->name = Copy(m_pText + start, end - start);
    // The newest section sits at the head, which is where ReadKey files its keys.
    section->next = m_pSections;
    m_pSections = section;
    m_Cursor = end + 1;
    return true;
}

// Needs a section at the head of m_pSections, so ReadIniFile calls it only after a header was
// read. False means that no '=' is left in the text.
bool IniFile::ReadKey()
{
    int start = m_Cursor;
    const char* eq = static_cast<const char*>(std::memchr(m_pText + start, '=', static_cast<size_t>(m_Length - start)));
    if (eq == nullptr) return false;
    int nameEnd = static_cast<int>(eq - m_pText);
    m_Cursor = nameEnd + 1;
    while (nameEnd > start &&
           (Blank(m_pText[nameEnd - 1]) || m_pText[nameEnd - 1] == '#' || m_pText[nameEnd - 1] == ';'))
        --nameEnd;
    // A name and '=' with nothing after them on the line make no key.
    if (SkipBlanks()) return true;
    int valueStart = m_Cursor;
    int valueEnd;
    // When the text ends right after '=', there is no character to look at and the key gets an
    // empty value.
    char quote = m_Cursor < m_Length ? m_pText[m_Cursor] : '\0';
    if (quote == '\'' || quote == '"') {
        // The value starts past the opening quote and ends before the closing one, or at the line
        // break if it is never closed.
        valueStart = ++m_Cursor;
        while (m_Cursor < m_Length && m_pText[m_Cursor] != quote && m_pText[m_Cursor] != '\r' &&
               m_pText[m_Cursor] != '\n')
            ++m_Cursor;
        valueEnd = m_Cursor;
        // The rest of the line after the closing quote is ignored.
        while (m_Cursor < m_Length && m_pText[m_Cursor] != '\r' && m_pText[m_Cursor] != '\n') ++m_Cursor;
    } else {
        // An unquoted value stops at a comment mark: a=5 ; five leaves "5 ", and the trim below
        // makes it "5".
        while (m_Cursor < m_Length && m_pText[m_Cursor] != '\r' && m_pText[m_Cursor] != '\n' &&
               m_pText[m_Cursor] != '#' && m_pText[m_Cursor] != ';')
            ++m_Cursor;
        valueEnd = m_Cursor;
    }
    while (valueEnd > valueStart && (m_pText[valueEnd - 1] == ' ' || m_pText[valueEnd - 1] == '\t')) --valueEnd;
    auto* key = static_cast<Key*>(MemoryManager::Alloc(sizeof(Key), __FILE__, __LINE__, true));
    key->name = Copy(m_pText + start, nameEnd - start);
    key->str = Copy(m_pText + valueStart, valueEnd - valueStart);
    // Duplicates are not merged. Lookups walk from the head, so after a=1 and a=2 in one section
    // the value found is 2.
    key->next = m_pSections->keys;
    m_pSections->keys = key;
    return true;
}

// False only when there is no text to parse; a parse that stops early still returns true.
bool IniFile::ReadIniFile()
{
    if (m_pText == nullptr && !_sysReadIniFile()) return false;
    // Skips a UTF-8 byte order mark; the length test keeps memcmp inside the block.
    m_Cursor = m_Length > 2 && std::memcmp(m_pText, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    m_Line = 0;
    if (ReadSectionHeader()) {
        for (;;) {
            SkipBlanks();
            if (m_Cursor >= m_Length) break;
            // Each successful call moves m_Cursor past a ']' or '=', so the loop must end.
            if (m_pText[m_Cursor] == '[' ? !ReadSectionHeader() : !ReadKey()) break;
        }
    }
    // Names and values are copies, so the text can go. With m_pText null, a later call reads the
    // file again.
    MemoryManager::Free(m_pText);
    m_pText = nullptr;
    return true;
}

IniFile::Section* IniFile::GetSection(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (Section* s = m_pSections; s != nullptr; s = s->next)
        if (std::strcmp(s->name, name) == 0) return s;
    return nullptr;
}

IniFile::Key* IniFile::GetKey(const char* section, const char* key) const
{
    if (key == nullptr) return nullptr;
    return FindKey(GetSection(section), key);
}

// The default serves only a missing key. A value goes through atoi, so "12px" gives 12 and "abc"
// gives 0.
int IniFile::ReadInt(const char* section, const char* key, int defaultValue) const
{
    Key* k = GetKey(section, key);
    return k != nullptr ? std::atoi(k->str) : defaultValue;
}

float IniFile::ReadFloat(const char* section, const char* key, float defaultValue) const
{
    Key* k = GetKey(section, key);
    return k != nullptr ? static_cast<float>(std::atof(k->str)) : defaultValue;
}

// Returns the key's own text, not a copy: it dangles once the key is set again or deleted, or the
// document is destroyed.
const char* IniFile::ReadString(const char* section, const char* key, const char* defaultValue) const
{
    Key* k = GetKey(section, key);
    return k != nullptr ? k->str : defaultValue;
}

void IniFile::SetKey(const char* section, const char* key, const char* value)
{
    // Set before the command test, because WriteIniFile writes the file only when the document is
    // dirty; a flush thus writes even if nothing else changed.
    m_Dirty = true;
    if (section != nullptr && std::strcmp(section, "SYSTEM_COMMAND") == 0) {
        if (key != nullptr && value != nullptr && std::strcmp(key, "INI_FILE_FLUSH") == 0 &&
            std::strcmp(value, "NOW") == 0)
            MemoryManager::Free(WriteIniFile());
        return;
    }
    if (section == nullptr || key == nullptr) return;
    Section* s = GetSection(section);
    if (s == nullptr) {
        s = static_cast<Section*>(MemoryManager::Alloc(sizeof(Section), __FILE__, __LINE__, true));
        s->name = Copy(section);
        s->next = m_pSections;
        m_pSections = s;
    }
    Key* k = FindKey(s, key);
    if (k == nullptr) {
        // str is freed further down before it is first assigned, so the block must come zeroed.
        k = static_cast<Key*>(MemoryManager::Alloc(sizeof(Key), __FILE__, __LINE__, true));
        k->name = Copy(key);
        k->next = s->keys;
        s->keys = k;
    }
    // Copied before the old text is freed, since value may be that very text, as returned by
    // ReadString.
    char* copy = Copy(value);
    MemoryManager::Free(k->str);
    k->str = copy;
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    Section* s = GetSection(section);
    if (s == nullptr || key == nullptr) return false;
    // link is the pointer that leads to the current key, so the head and later keys are unlinked
    // the same way.
    for (Key** link = &s->keys; *link != nullptr; link = &(*link)->next) {
        if (std::strcmp((*link)->name, key) == 0) {
            Key* gone = *link;
            *link = gone->next;
            // Without this cut FreeKeys would free the rest of the list too.
            gone->next = nullptr;
            FreeKeys(gone);
            m_Dirty = true;
            return true;
        }
    }
    return false;
}

bool IniFile::DeleteSection(const char* section)
{
    if (section == nullptr) return false;
    for (Section** link = &m_pSections; *link != nullptr; link = &(*link)->next) {
        if (std::strcmp((*link)->name, section) == 0) {
            Section* gone = *link;
            *link = gone->next;
            FreeSection(gone);
            m_Dirty = true;
            return true;
        }
    }
    return false;
}

// Must count exactly what WriteIniFile puts out, since that sizes its buffer by it and put checks
// no bounds.
int IniFile::CalcFileSize() const
{
    int size = 0;
    for (Section* s = m_pSections; s != nullptr; s = s->next) {
        // The 4 are '[', ']' and "\r\n".
        size += static_cast<int>(std::strlen(s->name)) + 4;
        // The 3 are '=' and "\r\n", the 2 a pair of quotes: x with the value a;b takes 1 + 3 + 3 +
        // 2 = 9 bytes.
        for (Key* k = s->keys; k != nullptr; k = k->next)
            size += static_cast<int>(std::strlen(k->name) + std::strlen(k->str)) + 3 + (QuoteFor(k->str) ? 2 : 0);
    }
    return size;
}

char* IniFile::WriteIniFile()
{
    int size = CalcFileSize();
    char* text = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(size) + 1, __FILE__, __LINE__, false));
    char* out = text;
    auto put = [&out](const char* part) {
        size_t n = std::strlen(part);
        std::memcpy(out, part, n);
        out += n;
    };
    for (Section* s = m_pSections; s != nullptr; s = s->next) {
        put("[");
        put(s->name);
        put("]\r\n");
        for (Key* k = s->keys; k != nullptr; k = k->next) {
            // Without a quote this is an empty string, and both put calls add nothing.
            const char quote[2] = {QuoteFor(k->str), '\0'};
            put(k->name);
            put("=");
            put(quote);
            put(k->str);
            put(quote);
            put("\r\n");
        }
    }
    *out = '\0';
    // A failed write keeps the document changed, so a later write tries again.
    if (m_Dirty && m_pFileName != nullptr && _sysWriteIniFile(m_pFileName, text, size)) m_Dirty = false;
    return text;
}
