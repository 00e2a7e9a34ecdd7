// The two ways the networking tests pack a game, bytecode and source, as test parameters,
// and the whole files their games and peers read and write.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nettest {

struct Packing {
    const char* name;
    std::vector<std::string> extra;  // the gamepack arguments
};

inline const Packing kPackings[] = {{"Bytecode", {}}, {"Source", {"--source"}}};

inline std::string PackingName(const testing::TestParamInfo<Packing>& info) { return info.param.name; }

// Writes the whole file, making its folder.
inline void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The whole file; empty when it cannot be read.
inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace nettest
