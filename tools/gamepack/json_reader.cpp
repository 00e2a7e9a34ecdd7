// A JSON reader that keeps positions: values and keys are made as json-c objects, and
// the place of each in the text is kept beside them.
#include "json_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace gamepack {

// Recursive descent over the text; the first fault ends the parse with its position.
class JsonParser {
public:
    // Keeps pointers into the text and a reference to the document, so both must outlive the
    // parser. m_p moves only through Advance, which keeps m_line and m_column in step with it.
    JsonParser(const std::string& text, JsonDocument& doc)
        : m_p(text.data()), m_end(text.data() + text.size()), m_doc(doc)
    {}

    // Succeeds only when the text holds one value with nothing but white space and comments around
    // it. The root goes to the document before the check for trailing text, so after that failure
    // Parse releases it; a value that failed halfway is released here.
    bool Run(std::string& error)
    {
        if (!Space()) return Result(error);
        if (m_p == m_end) return FailAt({1, 1}, "the file is empty (it holds no JSON value)"), Result(error);
        json_object* root = nullptr;
        const JsonPosition at = Here();
        if (!Value(root, 0)) {
            json_object_put(root);  // what was made before the fault
            return Result(error);
        }
        m_doc.m_root = root;
        if (root) m_doc.m_values[root] = at;
        if (Space() && m_p != m_end) Fail("more text after the end of the JSON value that begins at " + at.Text());
        return Result(error);
    }

private:
    // Value calls itself through Object and List, so this bounds the stack that nested values can
    // use. The root has depth 0 and a member or element one more than its container; depth 512 is
    // accepted, 513 refused.
    static constexpr int kDepthLimit = 512;
    const char* m_p;
    const char* m_end;
    JsonDocument& m_doc;
    int m_line = 1, m_column = 1;
    bool m_failed = false;
    JsonPosition m_errorAt;
    std::string m_error;

    JsonPosition Here() const { return {m_line, m_column}; }

    bool Result(std::string& error)
    {
        if (!m_failed) return true;
        error = m_errorAt.Text() + ": " + m_error;
        return false;
    }

    bool Fail(const std::string& text) { return FailAt(Here(), text); }
    bool FailAt(JsonPosition at, const std::string& text)
    {
        if (!m_failed) {
            m_failed = true;
            m_errorAt = at;
            m_error = text;
        }
        return false;
    }

    // Columns count characters: the continuation bytes of UTF-8 take no column.
    void Advance()
    {
        // Reads *m_p, so callers rule out the end of the text first. An é is the bytes C3 A9: C3 &
        // C0 is C0 and adds a column, A9 & C0 is 80 and adds none.
        if (*m_p == '\n') {
            ++m_line;
            m_column = 1;
        } else if ((static_cast<unsigned char>(*m_p) & 0xC0) != 0x80) {
            ++m_column;
        }
        ++m_p;
    }

