// CDS_Map: hashing, key identity, iteration, copying, nested ownership, the
// T:K:V text form and the native builders of event maps.
#include "library/ds_map.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/console.h"
#include "foundation/crc.h"
#include "foundation/memory_manager.h"
#include "library/ds_ids.h"
#include "library/ds_value.h"

namespace {

// An absent text counts as the empty text for hashing, identity and writing.
const char* TextOf(const RValue& v)
{
    const char* text = v.GetString();
    return text ? text : "";
}

// Compares the whole kind word, so a word with marker bits above the plain kind does not count as
// text.
bool IsTextKind(const RValue& v) { return v.kind == VALUE_STRING; }

// Has to agree with SameKey: keys that are the same there must hash alike here, or FindNode would
// look in the wrong chain. Any key that is not text is hashed by the eight bytes of its real.
uint32_t KeyHash(const RValue& key)
{
    if (IsTextKind(key)) return CalcCRC_string(TextOf(key));
    return CalcCRC(reinterpret_cast<const unsigned char*>(&key.real), 8);
}

// Key identity: both texts and byte-equal, or both reals with the same eight bytes
// (the bytes the hash was taken over).
bool SameKey(const RValue& a, const RValue& b)
{
    if (IsTextKind(a) != IsTextKind(b)) return false;
    if (IsTextKind(a)) return std::strcmp(TextOf(a), TextOf(b)) == 0;
    // Comparing bytes keeps 0.0 and -0.0 apart as two keys, and lets a NaN key match the same bit
    // pattern.
    return std::memcmp(&a.real, &b.real, sizeof(double)) == 0;
}

// The exact equality of FindNext and FindPrevious: the same kind word, then
// the same text (kind 1) or the same real compared with ==.
bool ExactKey(const RValue& stored, const RValue& probe)
{
    if (stored.kind != probe.kind) return false;
    if (IsTextKind(stored)) return std::strcmp(TextOf(stored), TextOf(probe)) == 0;
    // Unlike SameKey, == takes 0.0 and -0.0 as equal and a NaN as equal to nothing, so this test
    // can disagree with Find.
    return stored.real == probe.real;
}

}  // namespace

// Nested ownership is settled before an entry goes: Clear destroys the structures, while Delete
// and RemoveAll let go of them.
MapStore::~MapStore()
{
    DS_FreeValue(key);
    DS_FreeValue(value);
}

CDS_Map::CDS_Map() : m_hash(kDefaultBuckets) {}

CDS_Map::CDS_Map(int buckets) : m_hash(std::max(buckets, 1)) {}

CDS_Map::~CDS_Map() { Clear(); }

Hash<MapStore>::Node* CDS_Map::FindNode(const RValue& key) const
{
    uint32_t hash = KeyHash(key);
    // A chain can hold keys of different hashes, so the stored hash is a cheap first filter and
    // SameKey settles true collisions. Where a key occurs twice, the oldest entry is found.
    for (Hash<MapStore>::Node* n = m_hash.BucketFirst(hash); n != nullptr; n = n->next)
        if (n->key == hash && SameKey(n->item->key, key)) return n;
    return nullptr;
}

MapStore* CDS_Map::Find(const RValue& key) const
{
    Hash<MapStore>::Node* n = FindNode(key);
    return n ? n->item : nullptr;
}

// Neither looks for an existing key nor adopts a nested value. Add does both around it; Assign and
// ReadFromString count on neither happening.
MapStore* CDS_Map::Append(const RValue& key, const RValue& value)
{
    MapStore* entry = new MapStore{};
    DS_CopyValue(entry->key, key);
    DS_CopyValue(entry->value, value);
    m_hash.Add(KeyHash(entry->key), entry);
    return entry;
}

bool CDS_Map::Add(const RValue& key, const RValue& value)
{
    if (FindNode(key)) return false;
    DS_AdoptNested(Append(key, value)->value, *this);
    return true;
}

bool CDS_Map::Replace(const RValue& key, const RValue& value)
{
    MapStore* entry = Find(key);
    if (!entry) {
        Add(key, value);
        return false;
    }
    // The value passed may be the one stored in this very entry; going on would release its nested
    // structure before copying it onto itself.
    if (&value == &entry->value) return true;
    // Release needs the old value, so it comes before the copy overwrites it.
    DS_ReleaseNested(entry->value, *this);
    DS_CopyValue(entry->value, value);
    DS_AdoptNested(entry->value, *this);
    return true;
}

void CDS_Map::Delete(const RValue& key)
{
    Hash<MapStore>::Node* n = FindNode(key);
    if (!n) return;
    DS_ReleaseNested(n->item->value, *this);
    m_hash.DeleteNode(n, eDelete_Delete);
}

MapStore* CDS_Map::FindFirst() const { return Hash<MapStore>::iterator(&m_hash).Current(); }

