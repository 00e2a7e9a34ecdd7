// The misc built-ins: their registration table, execute_string, execute_file,
// show_debug_message and the variable_* family.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/file_fixture.h"
#include "shell/tsl_functions.h"
#include "script/arguments.h"
#include "script/engine_state.h"
#include "script/external.h"
#include "script/function_registry.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "support/script_harness.h"

namespace {

// Tests the misc built-ins through the rows they leave in the function table and through small
// scripts whose result and printed text are compared. The registration tests reset the whole
// engine, so the harness must register the families again before another script runs. The other
// tests reset only the script state before they start. Scripts that are expected to fail add a
// number to the built-in's result, which shows that the outer program carried on with 0.
struct Registered {
    const char* name;
    // A value of -1 stands for a variable number of arguments, as execute_string and external_call
    // have.
    int argc;
};

// The whole family in its registration order.
const Registered kMiscTable[] = {
    {"event_inherited", 0},
    {"event_perform", 2},
    {"event_user", 1},
    {"event_perform_object", 3},
    {"external_define", -1},
    {"external_call", -1},
    {"external_free", 1},
    {"external_define0", 3},
    {"external_call0", 1},
    {"external_define1", 4},
    {"external_call1", 2},
    {"external_define2", 5},
    {"external_call2", 3},
    {"external_define3", 6},
    {"external_call3", 4},
    {"external_define4", 7},
    {"external_call4", 5},
    {"external_define5", 3},
    {"external_call5", 6},
    {"external_define6", 3},
    {"external_call6", 7},
    {"external_define7", 3},
    {"external_call7", 8},
    {"external_define8", 3},
    {"external_call8", 9},
    {"execute_string", -1},
    {"execute_file", -1},
    {"window_handle", 0},
    {"show_debug_message", 1},
    {"set_program_priority", 1},
    {"set_application_title", 1},
    {"variable_global_exists", 1},
    {"variable_global_get", 1},
    {"variable_global_array_get", 2},
    {"variable_global_array2_get", 3},
    {"variable_global_set", 2},
    {"variable_global_array_set", 3},
    {"variable_global_array2_set", 4},
    {"variable_local_exists", 1},
    {"variable_local_get", 1},
    {"variable_local_array_get", 2},
    {"variable_local_array2_get", 3},
    {"variable_local_set", 2},
    {"variable_local_array_set", 3},
    {"variable_local_array2_set", 4},
    {"clipboard_has_text", 0},
    {"clipboard_set_text", 1},
    {"clipboard_get_text", 0},
    {"date_current_datetime", 0},
    {"date_current_date", 0},
    {"date_current_time", 0},
    {"date_create_datetime", 6},
    {"date_create_date", 3},
    {"date_create_time", 3},
    {"date_valid_datetime", 6},
    {"date_valid_date", 3},
    {"date_valid_time", 3},
    {"date_inc_year", 2},
    {"date_inc_month", 2},
    {"date_inc_week", 2},
    {"date_inc_day", 2},
    {"date_inc_hour", 2},
    {"date_inc_minute", 2},
    {"date_inc_second", 2},
    {"date_get_year", 1},
    {"date_get_month", 1},
    {"date_get_week", 1},
    {"date_get_day", 1},
    {"date_get_hour", 1},
    {"date_get_minute", 1},
    {"date_get_second", 1},
    {"date_get_weekday", 1},
    {"date_get_day_of_year", 1},
    {"date_get_hour_of_year", 1},
    {"date_get_minute_of_year", 1},
    {"date_get_second_of_year", 1},
    {"date_year_span", 2},
    {"date_month_span", 2},
    {"date_week_span", 2},
    {"date_day_span", 2},
    {"date_hour_span", 2},
    {"date_minute_span", 2},
    {"date_second_span", 2},
    {"date_compare_datetime", 2},
    {"date_compare_date", 2},
    {"date_compare_time", 2},
    {"date_date_of", 1},
    {"date_time_of", 1},
    {"date_datetime_string", 1},
    {"date_date_string", 1},
    {"date_time_string", 1},
    {"date_days_in_month", 1},
    {"date_days_in_year", 1},
    {"date_leap_year", 1},
    {"date_is_today", 1},
};

// The unnamed namespace keeps this type apart from one of the same name in another test source.
struct NumberCase {
    const char* source;
    double real;
};

// The array is taken by reference so that its length is deduced. A script that does not compile
// ends this helper but not the test that called it.
template <size_t N>
void CheckNumbers(const NumberCase (&cases)[N])
{
    // Nothing is reset between rows, so a row should write to a variable name that no other row
    // relies on.
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.source);
        ScriptRun r = RunProgram(c.source);
        ASSERT_TRUE(r.compiled) << r.error;
        EXPECT_DOUBLE_EQ(r.real, c.real);
    }
}

