// Scripts: the table loaded from a script chunk, lookups, Script_Perform with
// its argument slots, and the script built-ins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gamedata/loader.h"
#include "gamedata/options.h"
#include "script/arguments.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/script.h"
#include "script/script_builtins.h"
#include "script/vm.h"
#include "vm_asm.h"

namespace {

// A script chunk image: count, offsets (0 for an empty slot), two-word records, texts.
std::vector<uint8_t> Chunk(const std::vector<std::pair<const char*, const char*>>& slots, bool bytecode)
{
    // The record area is sized for every slot, empty ones included, so text offsets are known
    // before the loop. For four slots the records start at 4 + 16 = 20 and the texts at 20 + 32 =
    // 52.
    std::vector<uint32_t> words{static_cast<uint32_t>(slots.size())};
    const uint32_t records = 4 + 4 * static_cast<uint32_t>(slots.size());
    uint32_t strings = records + 8 * static_cast<uint32_t>(slots.size());
    std::string text;
    std::vector<uint32_t> recordWords;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].first) {
            words.push_back(0);
            continue;
        }
        // Records are packed, so the position comes from the records written so far and not from
        // i: behind an empty slot 1, slot 2 gets record 1 at 20 + 8 = 28.
        words.push_back(records + 8 * static_cast<uint32_t>(recordWords.size() / 2));
        recordWords.push_back(strings + static_cast<uint32_t>(text.size()));
        text += slots[i].first;
        // Appending a C string leaves out its terminator, and without it neighbouring texts would
        // run together.
        text += '\0';
        if (bytecode) {
            recordWords.push_back(static_cast<uint32_t>(std::stoi(slots[i].second)));
        } else {
            recordWords.push_back(strings + static_cast<uint32_t>(text.size()));
            text += slots[i].second;
            text += '\0';
        }
    }
    words.insert(words.end(), recordWords.begin(), recordWords.end());
    // Pads the place left by empty slots. Four slots with one empty give 1 + 4 + 6 = 11 words, and
    // filling up to 13 puts the texts at byte 52 as computed above; without it every text offset
    // would be 8 bytes too high.
    words.resize(records / 4 + 2 * slots.size(), 0);
    std::vector<uint8_t> image(words.size() * 4 + text.size());
    std::memcpy(image.data(), words.data(), words.size() * 4);
    std::memcpy(image.data() + words.size() * 4, text.data(), text.size());
    return image;
}

// Runs each test on the VM harness with a cleared error state. The image is a member so that it
// outlives TearDown, and whatever the loaded table still refers to inside it stays valid until
// then.
class Scripts : public VMTest {
protected:
    void SetUp() override
    {
        VMTest::SetUp();
        g_Options.option_displayerrors = false;
        g_Errors.aborterror = false;
        g_Errors.Display_Error_Occurred = false;
    }
    void TearDown() override
    {
        // Reset here and not at the end of the test that sets it, so that it also happens when a
        // failed ASSERT leaves the test early.
        g_ScriptEngine.code.g_fCompiledToVM = false;
        VMTest::TearDown();
    }
    // Calls a built-in binding with the given arguments.
    static RValue CallBuiltIn(TRoutine f, CInstance* self, std::vector<RValue> args)
    {
        RValue result;
        f(result, self, self, static_cast<int>(args.size()), args.data());
        // Frees the arguments for the caller, so strings can be built right in the argument list.
        // The result is left alone and belongs to the caller, who frees it if it holds text.
        for (RValue& a : args) a.Free();
        return result;
    }
    std::vector<uint8_t> image;
};

