// The maths built-ins and the maths family's registration table.
#include "library/maths_builtins.h"

#include "foundation/random.h"
#include "foundation/timing.h"
#include "library/string_builtins.h"
#include "script/builtin_args.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/rvalue.h"
#include "script/vm.h"

#include <cmath>
#include <cstdint>

namespace {

// Trigonometry results below this magnitude read as exactly 0.
constexpr float kTrigSnap = 0.00001f;
// lengthdir results within this of an integer (away from zero) read as it.
constexpr float kLengthDirSnap = 0.0001f;
// Angle conversions use pi rounded to single precision.
constexpr float kPiF = 3.14159265358979323846f;
// Widened from the float constant, not a double-precision pi, so degrees and radians convert with
// about 3.14159274; a more exact value here would change script results.
constexpr double kPi = static_cast<double>(kPiF);
constexpr double kLn2 = 0.6931471805599453;

// Hides rounding residue: the sine of kPiF is about -0.00000009 and reads as 0. A NaN fails the
// comparison and passes through unchanged.
float Snap(float r) { return std::fabs(r) < kTrigSnap ? 0.0f : r; }

// A 63-bit random number: the first draw gives the low 32 bits, the low 31
// bits of the second the high ones.
uint64_t Random63()
{
    // Two separate statements fix which draw fills which half; inside one expression the order of
    // the calls would be unspecified, and the same seed could give different numbers.
    uint64_t low = KVRandom();
    uint64_t high = KVRandom() & 0x7FFFFFFFu;
    return (high << 32) | low;
}

// (R mod |n|) x sign(n), in 64 bits without overflow for any n.
int64_t SignedRandomBelow(int64_t n)
{
    if (n == 0) return 0;
    // Negating after the cast to unsigned is defined even for the lowest 64-bit value, whose
    // magnitude 2^63 has no signed counterpart. With n = -5 and a random 13, the remainder is 3
    // and the result -3.
    uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    uint64_t r = Random63() % magnitude;
    return n < 0 ? static_cast<int64_t>(0 - r) : static_cast<int64_t>(r);
}

// Moving x one away from zero makes the exclusive bound inclusive: 5 becomes 6 and gives 0 to 5,
// while -3 becomes -4 and gives 0 down to -3.
double IRandom(double x) { return static_cast<double>(SignedRandomBelow(Trunc_Int64(x >= 0 ? x + 1 : x - 1))); }

double IRandomRange(double a, double b)
{
    double lo = std::fmin(a, b);
    // Counts the integers with both ends included, whichever end comes first: 2 and 5 give 4, so r
    // is 0 to 3 and the result 2 to 5.
    int64_t n = Trunc_Int64(std::fabs(b - a) + 1);
    // Keeps the modulo below from dividing by zero when the conversion of an extreme or NaN span
    // yields no positive count.
    if (n < 1) n = 1;
    uint64_t r = Random63() % static_cast<uint64_t>(n);
    return static_cast<double>(Trunc_Int64(lo)) + static_cast<double>(r);
}

// The ends may come in either order: for 10 and 4, a draw of 0.5 gives 6 * 0.5 + 4 = 7.
double RandomRange(double a, double b) { return std::fabs(b - a) * fKVRandom(1.0) + std::fmin(a, b); }

float PointDirection(float x1, float y1, float x2, float y2)
{
    float dx = x2 - x1;
    float dy = y2 - y1;
    // Vertical directions are answered with exact constants instead of going through atan2, and
    // two equal points give 0. A larger y means 270, because y grows downwards while angles turn
    // counter-clockwise.
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    float a = std::atan2(dy, dx) * 180.0f / kPiF;
    // atan2 gives -180 to 180 with y downwards, so the sign is flipped and brought into one turn:
    // dx 1, dy -1 gives -45 and returns 45; dx 1, dy 1 gives 45 and returns 315.
    return a <= 0.0f ? -a : 360.0f - a;
}

// Only values just beyond an integer, away from zero, snap to it.
float SnapLengthDir(float r)
{
    // Truncation goes towards zero, which makes the snap one-sided: 2.00005 becomes 2, but 1.99995
    // is compared with 1 and stays. Around zero both signs snap.
    float whole = std::trunc(r);
    return std::fabs(r - whole) < kLengthDirSnap ? whole : r;
}

float LengthDirX(float length, float direction) { return SnapLengthDir(length * std::cos(direction * kPiF / 180.0f)); }

// The negated pi turns the result upwards on a y axis that grows downwards: length 10 at direction
// 90 gives -10, in agreement with PointDirection.
float LengthDirY(float length, float direction) { return SnapLengthDir(length * std::sin(direction * -kPiF / 180.0f)); }

// The smallest (or largest) argument, the earliest on ties; a NaN never
// replaces the current result. Strings are refused.
void MinMax(RValue& result, int argc, RValue* args, bool smallest, const char* error)
{
    if (argc <= 0) return;
    // All arguments are checked before any is compared, so a refused call reports the error and
    // leaves the result as it was.
    for (int i = 0; i < argc; ++i) {
        if (Arg_IsText(argc, args, i)) {
            Error_Show_Action(error, false);
            return;
        }
    }
    // A NaN in first place stays to the end, since no later value compares as smaller or larger
    // than it.
    double best = Arg_Real(argc, args, 0);
    for (int i = 1; i < argc; ++i) {
        double v = Arg_Real(argc, args, i);
        if (smallest ? v < best : v > best) best = v;
    }
    Result_Real(result, best);
}

// Single-precision function of one argument, snapped.
template <float (*Fn)(float)>
void Trig1(RValue& result, int argc, RValue* args)
{
    Result_Real(result, Snap(Fn(Arg_Float(argc, args, 0))));
}

// These wrappers pick the single-precision overloads and give Trig1 and InverseTrig ordinary
// functions to take as template arguments.
float SinF(float x) { return std::sin(x); }
float CosF(float x) { return std::cos(x); }
float TanF(float x) { return std::tan(x); }
float AsinF(float x) { return std::asin(x); }
float AcosF(float x) { return std::acos(x); }
float AtanF(float x) { return std::atan(x); }

// arcsin and arccos accept only [-1, 1] after rounding to single precision.
template <float (*Fn)(float)>
void InverseTrig(RValue& result, int argc, RValue* args, const char* error)
{
    float x = Arg_Float(argc, args, 0);
    // Written as a negated range test so that a NaN is refused too. An input such as 1.00000001
    // has already been rounded to 1 and is accepted.
    if (!(x >= -1.0f && x <= 1.0f)) {
        Error_Show_Action(error, false);
        return;
    }
    Result_Real(result, Snap(Fn(x)));
}

// A built-in of one real argument x whose result is the expression.
#define REAL_FUNCTION(binding, expr)                                                                                   \
    BUILTIN(binding)                                                                                                   \
    {                                                                                                                  \
        double x = Arg_Real(argc, args, 0);                                                                            \
        Result_Real(result, expr);                                                                                     \
    }

// Each expression below sees the macro's local x. floor and ceil round first and then convert to
// 32 bits, so -1.5 floors to -2; frac keeps the sign, so -2.75 gives -0.75.
REAL_FUNCTION(F_Round, Round_Int32(x))
REAL_FUNCTION(F_Floor, Trunc_Int32(std::floor(x)))
REAL_FUNCTION(F_Ceil, Trunc_Int32(std::ceil(x)))
REAL_FUNCTION(F_Frac, x - std::trunc(x))
REAL_FUNCTION(F_Sqrt, std::sqrt(x))
REAL_FUNCTION(F_Sqr, x* x)
REAL_FUNCTION(F_Exp, std::exp(x))
REAL_FUNCTION(F_Ln, std::log(x))
REAL_FUNCTION(F_Log2, std::log(x) / kLn2)
REAL_FUNCTION(F_Log10, std::log10(x))
REAL_FUNCTION(F_DegToRad, KVTSL_degtorad(x))
REAL_FUNCTION(F_RadToDeg, x * 180.0 / kPi)

#undef REAL_FUNCTION

BUILTIN(F_Sin) { Trig1<SinF>(result, argc, args); }

BUILTIN(F_Cos) { Trig1<CosF>(result, argc, args); }

BUILTIN(F_Tan) { Trig1<TanF>(result, argc, args); }

BUILTIN(F_ArcTan) { Trig1<AtanF>(result, argc, args); }

BUILTIN(F_Power) { Result_Real(result, std::pow(Arg_Real(argc, args, 0), Arg_Real(argc, args, 1))); }

// The second argument is the base: 8 and 2 give about 3, with the rounding of a quotient of two
// logarithms.
BUILTIN(F_Logn) { Result_Real(result, std::log(Arg_Real(argc, args, 0)) / std::log(Arg_Real(argc, args, 1))); }

BUILTIN(F_IsReal) { Result_Real(result, argc > 0 && Arg_IsReal(argc, args, 0) ? 1.0 : 0.0); }

BUILTIN(F_IsString) { Result_Real(result, argc > 0 && Arg_IsText(argc, args, 0) ? 1.0 : 0.0); }

BUILTIN(F_Random) { Result_Real(result, KVTSL_random(Arg_Real(argc, args, 0))); }

BUILTIN(F_RandomRange) { Result_Real(result, RandomRange(Arg_Real(argc, args, 0), Arg_Real(argc, args, 1))); }

BUILTIN(F_IRandom) { Result_Real(result, IRandom(Arg_Real(argc, args, 0))); }

BUILTIN(F_IRandomRange) { Result_Real(result, IRandomRange(Arg_Real(argc, args, 0), Arg_Real(argc, args, 1))); }

// Only the low 32 bits of the seed count: 4294967297 seeds like 1, and -1 seeds like 4294967295.
BUILTIN(F_RandomSetSeed) { InitRandom(static_cast<int32_t>(static_cast<uint32_t>(Arg_Trunc64(argc, args, 0)))); }

BUILTIN(F_RandomGetSeed) { Result_Real(result, static_cast<double>(static_cast<uint32_t>(g_Random.g_nRandSeed))); }

BUILTIN(F_Randomize)
{
    uint64_t t = Timing_Time();
    uint32_t low = static_cast<uint32_t>(t);
    uint32_t high = static_cast<uint32_t>(t >> 32);
    // Adds the halves of the time with wrap-around, then mixes in the low half with its 16-bit
    // parts swapped: low 0x00010002 and high 3 give 0x00010005 ^ 0x00020001 = 0x00030004.
    uint32_t seed = (low + high) ^ ((low << 16) | (low >> 16));
    InitRandom(static_cast<int32_t>(seed));
    // Returned as signed, while random_get_seed reads the seed as unsigned; random_set_seed takes
    // either form, because both share the same low 32 bits.
    Result_Real(result, static_cast<double>(static_cast<int32_t>(seed)));
}

// Works in single precision, so 16777217 comes back as 16777216; kvfabs keeps the full double.
BUILTIN(F_Abs) { Result_Real(result, std::fabs(Arg_Float(argc, args, 0))); }

BUILTIN(F_Sign) { Result_Real(result, KVTSL_sign(Arg_Real(argc, args, 0))); }

BUILTIN(F_ArcSin) { InverseTrig<AsinF>(result, argc, args, "Error in function arcsin()."); }

BUILTIN(F_ArcCos) { InverseTrig<AcosF>(result, argc, args, "Error in function arccos()."); }

// The vertical component comes first, as in std::atan2, and the angle is in radians.
BUILTIN(F_ArcTan2) { Result_Real(result, Snap(std::atan2(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1)))); }

