// Name registries: built-in functions and variables in registration order,
// user-variable names, access by instance selector, globalvar flags and the
// argument slots.
#include <gtest/gtest.h>

#include <string>

#include "foundation/memory_manager.h"
#include "gamedata/resource_lookup.h"
#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "script/arguments.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "support/test_room.h"

namespace {

// Drives the engine's name tables through their public functions and checks the indexes, counts
// and error answers that come back. The two routines are told apart by address alone, while the
// getter returns a value built from its index and the setter turns down every write, so a test can
// see how a call was answered. The function and variable tables hang off the global
// g_ScriptEngine, which the fixture resets before and after each test. Positions are worked out
// from the current counts, not assumed to start at zero.
void F_First(RValue& result, CInstance*, CInstance*, int, RValue*) { result.SetReal(1); }

void F_Second(RValue& result, CInstance*, CInstance*, int, RValue*) { result.SetReal(2); }

bool GV_Fixed(CInstance*, int index, RValue* out)
{
    out->SetReal(100 + index);
    return true;
}

bool SV_Refuse(CInstance*, int, RValue*) { return false; }

// Each test starts from an engine with empty tables and leaves one behind (the
// script harness registers the built-ins again for the tests that follow).
class Registries : public testing::Test {
protected:
    void SetUp() override { ScriptEngine_Reset(); }
    void TearDown() override { ScriptEngine_Reset(); }
};

}  // namespace

TEST_F(Registries, FunctionTableGrowsAndKeepsEveryIndex)
{
    int base = g_ScriptEngine.functions.the_numb;
    // Argument counts cycle through -1 to 3 and the routine alternates, so a record that ended up
    // at another index would show. For i = 250 that is F_First with -1, for i = 499 F_Second with
    // 3.
    for (int i = 0; i < 501; ++i) {
        std::string name = "reg_fn_" + std::to_string(i);
        Function_Add(name.c_str(), i % 2 ? F_Second : F_First, i % 5 - 1);
    }
    EXPECT_EQ(g_ScriptEngine.functions.the_numb, base + 501);
    // Measures the block's allocated bytes, not the count: 501 new records must leave room for at
    // least 1000.
    EXPECT_GE(MemoryManager::GetSize(g_ScriptEngine.functions.the_functions),
              static_cast<int>(sizeof(RFunction)) * 1000);
    for (int i : {0, 1, 250, 499, 500}) {
        std::string name = "reg_fn_" + std::to_string(i);
        // None of the starting values here and below is a possible right answer, so an output the
        // call did not write fails its check.
        int index = -2;
        ASSERT_TRUE(Code_Function_Find(name.c_str(), &index));
        EXPECT_EQ(index, base + i);
        EXPECT_EQ(Function_GetArguments(index), i % 5 - 1);
        const char* got = nullptr;
        TRoutine routine = nullptr;
        int argc = -7;
        Code_Function_GET_the_function(index, &got, &routine, &argc);
        EXPECT_STREQ(got, name.c_str());
        EXPECT_EQ(routine, i % 2 ? F_Second : F_First);
    }
}

TEST_F(Registries, FunctionLookupCases)
{
    Function_Add("reg_twice", F_First, 1);
    Function_Add("reg_twice", F_Second, 2);
    int index = 0;
    ASSERT_TRUE(Code_Function_Find("reg_twice", &index));
    EXPECT_EQ(Function_GetArguments(index), 1) << "the first record of a name wins";
    EXPECT_FALSE(Code_Function_Find("REG_TWICE", &index)) << "names are case-sensitive";
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(Code_Function_Find("", &index));
    EXPECT_FALSE(Code_Function_Find(nullptr, &index));

    // -100 is the answer for -5 and for the_numb, one past the last record. It cannot be confused
    // with -1, which is also a count a function may be registered with.
    struct {
        int index;
        int expected;
    } counts[] = {{150000, -1}, {100000, -1}, {499999, -1}, {-5, -100}, {g_ScriptEngine.functions.the_numb, -100}};
    for (const auto& c : counts) EXPECT_EQ(Function_GetArguments(c.index), c.expected) << c.index;

    const char* name = "untouched";
    TRoutine routine = nullptr;
    int argc = 77;
    Code_Function_GET_the_function(g_ScriptEngine.functions.the_numb, &name, &routine, &argc);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(argc, 77);
}

