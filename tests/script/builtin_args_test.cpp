// The argument conversion rules shared by every built-in binding.
#include <gtest/gtest.h>

#include "script/builtin_args.h"

TEST(BuiltinArgs, ConversionRules)
{
    struct {
        double in;
        int asInt;        // narrowed to single precision, halves to even
        int asIntDouble;  // from the double, halves to even
        bool flag;
    } cases[] = {
        {2.5, 2, 2, true},
        {3.5, 4, 4, true},
        {-2.5, -2, -2, false},
        {0.5, 0, 0, true},
        {0.49999, 0, 0, false},
        {1.4999999999, 2, 1, true},
        {16777217.0, 16777216, 16777217, true},
        {2.5000001, 2, 3, true},
    };
    for (const auto& c : cases) {
        RValue v(c.in);
        EXPECT_EQ(Arg_Int(&v, 0), c.asInt) << c.in;
        EXPECT_EQ(Arg_IntDouble(&v, 0), c.asIntDouble) << c.in;
        EXPECT_EQ(Arg_Flag(&v, 0), c.flag) << c.in;
    }
    RValue args[2] = {RValue::String("t"), RValue(7)};
    EXPECT_EQ(Arg_Real(args, 0), 0) << "a string's number reads as 0";
    EXPECT_STREQ(Arg_Text(args, 0), "t");
    EXPECT_EQ(Arg_Text(args, 1), nullptr);
    RValue result;
    Result_Bool(result, true);
    EXPECT_EQ(result.real, 1);
    args[0].Free();
}
