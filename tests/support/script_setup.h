// What running source text outside a whole game needs: the game's script
// table made from (name, source) pairs, through the same script chunk the game
// file holds. Used by the test harness and the benchmarks.
#pragma once

#include <utility>
#include <vector>

// Replaces the script table by these scripts, numbered in order, and compiles
// them; false when one does not compile.
bool LoadScriptTexts(const std::vector<std::pair<const char*, const char*>>& scripts);