// The name is copied into a string because the engine is reset before the rows are returned and
// compared.
struct Read {
    std::string name;
    int argc;
};

// The misc family as the runner's registration pass makes it, with or without the
// workshop flag: the rows from its label to the next family's.
std::vector<Read> RegisterAndRead(bool workshop)
{
    // The order matters: the engine is emptied, the flag is set, and only then does the harness
    // register the families, since the flag decides what gets registered. It goes back to false
    // straight away so that later registrations are complete.
    ScriptEngine_Reset();
    g_SteamWorkshop = workshop;
    ScriptHarness_Init();
    g_SteamWorkshop = false;
    const std::vector<TSLFamily>& families = TSLFunction_Families();
    // The end starts as the size of the whole table, which is right when the family is the last
    // one. If the label is not found, first stays -1, the copy loop does not run and the callers
    // fail on the size.
    int first = -1, end = g_ScriptEngine.functions.the_numb;
    for (size_t i = 0; i < families.size(); ++i) {
        if (std::string(families[i].label) != "Misc..") continue;
        first = families[i].first;
        if (i + 1 < families.size()) end = families[i + 1].first;
    }
    std::vector<Read> out;
    for (int i = first; first >= 0 && i < end; ++i)
        out.push_back(
            {g_ScriptEngine.functions.the_functions[i].f_name, g_ScriptEngine.functions.the_functions[i].f_argnumb});
    ScriptEngine_Reset();  // the script harness registers every family again for later tests
    return out;
}

bool RemovedByWorkshop(const std::string& name)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It covers 21 external_ names, which with the two execute built-ins makes 23.
    return name.rfind("external_", 0) == 0 || name == "execute_string" || name == "execute_file";
}

TEST(MiscBuiltins, RegistersTheFamilyInOrder)
{
    std::vector<Read> got = RegisterAndRead(false);
    ASSERT_EQ(got.size(), std::size(kMiscTable));
    // The fixed number notices a row that was dropped from the table and the registration alike.
    ASSERT_EQ(got.size(), 95u);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, kMiscTable[i].name) << i;
        EXPECT_EQ(got[i].argc, kMiscTable[i].argc) << kMiscTable[i].name;
    }
}

TEST(MiscBuiltins, WorkshopLeavesOutExternalAndExecute)
{
    std::vector<Read> got = RegisterAndRead(true);
    std::vector<Registered> expected;
    for (const Registered& r : kMiscTable)
        if (!RemovedByWorkshop(r.name)) expected.push_back(r);
    ASSERT_EQ(got.size(), expected.size());
    // 95 rows less the 23 left out.
    EXPECT_EQ(got.size(), 72u);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].name, expected[i].name) << i;
}

TEST(ExecuteString, RunsWithItsOwnArgumentsAndRestoresTheCallers)
{
    ResetScriptState();
    // The slots are filled as if a caller were running with a text and a real, so restoring is
    // checked for both kinds.
    g_ScriptEngine.arguments.Argument[0].SetString("caller");
    g_ScriptEngine.arguments.Argument[1].SetReal(9);
    ScriptRun r = RunProgram("return execute_string('return argument0 + 1', 41);");
    ASSERT_TRUE(r.compiled) << r.error;
    EXPECT_DOUBLE_EQ(r.real, 42);
    EXPECT_STREQ(g_ScriptEngine.arguments.Argument[0].GetString(), "caller");
    EXPECT_DOUBLE_EQ(g_ScriptEngine.arguments.Argument[1].GetReal(), 9);

    // The first value after the code becomes argument0, so argument1 + argument0 is 'b' + 'a'.
    r = RunProgram("return execute_string('return argument1 + argument0', 'a', 'b');");
    EXPECT_EQ(r.text, "ba");
    r = RunProgram("return execute_string('return argument2 + 5', 1);");  // unused slots are 0
    EXPECT_DOUBLE_EQ(r.real, 5);
    // The inner program reads x as the outer one set it, and 3 * 2 gives 6.
    r = RunProgram("x = 3; return execute_string('return x * 2');");  // same self
    EXPECT_DOUBLE_EQ(r.real, 6);
    ResetScriptState();
}

