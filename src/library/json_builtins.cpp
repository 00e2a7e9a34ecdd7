// JSON built-ins over json-c. The text they give and take is the one the
// runner has always produced: objects and arrays spaced as "{ "a": 1.000000 }"
// and "[ 1.000000 ]", every number written with six decimals, a name that
// occurs twice kept once with its last value, and integers read in 64 bits.
#include "library/json_builtins.h"

#include <json-c/json.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/memory_manager.h"
#include "library/ds_ids.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "library/ds_value.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"
#include "script/rvalue.h"

namespace {

// json-c objects are released when the holder goes.
struct JsonRelease {
    void operator()(json_object* object) const { json_object_put(object); }
};
using JsonObject = std::unique_ptr<json_object, JsonRelease>;

// ---- encoding ----------------------------------------------------------------

// Numbers are written with "%lf" (fixed, six decimals); values with no JSON
// number keep json-c's own spelling, which its reader takes back.
json_object* NewNumber(double value)
{
    if (!std::isfinite(value)) return json_object_new_double(value);
    int n = std::snprintf(nullptr, 0, "%lf", value);
    std::string text(static_cast<size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, "%lf", value);
    return json_object_new_double_s(value, text.c_str());
}

// The structures being encoded, innermost last: a map or list that contains
// itself is written as null the second time instead of without end.
using EncodePath = std::vector<const void*>;

json_object* EncodeDSMap(const CDS_Map& map, EncodePath& path);
json_object* EncodeDSList(const CDS_List& list, EncodePath& path);

bool OnPath(const EncodePath& path, const void* structure)
{
    for (const void* p : path) {
        if (p == structure) return true;
    }
    return false;
}

json_object* EncodeValue(const RValue& value, EncodePath& path)
{
    switch (DS_NestedKind(value.kind)) {
    case eDsNested::Map: {
        CDS_Map* map = themaps.Get(DS_NestedId(value));
        return map && !OnPath(path, map) ? EncodeDSMap(*map, path) : nullptr;
    }
    case eDsNested::List: {
        CDS_List* list = thelists.Get(DS_NestedId(value));
        return list && !OnPath(path, list) ? EncodeDSList(*list, path) : nullptr;
    }
    case eDsNested::None: break;
    }
    if (value.kind == VALUE_STRING) return json_object_new_string(value.GetString() ? value.GetString() : "");
    if (value.kind == VALUE_REAL) return NewNumber(value.real);
    return nullptr;
}

// A real key is named by its integer part in decimal.
std::string MemberName(const RValue& key)
{
    if (key.IsString()) return key.GetString() ? key.GetString() : "";
    return std::to_string(Trunc_Int32(key.real));
}

json_object* EncodeDSMap(const CDS_Map& map, EncodePath& path)
{
    path.push_back(&map);
    json_object* object = json_object_new_object();
    for (auto it = map.Begin(); MapStore* entry = it.Next();) {
        std::string name = MemberName(entry->key);
        // A name met again keeps the later value, placed last.
        json_object_object_del(object, name.c_str());
        json_object_object_add(object, name.c_str(), EncodeValue(entry->value, path));
    }
    path.pop_back();
    return object;
}

json_object* EncodeDSList(const CDS_List& list, EncodePath& path)
{
    path.push_back(&list);
    json_object* array = json_object_new_array();
    for (int i = 0; i < list.Size(); ++i) json_object_array_add(array, EncodeValue(*list.GetValue(i), path));
    path.pop_back();
    return array;
}

std::string Render(const CDS_Map& map)
{
    EncodePath path;
    JsonObject object(EncodeDSMap(map, path));
    return json_object_to_json_string_ext(object.get(), JSON_C_TO_STRING_SPACED);
}

// ---- decoding ----------------------------------------------------------------

int json_parse(json_object* object);
int json_parse_array(json_object* object, const char* key);

RValue Nested(uint32_t marker, int id)
{
    RValue value(static_cast<double>(id));
    value.kind = static_cast<int32_t>(marker);
    return value;
}

// Booleans as 1 or 0, numbers as reals, texts as strings; anything else 0.
void json_value(json_object* object, RValue& value)
{
    switch (json_object_get_type(object)) {
    case json_type_boolean: value.SetReal(json_object_get_boolean(object) ? 1.0 : 0.0); break;
    // An integer is read in 64 bits (or as unsigned above them), then as a real.
    case json_type_int:
    case json_type_double: value.SetReal(json_object_get_double(object)); break;
    case json_type_string: value.SetString(json_object_get_string(object)); break;
    default: value.SetReal(0.0); break;
    }
}

void json_parse_to_map(json_object* object, CDS_Map& map)
{
    json_object_object_foreach(object, name, member)
    {
        if (!member || json_object_get_type(member) == json_type_null) continue;
        RValue key = RValue::String(name);
        RValue value;
        switch (json_object_get_type(member)) {
        case json_type_object: value = Nested(DS_NESTED_MAP, json_parse(member)); break;
        case json_type_array: value = Nested(DS_NESTED_LIST, json_parse_array(object, name)); break;
        default: json_value(member, value); break;
        }
        map.Add(key, value);
        key.Free();
        value.Free();
    }
}

void json_parse_array_to_list(json_object* array, CDS_List& list)
{
    size_t n = json_object_array_length(array);
    for (size_t i = 0; i < n; ++i) {
        json_object* element = json_object_array_get_idx(array, i);
        RValue value;
        switch (element ? json_object_get_type(element) : json_type_null) {
        case json_type_object: value = Nested(DS_NESTED_MAP, json_parse(element)); break;
        case json_type_array: value = Nested(DS_NESTED_LIST, json_parse_array(element, nullptr)); break;
        case json_type_null: break;
        default: json_value(element, value); break;
        }
        list.Add(value);
        value.Free();
    }
}

// The new structure takes its slot after its contents took theirs.
int json_parse(json_object* object)
{
    auto* map = new CDS_Map();
    json_parse_to_map(object, *map);
    return themaps.Insert(map);
}

json_object* ArrayOf(json_object* object, const char* key)
{
    json_object* array = object;
    if (key && !json_object_object_get_ex(object, key, &array)) return nullptr;
    return array && json_object_get_type(array) == json_type_array ? array : nullptr;
}

int json_parse_array(json_object* object, const char* key)
{
    auto* list = new CDS_List();
    if (json_object* array = ArrayOf(object, key)) json_parse_array_to_list(array, *list);
    return thelists.Insert(list);
}

JsonObject Parse(const std::string& text) { return JsonObject(json_tokener_parse(text.c_str())); }

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// From text, steps by step over at most length characters while they are white space;
// at the last of them when all are (never past them: stepping backwards that would read
// before the text).
const char* findfirstnonspace(const char* text, int step, int length)
{
    while (length-- > 1 && IsJsonSpace(*text)) text += step;
    return text;
}

std::string Quoted(const std::string& text) { return "{ \"default\" : \"" + text + "\" }"; }

// What json_decode parses: objects as they are, arrays and everything else
// as the value of "default".
std::string DecodeText(const RValue& argument)
{
    if (!argument.IsString()) {
        int n = std::snprintf(nullptr, 0, "%.2f", argument.real);
        std::string number(static_cast<size_t>(n), '\0');
        std::snprintf(number.data(), number.size() + 1, "%.2f", argument.real);
        return Quoted(number);
    }
    std::string text = argument.GetString() ? argument.GetString() : "";
    int length = static_cast<int>(text.size());
    if (length > 0) {
        char first = *findfirstnonspace(text.c_str(), 1, length);
        char last = *findfirstnonspace(text.c_str() + length - 1, -1, length);
        if (first == '[' && last == ']') return "{ \"default\" : " + text + " }";
        if (first == '{' && last == '}') return text;
    }
    return Quoted(text);
}

BUILTIN(F_JSON_Encode)
{
    result.SetStringRef(nullptr);
    CDS_Map* map = argc > 0 ? themaps.Get(Arg_Round(argc, args, 0)) : nullptr;
    if (!map) return;
    std::string text = Render(*map);
    result.SetString(text.data(), text.size());
}

BUILTIN(F_JSON_Decode)
{
    Result_Real(result, -1);
    if (argc < 1) return;
    JsonObject object = Parse(DecodeText(args[0]));
    if (!object && Arg_IsText(argc, args, 0))
        object = Parse(Quoted(Arg_Text(argc, args, 0) ? Arg_Text(argc, args, 0) : ""));
    if (!object || json_object_get_type(object.get()) != json_type_object) return;
    Result_Real(result, json_parse(object.get()));
}

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kJsonFunctions[] = {
    {"json_encode", F_JSON_Encode, 1},
    {"json_decode", F_JSON_Decode, 1},
};

}  // namespace

