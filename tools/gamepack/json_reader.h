// Reads game.json into json-c values while remembering where each value and key stands
// in the text, so that every message about the project can name its line and column.
// Refuses what json-c would let pass unnoticed: a key given twice in one object.
#pragma once

#include <json-c/json.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gamepack {

struct JsonPosition {
    int line = 0, column = 0;  // from 1; 0: unknown
    std::string Text() const { return std::to_string(line) + ":" + std::to_string(column); }
};

class JsonDocument {
public:
    JsonDocument() = default;
    ~JsonDocument();
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // Parses the whole text (JSON, with // and /* */ comments allowed between values).
    // False with `error` as "LINE:COLUMN: what is wrong".
    bool Parse(const std::string& text, std::string& error);
    json_object* Root() const { return m_root; }

    // Where a value starts; for null, the position of its key or element when known.
    JsonPosition ValueAt(const json_object* value) const;
    // Where the key of a member of an object stands (the object's own position when absent).
    JsonPosition KeyAt(const json_object* object, const std::string& key) const;

private:
    friend class JsonParser;
    json_object* m_root = nullptr;
    std::map<const json_object*, JsonPosition> m_values;
    std::map<std::pair<const json_object*, std::string>, JsonPosition> m_keys;
};

// The kinds of value a key of game.json may hold.
enum class JsonKind {
    Text,    // "..."
    Whole,   // a whole number
    Number,  // any number
    Flag,    // true, false or a number
    Object,  // {...}
    List,    // [...]
    Code,    // a file name, or {"code": "text"}
    TextOrWhole,
    Any,
};

struct JsonKey {
    const char* key;
    JsonKind kind;
};

// Checks the members of an object against the keys it may have: one line, with the
// file, line and column, for the first member that is not among them or holds a value
// of another kind. `where` says what the object is ("room room0").
bool CheckKeys(const JsonDocument& doc, const std::string& file, json_object* object, const JsonKey* keys, size_t count,
               const std::string& where, std::string& error);
template <size_t N>
bool CheckKeys(const JsonDocument& doc, const std::string& file, json_object* object, const JsonKey (&keys)[N],
               const std::string& where, std::string& error)
{
    return CheckKeys(doc, file, object, keys, N, where, error);
}

// Whether the value is of the kind, and the kind's words for a message ("a whole number").
bool IsKind(json_object* value, JsonKind kind);
const char* KindWords(JsonKind kind);
// What a value is, for a message ("a text", "a list").
const char* ValueWords(json_object* value);
// " (did you mean \"name\"?)" for the name nearest a misspelt word, or nothing.
std::string DidYouMean(const std::string& word, const std::vector<const char*>& names);

}  // namespace gamepack