    // White space and comments; false for a comment that is never closed.
    bool Space()
    {
        while (m_p < m_end) {
            const char c = *m_p;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                Advance();
            } else if (c == '/' && m_p + 1 < m_end && m_p[1] == '/') {
                while (m_p < m_end && *m_p != '\n') Advance();
            } else if (c == '/' && m_p + 1 < m_end && m_p[1] == '*') {
                const JsonPosition at = Here();
                // Both opening characters are stepped over before the search, so the opening star
                // cannot also serve as the closing one.
                Advance(), Advance();
                while (m_p < m_end && !(*m_p == '*' && m_p + 1 < m_end && m_p[1] == '/')) Advance();
                if (m_p == m_end) return FailAt(at, "the comment that begins here is never closed with */");
                Advance(), Advance();
            } else {
                break;
            }
        }
        return true;
    }

    std::string Shown() const
    {
        const unsigned char c = static_cast<unsigned char>(*m_p);
        if (c >= 0x21 && c < 0x7F) return std::string("'") + char(c) + "'";
        char code[16];
        std::snprintf(code, sizeof code, "byte 0x%02X", c);
        return code;
    }

    // Picks the reader by the first character; the caller has already skipped white space. On
    // false, out may hold a partly built object or list that the caller must release. On true, a
    // null out stands for JSON null.
    bool Value(json_object*& out, int depth)
    {
        out = nullptr;
        if (m_p == m_end) return Fail("the file ends where a value is expected");
        if (depth > kDepthLimit) return Fail("values are nested more than " + std::to_string(kDepthLimit) + " deep");
        const char c = *m_p;
        if (c == '{') return Object(out, depth);
        if (c == '[') return List(out, depth);
        if (c == '"') {
            std::string text;
            if (!String(text)) return false;
            out = json_object_new_string_len(text.data(), int(text.size()));
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return Number(out);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return Word(out);
        if (c == '\'') return Fail("texts are written in double quotes (\"...\"), not single ones");
        return Fail("unexpected " + Shown() + " where a value is expected");
    }

    // Takes the whole run of letters, digits and underscores before comparing, so nullable is
    // refused as one word instead of being read as null with text left over. Case counts: True is
    // refused.
    bool Word(json_object*& out)
    {
        const JsonPosition at = Here();
        std::string word;
        while (m_p < m_end && ((*m_p >= 'a' && *m_p <= 'z') || (*m_p >= 'A' && *m_p <= 'Z') || *m_p == '_' ||
                               (*m_p >= '0' && *m_p <= '9'))) {
            word += *m_p;
            Advance();
        }
        if (word == "true" || word == "false") {
            out = json_object_new_boolean(word == "true");
            return true;
        }
        if (word == "null") return true;
        return FailAt(at, "unexpected word \"" + word + "\" (a text is written in double quotes)");
    }

    // Checks the grammar itself and leaves only the conversion to the C library, whose functions
    // would also take forms refused here, such as 08 or a number ending in a point. What follows
    // the number is left for the caller to judge.
    bool Number(json_object*& out)
    {
        const JsonPosition at = Here();
        const char* start = m_p;
        bool whole = true;
        auto digits = [&]() {
            const char* from = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9') Advance();
            return m_p > from;
        };
        if (*m_p == '-') Advance();
        if (m_p < m_end && *m_p == '0' && m_p + 1 < m_end && m_p[1] >= '0' && m_p[1] <= '9')
            return Fail("a number does not begin with 0 (write 8, not 08)");
        if (!digits()) return FailAt(at, "a number needs digits after '-'");
        if (m_p < m_end && *m_p == '.') {
            whole = false;
            Advance();
            if (!digits()) return Fail("a number needs digits after its '.'");
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            whole = false;
            Advance();
            if (m_p < m_end && (*m_p == '+' || *m_p == '-')) Advance();
            if (!digits()) return Fail("a number needs digits in its exponent");
        }
        const std::string text(start, m_p);
        errno = 0;
        // Only digits with an optional minus become a 64-bit integer. A point or an exponent makes
        // a double even when the value is whole, so 1e3 is the double 1000, which IsKind still
        // accepts as whole.
        if (whole) {
            const long long v = std::strtoll(text.c_str(), nullptr, 10);
            if (errno == ERANGE) return FailAt(at, "the number " + text + " is too large");
            out = json_object_new_int64(v);
        } else {
            const double v = std::strtod(text.c_str(), nullptr);
            // strtod returns infinity on overflow, so 1e999 is refused here. errno is not
            // consulted, so a number too small for a double passes.
            if (!std::isfinite(v)) return FailAt(at, "the number " + text + " is too large");
            out = json_object_new_double(v);
        }
        return true;
    }

    // Writes a code point in one to four bytes: the first byte's high bits give the length, and
    // each following byte carries six bits. 0xE9 takes the two-byte case: 0xC0 | 3 = 0xC3, then
    // 0x80 | 0x29 = 0xA9.
    static void AppendUtf8(std::string& out, uint32_t c)
    {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

    // Reads four digits, the most significant first: 00e9 goes 0, 0, 14, 14 * 16 + 9 = 233. A
    // wrong character is not stepped over, so the message points at it.
    bool Hex4(uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            if (m_p == m_end) return Fail("the file ends inside a \\u escape");
            const char c = *m_p;
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return Fail("a \\u escape needs four hexadecimal digits");
            out = out * 16 + uint32_t(d);
            Advance();
        }
        return true;
    }

    // Starts on the opening quote and ends just after the closing one, for keys and values alike.
    // A text cut off by the end of its line is reported at its opening quote, a bad character or
    // escape at its own place.
    bool String(std::string& out)
    {
        const JsonPosition at = Here();
        Advance();  // the opening quote
        while (true) {
            if (m_p == m_end) return FailAt(at, "the file ends inside the text that begins here (no closing \")");
            const char c = *m_p;
            if (c == '"') {
                Advance();
                return true;
            }
            if (c == '\n' || c == '\r')
                return FailAt(at, "the text that begins here runs to the end of its line: close it with \" (a line "
                                  "break inside a text is written \\n)");
            // Without the unsigned cast, bytes of UTF-8 would be negative where char is signed and
            // be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("a control character inside a text (write it as an escape)");
            if (c != '\\') {
                out += c;
                Advance();
                continue;
            }
            Advance();
            if (m_p == m_end) return FailAt(at, "the file ends inside the text that begins here (no closing \")");
            const char e = *m_p;
            const char* simple = std::strchr("\"\\/bfnrt", e);
            if (e && simple) {
                static const char kValues[] = "\"\\/\b\f\n\r\t";
                out += kValues[simple - "\"\\/bfnrt"];
                Advance();
                continue;
            }
            if (e != 'u')
                return Fail(std::string("unknown escape \\") + e + " in a text (a backslash is written \\\\)");
            Advance();
            uint32_t code;
            if (!Hex4(code)) return false;
            if (code >= 0xD800 && code < 0xDC00 && m_p + 1 < m_end && m_p[0] == '\\' && m_p[1] == 'u') {
                Advance(), Advance();
                uint32_t low;
                if (!Hex4(low)) return false;
                if (low >= 0xDC00 && low < 0xE000)
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                else
                    AppendUtf8(out, code), code = low;
            }
            AppendUtf8(out, code);
        }
    }

    // Each round of the loop reads a key, a colon and a value, then a comma or the closing brace.
    // Space may stop at the end of the text, so that is tested again before *m_p is read. After a
    // failure out holds the members finished so far, for the caller to release.
    bool Object(json_object*& out, int depth)
    {
        const JsonPosition open = Here();
        Advance();
        out = json_object_new_object();
        if (!Space()) return false;
        if (m_p < m_end && *m_p == '}') {
            Advance();
            return true;
        }
        while (true) {
            if (m_p == m_end) return FailAt(open, "the file ends inside the object that begins here (no closing })");
            if (*m_p == '\'') return Fail("keys are written in double quotes (\"...\"), not single ones");
            if (*m_p != '"') return Fail("a key in double quotes is expected here, not " + Shown());
            const JsonPosition keyAt = Here();
            std::string key;
            if (!String(key)) return false;
            // The key is looked up together with its object's address, so the same key in another
            // object is no duplicate. The check must come before json_object_object_add, which
            // would silently replace the earlier value.
            const auto existing = m_doc.m_keys.find({out, key});
            if (existing != m_doc.m_keys.end())
                return FailAt(keyAt, "\"" + key + "\" is given twice in this object (first at " +
                                         existing->second.Text() + ")");
            m_doc.m_keys[{out, key}] = keyAt;
            if (!Space()) return false;
            if (m_p == m_end) return FailAt(open, "the file ends inside the object that begins here (no closing })");
            if (*m_p != ':') return Fail("':' is expected after the key \"" + key + "\", not " + Shown());
            Advance();
            if (!Space()) return false;
            const JsonPosition valueAt = Here();
            json_object* value = nullptr;
            if (!Value(value, depth + 1)) {
                // The failed value is not yet part of out, so releasing out would not release it.
                json_object_put(value);
                return false;
            }
            if (value) m_doc.m_values[value] = valueAt;
            // The object takes over the value's reference, so the value is not released here; it
            // goes when the object does.
            json_object_object_add(out, key.c_str(), value);
            if (!Space()) return false;
            if (m_p == m_end) return FailAt(open, "the file ends inside the object that begins here (no closing })");
            if (*m_p == '}') {
                Advance();
                return true;
            }
            if (*m_p != ',') return Fail("',' or '}' is expected after the value of \"" + key + "\", not " + Shown());
            Advance();
            if (!Space()) return false;
            if (m_p < m_end && *m_p == '}') return Fail("a key is expected after the ',' (the last member has none)");
        }
    }

    bool List(json_object*& out, int depth)
    {
        const JsonPosition open = Here();
        Advance();
        out = json_object_new_array();
        if (!Space()) return false;
        if (m_p < m_end && *m_p == ']') {
            Advance();
            return true;
        }
        while (true) {
            if (m_p == m_end) return FailAt(open, "the file ends inside the list that begins here (no closing ])");
            const JsonPosition at = Here();
            json_object* value = nullptr;
            if (!Value(value, depth + 1)) {
                json_object_put(value);
                return false;
            }
            // A null element has no object whose address could serve as the key of the map, so no
            // position is kept for it.
            if (value) m_doc.m_values[value] = at;
            json_object_array_add(out, value);
            if (!Space()) return false;
            if (m_p == m_end) return FailAt(open, "the file ends inside the list that begins here (no closing ])");
            if (*m_p == ']') {
                Advance();
                return true;
            }
            if (*m_p != ',') return Fail("',' or ']' is expected after a value of the list, not " + Shown());
            Advance();
            if (!Space()) return false;
            if (m_p < m_end && *m_p == ']') return Fail("a value is expected after the ',' (the last one has none)");
        }
    }
};