BUILTIN(F_Min) { MinMax(result, argc, args, true, "Error min(): illegal argument; strings not permitted"); }

BUILTIN(F_Max) { MinMax(result, argc, args, false, "Error max(): illegal argument; strings not permitted"); }

BUILTIN(F_Mean)
{
    if (argc <= 0) return;
    double sum = 0.0;
    for (int i = 0; i < argc; ++i) sum += Arg_Real(argc, args, i);
    Result_Real(result, sum / argc);
}

// Element n / 2 of the ascending order built by repeatedly taking the
// smallest remaining value (the earliest of equals first): the middle of an
// odd count, the upper middle of an even one.
BUILTIN(F_Median)
{
    if (argc <= 0) return;
    const int wanted = argc / 2;
    // Which arguments are taken already; the values stay in the arguments.
    bool smallTaken[64] = {};
    // Up to 64 arguments need no allocation. Both arrays start all false, and the comparison with
    // smallTaken after the loop decides whether there is anything to delete.
    bool* taken = argc <= 64 ? smallTaken : new bool[argc]();
    double chosen = 0.0;
    // Each pass takes one value, and wanted is below argc, so a free argument is always left to
    // pick. For 5, 1, 3 wanted is 1: the passes take 1, then 3, and 3 is the median.
    for (int k = 0; k <= wanted; ++k) {
        int pick = -1;
        for (int i = 0; i < argc; ++i) {
            if (taken[i]) continue;
            if (pick < 0 || Arg_Real(argc, args, i) < Arg_Real(argc, args, pick)) pick = i;
        }
        taken[pick] = true;
        chosen = Arg_Real(argc, args, pick);
    }
    if (taken != smallTaken) delete[] taken;
    Result_Real(result, chosen);
}