TEST_F(Registries, ScriptsThenExtensionsThenBuiltins)
{
    Function_Add("reg_shadowed", F_First, 2);
    Function_Add("reg_ext_shadowed", F_First, 2);
    // The two functions just added hold the last two positions: with N records before, they sit at
    // N and N + 1, and the_numb is N + 2.
    int builtin = g_ScriptEngine.functions.the_numb - 2;
    MinimalScript_Add("reg_script0");
    MinimalScript_Add("reg_shadowed");
    MinimalExtension_Add("reg_ext_shadowed", 3);
    MinimalExtension_Add("reg_shadowed", 4);
    int index = 0;
    ASSERT_TRUE(Code_Function_Find("reg_shadowed", &index));
    EXPECT_EQ(index, CALLABLE_SCRIPT_BASE + 1) << "a script shadows extensions and built-ins";
    ASSERT_TRUE(Code_Function_Find("reg_ext_shadowed", &index));
    EXPECT_EQ(index, CALLABLE_EXTENSION_BASE + 0) << "an extension function shadows a built-in";
    EXPECT_EQ(Function_GetArguments(CALLABLE_EXTENSION_BASE), 3) << "asks the extension for function 0";
    EXPECT_EQ(Function_GetArguments(CALLABLE_SCRIPT_BASE + 1), -1);
    // Shadowing affects lookup by name only; asking by index still reaches the hidden built-in and
    // its count of 2.
    EXPECT_EQ(Function_GetArguments(builtin), 2);
    MinimalScript_Clear();
    MinimalExtension_Clear();
    // With scripts and extensions cleared, the same name must fall through to the built-in again.
    ASSERT_TRUE(Code_Function_Find("reg_shadowed", &index));
    EXPECT_EQ(index, builtin);
}

TEST_F(Registries, BuiltinVariablesStopAt500)
{
    int base = g_ScriptEngine.variables.builtin_numb;
    // Starting at the current count makes the number in each name equal its slot, which is why
    // reg_var_499 must be found at 499.
    for (int i = base; i < MAX_BUILTIN_VARIABLES; ++i) {
        std::string name = "reg_var_" + std::to_string(i);
        Variable_BuiltIn_Add(name.c_str(), GV_Fixed, SV_Refuse, i % 2 == 0);
    }
    EXPECT_EQ(g_ScriptEngine.variables.builtin_numb, MAX_BUILTIN_VARIABLES);
    testing::internal::CaptureStdout();
    Variable_BuiltIn_Add("reg_var_overflow", GV_Fixed, nullptr, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "INTERNAL ERROR: Adding too many variables\n");
    EXPECT_EQ(g_ScriptEngine.variables.builtin_numb, MAX_BUILTIN_VARIABLES);
    EXPECT_EQ(Variable_BuiltIn_Find("reg_var_overflow"), -1);
    EXPECT_EQ(Variable_BuiltIn_Find("reg_var_499"), 499);
    EXPECT_STREQ(Variable_BuiltIn_Find_Name(499), "reg_var_499");
    EXPECT_STREQ(Variable_BuiltIn_Find_Name(500), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_BuiltIn_Find_Name(-1), "<unknown built-in variable>");
}