JsonDocument::~JsonDocument() { json_object_put(m_root); }

// May be called again on the same document. The earlier tree is released first, so values taken
// from it become invalid even when the new parse fails.
bool JsonDocument::Parse(const std::string& text, std::string& error)
{
    json_object_put(m_root);
    m_root = nullptr;
    // The maps are keyed by address. An address from the released tree may be given to a new
    // object, and an old key entry left under it would be reported as a duplicate.
    m_values.clear();
    m_keys.clear();
    JsonParser parser(text, *this);
    if (parser.Run(error)) return true;
    // A failed parse keeps nothing: the values made so far hang from no root.
    json_object_put(m_root);
    m_root = nullptr;
    return false;
}

JsonPosition JsonDocument::ValueAt(const json_object* value) const
{
    const auto at = m_values.find(value);
    return at == m_values.end() ? JsonPosition() : at->second;
}

JsonPosition JsonDocument::KeyAt(const json_object* object, const std::string& key) const
{
    const auto at = m_keys.find({object, key});
    return at == m_keys.end() ? ValueAt(object) : at->second;
}

// A null pointer counts as the json-c type null, which only Any accepts. The kinds overlap: an
// integer is Whole, Number, Flag and TextOrWhole at once.
bool IsKind(json_object* v, JsonKind kind)
{
    const json_type type = json_object_get_type(v);
    const bool number = type == json_type_int || type == json_type_double;
    switch (kind) {
    case JsonKind::Text: return type == json_type_string;
    case JsonKind::Whole: {
        if (type == json_type_int) return true;
        if (type != json_type_double) return false;
        const double d = json_object_get_double(v);
        // 8.0 and 1e3 pass, 2.5 does not. Below 2^53, about 9.007e15, a double holds every whole
        // number exactly; beyond it the value may have been rounded when it was read.
        return d == std::floor(d) && std::fabs(d) < 9e15;
    }
    case JsonKind::Number: return number;
    case JsonKind::Flag: return number || type == json_type_boolean;
    case JsonKind::Object: return type == json_type_object;
    case JsonKind::List: return type == json_type_array;
    case JsonKind::Code: {
        if (type == json_type_string) return true;
        json_object* text;
        // The order matters: the type is tested before the object functions are called, and text
        // is read only once json_object_object_get_ex has set it. A second member beside "code"
        // makes the object unfit.
        return type == json_type_object && json_object_object_length(v) == 1 &&
               json_object_object_get_ex(v, "code", &text) && json_object_is_type(text, json_type_string);
    }
    case JsonKind::TextOrWhole: return type == json_type_string || IsKind(v, JsonKind::Whole);
    case JsonKind::Any: return true;
    }
    return false;
}