BUILTIN(F_Choose)
{
    if (argc <= 0) return;
    uint32_t i = KVRandom(argc);
    // Holds the index on the last argument should the draw ever reach argc, so args[i] stays
    // inside the array.
    if (i > static_cast<uint32_t>(argc - 1)) i = static_cast<uint32_t>(argc - 1);
    result.CopyFrom(args[i]);
}

BUILTIN(F_Clamp)
{
    if (argc < 3) return;
    double r = Arg_Real(argc, args, 0);
    double lo = Arg_Real(argc, args, 1);
    double hi = Arg_Real(argc, args, 2);
    // The upper limit is applied last and wins when the limits are swapped: 5 with limits 10 and 1
    // becomes 10, then 1.
    if (r < lo) r = lo;
    if (r > hi) r = hi;
    Result_Real(result, r);
}

BUILTIN(F_Lerp)
{
    if (argc != 3) return;
    double a = Arg_Real(argc, args, 0);
    double b = Arg_Real(argc, args, 1);
    // The amount is not limited to 0 to 1: from 10 to 20, 0.25 gives 12.5 and 1.5 gives 25.
    Result_Real(result, a + (b - a) * Arg_Real(argc, args, 2));
}

BUILTIN(F_PointDistance)
{
    float dx = Arg_Float(argc, args, 2) - Arg_Float(argc, args, 0);
    float dy = Arg_Float(argc, args, 3) - Arg_Float(argc, args, 1);
    Result_Real(result, std::sqrt(dx * dx + dy * dy));
}

