// Script tables from source texts, and the argument variables for code run outside a game.
#include "support/script_setup.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "script/arguments.h"
#include "script/script.h"
#include "script/variable_registry.h"

bool LoadScriptTexts(const std::vector<std::pair<const char*, const char*>>& scripts)
{
    // The chunk as the game file holds it: the count, one offset per slot,
    // the two-word records, then the names and texts they point at. The image
    // stays alive: scripts refer to their names inside it.
    static std::vector<uint8_t> image;
    size_t records = 4 + scripts.size() * 4;
    size_t stringBase = records + scripts.size() * 8;
    std::vector<uint32_t> words;
    words.push_back(static_cast<uint32_t>(scripts.size()));
    for (size_t i = 0; i < scripts.size(); ++i) words.push_back(static_cast<uint32_t>(records + i * 8));
    std::vector<uint8_t> strings;
    for (const auto& [name, text] : scripts) {
        words.push_back(static_cast<uint32_t>(stringBase + strings.size()));
        strings.insert(strings.end(), name, name + std::strlen(name) + 1);
        words.push_back(static_cast<uint32_t>(stringBase + strings.size()));
        strings.insert(strings.end(), text, text + std::strlen(text) + 1);
    }
    image.assign(stringBase + strings.size(), 0);
    std::memcpy(image.data(), words.data(), words.size() * 4);
    if (!strings.empty()) std::memcpy(image.data() + stringBase, strings.data(), strings.size());
    Script_Init();
    Script_Load(image.data(), static_cast<int>(image.size()), image.data());
    return Script_Prepare();
}

namespace {

int SlotOf(int index) { return index >= 0 && index < ARGUMENT_SLOTS ? index : 0; }

bool GetArgument(int slot, RValue* out)
{
    GetVariable(out, &Argument[slot]);
    return true;
}

bool SetArgument(int slot, RValue* value)
{
    Argument[slot].CopyFrom(*value);
    return true;
}

template <int N>
bool GetArgumentN(CInstance*, int, RValue* out)
{
    return GetArgument(N, out);
}
template <int N>
bool SetArgumentN(CInstance*, int, RValue* value)
{
    return SetArgument(N, value);
}

bool GetArgumentArray(CInstance*, int index, RValue* out) { return GetArgument(SlotOf(index), out); }
bool SetArgumentArray(CInstance*, int index, RValue* value) { return SetArgument(SlotOf(index), value); }

bool GetArgumentCount(CInstance*, int, RValue* out)
{
    out->SetReal(g_ArgumentCount);
    return true;
}

template <int... N>
void AddNumbered(std::integer_sequence<int, N...>)
{
    (Variable_BuiltIn_Add(("argument" + std::to_string(N)).c_str(), GetArgumentN<N>, SetArgumentN<N>, true), ...);
}

}  // namespace

void EnsureArgumentVariables()
{
    if (Variable_BuiltIn_Find("argument0") >= 0) return;
    Variable_BuiltIn_Add("argument", GetArgumentArray, SetArgumentArray, true);
    AddNumbered(std::make_integer_sequence<int, ARGUMENT_SLOTS>());
    Variable_BuiltIn_Add("argument_count", GetArgumentCount, nullptr, false);
}