const char* KindWords(JsonKind kind)
{
    switch (kind) {
    case JsonKind::Text: return "a text";
    case JsonKind::Whole: return "a whole number";
    case JsonKind::Number: return "a number";
    case JsonKind::Flag: return "true, false or a number";
    case JsonKind::Object: return "an object ({ ... })";
    case JsonKind::List: return "a list ([ ... ])";
    case JsonKind::Code: return "a file name or {\"code\": \"text\"}";
    case JsonKind::TextOrWhole: return "a text or a whole number";
    case JsonKind::Any: return "anything";
    }
    return "";
}

const char* ValueWords(json_object* v)
{
    switch (json_object_get_type(v)) {
    case json_type_null: return "null";
    case json_type_boolean: return "true or false";
    case json_type_double: return "a number with a fraction";
    case json_type_int: return "a whole number";
    case json_type_object: return "an object";
    case json_type_array: return "a list";
    case json_type_string: return "a text";
    }
    return "something else";
}

namespace {

// Edit distance, for the nearest key of a misspelt one.
size_t Distance(const std::string& a, const std::string& b)
{
    // One row of the usual table is enough. After round i, row[j] is the number of edits that turn
    // the first i characters of a into the first j of b, and diagonal keeps the value of row[j -
    // 1] from the round before. Swapped neighbours cost two: widht and width are 2 apart.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string DidYouMean(const std::string& word, const std::vector<const char*>& names)
{
    const char* nearest = nullptr;
    size_t best = word.size() < 4 ? 2 : 3;  // only a name within two edits (one for short words)
    for (const char* name : names) {
        const size_t d = Distance(word, name);
        // best shrinks with each find, so the nearest name wins and the first of equals is kept.
        // For nme the limit starts at 2, so name, one edit away, is found, but a name two edits
        // away is not.
        if (d < best) best = d, nearest = name;
    }
    return nearest ? std::string(" (did you mean \"") + nearest + "\"?)" : std::string();
}

// Looks only at the members present, one level deep: a missing key is not reported, and a nested
// object needs a call of its own. It stops at the first fault, in the order json-c walks the
// members, which is the order they were added.
bool CheckKeys(const JsonDocument& doc, const std::string& file, json_object* object, const JsonKey* keys, size_t count,
               const std::string& where, std::string& error)
{
    const std::string prefix = where.empty() ? "" : where + ": ";
    if (!json_object_is_type(object, json_type_object)) {
        error = file + ":" + doc.ValueAt(object).Text() + ": " + (where.empty() ? "the top level " : prefix) +
                "must be an object ({ ... }), not " + ValueWords(object);
        return false;
    }
    json_object_object_foreach(object, key, value)
    {
        const JsonKey* found = nullptr;
        for (size_t i = 0; i < count && !found; ++i)
            if (std::strcmp(keys[i].key, key) == 0) found = &keys[i];
        // Both messages use the key's position, which is known even when the value is null.
        const std::string at = file + ":" + doc.KeyAt(object, key).Text() + ": " + prefix;
        if (!found) {
            std::vector<const char*> names;
            for (size_t i = 0; i < count; ++i) names.push_back(keys[i].key);
            error = at + "unknown key \"" + key + "\"" + DidYouMean(key, names);
            return false;
        }
        if (!IsKind(value, found->kind)) {
            error = at + "\"" + key + "\" must be " + KindWords(found->kind) + ", not " + ValueWords(value);
            return false;
        }
    }
    return true;
}

}  // namespace gamepack