TEST(ExecuteString, CompileErrorIsShownAndGivesZero)
{
    ResetScriptState();
    // The text is compiled only when the call runs, so the outer program compiles without an error
    // and goes on to 0 + 1.
    ScriptRun r = RunProgram("return execute_string('a = ') + 1;");
    ASSERT_TRUE(r.compiled) << r.error;
    EXPECT_DOUBLE_EQ(r.real, 1);
    EXPECT_NE(r.output.find("COMPILATION ERROR in string to be executed\nError in code at line 1:"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Unexpected symbol in expression."), std::string::npos);
}

// The name of the block that calls it.
void F_TestBlockName(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Outside a running block, or in one without a name, the result is an empty text instead of a
    // read through null.
    result.SetString(g_ScriptEngine.vm.g_pCurrentExec && g_ScriptEngine.vm.g_pCurrentExec->name
                         ? g_ScriptEngine.vm.g_pCurrentExec->name
                         : "");
}

TEST(ExecuteString, EveryCallCompilesAFreshNumberedBlock)
{
    ResetScriptState();
    static bool registered = false;
    if (!registered) {
        Function_Add("test_block_name", F_TestBlockName, 0);
        registered = true;
    }
    ScriptRun first = RunProgram("return execute_string('return test_block_name()');");
    ScriptRun second = RunProgram("return execute_string('return test_block_name()');");
    ASSERT_EQ(first.text.rfind("Execute.", 0), 0u) << first.text;
    // "Execute." has eight characters, so the number starts at index 8. The fatal check above
    // comes first because std::stoi throws when it finds no digits.
    int n = std::stoi(first.text.substr(8));
    // The same text is compiled again and takes the next number, and compiling the outer program
    // in between does not use one up.
    EXPECT_EQ(second.text, "Execute." + std::to_string(n + 1));
}

TEST(ExecuteString, RealTextIsAnEmptyProgram)
{
    ResetScriptState();
    // A real in place of the code counts as an empty text and not as an error, so both calls give
    // 0 and nothing is printed.
    ScriptRun r = RunProgram("return execute_string(5) + execute_string('');");
    ASSERT_TRUE(r.compiled);
    EXPECT_DOUBLE_EQ(r.real, 0);
    EXPECT_EQ(r.output, "");
}

TEST(ExecuteString, NestedCallsAndOutput)
{
    ResetScriptState();
    // The middle program gets 4 as argument0 and passes 4 + 1 to the innermost one, which returns
    // 5 * 2 = 10. Its own argument0 is read before the nested call replaces the slots.
    ScriptRun r = RunProgram("show_debug_message('outer'); return execute_string(\"show_debug_message('inner'); return "
                             "execute_string('return argument0 * 2', argument0 + 1)\", 4);");
    EXPECT_DOUBLE_EQ(r.real, 10);
    EXPECT_EQ(r.output, "outer\ninner\n");
}

class ExecuteFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetScriptState();
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/execute_file_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // A directory can be removed only when it is empty, so the files go first.
        for (const std::string& f : m_files) std::remove(f.c_str());
        std::remove(m_dir.c_str());
    }
    // Notes the path for TearDown and returns it in full for use in a script, where it stands
    // between single quotes.
    std::string Write(const char* name, const std::string& text)
    {
        std::string path = m_dir + "/" + name;
        // Binary mode keeps the line ends exactly as given. The temporary stream closes at the end
        // of the statement, so the data is written out before a script opens the file.
        std::ofstream(path, std::ios::binary) << text;
        m_files.push_back(path);
        return path;
    }
    std::string m_dir;
    std::vector<std::string> m_files;
};

TEST_F(ExecuteFileTest, RunsTheFileWithArguments)
{
    // With 20 and 2 the first line gives 40 and the second 42.
    std::string path = Write("prog.txt", "a = argument0 * 2;\nreturn a + argument1;\n");
    ScriptRun r = RunProgram("return execute_file('" + path + "', 20, 2);");
    ASSERT_TRUE(r.compiled) << r.error;
    EXPECT_DOUBLE_EQ(r.real, 42);
}

TEST_F(ExecuteFileTest, ReadsLongFilesWhole)
{
    std::string text = "s = 0;\n";
    // Each line has 8 characters, so the loop adds 16,000. Text cut short would lose the return
    // and give a smaller sum.
    for (int i = 0; i < 2000; ++i) text += "s += 1;\n";  // far beyond 5,119 characters
    text += "return s;";
    std::string path = Write("long.txt", text);
    ScriptRun r = RunProgram("return execute_file('" + path + "');");
    EXPECT_DOUBLE_EQ(r.real, 2000);
}

TEST_F(ExecuteFileTest, ErrorsCountDoubledLineEnds)
{
    std::string path = Write("bad.txt", "a = 1;\nb = );\n");
    ScriptRun r = RunProgram("return execute_file('" + path + "') + 3;");
    EXPECT_DOUBLE_EQ(r.real, 3);
    EXPECT_NE(r.output.find("COMPILATION ERROR in file to be executed\nError in code at line 3:"), std::string::npos)
        << r.output;
}