// Walks every entry to reach the last one; an empty map gives null.
MapStore* CDS_Map::FindLast() const
{
    MapStore* last = nullptr;
    Iterator it(*this);
    while (MapStore* e = it.Next()) last = e;
    return last;
}

MapStore* CDS_Map::FindNext(const RValue& key) const
{
    Iterator it(*this);
    // The iterator already stands on the match, so one more step gives the successor, or null at
    // the end. Each call scans from the start, so stepping through a whole map this way takes
    // quadratic time.
    while (MapStore* e = it.Next())
        if (ExactKey(e->key, key)) return it.Next();
    return nullptr;
}

MapStore* CDS_Map::FindPrevious(const RValue& key) const
{
    MapStore* previous = nullptr;
    Iterator it(*this);
    while (MapStore* e = it.Next()) {
        // Still null here when the match is the first entry.
        if (ExactKey(e->key, key)) return previous;
        previous = e;
    }
    return nullptr;
}

void CDS_Map::Clear()
{
    // The nested structures are reached through the entries, so they are destroyed before the hash
    // is emptied.
    Iterator it(*this);
    while (MapStore* e = it.Next()) DS_DestroyNested(e->value, *this);
    m_hash.Clear(eDelete_Delete);
}

void CDS_Map::RemoveAll()
{
    Iterator it(*this);
    while (MapStore* e = it.Next()) DS_ReleaseNested(e->value, *this);
    m_hash.Clear(eDelete_Delete);
}

void CDS_Map::Assign(const CDS_Map& source)
{
    // Without this, RemoveAll would empty the source before it was read.
    if (&source == this) return;
    RemoveAll();
    // This map keeps its own bucket count, so its iteration order can differ from the source's
    // when the counts differ.
    Iterator it(source);
    while (MapStore* e = it.Next()) Append(e->key, e->value);
}

// Text form ------------------------------------------------------------------
// Each entry is T:K:V. T is 1 for a text key plus 2 for a text value. A text
// field is its bytes as upper-case hex pairs; a real field is the double's
// bytes from the most significant down, stopping once the rest are zero.

static const char kHexDigits[] = "0123456789ABCDEF";

static void AppendHexByte(std::string& out, unsigned byte)
{
    out += kHexDigits[(byte >> 4) & 15];
    out += kHexDigits[byte & 15];
}

static void AppendField(std::string& out, const RValue& field)
{
    if (IsTextKind(field)) {
        for (const char* p = TextOf(field); *p; ++p) AppendHexByte(out, static_cast<unsigned char>(*p));
        return;
    }
    uint64_t bits;
    std::memcpy(&bits, &field.real, sizeof bits);
    // The mask drops each byte once written, so the loop ends when nothing but zeros remain. For
    // 1.0, bytes 3F and F0 are written and the field is 3FF0; 0.0 gives an empty field.
    for (int shift = 56; shift >= 0 && bits != 0; shift -= 8) {
        AppendHexByte(out, static_cast<unsigned>(bits >> shift) & 0xFF);
        bits = shift ? bits & ((uint64_t(1) << shift) - 1) : 0;
    }
}

// A map holding only the text key "a" with the real 1.0 gives 1:61:3FF0, and the real key 2.0 with
// the text "hi" gives 2:40:6869. An empty map gives the empty text.
void CDS_Map::WriteToString(char*& out) const
{
    std::string text;
    Iterator it(*this);
    while (MapStore* e = it.Next()) {
        if (!text.empty()) text += ',';
        text += static_cast<char>('0' + (IsTextKind(e->key) ? 1 : 0) + (IsTextKind(e->value) ? 2 : 0));
        text += ':';
        AppendField(text, e->key);
        text += ':';
        AppendField(text, e->value);
    }
    out = static_cast<char*>(MemoryManager::Alloc(text.size() + 1, __FILE__, __LINE__, true));
    std::memcpy(out, text.c_str(), text.size() + 1);
}

namespace {

// Takes lower-case digits too, although AppendHexByte writes upper case; -1 marks any other
// character.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Parses the text form into a list of entries; the first fault ends it.
class MapTextParser {
public:
    explicit MapTextParser(const char* text) : m_p(text) {}
    // Append copies what it is given, so the parsed originals are freed here, whether the text was
    // accepted or refused.
    ~MapTextParser()
    {
        for (auto& [key, value] : m_entries) {
            DS_FreeValue(key);
            DS_FreeValue(value);
        }
    }

    // Null when the whole text parsed, else why it did not.
    const char* Parse()
    {
        // The empty text is valid and stands for an empty map.
        if (*m_p == '\0') return nullptr;
        for (;;) {
            int t = *m_p - '0';
            if (t < 0 || t > 3) return "entry kind is not 0 to 3";
            ++m_p;
            if (*m_p++ != ':') return "missing separator";
            RValue key{}, value{};
            // The entry joins the list before its fields are parsed, so the destructor also frees
            // a key whose value turned out malformed.
            m_entries.emplace_back(key, value);
            auto& entry = m_entries.back();
            if (const char* why = Field(entry.first, (t & 1) != 0)) return why;
            if (*m_p++ != ':') return "missing separator";
            if (const char* why = Field(entry.second, (t & 2) != 0)) return why;
            // The end is accepted only after a complete entry; a trailing comma leads back to the
            // kind check, which refuses the terminator.
            if (*m_p == '\0') return nullptr;
            if (*m_p++ != ',') return "missing separator";
        }
    }