TEST_P(Scripts, TableFromAChunkWithAnEmptySlotAndTwins)
{
    image = Chunk({{"scr_a", "a = 1;"}, {nullptr, nullptr}, {"scr_c", "return 3;"}, {"scr_a", "b = 2;"}}, false);
    ASSERT_TRUE(Script_Load(image.data(), static_cast<int>(image.size()), image.data()));
    EXPECT_EQ(Script_Number(), 4);
    EXPECT_TRUE(Script_Exists(0));
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_TRUE(Script_Exists(2));
    EXPECT_FALSE(Script_Exists(4));
    EXPECT_FALSE(Script_Exists(-1));
    EXPECT_STREQ(Script_Name(1), "<undefined>");
    EXPECT_STREQ(Script_Name(2), "scr_c");
    EXPECT_EQ(Script_Find("scr_c"), 2);
    EXPECT_EQ(Script_Find("scr_a"), 0) << "the lower of two equal names";
    EXPECT_EQ(Script_Find("nope"), -1);
    EXPECT_EQ(Script_Data(1), nullptr);
    EXPECT_STREQ(Script_Data(3)->GetText(), "b = 2;");

    RValue exists = CallBuiltIn(F_ScriptExists, self, {RValue(1)});
    EXPECT_EQ(exists.real, 0);
    exists = CallBuiltIn(F_ScriptExists, self, {RValue(2.4)});
    EXPECT_EQ(exists.real, 1);
    RValue name = CallBuiltIn(F_ScriptGetName, self, {RValue(1)});
    EXPECT_STREQ(name.GetString(), "<undefined>");
    name.Free();
    RValue text = CallBuiltIn(F_ScriptGetText, self, {RValue(2)});
    EXPECT_STREQ(text.GetString(), "return 3;");
    text.Free();
    RValue none = CallBuiltIn(F_ScriptGetText, self, {RValue(1)});
    EXPECT_TRUE(none.IsString());
    EXPECT_EQ(none.GetString(), nullptr);
    // Preparing compiles every text; empty slots are passed over.
    EXPECT_TRUE(Script_Prepare());
    ASSERT_NE(Script_Data(2)->GetCode(), nullptr);
    EXPECT_STREQ(Script_Data(2)->GetCode()->m_pName, "Script.scr_c");
    RValue three;
    EXPECT_TRUE(Script_Perform(2, self, other, 0, &three, nullptr));
    EXPECT_EQ(three.real, 3);
}

TEST_P(Scripts, AScriptThatDoesNotCompileStopsThePreparation)
{
    image = Chunk({{"scr_good", "x = 1;"}, {"scr_bad", "x = ;"}, {"scr_later", "y = 1;"}}, false);
    ASSERT_TRUE(Script_Load(image.data(), static_cast<int>(image.size()), image.data()));
    ConsoleCapture capture;
    EXPECT_FALSE(Script_Prepare());
    EXPECT_TRUE(g_Errors.aborterror) << "a fatal error";
    ASSERT_NE(g_Errors.Display_Error_Message, nullptr);
    EXPECT_EQ(std::string(g_Errors.Display_Error_Message).rfind("COMPILATION ERROR in Script: scr_bad\n", 0), 0u)
        << g_Errors.Display_Error_Message;
    EXPECT_EQ(Script_Data(2)->GetCode(), nullptr) << "nothing after the failure is prepared";
    g_Errors.aborterror = false;
}

TEST_P(Scripts, BytecodeGameScriptsHoldAnIndexAndNoText)
{
    // Must be set before loading, because it decides whether the record's second word is taken as
    // an index or as a text offset.
    g_ScriptEngine.code.g_fCompiledToVM = true;
    image = Chunk({{"scr_b", "7"}}, true);
    ASSERT_TRUE(Script_Load(image.data(), static_cast<int>(image.size()), image.data()));
    EXPECT_EQ(Script_Data(0)->m_index, 7);
    RValue text = CallBuiltIn(F_ScriptGetText, self, {RValue(0)});
    EXPECT_STREQ(text.GetString(), "");
    text.Free();
    // Preparation still succeeds when the code table has no block 7; the gap is visible only as a
    // null m_pVM.
    EXPECT_TRUE(Script_Prepare());
    EXPECT_EQ(Script_Data(0)->GetCode()->m_index, 7);
    EXPECT_EQ(Script_Data(0)->GetCode()->m_pVM, nullptr) << "no such block in the (empty) code table";
}

TEST_P(Scripts, RecordOutsideTheChunkIsRefused)
{
    image = Chunk({{"scr_a", "a"}}, false);
    uint32_t far = 1u << 20;
    // Bytes 4 to 7 follow the count and hold the offset of slot 0; 1048576 points far beyond the
    // 24-byte image.
    std::memcpy(image.data() + 4, &far, 4);
    EXPECT_FALSE(Script_Load(image.data(), static_cast<int>(image.size()), image.data()));
    EXPECT_FALSE(Script_Exists(0));
}

// A script that returns "argument_count:arg0,...,arg15".
Asm ReportArguments()
{
    Asm a;
    // Pushing from 15 down to 0 and the count last puts the count first among the 17 arguments of
    // the join, followed by argument 0.
    for (int i = 15; i >= 0; --i) a.PushShort(i).PushVar(eVM_Self, VMTest::ArgumentVariable(), true);
    a.PushVar(eVM_Self, VMTest::ArgumentCountVariable());
    return a.Call(VMTest::JoinFunction(), 17).Ret();
}