TEST_F(ExecuteFileTest, MissingFileIsReported)
{
    ScriptRun r = RunProgram("return execute_file('" + m_dir + "/none.txt') + 1;");
    EXPECT_DOUBLE_EQ(r.real, 1);
    EXPECT_NE(r.output.find("Trying to execute non-existing file."), std::string::npos) << r.output;
}

// A plain name is looked up in the game's own areas: the save area's file
// first, the bundle's when the save area has none.
class ExecuteFileAreas : public FileAreaTest {};

TEST_F(ExecuteFileAreas, SaveAreaBeforeBundle)
{
    ResetScriptState();
    Put(m_game + "/prog.txt", "return 1;");
    EXPECT_DOUBLE_EQ(RunProgram("return execute_file('prog.txt');").real, 1);
    // The bundle's file is still there, so the 2 shows that the save area is preferred and that
    // the file is read again on this call.
    Put(SaveFolder() + "/prog.txt", "return 2;");
    EXPECT_DOUBLE_EQ(RunProgram("return execute_file('prog.txt');").real, 2);
    ScriptRun none = RunProgram("return execute_file('other.txt') + 5;");
    EXPECT_DOUBLE_EQ(none.real, 5);
    EXPECT_NE(none.output.find("Trying to execute non-existing file."), std::string::npos) << none.output;
}

TEST(ShowDebugMessage, PrintsTextAndNumbers)
{
    ResetScriptState();
    // A whole number prints without a fraction, any other here with two decimals, so 2.5 becomes
    // 2.50.
    EXPECT_EQ(RunProgram("show_debug_message('hello'); show_debug_message(3); show_debug_message(2.5);").output,
              "hello\n3\n2.50\n");
}

TEST(VariableBuiltins, GlobalByName)
{
    ResetScriptState();
    // The exists built-in gives 1 for a name that was not written before, so it does not tell
    // whether a value is there. A real or an empty text as name makes set do nothing and exists
    // and get return 0. An index of 32000 is out of range: the read gives 0, and the write leaves
    // the row's other cells at 0.
    const NumberCase cases[] = {
        {"variable_global_set('g1', 5); return global.g1;", 5},
        {"global.g2 = 7; return variable_global_get('g2');", 7},
        {"global.g3[4] = 2; return variable_global_array_get('g3', 4);", 2},
        {"global.g4[1, 2] = 3; return variable_global_array2_get('g4', 1, 2);", 3},
        {"variable_global_array_set('g5', 6, 8); return global.g5[6];", 8},
        {"variable_global_array2_set('g6', 2, 3, 9); return global.g6[2, 3];", 9},
        {"return variable_global_exists('never_written');", 1},
        {"return variable_global_array_get('g7', 32000);", 0},
        {"variable_global_array2_set('g8', 1, 32000, 5); return global.g8[1, 0];", 0},
        {"variable_global_set(3, 5); return variable_global_exists(3) + variable_global_get(3);", 0},
        {"variable_global_set('', 5); return variable_global_exists('');", 0},
    };
    CheckNumbers(cases);
    // Run once more on its own because CheckNumbers looks at values and not at the printed
    // message.
    EXPECT_NE(RunProgram("variable_global_array_get('g7', 32000);").output.find("Array index >= 32000"),
              std::string::npos);
    ScriptRun s = RunProgram("variable_global_set('gs', 'text'); return variable_global_get('gs');");
    EXPECT_EQ(s.text, "text");
}

bool ReadOnlyGetter(CInstance*, int, RValue* out)
{
    out->SetReal(77);
    return true;
}

TEST(VariableBuiltins, LocalByName)
{
    ResetScriptState();
    static bool registered = false;
    if (!registered) {
        // There is a getter but no setter, so the assignment in the table below must leave the
        // value at 77.
        Variable_BuiltIn_Add("test_readonly", ReadOnlyGetter, nullptr, false);
        registered = true;
    }
    // In the last row the 3 goes into the variable declared with var, which the by-name built-ins
    // do not see. Exists gives 1 and get gives 0, hence a sum of 1 and not 4.
    const NumberCase cases[] = {
        {"variable_local_set('v1', 5); return v1;", 5},
        {"v2 = 7; return variable_local_get('v2');", 7},
        {"v3[4] = 2; return variable_local_array_get('v3', 4);", 2},
        {"v4[1, 2] = 3; return variable_local_array2_get('v4', 1, 2);", 3},
        {"variable_local_array_set('v5', 6, 8); return v5[6];", 8},
        {"variable_local_array2_set('v6', 2, 3, 9); return v6[2, 3];", 9},
        {"return variable_local_get('test_readonly');", 77},
        {"variable_local_set('test_readonly', 5); return variable_local_get('test_readonly');", 77},
        {"var v7; v7 = 3; return variable_local_exists('v7') + variable_local_get('v7');", 1},
    };
    CheckNumbers(cases);
}

}  // namespace