    std::vector<std::pair<RValue, RValue>>& Entries() { return m_entries; }

private:
    // Stops on the separator or the end without consuming it, leaving that check to Parse. An
    // empty field is valid: the empty text, or 0.0.
    const char* Field(RValue& out, bool text)
    {
        const char* start = m_p;
        while (*m_p && *m_p != ':' && *m_p != ',') {
            if (HexValue(*m_p) < 0) return "not hexadecimal text";
            ++m_p;
        }
        size_t digits = static_cast<size_t>(m_p - start);
        if (digits % 2 != 0) return "odd number of digits";
        if (text) {
            RefString* bytes = RefString::Allocate(digits / 2);
            for (size_t i = 0; i < digits / 2; ++i)
                bytes->MutableText()[i] = static_cast<char>(HexValue(start[2 * i]) * 16 + HexValue(start[2 * i + 1]));
            // A pair 00 ends the text early, so the length is measured again rather than taken
            // from the digit count.
            bytes->m_length = static_cast<int32_t>(std::strlen(bytes->Text()));
            out.SetStringRef(bytes);
            return nullptr;
        }
        // Sixteen digits fill the eight bytes of a double; a ninth byte would make the shift below
        // negative.
        if (digits > 16) return "real field longer than 16 digits";
        uint64_t bits = 0;
        for (size_t i = 0; i < digits / 2; ++i) {
            uint64_t byte = static_cast<uint64_t>(HexValue(start[2 * i]) * 16 + HexValue(start[2 * i + 1]));
            // The first pair lands in the top byte and missing pairs stay zero: 3FF0 puts 3F at
            // bit 56 and F0 at bit 48, which is 1.0 again.
            bits |= byte << (56 - 8 * i);
        }
        double real;
        std::memcpy(&real, &bits, sizeof bits);
        out.SetReal(real);
        return nullptr;
    }

    const char* m_p;
    std::vector<std::pair<RValue, RValue>> m_entries;
};

}  // namespace

bool CDS_Map::ReadFromString(const char* text)
{
    MapTextParser parser(text ? text : "");
    // The whole text is parsed before RemoveAll runs, which is why a refused text leaves the map
    // untouched. A null text reads as empty and so empties the map.
    if (const char* why = parser.Parse()) {
        dbg_csol->Output("ds_map_read: malformed text refused (%s)\n", why);
        return false;
    }
    RemoveAll();
    // Entries go in as they stand: a key named twice gives two entries, and
    // the ids the values hold name structures the map does not own.
    for (auto& [key, value] : parser.Entries()) Append(key, value);
    return true;
}

// Native builders ------------------------------------------------------------

CDS_Map* GetDsMap(int id) { return themaps.Get(id); }

// Take empties the slot before the destructor runs, so the id no longer finds the map while its
// nested structures are destroyed.
void DestroyDsMap(int id) { delete themaps.Take(id); }

int CreateDsMap(int count, ...)
{
    CDS_Map* map = new CDS_Map();
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i) {
        const char* key = va_arg(args, const char*);
        // Each triple must supply a real double, even when the text is given: an int passed here
        // would be read with the wrong type.
        double real = va_arg(args, double);
        const char* text = va_arg(args, const char*);
        RValue k = RValue::String(key);
        RValue v = text ? RValue::String(text) : RValue(real);
        // Add keeps its own copies, so both temporaries are freed below. A key repeated in the
        // arguments keeps its first value.
        map->Add(k, v);
        k.Free();
        v.Free();
    }
    va_end(args);
    return themaps.Insert(map);
}

// Takes over the two temporary values and releases them after the add.
static int AddToMap(int id, RValue key, RValue value)
{
    CDS_Map* map = themaps.Get(id);
    // When the id names no map, Add is skipped but the temporaries are still freed.
    int added = map && map->Add(key, value) ? 1 : 0;
    key.Free();
    value.Free();
    return added;
}

int F_DsMapAdd_Internal(int id, const char* key, double value)
{
    return AddToMap(id, RValue::String(key), RValue(value));
}

int F_DsMapAdd_Internal(int id, const char* key, const char* value)
{
    return AddToMap(id, RValue::String(key), RValue::String(value));
}

int F_DsMapAdd_Internal(int id, double key, double value) { return AddToMap(id, RValue(key), RValue(value)); }

int F_DsMapAdd_Internal(int id, double key, const char* value)
{
    return AddToMap(id, RValue(key), RValue::String(value));
}
