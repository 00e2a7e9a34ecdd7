// The tests' bytecode assembler.
#include "support/test_assembler.h"

#include "script/opcodes.h"

#include <sstream>

// Translates one instruction per line into words, and lists the names and strings those words
// refer to. Each reference stores the index of its instruction's first word, while the operand
// word holds a placeholder. An unknown instruction stops the work with out partly filled.
bool AssembleForTest(const gamepack::CodeText& code, gamepack::BytecodeBlock& out, std::string& error)
{
    out = gamepack::BytecodeBlock();
    std::istringstream lines(code.source);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string op, arg;
        in >> op >> arg;
        // Taken before any word is added: for "push x" followed by "call f 1", the references get
        // 0 and 2, since the push takes two words.
        const uint32_t at = uint32_t(out.words.size());
        if (op.empty()) continue;
        if (op == "push" || op == "pop") {
            out.words.push_back(
                VM_Word(op == "push" ? eVM_Push : eVM_Pop, eVM_Variable, op == "push" ? 0 : eVM_Variable, eVM_Self));
            out.words.push_back(VM_VAR_NO_INDEX | VM_VAR_IMMEDIATE);
            out.variables.push_back({at, arg});
        } else if (op == "call") {
            int argc = 0;
            in >> argc;
            out.words.push_back(VM_Word(eVM_Call, eVM_Int, 0, argc));
            out.words.push_back(0);
            out.functions.push_back({at, arg});
        } else if (op == "str") {
            out.words.push_back(VM_Word(eVM_Push, eVM_String));
            out.words.push_back(0);
            // The argument was read up to the next space, so a string constant is a single word.
            out.strings.push_back({at, arg});
        } else if (op == "real") {
            uint32_t w[2];
            // A double fills two operand words, making this instruction three words long.
            VM_SplitDouble(std::stod(arg), w);
            out.words.push_back(VM_Word(eVM_Push, eVM_Double));
            out.words.push_back(w[0]);
            out.words.push_back(w[1]);
        } else if (op == "popz") {
            out.words.push_back(VM_Word(eVM_PopZ, eVM_Variable));
        } else {
            error = "unknown instruction " + op;
            return false;
        }
    }
    return true;
}
