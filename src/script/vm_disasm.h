// A listing of bytecode: one line per instruction with its offset, word,
// mnemonic, types and operand.
#pragma once

#include <cstdint>
#include <string>

void VM_Disassemble(const uint32_t* words, int bytes, std::string* out);
