// User constants: their value texts are compiled and run once when they are
// defined, and code compiled afterwards sees the values.
#include <gtest/gtest.h>

#include "script/constants.h"
#include "support/script_harness.h"

namespace {

struct Case {
    const char* name;
    const char* valueText;
    const char* use;  // an expression that reads the constant
    bool isString;
    double real;
    const char* text;
};

const Case kCases[] = {
    {"lead_const_sum", "2 * 21", "lead_const_sum", false, 42, ""},
    {"lead_const_text", "\"ab\" + \"c\"", "lead_const_text + \"d\"", true, 0, "abcd"},
    {"lead_const_builtin", "c_red", "lead_const_builtin", false, 255, ""},
    {"lead_const_call", "string_length(\"four\")", "lead_const_call", false, 4, ""},
    // A text that does not compile leaves the constant at 0.
    {"lead_const_bad", "1 +", "lead_const_bad", false, 0, ""},
};

TEST(ConstantEvaluation, ValueTextsAreCompiledAndRun)
{
    ScriptHarness_Init();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        int before = Code_Constant_EvaluationCount();
        ASSERT_TRUE(Code_Constant_Add(c.name, c.valueText));
        EXPECT_EQ(Code_Constant_EvaluationCount(), before + 1);
        ScriptRun r = RunExpression(c.use);
        ASSERT_TRUE(r.compiled) << r.error;
        EXPECT_EQ(r.isString, c.isString);
        if (c.isString)
            EXPECT_EQ(r.text, c.text);
        else
            EXPECT_EQ(r.real, c.real);
    }
}

}  // namespace