void InitJsonFunctions() { Function_Add_Table(kJsonFunctions); }

void DSMapToJSON(int mapId, char** text)
{
    *text = nullptr;
    CDS_Map* map = themaps.Get(mapId);
    if (!map) return;
    std::string rendered = Render(*map);
    *text = static_cast<char*>(MemoryManager::Alloc(rendered.size() + 1, __FILE__, __LINE__, false));
    std::memcpy(*text, rendered.c_str(), rendered.size() + 1);
}

int JSONToDSMap(const char* text, int mapId)
{
    JsonObject object = Parse(text ? text : "");
    if (!object || json_object_get_type(object.get()) != json_type_object) return -1;
    if (mapId < 0) return json_parse(object.get());
    CDS_Map* map = themaps.Get(mapId);
    if (map) json_parse_to_map(object.get(), *map);
    return -1;
}

int JSONToDSList(const char* text, const char* key, int listId)
{
    JsonObject object = Parse(text ? text : "");
    json_object* array = object ? ArrayOf(object.get(), key) : nullptr;
    if (!array || json_object_array_length(array) == 0) return -1;
    if (listId < 0) return json_parse_array(array, nullptr);
    CDS_List* list = thelists.Get(listId);
    if (list) json_parse_array_to_list(array, *list);
    return -1;
}
