// The debugger hooks: breakpoints written into and lifted out of bytecode,
// stepping, the map from bytecode offsets to source lines, and the state record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/instance.h"
#include "script/buffer.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "script/vm.h"
#include "vm_asm.h"

namespace {

class VMDebug : public VMTest {
protected:
    void SetUp() override
    {
        VMTest::SetUp();
        VM::Init();
    }
    void TearDown() override
    {
        // Done while the scripts still exist, since the base TearDown() frees them and their code.
        VM::ResetBreakpoints();
        g_ScriptEngine.debugger.g_DoSingleStep = g_ScriptEngine.debugger.g_DoLineSingleStep = false;
        VMTest::TearDown();
    }
    // A live block over the words (the words must outlive it).
    std::unique_ptr<CCode> Block(std::vector<uint32_t>& words)
    {
        // The VMBuffer works directly on the caller's words, so a breakpoint written into the
        // block shows up in the test's own vector.
        auto code = std::make_unique<CCode>("", false);
        code->m_pVM = new VMBuffer(static_cast<int>(words.size() * 4), words.data());
        code->m_pName = KVStrDup("debugged");
        return code;
    }
    // Counts the table entries in use; a free entry has a null address.
    static int Used()
    {
        int n = 0;
        for (const VM::Breakpoint& b : g_ScriptEngine.debugger.m_breakpoints) n += b.address != nullptr;
        return n;
    }
};

TEST_P(VMDebug, BreakpointsAreWrittenIntoAndLiftedOutOfTheCode)
{
    std::vector<uint32_t> words =
        Asm().PushD(2).PushShort(3).Op(eVM_Add, eVM_Int, eVM_Double).Conv(eVM_Double, eVM_Variable).Ret().Words();
    // A copy, because writing breakpoints changes words in place. PushD fills words 0 to 2, which
    // puts the short push at 3.
    const std::vector<uint32_t> original = words;
    auto code = Block(words);
    VM::SetBreakpoint(&words[3]);  // the short push
    VM::SetBreakpoint(&words[3]);  // the same address again: one entry
    VM::SetBreakpoint(&words[1]);  // an operand word: refused
    uint32_t elsewhere = 0;
    VM::SetBreakpoint(&elsewhere);  // not in any block: refused
    EXPECT_EQ(Used(), 1);
    // The real instruction is saved when the breakpoint is set, before anything is written into
    // the code.
    EXPECT_EQ(g_ScriptEngine.debugger.m_breakpoints[0].savedWord, original[3]);
    VM::WriteBreakpointsToMemory();
    EXPECT_EQ(words[3], VM_BREAKPOINT_WORD);
    // The run lifts the breakpoints around the real instruction and puts them back.
    RValue result;
    Code_Execute(self, other, code.get(), &result);
    // 2 + 3 comes out only if the short push under the breakpoint really ran.
    EXPECT_EQ(result.real, 5);
    EXPECT_EQ(words[3], VM_BREAKPOINT_WORD);
    VM::ClearBreakpointsFromMemory();
    EXPECT_EQ(words, original);
    VM::ClearBreakpoint(&words[0]);  // never set: nothing
    EXPECT_EQ(Used(), 1);
    VM::ClearBreakpoint(&words[3]);
    EXPECT_EQ(Used(), 0);
}

TEST_P(VMDebug, TwoHundredFiftySixBreakpointsAtMost)
{
    Asm a;
    // Both instructions are one word long, so all 600 words are instruction starts and each of the
    // 257 addresses below is acceptable.
    for (int i = 0; i < 300; ++i) a.PushShort(i).PopZ(eVM_Int);
    std::vector<uint32_t> words = a.Words();
    auto code = Block(words);
    for (int i = 0; i < 257; ++i) VM::SetBreakpoint(&words[i]);
    // The one too many is dropped and does not push out an earlier entry: slot 255 still holds the
    // 256th address.
    EXPECT_EQ(Used(), 256);
    EXPECT_EQ(g_ScriptEngine.debugger.m_breakpoints[255].address, &words[255]);
    VM::ResetBreakpoints();
    EXPECT_EQ(Used(), 0);
}

TEST_P(VMDebug, ABlockThatGoesAwayTakesItsBreakpoints)
{
    std::vector<uint32_t> words = Asm().PushShort(1).PopZ(eVM_Int).Words();
    {
        auto code = Block(words);
        VM::SetBreakpoint(&words[1]);
        EXPECT_EQ(Used(), 1);
    }
    // The block was destroyed at the end of the scope while words lives on, so the entry went with
    // the block, not the memory.
    EXPECT_EQ(Used(), 0);
}

TEST_P(VMDebug, SingleStepRunsTheInstructionItStandsIn)
{
    g_ScriptEngine.debugger.g_DoSingleStep = true;
    VMRun run;
    Run(Asm().PushVR(4).Ret(), &run);
    // The step request is used up by the run, which still goes on to its result.
    EXPECT_FALSE(g_ScriptEngine.debugger.g_DoSingleStep);
    EXPECT_EQ(run.Real(), 4);
}

TEST_P(VMDebug, LineSteppingStopsWhenTheLineChanges)
{
    // Two lines of source; the debug table maps the second instruction to line 1.
    const char* text = "a = 1;\nb = 2;\n";
    std::vector<uint32_t> words = Asm().PushShort(1).PopZ(eVM_Int).PushShort(2).PopZ(eVM_Int).Words();
    // Pairs of bytecode offset and source offset, both in bytes. Offset 8 is the third word, the
    // second push, and 7 is where "b = 2;" begins after the seven characters of the first line.
    std::vector<uint32_t> table = {0, 0, 8, 7};
    auto code = Block(words);
    code->m_pDebugInfo = new VMBuffer(static_cast<int>(table.size() * 4), table.data());
    code->m_pDebugText = text;
    g_ScriptEngine.debugger.g_DoLineSingleStep = true;
    g_ScriptEngine.debugger.g_SingleStepCurrentScript = text;
    g_ScriptEngine.debugger.g_SingleStepCurrentLine = 0;
    Code_Execute(self, other, code.get(), nullptr);
    EXPECT_FALSE(g_ScriptEngine.debugger.g_DoLineSingleStep);
    EXPECT_FALSE(g_ScriptEngine.debugger.g_DoSingleStep) << "the requested step was taken";
}

TEST_P(VMDebug, DebugTableToLines)
{
    // Each pair holds from its bytecode offset up to the next one. Offset 20 lies between 16 and
    // 24 and gives 12; 4 comes before the first pair and gives null; 1000 falls to the last.
    std::vector<int32_t> pairs = {8, 0, 16, 12, 24, 3};
    VMBuffer table(static_cast<int>(pairs.size() * 4), reinterpret_cast<uint32_t*>(pairs.data()));
    EXPECT_EQ(VM::DebugInfo(nullptr, 20), nullptr);
    EXPECT_EQ(VM::DebugInfo(&table, 4), nullptr);
    EXPECT_EQ(VM::DebugInfo(&table, 8)->sourceOffset, 0);
    EXPECT_EQ(VM::DebugInfo(&table, 20)->sourceOffset, 12);
    EXPECT_EQ(VM::DebugInfo(&table, 1000)->sourceOffset, 3);
    EXPECT_STREQ(VM::DebugLine(VM::DebugInfo(&table, 4), "x"), "<unknown source line>");

    const char* crlf = "first\r\nsecond line\r\nthird\r\n";
    // "first\r\n" is 7 characters, so offset 10 lies inside the second line. Lines are numbered
    // from 0, and the text comes back without its line ending.
    VMDebugInfo second{0, 10};
    EXPECT_EQ(VM::DebugLineNumber(&second, crlf), 1);
    EXPECT_STREQ(VM::DebugLine(&second, crlf), "second line");
    VMDebugInfo afterFeed{0, 1};
    EXPECT_EQ(VM::DebugLineNumber(&afterFeed, "\nx"), 1);
    EXPECT_STREQ(VM::DebugLine(&afterFeed, "\nx"), "x");
    // A source offset past the end counts as the last line, here 2. Only a missing entry or an
    // empty text gives -1.
    VMDebugInfo beyond{0, 500};
    EXPECT_EQ(VM::DebugLineNumber(&beyond, "a\nb\nc"), 2);
    EXPECT_EQ(VM::DebugLineNumber(nullptr, "a"), -1);
    EXPECT_EQ(VM::DebugLineNumber(&beyond, ""), -1);
    // A line feed alone ends a line too.
    VMDebugInfo lf{0, 3};
    EXPECT_STREQ(VM::DebugLine(&lf, "ab\ncd\nef"), "cd");
}

// A routine's signature has no room for the buffer, so the test passes it to F_State through this
// global and must set it before the run.
Buffer_Standard* g_stateBuffer = nullptr;

void F_State(RValue&, CInstance*, CInstance*, int, RValue*) { VM::GetRuntimeState(g_stateBuffer); }

TEST_P(VMDebug, RuntimeStateRecord)
{
    Buffer_Standard idle(64, eBuffer_Format_Grow, 1);
    VM::GetRuntimeState(&idle);
    ASSERT_EQ(idle.m_Position, 4);
    uint32_t none;
    std::memcpy(&none, idle.m_pData, 4);
    // With no block running, the record is this single word with all bits set.
    EXPECT_EQ(none, 4294967295u);

    Function_Add("vm_test_state", F_State, 0);
    Buffer_Standard running(64, eBuffer_Format_Grow, 1);
    g_stateBuffer = &running;
    // the_numb - 1 is the function just added, so nothing else may be registered in between.
    std::vector<uint32_t> words = Asm().Call(g_ScriptEngine.functions.the_numb - 1, 0).PopZ(eVM_Variable).Words();
    auto code = Block(words);
    Code_Execute(self, other, code.get(), nullptr);
    // Four head words and 64 more, 272 bytes in all.
    ASSERT_EQ(running.m_Position, 4 * (4 + 64));
    uint32_t head[4];
    std::memcpy(head, running.m_pData, sizeof head);
    EXPECT_EQ(VM::CodeAddress(head[0], 0), words.data());
    // The call is two words long, so the pc already stands at byte 8 while the routine runs.
    EXPECT_EQ(head[1], 8u) << "the pc after the call";
    EXPECT_EQ(head[2], 100001u);
    EXPECT_EQ(head[3], 100002u);
    // running is a local, so the global must not keep its address.
    g_stateBuffer = nullptr;
}

TEST_P(VMDebug, CodeHandlesAreFixedAndChecked)
{
    std::vector<uint32_t> words = Asm().PushD(1).PopZ(eVM_Double).Words();
    auto code = Block(words);
    uint32_t h = VM::CodeHandle(words.data());
    EXPECT_NE(h, 0u);
    EXPECT_EQ(VM::CodeHandle(words.data()), h);
    EXPECT_EQ(VM::CodeAddress(h, 0), &words[0]);
    // PushD takes bytes 0 to 11, which makes 12 the next instruction start. Offsets inside an
    // instruction or off a word boundary give null, as do handle 0 and an unknown handle.
    EXPECT_EQ(VM::CodeAddress(h, 12), &words[3]);
    EXPECT_EQ(VM::CodeAddress(h, 4), nullptr) << "an operand";
    EXPECT_EQ(VM::CodeAddress(h, 2), nullptr);
    EXPECT_EQ(VM::CodeAddress(0, 0), nullptr);
    EXPECT_EQ(VM::CodeAddress(h + 1000, 0), nullptr);
}

// Runs each test above twice, on decoded code and in the plain loop; a TEST_P suite that is not
// instantiated has no tests to run.
VM_ENGINES(VMDebug);

}  // namespace