TEST_P(Scripts, ScriptExecuteFillsAndRestoresTheSlots)
{
    const int s = AddScript("report", ReportArguments()) - 100000;
    // Values 100 to 115 and a count of 9 cannot come from the call itself, so finding them
    // afterwards proves the caller's slots were saved and put back.
    for (int i = 0; i < ARGUMENT_SLOTS; ++i) g_ScriptEngine.arguments.Argument[i].SetReal(100 + i);
    g_ArgumentCount = 9;
    RValue r = CallBuiltIn(F_ScriptExecute, self, {RValue(s), RValue(1), RValue::String("two")});
    EXPECT_STREQ(r.GetString(), "2,1,two,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    r.Free();
    for (int i = 0; i < ARGUMENT_SLOTS; ++i) EXPECT_EQ(g_ScriptEngine.arguments.Argument[i].real, 100 + i);
    EXPECT_EQ(g_ArgumentCount, 9);

    // Nineteen values follow the script number, but only 15 are taken: the reported count is 15
    // and slot 15 stays 0.
    std::vector<RValue> many{RValue(s)};
    for (int i = 1; i < 20; ++i) many.push_back(RValue(i));
    r = CallBuiltIn(F_ScriptExecute, self, many);
    EXPECT_STREQ(r.GetString(), "15,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,0");
    r.Free();
    r = CallBuiltIn(F_ScriptExecute, self, {RValue(s)});
    EXPECT_STREQ(r.GetString(), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    r.Free();
}

TEST_P(Scripts, ScriptNumbersRoundHalvesToEven)
{
    AddScript("zero", Asm().PushVS("0").Ret());
    AddScript("one", Asm().PushVS("1").Ret());
    AddScript("two", Asm().PushVS("2").Ret());
    AddScript("three", Asm().PushVS("3").Ret());
    AddScript("four", Asm().PushVS("4").Ret());
    // 2.5 goes down to 2 and 3.5 up to 4. Rounding halves up would run script 3 for 2.5, and
    // cutting off the fraction would run script 3 for 3.5.
    for (auto [number, name] : {std::pair{2.5, "2"}, std::pair{3.5, "4"}, std::pair{0.4, "0"}}) {
        RValue r = CallBuiltIn(F_ScriptExecute, self, {RValue(number)});
        EXPECT_STREQ(r.GetString(), name) << number;
        r.Free();
    }
}

TEST_P(Scripts, MissingScriptAndFailingScriptAreReportedNotFatal)
{
    RValue r = CallBuiltIn(F_ScriptExecute, self, {RValue(5)});
    EXPECT_TRUE(g_Errors.Display_Error_Occurred);
    EXPECT_NE(std::string(g_Errors.Display_Error_Message).find("Trying to execute non-existing script."),
              std::string::npos);
    EXPECT_FALSE(g_Errors.aborterror);
    r.Free();
    g_Errors.Display_Error_Occurred = false;
    // With no arguments there is not even a script number, so the built-in has to look at the
    // count before reading the first value.
    RValue nothing = CallBuiltIn(F_ScriptExecute, self, {});
    EXPECT_TRUE(g_Errors.Display_Error_Occurred);
    nothing.Free();

    g_Errors.Display_Error_Occurred = false;
    const int failing = AddScript("failing", Asm().PushS("a").PushShort(1).Op(eVM_Sub, eVM_Int, eVM_String)) - 100000;
    r = CallBuiltIn(F_ScriptExecute, self, {RValue(failing)});
    EXPECT_TRUE(g_Errors.Display_Error_Occurred);
    EXPECT_NE(
        std::string(g_Errors.Display_Error_Message).find("DoSub :: Execution Engine - Cannot operate on string type"),
        std::string::npos)
        << g_Errors.Display_Error_Message;
    r.Free();
}

TEST_P(Scripts, PerformWithAnInvalidIndexTouchesNothing)
{
    g_ScriptEngine.arguments.Argument[0].SetReal(4);
    RValue result(8);
    // With no script added both indexes are invalid, and the call has to find that out before it
    // changes the slots or the result.
    EXPECT_FALSE(Script_Perform(3, self, other, 0, &result, nullptr));
    EXPECT_FALSE(Script_Perform(-1, self, other, 0, &result, nullptr));
    EXPECT_EQ(result.real, 8);
    EXPECT_EQ(g_ScriptEngine.arguments.Argument[0].real, 4);
}

TEST_P(Scripts, StringResultIsTheCallersOwnCopy)
{
    const int s = AddScript("text", Asm().PushVS("kept").Ret()) - 100000;
    RValue r = CallBuiltIn(F_ScriptExecute, self, {RValue(s)});
    RValue again = CallBuiltIn(F_ScriptExecute, self, {RValue(s)});
    EXPECT_STREQ(r.GetString(), "kept");
    EXPECT_STREQ(again.GetString(), "kept");
    r.Free();
    EXPECT_STREQ(again.GetString(), "kept");
    again.Free();
}

// TEST_P bodies run only for a suite that is instantiated, so this line has to name the fixture
// above.
VM_ENGINES(Scripts);

}  // namespace
