// Names of the opcodes and value types, for listings and traces.
#include "script/opcodes.h"

// Opcode texts come from a switch generated out of VM_INSTRUCTIONS, type letters from a table
// indexed by the type's number; a value outside either gives "?", so callers need no null check.
const char* VM_OpcodeName(uint32_t opcode)
{
    switch (opcode) {
#define VM_NAME_ENTRY(name, code, text, format, handler)                                                               \
    case code: return text;
        VM_INSTRUCTIONS(VM_NAME_ENTRY)
#undef VM_NAME_ENTRY
    default: return "?";
    }
}

const char* VM_TypeName(uint32_t type)
{
    static const char* const names[16] = {"d", "f", "i", "l", "b", "v", "s", "?",
                                          "?", "?", "?", "?", "?", "?", "?", "n"};
    return type < 16 ? names[type] : "?";
}
