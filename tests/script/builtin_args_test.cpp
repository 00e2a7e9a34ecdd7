// The argument conversion rules shared by every built-in binding.
#include <gtest/gtest.h>

#include "script/builtin_args.h"

TEST(BuiltinArgs, ConversionRules)
{
    struct {
        double in;
        int roundFloat;  // narrowed to single precision, halves to even
        int round;       // from the double, halves to even
        int trunc;
        bool flag;       // true at 0.5 and above
        bool flagAbove;  // true above 0.5
    } cases[] = {
        {2.5, 2, 2, 2, true, true},
        {3.5, 4, 4, 3, true, true},
        {-2.5, -2, -2, -2, false, false},
        {0.5, 0, 0, 0, true, false},
        {0.49999, 0, 0, 0, false, false},
        {1.4999999999, 2, 1, 1, true, true},
        {16777217.0, 16777216, 16777217, 16777217, true, true},
        {2.5000001, 2, 3, 2, true, true},
        {-1.9, -2, -2, -1, false, false},
        {3e9, INT32_MIN, INT32_MIN, INT32_MIN, true, true},
    };
    for (const auto& c : cases) {
        RValue v(c.in);
        EXPECT_EQ(Arg_RoundFloat(1, &v, 0), c.roundFloat) << c.in;
        EXPECT_EQ(Arg_Round(1, &v, 0), c.round) << c.in;
        EXPECT_EQ(Arg_Trunc(1, &v, 0), c.trunc) << c.in;
        EXPECT_EQ(Arg_Flag(1, &v, 0), c.flag) << c.in;
        EXPECT_EQ(Arg_FlagAbove(1, &v, 0), c.flagAbove) << c.in;
    }
}

TEST(BuiltinArgs, TextsKindsAndAbsentArguments)
{
    RValue args[3] = {RValue::String("t"), RValue(7), RValue()};
    args[2].SetStringRef(nullptr);  // a string without text
    EXPECT_EQ(Arg_Real(3, args, 0), 0) << "a string's number reads as 0";
    EXPECT_STREQ(Arg_Text(3, args, 0), "t");
    EXPECT_EQ(Arg_Text(3, args, 1), nullptr);
    EXPECT_TRUE(Arg_IsText(3, args, 2));
    EXPECT_EQ(Arg_Text(3, args, 2), nullptr);
    EXPECT_STREQ(Arg_StringText(3, args, 2), "") << "a string without text names the empty text";
    EXPECT_EQ(Arg_StringText(3, args, 1), nullptr) << "a real names no text";
    EXPECT_STREQ(Arg_TextOrEmpty(3, args, 1), "");

    // Game code is not held to the registered count: past argc everything reads as absent.
    EXPECT_EQ(Arg_Real(1, args, 1), 0);
    EXPECT_EQ(Arg_Round(1, args, 1), 0);
    EXPECT_FALSE(Arg_IsText(0, args, 0));
    EXPECT_EQ(Arg_Text(0, args, 0), nullptr);
    EXPECT_EQ(Arg_StringText(0, args, 0), nullptr);

    RValue result;
    Result_Bool(result, true);
    EXPECT_EQ(result.real, 1);
    args[0].Free();
}
