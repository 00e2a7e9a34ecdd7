// The maths built-ins: rounding, single-precision functions and snapping,
// aggregates, geometry, the errors they report, and the random functions
// against an independent model of the generator.
#include "textmath_call.h"
#include "well512_model.h"

#include "foundation/random.h"
#include "script/engine_state.h"
#include "script/vm.h"

#include <cstdint>
#include <limits>

using namespace textmath;

namespace {

// NaN is unequal even to itself, so ExpectReals tests for it with isnan instead of comparing
// values.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class Maths : public BuiltinTest {};

// Ties go to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. A result that does
// not fit 32 signed bits becomes -2147483648, as does NaN. 2147483647.6 is such a case, because it
// rounds to 2147483648, one past the largest value.
TEST_F(Maths, RoundingGivesThirtyTwoBitIntegers)
{
    // The sign of NaN is -1 and not 0, and frac keeps the sign of its argument, so -2.75 gives
    // -0.75.
    ExpectReals({
        {"round", {0.5}, 0},
        {"round", {1.5}, 2},
        {"round", {2.5}, 2},
        {"round", {3.5}, 4},
        {"round", {-0.5}, 0},
        {"round", {-2.5}, -2},
        {"round", {2147483647.0}, 2147483647.0},
        {"round", {3e9}, -2147483648.0},
        {"round", {-3e9}, -2147483648.0},
        {"round", {2147483647.6}, -2147483648.0},
        {"round", {kNaN}, -2147483648.0},
        {"floor", {-0.5}, -1},
        {"floor", {2.9}, 2},
        {"floor", {3e9}, -2147483648.0},
        {"ceil", {2.0000001}, 3},
        {"ceil", {-2.5}, -2},
        {"sign", {-0.0}, 0},
        {"sign", {kNaN}, -1},
        {"sign", {-4}, -1},
        {"sign", {0.1}, 1},
        {"frac", {-2.75}, -0.75},
        {"frac", {3.25}, 0.25},
    });
}

// Arguments are narrowed to float first: 16777217 is 2^24 + 1, which a float cannot hold, so abs
// gives 16777216. Tiny results are snapped to zero, which is why sin of pi is exactly 0. The limit
// lies between the sin cases 0.000009, which gives 0, and 0.00001, which survives as its float
// value.
TEST_F(Maths, SinglePrecisionSetAndSnapping)
{
    // The arcsin argument 1.00000005 is nearer to 1 than to the next float above it, so it narrows
    // to exactly 1 and is accepted. Normalising a zero vector gives NaN and not 0.
    ExpectReals({
        {"abs", {16777217.0}, 16777216.0},
        {"abs", {-0.1}, static_cast<double>(0.1f)},
        {"sin", {3.141592653589793}, 0},
        {"sin", {0.000009}, 0},
        {"sin", {0.00001}, 9.999999747378752e-06},
        {"sin", {0.5}, static_cast<double>(std::sin(0.5f))},
        {"cos", {0}, 1},
        {"cos", {1.5707963267948966}, 0},
        {"tan", {0}, 0},
        {"arcsin", {1.00000005}, 1.5707963705062866},
        {"arccos", {1}, 0},
        {"arctan", {1}, static_cast<double>(std::atan(1.0f))},
        {"arctan2", {1, 0}, 1.5707963705062866},
        {"arctan2", {0, 1}, 0},
        {"degtorad", {180}, 3.1415927410125732},
        {"radtodeg", {3.1415927410125732}, 180},
        {"point_distance", {0, 0, 3, 4}, 5},
        {"point_distance", {0.1, 0, 0, 0}, static_cast<double>(0.1f)},
        {"point_distance_3d", {0, 0, 0, 1, 2, 2}, 3},
        {"dot_product_normalised", {1, 0, 0, 1}, 0},
        {"dot_product_normalised", {1, 0, 2, 0}, 1},
        {"dot_product_normalised", {0, 0, 1, 0}, kNaN},
        {"dot_product_3d_normalised", {0, 0, 2, 0, 0, 5}, 1},
    });
}

// The value comes before the base in logn, so {8, 2} is 3. A string value without text still
// counts as a string for is_string.
TEST_F(Maths, DoublePrecisionFunctions)
{
    ExpectReals({
        {"sqrt", {16}, 4},
        {"sqrt", {-1}, kNaN},
        {"sqr", {-3}, 9},
        {"exp", {0}, 1},
        {"ln", {1}, 0},
        {"log2", {8}, 3},
        {"log10", {1000}, 3},
        {"logn", {8, 2}, 3},
        {"power", {2, 10}, 1024},
        {"dot_product", {1, 2, 3, 4}, 11},
        {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
        {"is_real", {1}, 1},
        {"is_real", {"1"}, 0},
        {"is_string", {"a"}, 1},
        {"is_string", {Arg::None()}, 1},
        {"is_string", {2}, 0},
    });
}

// Comparisons with NaN are false, so the value that came first stays: min of {5, NaN} is 5 and max
// of {NaN, 5} is NaN. With an even count, median takes the upper of the two middle values and no
// average, so {1, 2, 3, 4} gives 3.
TEST_F(Maths, AggregatesClampAndLerp)
{
    // When the bounds of clamp are reversed the last argument wins, so {5, 10, 0} gives 0. Empty
    // lists give 0, and so does lerp without its third argument.
    ExpectReals({
        {"min", {}, 0},
        {"max", {}, 0},
        {"min", {2, 1, 1}, 1},
        {"min", {5, kNaN}, 5},
        {"max", {kNaN, 5}, kNaN},
        {"max", {1, 7, 3}, 7},
        {"min3", {3, -1, 2}, -1},
        {"max3", {3, -1, 2}, 3},
        {"mean", {}, 0},
        {"mean", {1, 2, 3, 4}, 2.5},
        {"median", {}, 0},
        {"median", {5, 1, 3}, 3},
        {"median", {4, 1, 3, 2}, 3},
        {"median", {1, 2, 3, 4}, 3},
        {"median", {7}, 7},
        {"median", {2, 2, 1}, 2},
        {"clamp", {5, 10, 0}, 0},
        {"clamp", {5, 0, 10}, 5},
        {"clamp", {-1, 0, 10}, 0},
        {"lerp", {0, 10, 0.25}, 2.5},
        {"lerp", {0, 10}, 0},
    });
}

// The y axis points down, so a target at y -1 lies at 90 degrees and lengthdir_y for 90 degrees is
// negative. Two equal points have direction 0.
TEST_F(Maths, PointDirectionAndLengthDir)
{
    // Lengths just past a whole number drop back to it, with either sign: 2.00003 gives 2 and
    // -2.00003 gives -2. A length just short of one is kept, so 1.99997 is only narrowed to float.
    ExpectReals({
        {"point_direction", {0, 0, 0, 0}, 0},
        {"point_direction", {0, 0, 1, 0}, 0},
        {"point_direction", {0, 0, 0, -1}, 90},
        {"point_direction", {0, 0, -1, 0}, 180},
        {"point_direction", {0, 0, 0, 5}, 270},
        {"point_direction", {0, 0, 1, -1}, 45},
        {"point_direction", {0, 0, 1, 1}, 315},
        {"point_direction", {10, 10, 9, 11}, 225},
        {"lengthdir_x", {10, 0}, 10},
        {"lengthdir_x", {10, 90}, 0},
        {"lengthdir_y", {10, 90}, -10},
        {"lengthdir_x", {10, 180}, -10},
        {"lengthdir_y", {10, 270}, 10},
        {"lengthdir_x", {2.00003, 0}, 2},
        {"lengthdir_x", {-2.00003, 0}, -2},
        {"lengthdir_x", {1.99997, 0}, static_cast<double>(1.99997f)},
    });
}

TEST_F(Maths, ReportedErrors)
{
    // Unlike 1.00000005, this argument is still above 1 after narrowing to float, so it is out of
    // range. TakeError clears the error it returns, so it has to follow each failing call
    // directly.
    EXPECT_EQ(Real("arcsin", {1.0000002}), 0);
    EXPECT_NE(TakeError().find("Error in function arcsin()."), std::string::npos);
    EXPECT_EQ(Real("arcsin", {2}), 0);
    EXPECT_NE(TakeError().find("Error in function arcsin()."), std::string::npos);
    EXPECT_EQ(Real("arccos", {kNaN}), 0);
    EXPECT_NE(TakeError().find("Error in function arccos()."), std::string::npos);

    EXPECT_EQ(Real("min", {3, "a"}), 0);
    EXPECT_NE(TakeError().find("Error min(): illegal argument; strings not permitted"), std::string::npos);
    // The error raised by max3 names max(), not max3().
    EXPECT_EQ(Real("max3", {"a", 1, 2}), 0);
    EXPECT_NE(TakeError().find("Error max(): illegal argument; strings not permitted"), std::string::npos);

    EXPECT_EQ(Real("arcsin", {0.5}), static_cast<double>(std::asin(0.5f)));
    EXPECT_EQ(TakeError(), "");
}

TEST_F(Maths, MathSetEpsilon)
{
    // The epsilon is global interpreter state, so it is put back at the end. The checks in between
    // are EXPECTs, which do not leave the test early, so a failed one cannot skip the restore.
    double saved = g_ScriptEngine.vm.g_TSLMathEpsilon;
    Real("math_set_epsilon", {0});
    EXPECT_EQ(g_ScriptEngine.vm.g_TSLMathEpsilon, 0);
    Real("math_set_epsilon", {0.25});
    EXPECT_EQ(g_ScriptEngine.vm.g_TSLMathEpsilon, 0.25);
    EXPECT_EQ(TakeError(), "");

    // The upper end is excluded although 0 was accepted above, and the refused call leaves 0.25 in
    // place.
    Real("math_set_epsilon", {1});
    std::string error = TakeError();
    EXPECT_NE(error.find("FATAL "), std::string::npos);
    EXPECT_NE(error.find("math_set_epsilon :: value should be between 0 and 1"), std::string::npos);
    EXPECT_EQ(g_ScriptEngine.vm.g_TSLMathEpsilon, 0.25);

    // A text argument or a wrong number of arguments is ignored without an error, and the value
    // stays as it was.
    Real("math_set_epsilon", {"0.1"});
    Real("math_set_epsilon", {0.1, 0.2});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(g_ScriptEngine.vm.g_TSLMathEpsilon, 0.25);
    g_ScriptEngine.vm.g_TSLMathEpsilon = saved;
}

// The built-ins and the model each advance their own generator, so both must draw in the same
// order. Adding, removing or moving a call on one side alone puts every later comparison out of
// step.
TEST_F(Maths, SeededSequenceMatchesModel)
{
    for (int32_t seed : {0, 1, 12345, -7}) {
        Real("random_set_seed", {static_cast<double>(seed)});
        Well512Model model(seed);
        for (int round = 0; round < 20; ++round) {
            EXPECT_EQ(Real("random", {10}), model.Unit() * 10);
            // The ends may come in either order: for {5, -3} the lower end is -3 and the width is
            // 8.
            EXPECT_EQ(Real("random_range", {5, -3}), 8 * model.Unit() + -3);
            EXPECT_EQ(Real("irandom", {5}), static_cast<double>(model.Draw63() % 6));
            // A negative limit mirrors the range, so -3 draws one of four values from 0 down to
            // -3.
            EXPECT_EQ(Real("irandom", {-3}), -static_cast<double>(model.Draw63() % 4));
            EXPECT_EQ(Real("irandom", {2.7}), static_cast<double>(model.Draw63() % 3));
            EXPECT_EQ(Real("irandom_range", {3.7, 1.5}), 1 + static_cast<double>(model.Draw63() % 3));
            // Ends are truncated toward zero, so -2.5 becomes -2 and not -3. That leaves the four
            // values from -2 to 1.
            EXPECT_EQ(Real("irandom_range", {-2.5, 1}), -2 + static_cast<double>(model.Draw63() % 4));
            // The choose built-in is matched by one plain Next(), not by the Draw63() that the
            // irandom family uses.
            uint32_t pick = model.Next() % 3;
            EXPECT_EQ(Text("choose", {"a", "b", "c"}), std::string(1, static_cast<char>('a' + pick)));
        }
    }
}

TEST_F(Maths, SeedAndRanges)
{
    Real("random_set_seed", {-1});
    EXPECT_EQ(Real("random_get_seed"), 4294967295.0);
    Real("random_set_seed", {4294967298.9});  // low 32 bits of the truncated value
    EXPECT_EQ(Real("random_get_seed"), 2);

    // randomize returns the seed as a signed number while random_get_seed gives the same 32 bits
    // unsigned, so a returned -1 would read back as 4294967295. Hence the double cast below.
    double seed = Real("randomize");
    EXPECT_GE(seed, -2147483648.0);
    EXPECT_LE(seed, 2147483647.0);
    EXPECT_EQ(Real("random_get_seed"), static_cast<double>(static_cast<uint32_t>(static_cast<int32_t>(seed))));

    // The seed is now unpredictable, so only the ranges are checked. A random(-2) result may be 0
    // but must stay above -2.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(Real("irandom", {0}), 0);
        EXPECT_EQ(Real("irandom", {0.5}), 0);
        double r = Real("random", {-2});
        EXPECT_TRUE(r <= 0 && r > -2);
        double k = Real("irandom_range", {3, 1});
        EXPECT_TRUE(k == 1 || k == 2 || k == 3);
    }
    // Without arguments choose gives the real 0, and with one it hands that argument back with its
    // string type.
    EXPECT_EQ(Real("choose"), 0);
    Result a = Call("choose", {"a"});
    EXPECT_TRUE(a.IsString());
    EXPECT_EQ(a.text, "a");
}

TEST_F(Maths, RegistrationOrder)
{
    // This test looks names up directly and not through Call, so it must make sure itself that
    // registration has taken place.
    RegisterFamilies();
    int first = -1, last = -1, stringFirst = -1, stringLast = -1;
    ASSERT_TRUE(Code_Function_Find("is_real", &first));
    ASSERT_TRUE(Code_Function_Find("math_set_epsilon", &last));
    ASSERT_TRUE(Code_Function_Find("real", &stringFirst));
    ASSERT_TRUE(Code_Function_Find("string_count", &stringLast));
    // These offsets fix the order of registration: a function added, removed or moved between the
    // two names changes them. The ASSERTs above stop the test before an index of -1 could enter
    // the subtraction.
    EXPECT_EQ(last - first, 74);
    EXPECT_EQ(stringFirst - first, 41);
    EXPECT_EQ(stringLast - first, 64);
    // An argument count of -1 marks a function that takes a varying number, as min does with none,
    // two or three above.
    EXPECT_EQ(Function_GetArguments(first + 32), -1);  // min
    EXPECT_EQ(Function_GetArguments(first + 34), 3);   // min3
    EXPECT_EQ(Function_GetArguments(first + 65), 4);   // point_distance
}

}  // namespace
