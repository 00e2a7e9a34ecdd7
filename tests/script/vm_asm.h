// Test helper: a small assembler for hand-written bytecode and a fixture that
// runs it through the execution entry with two instances and error
// suppression, so a run-time error leaves its message readable.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/console.h"
#include "script/exec_status.h"
#include "support/script_harness.h"
#include "script/opcodes.h"
#include "script/rvalue.h"
#include "support/test_room.h"

class CInstance;

class Asm {
public:
    // Raw words.
    Asm& W(uint32_t word);
    Asm& Op(uint32_t opcode, int type1 = 0, int type2 = 0, int immediate = 0);
    // Constants.
    Asm& PushShort(int value);  // push with first type none: an int in the immediate
    Asm& PushI(int32_t value);
    Asm& PushD(double value);
    Asm& PushF(float value);
    Asm& PushL(int64_t value);
    Asm& PushB(bool value);
    Asm& PushS(const char* text);
    // A string value (a string pushed, then turned into a variable) and a real value.
    Asm& PushVS(const char* text);
    Asm& PushVR(double value);
    // Variables. The selector is the immediate unless `selectorOnStack`;
    // `indexed` pops an array index.
    Asm& PushVar(int selector, int id, bool indexed = false, bool selectorOnStack = false);
    Asm& PopVar(int selector, int id, int valueType, bool indexed = false, bool selectorOnStack = false);
    Asm& Conv(int from, int to) { return Op(eVM_Conv, from, to); }
    Asm& PopZ(int type) { return Op(eVM_PopZ, type); }
    Asm& Ret() { return Op(eVM_Ret, eVM_Variable); }
    Asm& Exit() { return Op(eVM_Exit, eVM_Int); }
    Asm& Call(int index, int argc);
    // Branches to labels, placed before or after the branch.
    int Label();
    Asm& Mark(int label);
    Asm& Branch(uint32_t opcode, int label);
    Asm& BreakOut() { return W(VM_POPENV_BREAK_OUT); }
    // with (the int selector on the stack) body, laid out as the generator does.
    Asm& With(const std::function<void(Asm&)>& body);

    std::vector<uint32_t> Words() const;
    int Here() const { return static_cast<int>(m_words.size()); }

private:
    std::vector<uint32_t> m_words;
    std::vector<int> m_labels;                  // word index, -1 until placed
    std::vector<std::pair<int, int>> m_fixups;  // (word index, label)
};

// What a run left behind.
struct VMRun {
    ExecStatus status = ExecStatus::Ran;  // how the run ended
    bool error = false;   // a (suppressed) run-time error stopped it
    std::string message;  // its text
    RValue value;         // the block's result
    std::string output;   // console output during the run
    ~VMRun() { value.Free(); }
    bool IsString() const { return value.kind == VALUE_STRING; }
    double Real() const { return value.real; }
    std::string Text() const { return value.GetString() ? value.GetString() : ""; }
};

// Parameter: true runs every block in the plain loop, false on decoded code.
class VMTest : public testing::TestWithParam<bool> {
public:
    // Test built-ins: the argument slots, the argument count, a log of the
    // instances that ran a call of vm_test_visit(), and vm_test_join(...),
    // which returns its arguments joined by commas.
    static int ArgumentVariable();       // built-in variable "vm_test_argument" (array index = slot)
    static int ArgumentCountVariable();  // built-in variable "vm_test_argument_count"
    static int VisitFunction();
    static std::string& Visits();
    static int JoinFunction();

protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the code as a block named "test" for self and other.
    void Run(const Asm& code, VMRun* run, CInstance* self = nullptr, CInstance* other = nullptr);
    // A user variable's id by name (created on first use).
    static int Var(const char* name);
    // Reads a variable of an instance (real 0 when absent).
    struct Value {
        bool isString = false;
        double real = 0;
        std::string text;
    };
    static Value Get(CInstance* inst, int id, int index = 0);
    static void Set(CInstance* inst, int id, double value, int index = 0);
    static void SetText(CInstance* inst, int id, const char* text);

    // Adds a script of this bytecode to the script table; returns its call index.
    int AddScript(const char* name, const Asm& code);
    // The current room: self and other, and what a test adds.
    std::unique_ptr<TestRoom> m_room;
    CInstance* self = nullptr;   // id 100001, object 0
    CInstance* other = nullptr;  // id 100002, object 1

private:
    std::deque<std::vector<uint32_t>> m_scriptWords;
};

// Names the two ways a fixture's tests run.
std::string EngineName(const testing::TestParamInfo<bool>& info);
#define VM_ENGINES(Fixture) INSTANTIATE_TEST_SUITE_P(Engines, Fixture, testing::Values(false, true), EngineName)
