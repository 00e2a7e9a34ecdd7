// Script tables from source texts.
#include "support/script_setup.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "script/script.h"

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
    Script_Reset();
    Script_Load(image.data(), static_cast<int>(image.size()), image.data());
    return Script_Prepare();
}
