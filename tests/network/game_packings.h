// The two ways the networking tests pack a game, bytecode and source, as test parameters.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nettest {

struct Packing {
    const char* name;
    std::vector<std::string> extra;  // the gamepack arguments
};

inline const Packing kPackings[] = {{"Bytecode", {}}, {"Source", {"--source"}}};

inline std::string PackingName(const testing::TestParamInfo<Packing>& info) { return info.param.name; }

}  // namespace nettest
