// Code blocks: a game-file block views the file's words and runs through the
// same entry as every block; constant blocks, blocks without code, and the
// registry of live blocks.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "gamedata/loader.h"
#include "runtime/instance.h"
#include "runtime/run_state.h"
#include "runtime/startup.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/script.h"
#include "script/vm.h"
#include "support/game_loading.h"
#include "support/script_harness.h"
#include "vm_asm.h"

namespace {

// Bytecode for the game-file writer: blocks made with the assembler, found by
// their source text, with the string operands named for the writer to link.
std::map<std::string, gamepack::BytecodeBlock>& Blocks()
{
    // The map lives for the whole test run, so entries from one test are still there in the next.
    // LoadGame assigns by key, so a second game with a scr_a replaces the earlier block instead of
    // keeping it.
    static std::map<std::string, gamepack::BytecodeBlock> blocks;
    return blocks;
}

bool CompileFromTable(const gamepack::CodeText& code, gamepack::BytecodeBlock& out, std::string& error)
{
    // The lookup key is the source text, not the script's name. LoadGame builds the same key,
    // "block:" plus the name, on both sides.
    auto found = Blocks().find(code.source);
    if (found == Blocks().end()) {
        error = "no block " + code.source;
        return false;
    }
    out = found->second;
    return true;
}

// The block of `code`, with push-string operands linked to the texts in order.
gamepack::BytecodeBlock Block(const Asm& code, std::initializer_list<const char*> texts)
{
    gamepack::BytecodeBlock b;
    b.words = code.Words();
    auto text = texts.begin();
    // Walks whole instructions: one word for the instruction plus its operand, whose size is in
    // bytes and so is divided by 4. An 8-byte operand moves `at` by 1 + 8 / 4 = 3 words, so
    // operand data is never read as an opcode.
    for (uint32_t at = 0; at < b.words.size(); at += 1 + VM_OperandSize(b.words[at]) / 4) {
        // The link records the index of the instruction word, not of the operand after it. Texts
        // are used up in code order; once they run out, further string pushes get no link.
        if (VM_Opcode(b.words[at]) == eVM_Push && VM_Type1(b.words[at]) == eVM_String && text != texts.end())
            b.strings.push_back({at, *text++});
    }
    return b;
}

class CodeBlock : public VMTest {
protected:
    // A game whose scripts are the given blocks, loaded and prepared.
    void LoadGame(std::initializer_list<std::pair<const char*, gamepack::BytecodeBlock>> scripts)
    {
        gamepack::Project p;
        p.name = "codeblocks";
        for (const auto& [name, block] : scripts) {
            gamepack::Script s;
            s.name = name;
            s.code = {name, std::string("block:") + name};
            // The block must be in the table before PackGame runs, because CompileFromTable looks
            // it up while the game is being written.
            Blocks()[s.code.source] = block;
            p.scripts.push_back(s);
        }
        gamepack::Room r;
        r.name = "room0";
        p.rooms.push_back(r);
        gamepack::WriteOptions o;
        o.compile = CompileFromTable;
        GameLoad load = LoadGameBytes(PackGame(p, o));
        // A failed ASSERT returns from LoadGame only; the calling test body goes on after it.
        ASSERT_TRUE(load.prepared) << load.console;
    }
    void TearDown() override
    {
        // The script table's blocks come from the loaded file and view its words, so they go
        // before the loader drops the file. The base fixture is torn down last.
        Script_Free();
        Loader_Reset();
        VMTest::TearDown();
    }
};

TEST_P(CodeBlock, GameFileBlockViewsTheFileAndRunsThroughTheEntry)
{
    // Adding two strings leaves a string on the stack; the Conv turns it into a Variable before
    // Ret, the same type that the other blocks here push with PushVR.
    LoadGame({{"scr_greet", Block(Asm()
                                      .PushS("hello")
                                      .PushS(" world")
                                      .Op(eVM_Add, eVM_String, eVM_String)
                                      .Conv(eVM_String, eVM_Variable)
                                      .Ret(),
                                  {"hello", " world"})}});
    // Fatal on mismatch, since entry 0 of the table is dereferenced below.
    ASSERT_EQ(g_nKVCode, 1);
    // A literal 0 is an int, so this picks the constructor taking a table index over the one
    // taking text.
    CCode code(0, false);
    EXPECT_TRUE(code.m_compiled);
    EXPECT_STREQ(code.m_pName, "scr_greet");
    ASSERT_NE(code.m_pVM, nullptr);
    EXPECT_EQ(code.m_pVM->m_pBuffer, g_ppKVCode[0]->pCode) << "the block views the file's words";
    EXPECT_TRUE(MemoryInWad(code.m_pVM->m_pBuffer));
    EXPECT_EQ(code.m_pVM->m_size, g_ppKVCode[0]->length);
    EXPECT_STREQ(code.m_pDebugText, "");
    RValue result;
    EXPECT_EQ(Code_Execute(self, other, &code, &result), ExecStatus::Ran);
    EXPECT_STREQ(result.GetString(), "hello world");
    result.Free();
    // The script table made its block from the same index.
    RValue viaScript;
    EXPECT_EQ(Script_Perform(0, self, other, 0, &viaScript, nullptr), ExecStatus::Ran);
    EXPECT_STREQ(viaScript.GetString(), "hello world");
    viaScript.Free();
}

TEST_P(CodeBlock, TextBlockRunsThroughTheSameEntry)
{
    // Four rounds of += 2 bring n from 0 to 8, so the test is true and the result is "eight!". A
    // loop, a branch and a string addition all have to work to get there.
    const char* text = "var n; n = 0; repeat (4) n += 2; if (n == 8) return \"eight\" + \"!\"; return \"no\";";
    CCode code(text, false);
    ASSERT_TRUE(code.Compile("Text block")) << (Code_Error_String ? Code_Error_String : "");
    EXPECT_STREQ(code.m_pName, "Text_block");
    EXPECT_EQ(code.m_index, -1);
    EXPECT_EQ(code.m_pDebugText, text) << "its debug table points into its own text";
    RValue result;
    // The trace flag is engine-wide, so it is on for this one run only.
    g_ScriptEngine.vm.g_fVMTrace = true;
    ConsoleCapture capture;
    EXPECT_EQ(Code_Execute(self, other, &code, &result), ExecStatus::Ran) << Code_Error_String;
    g_ScriptEngine.vm.g_fVMTrace = false;
    EXPECT_STREQ(result.GetString(), "eight!");
    // rfind with position 0 can match only at the very start, which makes this a "begins with"
    // check.
    EXPECT_EQ(capture.Text().rfind("script = Text_block\n", 0), 0u) << capture.Text();
    result.Free();
}

TEST_P(CodeBlock, OldExecLeavesTextBlocksWithoutCodeButGameFileBlocksRun)
{
    LoadGame({{"scr_a", Block(Asm().PushVR(7).Ret(), {})}});
    // The flag is off only while the text is compiled and is back on before either block runs.
    // Compile still reports success, but leaves no code behind.
    g_ScriptEngine.compiler.g_fVMUse = false;
    CCode text("return 5;", false);
    EXPECT_TRUE(text.Compile("old"));
    g_ScriptEngine.compiler.g_fVMUse = true;
    EXPECT_EQ(text.m_pVM, nullptr);
    // The -1 is a marker: if it is still there after the run, nothing wrote the result.
    RValue result(-1);
    Code_Execute(self, other, &text, &result);
    EXPECT_EQ(result.real, -1);
    CCode file(0, false);
    Code_Execute(self, other, &file, &result);
    EXPECT_EQ(result.real, 7);
}

TEST_P(CodeBlock, IndexOutsideTheTableGivesABlockWithoutCode)
{
    LoadGame({{"scr_a", Block(Asm().PushVR(1).Ret(), {})}});
    // With one block in the table only index 0 is valid; these try just below it, just past it and
    // far past it.
    for (int index : {-1, 1, 1000}) {
        CCode code(index, true);
        EXPECT_EQ(code.m_pVM, nullptr);
        EXPECT_EQ(code.m_pName, nullptr);
        EXPECT_STREQ(code.GetText(), "");
        RValue result(5);
        Code_Execute(self, other, &code, &result);
        EXPECT_EQ(result.real, 5) << "a block without code leaves the result alone";
    }
}

TEST_P(CodeBlock, ConstantBlocksCopyTheirValue)
{
    CCode number("", true);
    number.m_kind = CODE_CONSTANT;
    number.m_value = RValue(3);
    // Starts as a string so that the copy has to replace both the kind and the value.
    RValue result = RValue::String("old");
    Code_Execute(self, other, &number, &result);
    EXPECT_FALSE(result.IsString());
    EXPECT_EQ(result.real, 3);
    CCode empty("", true);
    empty.m_kind = CODE_CONSTANT;
    empty.m_value = RValue::String("");
    Code_Execute(self, other, &empty, &result);
    EXPECT_TRUE(result.IsString());
    EXPECT_EQ(result.str, nullptr) << "an empty constant text gives a string with no text";
    CCode text("", true);
    text.m_kind = CODE_CONSTANT;
    text.m_value = RValue::String("abc");
    Code_Execute(self, other, &text, &result);
    EXPECT_STREQ(result.GetString(), "abc");
    result.Free();
}

// A run says how it ended: at its end, stopped by a suppressed error (whose
// message the caller may show; the blocks around go on), or stopped together
// with every block that ran it (an error shown as fatal, a stop request).
TEST_P(CodeBlock, RunsSayHowTheyEnded)
{
    ScriptHarness_Init();
    // Rows three and four run the same text and differ only in `suppressed`. Suppressed, the inner
    // execute_string fails alone and the outer block goes on to set global.after to 1 and return
    // 3. Otherwise the outer block stops too, leaving 0 and the -1 marker. Row two shows that an
    // assignment made before the error is kept.
    struct Case {
        const char* text;
        bool suppressed;
        bool stop;  // a stop is requested before the run
        ExecStatus status;
        const char* error;  // Code_Error_String after an Error
        double result;      // -1: left as it was
        double after;       // global.after once the run is over
    } cases[] = {
        {"global.after = 1; return 2;", true, false, ExecStatus::Ran, "", 2, 1},
        {"global.after = 1; var s; s = \"a\"; return s - 1;", true, false, ExecStatus::Error,
         "DoSub :: Execution Engine - Cannot operate on string type", -1, 1},
        {"global.after = 0; execute_string(\"var s; s = 'a'; return s - 1;\"); global.after = 1; return 3;", true, false,
         ExecStatus::Ran, "", 3, 1},
        {"global.after = 0; execute_string(\"var s; s = 'a'; return s - 1;\"); global.after = 1; return 3;", false, false,
         ExecStatus::Exit, "", -1, 0},
        {"global.after = 1; return 4;", true, true, ExecStatus::Exit, "", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Puts global.after back to 0, since an earlier row may have left 1 and the stopped row
        // expects to find 0.
        ASSERT_TRUE(RunProgram("global.after = 0;").compiled);
        CCode code(c.text, false);
        ASSERT_TRUE(code.Compile("status")) << Code_Error_String;
        g_fSuppressErrors = c.suppressed;
        // Requested only after the reset program and the compile, so that the stop meets this run
        // and nothing before it.
        if (c.stop) VM_RequestStop();
        RValue result(-1);
        ConsoleCapture capture;
        EXPECT_EQ(Code_Execute(self, other, &code, &result), c.status) << capture.Text();
        // Both the stop and the suppress flag are put back before RunExpression below, which runs
        // script code of its own.
        VM_ClearStop();
        g_fSuppressErrors = true;
        if (c.status == ExecStatus::Error) {
            EXPECT_STREQ(Code_Error_String, c.error);
        }
        EXPECT_EQ(result.real, c.result);
        EXPECT_EQ(RunExpression("global.after").real, c.after);
        // Picks out the Exit caused by a fatal error, not the one caused by a stop request. The
        // globals are then reset so that the next row does not start in a game that is already
        // ending.
        if (c.status == ExecStatus::Exit && !c.stop) {
            EXPECT_TRUE(aborterror) << "the error was shown as fatal";
            aborterror = false;
            New_Room = ROOM_CHANGE_NONE;
            g_ExitStatus = 0;
        }
    }
}

TEST_P(CodeBlock, LiveBlocksKnowTheirInstructionWords)
{
    // The double operand takes 8 bytes, so the first instruction covers words 0 to 2 and the next
    // one starts at word 3.
    std::vector<uint32_t> words = Asm().PushD(1).PushShort(2).PopZ(eVM_Int).PopZ(eVM_Double).Words();
    // Blocks may already be alive, so the counts are compared with this value and not with 0.
    const int before = g_ScriptEngine.code.ms_TotalCodeBlocks;
    {
        CCode code("", false);
        // The size is in bytes. The buffer uses the vector's own memory, as the address checks
        // below rely on, so `words` must not grow while the block lives.
        code.m_pVM = new VMBuffer(static_cast<int>(words.size() * 4), words.data());
        EXPECT_EQ(g_ScriptEngine.code.ms_TotalCodeBlocks, before + 1);
        EXPECT_TRUE(CCode::IsInstructionAddress(&words[0]));
        EXPECT_FALSE(CCode::IsInstructionAddress(&words[1])) << "an operand word";
        EXPECT_FALSE(CCode::IsInstructionAddress(&words[2])) << "an operand word";
        EXPECT_TRUE(CCode::IsInstructionAddress(&words[3]));
        EXPECT_TRUE(CCode::IsInstructionAddress(&words[5]));
        EXPECT_FALSE(CCode::IsInstructionAddress(words.data() + words.size()));
    }
    EXPECT_EQ(g_ScriptEngine.code.ms_TotalCodeBlocks, before);
    // The vector still holds the word, but with the block gone no live code covers its address.
    EXPECT_FALSE(CCode::IsInstructionAddress(&words[0]));
}

// A compiled text block maps its code back to its lines: a run-time error names the
// line of the statement that failed, wherever the statement stands.
TEST_P(CodeBlock, RunTimeErrorsNameTheLineOfTheFailingStatement)
{
    struct Case {
        const char* what;
        const char* source;
        const char* at;  // the report's line naming the running code and its line
    } cases[] = {
        {"a plain statement", "s = \"t\";\nb = 2;\nc = s - 1;", "(line 3)\n"},
        {"after comments and blank lines", "// first\n/* two\nlines */\n\nz = 0; x = 1 / z;", "(line 5)\n"},
        {"an else branch", "s = \"t\";\nif (s == \"u\") {\n  a = 1;\n} else {\n  a = s * s;\n}", "(line 5)\n"},
        {"a loop body", "s = \"x\";\nfor (i = 0; i < 3; i += 1) {\n  a = i;\n  if (i == 2) b = -s;\n}", "(line 4)\n"},
        {"a do-until test after its body", "s = \"t\";\ndo {\n  a = 1;\n} until (s - 1);", "(line 4)\n"},
        {"a with body", "s = \"t\";\nwith (self) {\n  a = 1;\n  a = s - a;\n}", "(line 4)\n"},
        {"a switch branch", "s = \"t\";\nswitch (2) {\ncase 1: a = 1; break;\ncase 2:\n  a = s - 1;\n}", "(line 5)\n"},
        {"a script, named with its own line", "x = 1;\nscr_lines(\"t\");", "scr_lines (line 3)\n"},
    };
    // Defined once, before the loop. The last row calls it after eight resets, so ResetScriptState
    // has to leave defined scripts in place.
    DefineScripts({{"scr_lines", "var a;\na = 1;\nreturn argument0 - a;"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetScriptState();
        const ScriptRun r = RunProgram(c.source);
        ASSERT_TRUE(r.compiled) << r.error;
        EXPECT_NE(r.output.find(c.at), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("(line -1)"), std::string::npos) << r.output;
    }
    ResetScriptState();
}

// TEST_P bodies are only patterns until they are instantiated for their fixture, so the tests
// above depend on this line to run.
VM_ENGINES(CodeBlock);

}  // namespace