BUILTIN(F_PointDistance_3D)
{
    // The arguments are two whole points in turn, x, y, z and then x, y, z, so matching
    // coordinates lie three apart.
    float dx = Arg_Float(argc, args, 3) - Arg_Float(argc, args, 0);
    float dy = Arg_Float(argc, args, 4) - Arg_Float(argc, args, 1);
    float dz = Arg_Float(argc, args, 5) - Arg_Float(argc, args, 2);
    Result_Real(result, std::sqrt(dz * dz + dx * dx + dy * dy));
}

BUILTIN(F_PointDirection)
{
    // Goes through the entry that compiled scripts call, so both kinds of script get the same
    // angle.
    Result_Real(result, KVTSL_point_direction(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1),
                                              Arg_Float(argc, args, 2), Arg_Float(argc, args, 3)));
}

BUILTIN(F_LengthDirX) { Result_Real(result, LengthDirX(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1))); }

BUILTIN(F_LengthDirY) { Result_Real(result, LengthDirY(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1))); }

BUILTIN(F_DotProduct)
{
    double x1 = Arg_Real(argc, args, 0), y1 = Arg_Real(argc, args, 1);
    double x2 = Arg_Real(argc, args, 2), y2 = Arg_Real(argc, args, 3);
    Result_Real(result, x1 * x2 + y1 * y2);
}

BUILTIN(F_DotProduct_3D)
{
    double x1 = Arg_Real(argc, args, 0), y1 = Arg_Real(argc, args, 1), z1 = Arg_Real(argc, args, 2);
    double x2 = Arg_Real(argc, args, 3), y2 = Arg_Real(argc, args, 4), z2 = Arg_Real(argc, args, 5);
    // The grouping of the sum affects the last bits of the result; keep it when editing.
    Result_Real(result, z1 * z2 + (x1 * x2 + y1 * y2));
}

BUILTIN(F_DotProduct_Normalised)
{
    float x1 = Arg_Float(argc, args, 0), y1 = Arg_Float(argc, args, 1);
    float x2 = Arg_Float(argc, args, 2), y2 = Arg_Float(argc, args, 3);
    float dot = x1 * x2 + y1 * y2;
    // Dividing by both lengths leaves the cosine of the angle between the vectors: (1, 0) and (1,
    // 1) give about 0.7071. Unlike dot_product, this works in single precision.
    Result_Real(result, dot / (std::sqrt(x1 * x1 + y1 * y1) * std::sqrt(x2 * x2 + y2 * y2)));
}

BUILTIN(F_DotProduct_3D_Normalised)
{
    float x1 = Arg_Float(argc, args, 0), y1 = Arg_Float(argc, args, 1), z1 = Arg_Float(argc, args, 2);
    float x2 = Arg_Float(argc, args, 3), y2 = Arg_Float(argc, args, 4), z2 = Arg_Float(argc, args, 5);
    float dot = z1 * z2 + x1 * x2 + y1 * y2;
    float n1 = std::sqrt(z1 * z1 + x1 * x1 + y1 * y1);
    float n2 = std::sqrt(z2 * z2 + x2 * x2 + y2 * y2);
    Result_Real(result, dot / (n1 * n2));
}