TEST_F(Registries, VariableNamesAndIds)
{
    int slot = g_ScriptEngine.variables.builtin_numb;
    Variable_BuiltIn_Add("reg_builtin_x", GV_Fixed, SV_Refuse, false);
    int known = g_ScriptEngine.variables.VarNumb;
    EXPECT_EQ(Code_Variable_Find("reg_builtin_x"), slot);
    EXPECT_EQ(g_ScriptEngine.variables.VarNumb, known) << "a built-in name adds no user variable";
    // A new name gets the next id: with 3 names known it becomes USER_VARIABLE_BASE + 3 and
    // VarNumb goes to 4.
    int id = Code_Variable_Find("reg_new_name");
    EXPECT_EQ(id, USER_VARIABLE_BASE + known);
    EXPECT_EQ(Code_Variable_Find("reg_new_name"), id);
    // This lookup must not register the name; the count checked next has grown by one only, from
    // reg_new_name.
    EXPECT_EQ(Variable_FindNameNoAlloc("reg_never_seen"), -1);
    EXPECT_EQ(g_ScriptEngine.variables.VarNumb, known + 1);
    EXPECT_STREQ(Code_Variable_Find_Name(id), "reg_new_name");
    EXPECT_STREQ(Code_Variable_Find_Name(slot), "reg_builtin_x");
    EXPECT_STREQ(Variable_GetName(USER_VARIABLE_BASE + g_ScriptEngine.variables.VarNumb), "<unknown variable>");
}

TEST_F(Registries, DirectAccessUsesGettersSettersAndLists)
{
    int slot = g_ScriptEngine.variables.builtin_numb;
    Variable_BuiltIn_Add("reg_readonly", GV_Fixed, SV_Refuse, false);
    Variable_BuiltIn_Add("reg_writable", GV_Fixed, SV_Refuse, true);
    CInstance inst(0, 0, 100001, 0, false);
    RValue out;
    EXPECT_TRUE(Variable_GetValue_Direct(&inst, slot, 3, &out));
    // The getter returns 100 plus the array index, so 103 proves that index 3 was passed through.
    EXPECT_EQ(out.real, 103);
    RValue v(5);
    // Both writes fail, but for different reasons: the first variable is registered as not
    // writable, the second is writable and its setter returns false.
    EXPECT_FALSE(Variable_SetValue_Direct(&inst, slot, 0, &v)) << "read-only";
    EXPECT_FALSE(Variable_SetValue_Direct(&inst, slot + 1, 0, &v)) << "the setter's answer";
    int user = Variable_FindName("reg_direct_user");
    EXPECT_TRUE(Variable_SetValue_Direct(&inst, user, 0, &v));
    EXPECT_TRUE(Variable_GetValue_Direct(&inst, user, 0, &out));
    EXPECT_EQ(out.real, 5);
}

TEST_F(Registries, AccessBySelector)
{
    MinimalResource_Clear();
    // Objects get indexes in the order added, so obj_a is 0, obj_empty is 1 and 7 names nothing.
    MinimalResource_Add(eMinimalResource::Object, "obj_a");
    MinimalResource_Add(eMinimalResource::Object, "obj_empty");
    int var = Variable_FindName("reg_selector_var");
    TestRoom room(100010);
    CInstance& gone = *room.Add(0);  // 100010, first in the lists
    room.Add(0);                     // 100011
    CInstance& second = *room.Add(0);
    gone.i_marked = true;

    RValue v(1), out;
    // A write through an instance id that does not exist succeeds silently; the read fails.
    EXPECT_TRUE(Variable_SetValue(100099, var, 0, &v));
    EXPECT_FALSE(Variable_GetValue(100099, var, 0, &out));
    EXPECT_TRUE(Variable_SetValue(100010, var, 0, &v)) << "a marked instance is skipped";
    EXPECT_FALSE(gone.m_variables.Exists(var));
    // An object without instances takes the write and stores nothing.
    EXPECT_TRUE(Variable_SetValue(1, var, 0, &v));
    EXPECT_FALSE(Variable_GetValue(1, var, 0, &out));
    EXPECT_TRUE(Variable_SetValue(7, var, 0, &v)) << "no such object";
    EXPECT_FALSE(Variable_GetValue(7, var, 0, &out));
    // An object index writes every instance and reads the first addressable one.
    RValue two(2), three(3);
    EXPECT_TRUE(Variable_SetValue(0, var, 0, &two));
    // Changing only 100012 gives the two usable instances different values, 2 and 3, so the reads
    // below reveal which one answered: 100010 is passed over and 100011 supplies the 2.
    second.m_variables.SetVar(var, 0, &three);
    EXPECT_TRUE(Variable_GetValue(0, var, 0, &out));
    EXPECT_EQ(out.real, 2);
    EXPECT_TRUE(Variable_GetValue(INSTANCE_ALL, var, 0, &out));
    EXPECT_EQ(out.real, 2);
    EXPECT_TRUE(Variable_GetValue(100012, var, 0, &out));
    EXPECT_EQ(out.real, 3);
    second.i_deactivated = true;
    EXPECT_TRUE(Variable_GetValue(100012, var, 0, &out)) << "a deactivated instance is read by id";
    // Unlike a missing instance or object, these negative selectors fail on a write too.
    EXPECT_FALSE(Variable_SetValue(-4, var, 0, &v));
    EXPECT_FALSE(Variable_GetValue(-8, var, 0, &out));

    MinimalResource_Clear();
}

TEST_F(Registries, GlobalvarFlagsGrowByThousands)
{
    Variable_Global_Init();
    EXPECT_EQ(g_ScriptEngine.variables.globdecl.length, 10000);
    Variable_Global_Declare(USER_VARIABLE_BASE + 12345);
    // Offset 12345 needs a length above 12345, and the next full thousand is 13000.
    EXPECT_EQ(g_ScriptEngine.variables.globdecl.length, 13000);
    EXPECT_TRUE(Variable_Global_Declared(USER_VARIABLE_BASE + 12345));
    EXPECT_FALSE(Variable_Global_Declared(USER_VARIABLE_BASE + 12344));
    // Offset 20000 lies beyond the 13000 flags, so the query has to check the length before
    // reading. The length compared further down shows that asking did not grow the array.
    EXPECT_FALSE(Variable_Global_Declared(USER_VARIABLE_BASE + 20000));
    EXPECT_TRUE(g_ScriptEngine.variables.Variable_Global->Exists(USER_VARIABLE_BASE + 12345));
    Variable_Global_Declare(5);  // built-in ids are never global
    EXPECT_EQ(g_ScriptEngine.variables.globdecl.length, 13000);
    Variable_Global_Init();
}

TEST_F(Registries, ArgumentSlotsCopyTheirTexts)
{
    Code_Main_SET_Argument(0, VALUE_STRING, 0, "first");
    Code_Main_SET_Argument(0, VALUE_STRING, 0, "second, longer");
    // The pointer must start as null or hold a text from an earlier call, because the getter
    // releases the caller's old text.
    char* text = nullptr;
    int kind = -1;
    double real = -1;
    Code_Main_GET_Argument(0, &kind, &real, &text);
    EXPECT_EQ(kind, VALUE_STRING);
    EXPECT_STREQ(text, "second, longer");
    Code_Main_SET_Argument(0, VALUE_REAL, 4.25, nullptr);
    Code_Main_GET_Argument(0, &kind, &real, &text);
    EXPECT_EQ(kind, VALUE_REAL);
    EXPECT_EQ(real, 4.25);
    EXPECT_EQ(text, nullptr) << "an absent text frees the caller's";
    Code_Main_SET_Argument(16, VALUE_REAL, 9, nullptr);  // ignored
    Code_Main_SET_Argument_Relative(1);
    EXPECT_TRUE(Code_Main_GET_Argument_Relative());
    // The flag is not a plain non-zero test: 1 turns it on, 2 reads back as off.
    Code_Main_SET_Argument_Relative(2);
    EXPECT_FALSE(Code_Main_GET_Argument_Relative());
    FINALIZE_Code_Main();
}