BUILTIN(F_MathSetEpsilon)
{
    if (argc != 1 || Arg_IsText(argc, args, 0)) return;
    double e = Arg_Real(argc, args, 0);
    // The negated test also refuses a NaN; 0 is allowed and 1 is not. A refused value leaves the
    // current epsilon in place.
    if (!(e >= 0.0 && e < 1.0)) {
        Error_Show_Action("math_set_epsilon :: value should be between 0 and 1", true);
        return;
    }
    g_ScriptEngine.vm.g_TSLMathEpsilon = e;
}

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kMathsHead[] = {
    {"is_real", F_IsReal, 1},
    {"is_string", F_IsString, 1},
    {"random", F_Random, 1},
    {"random_range", F_RandomRange, 2},
    {"irandom", F_IRandom, 1},
    {"irandom_range", F_IRandomRange, 2},
    {"random_set_seed", F_RandomSetSeed, 1},
    {"random_get_seed", F_RandomGetSeed, 0},
    {"randomize", F_Randomize, 0},
    {"abs", F_Abs, 1},
    {"round", F_Round, 1},
    {"floor", F_Floor, 1},
    {"ceil", F_Ceil, 1},
    {"sign", F_Sign, 1},
    {"frac", F_Frac, 1},
    {"sqrt", F_Sqrt, 1},
    {"sqr", F_Sqr, 1},
    {"exp", F_Exp, 1},
    {"ln", F_Ln, 1},
    {"log2", F_Log2, 1},
    {"log10", F_Log10, 1},
    {"sin", F_Sin, 1},
    {"cos", F_Cos, 1},
    {"tan", F_Tan, 1},
    {"arcsin", F_ArcSin, 1},
    {"arccos", F_ArcCos, 1},
    {"arctan", F_ArcTan, 1},
    {"arctan2", F_ArcTan2, 2},
    {"degtorad", F_DegToRad, 1},
    {"radtodeg", F_RadToDeg, 1},
    {"power", F_Power, 2},
    {"logn", F_Logn, 2},
    {"min", F_Min, -1},
    {"max", F_Max, -1},
    {"min3", F_Min, 3},
    {"max3", F_Max, 3},
    {"mean", F_Mean, -1},
    {"median", F_Median, -1},
    {"choose", F_Choose, -1},
    {"clamp", F_Clamp, 3},
    {"lerp", F_Lerp, 3},
};

// Kept apart from the head table because the string built-ins take the indexes between the two; an
// entry moved from one table to the other would shift them.
const FunctionEntry kMathsTail[] = {
    {"point_distance", F_PointDistance, 4},
    {"point_direction", F_PointDirection, 4},
    {"lengthdir_x", F_LengthDirX, 2},
    {"lengthdir_y", F_LengthDirY, 2},
    {"point_distance_3d", F_PointDistance_3D, 6},
    {"dot_product", F_DotProduct, 4},
    {"dot_product_normalised", F_DotProduct_Normalised, 4},
    {"dot_product_3d", F_DotProduct_3D, 6},
    {"dot_product_3d_normalised", F_DotProduct_3D_Normalised, 6},
    {"math_set_epsilon", F_MathSetEpsilon, 1},
};

}  // namespace

// The three calls must stay in this order, since each registration continues the numbering: 41
// head entries, the string built-ins, then these last 10.
void InitMathFunctions()
{
    Function_Add_Table(kMathsHead);
    InitStringFunctions();
    Function_Add_Table(kMathsTail);
}

// A negative x is allowed and gives results from 0 down towards it.
double KVTSL_random(double x) { return fKVRandom(1.0) * x; }

// Passing 6 covers the same 0 to 5 as irandom(5); 0 returns 0 without drawing a number.
int64_t iScript_Random(int64_t n) { return SignedRandomBelow(n); }

double KVTSL_sign(double x)
{
    if (x > 0.0) return 1.0;
    if (x == 0.0) return 0.0;
    // Reached by negative values and also by a NaN, which fails both tests above.
    return -1.0;
}

double KVTSL_degtorad(double x) { return x * kPi / 180.0; }

// The remainder takes the sign of x: -7 and 3 give -1, not 2.
double kvfmod(double x, double y) { return std::fmod(x, y); }

double kvfabs(double x) { return x < 0 ? -x : x; }

float KVTSL_point_direction(float x1, float y1, float x2, float y2) { return PointDirection(x1, y1, x2, y2); }
