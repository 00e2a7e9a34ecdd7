// The operators over every pair of operand kinds: results, result forms and
// error messages; comparisons within the epsilon; conversions; negation and not.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "runtime/instance.h"
#include "script/engine_state.h"
#include "script/variable_list.h"
#include "vm_asm.h"

namespace {

// Operand kinds: the plain types and the two kinds of variable.
enum Kind { D, F, I, L, B, Vr, Vs, S, kKinds };
const char* const kKindNames[] = {"D", "F", "I", "L", "B", "Vr", "Vs", "S"};

int StackType(Kind k)
{
    switch (k) {
    case D: return eVM_Double;
    case F: return eVM_Float;
    case I: return eVM_Int;
    case L: return eVM_Long;
    case B: return eVM_Bool;
    case S: return eVM_String;
    default: return eVM_Variable;
    }
}

// What a variable acts as; the plain kinds act as themselves.
Kind Effective(Kind k) { return k == Vr ? D : k == Vs ? S : k; }

// Pushes the left (6 or "ab") or the right (4 or "cd") operand of the kind.
void PushOperand(Asm& a, Kind k, bool left)
{
    const double n = left ? 6 : 4;
    const char* text = left ? "ab" : "cd";
    switch (k) {
    case D: a.PushD(n); break;
    case F: a.PushF(static_cast<float>(n)); break;
    case I: a.PushI(static_cast<int>(n)); break;
    case L: a.PushL(static_cast<int64_t>(n)); break;
    case B: a.PushB(true); break;
    case Vr: a.PushVR(n); break;
    case Vs: a.PushVS(text); break;
    case S: a.PushS(text); break;
    default: break;
    }
}

// A result: its plain type and its number or text.
struct Expected {
    int type;
    double real = 0;
    const char* text = nullptr;
};

using PairTable = std::map<std::pair<Kind, Kind>, Expected>;

struct OperatorCase {
    const char* name;
    uint32_t opcode;
    const char* error;        // an unlisted pair
    const char* stringError;  // null when strings reach the pair table
    PairTable pairs;          // by effective kinds, left x right
};

Expected Dbl(double v) { return {eVM_Double, v}; }
Expected Int(double v) { return {eVM_Int, v}; }
Expected Bool(bool v) { return {eVM_Bool, v ? 1.0 : 0.0}; }
Expected Str(const char* t) { return {eVM_String, 0, t}; }

// The accepted pairs of one arithmetic or bit instruction over 6 and 4.
PairTable Numeric(Expected dd, Expected ii) { return {{{D, D}, dd}, {{D, I}, dd}, {{I, D}, dd}, {{I, I}, ii}}; }

const std::string kCannot = " :: Execution Engine - Cannot operate on string type";

std::vector<OperatorCase> Operators()
{
    PairTable add = Numeric(Dbl(10), Int(10));
    add[{D, L}] = Dbl(10);
    add[{L, D}] = Dbl(10);
    add[{S, S}] = Str("abcd");
    PairTable mul = Numeric(Dbl(24), Int(24));
    mul[{D, S}] = Str("cdcdcdcdcdcd");
    mul[{I, S}] = Str("cdcdcdcdcdcd");
    PairTable bitAnd = Numeric(Dbl(4), Int(4)), bitOr = Numeric(Dbl(6), Int(6)), bitXor = Numeric(Dbl(2), Int(2));
    bitAnd[{B, B}] = Bool(true);
    bitOr[{B, B}] = Bool(true);
    bitXor[{B, B}] = Bool(false);
    static const std::string sub = "DoSub" + kCannot, dv = "DoDiv" + kCannot, rm = "DoRem" + kCannot,
                             md = "DoMod" + kCannot, an = "DoAnd" + kCannot, o = "DoOr" + kCannot,
                             x = "DoXor" + kCannot, sl = "DoShl" + kCannot, sr = "DoShr" + kCannot;
    return {
        {"add", eVM_Add, "DoAdd :: Execution Error", nullptr, add},
        {"sub", eVM_Sub, "DoSub:: Execution Error", sub.c_str(), Numeric(Dbl(2), Int(2))},
        {"mul", eVM_Mul, "DoMul :: Execution Error", nullptr, mul},
        {"div", eVM_Div, "DoDiv :: Execution Error", dv.c_str(), Numeric(Dbl(1.5), Int(1))},
        {"rem", eVM_Rem, "DoRem :: Execution Error", rm.c_str(), Numeric(Dbl(1), Int(1))},
        {"mod", eVM_Mod, "DoMod :: Execution Error", md.c_str(), Numeric(Dbl(2), Int(2))},
        {"and", eVM_And, "DoAnd :: Execution Error", an.c_str(), bitAnd},
        {"or", eVM_Or, "DoOr :: Execution Error", o.c_str(), bitOr},
        {"xor", eVM_Xor, "DoXor :: Execution Error", x.c_str(), bitXor},
        {"shl",
         eVM_Shl,
         "DoShl :: Execution Error",
         sl.c_str(),
         {{{D, D}, Dbl(96)}, {{D, I}, Dbl(96)}, {{I, D}, Dbl(96)}, {{I, I}, Int(96)}}},
        {"shr",
         eVM_Shr,
         "DoShr :: Execution Error",
         sr.c_str(),
         {{{D, D}, Dbl(0)}, {{D, I}, Dbl(0)}, {{I, D}, Dbl(0)}, {{I, I}, Int(0)}}},
    };
}

class VMOperators : public VMTest {
protected:
    // Runs `left op right` over a sentinel; the result, converted from the
    // form it should have, lands in self's "r" and the sentinel in "s".
    void RunBinary(uint32_t opcode, Kind left, Kind right, int resultType, VMRun* run)
    {
        Asm a;
        a.PushI(777);
        PushOperand(a, left, true);
        PushOperand(a, right, false);
        a.Op(opcode, StackType(right), StackType(left));
        if (resultType != eVM_Variable) a.Conv(resultType, eVM_Variable);
        a.PopVar(eVM_Self, Var("r"), eVM_Variable).PopVar(eVM_Self, Var("s"), eVM_Int);
        Run(a, run);
    }
};

TEST_P(VMOperators, EveryPairOfEveryBinaryOperator)
{
    for (const OperatorCase& op : Operators()) {
        for (int l = 0; l < kKinds; ++l) {
            for (int r = 0; r < kKinds; ++r) {
                Kind left = Kind(l), right = Kind(r);
                const std::string what = std::string(op.name) + " " + kKindNames[l] + " x " + kKindNames[r];
                auto found = op.pairs.find({Effective(left), Effective(right)});
                const bool variable = left == Vr || left == Vs || right == Vr || right == Vs;
                self->m_variables.Clear();
                VMRun run;
                if (found == op.pairs.end()) {
                    RunBinary(op.opcode, left, right, eVM_Variable, &run);
                    bool textual = Effective(left) == S || Effective(right) == S;
                    const char* message = textual && op.stringError ? op.stringError : op.error;
                    EXPECT_EQ(run.message, message) << what;
                    continue;
                }
                const Expected& e = found->second;
                RunBinary(op.opcode, left, right, variable ? eVM_Variable : e.type, &run);
                EXPECT_FALSE(run.error) << what << ": " << run.message;
                Value result = Get(self, Var("r"));
                if (e.text) {
                    EXPECT_TRUE(result.isString) << what;
                    EXPECT_EQ(result.text, e.text) << what;
                } else {
                    EXPECT_FALSE(result.isString) << what;
                    EXPECT_EQ(result.real, e.real) << what;
                }
                EXPECT_EQ(Get(self, Var("s")).real, 777) << what << ": the result took the wrong size";
            }
        }
    }
}

TEST_P(VMOperators, BooleansCombineByTheirLowBits)
{
    struct Case {
        uint32_t opcode;
        bool left, right, result;
    } cases[] = {
        {eVM_Or, false, false, false}, {eVM_Or, false, true, true},  {eVM_Or, true, false, true},
        {eVM_And, true, false, false}, {eVM_And, true, true, true},  {eVM_And, false, false, false},
        {eVM_Xor, true, true, false},  {eVM_Xor, true, false, true}, {eVM_Xor, false, false, false},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::to_string(c.opcode) + " " + std::to_string(c.left) + " " + std::to_string(c.right);
        Asm a;
        a.PushI(777).PushB(c.left).PushB(c.right).Op(c.opcode, eVM_Bool, eVM_Bool).Conv(eVM_Bool, eVM_Variable);
        a.PopVar(eVM_Self, Var("r"), eVM_Variable).PopVar(eVM_Self, Var("s"), eVM_Int);
        VMRun run;
        Run(a, &run);
        EXPECT_FALSE(run.error) << what << ": " << run.message;
        EXPECT_EQ(Get(self, Var("r")).real, c.result ? 1 : 0) << what;
        EXPECT_EQ(Get(self, Var("s")).real, 777) << what << ": the result took the wrong size";
    }
}

TEST_P(VMOperators, ArithmeticEdgeCases)
{
    struct Case {
        const char* name;
        std::function<void(Asm&)> code;  // leaves a variable
        double real;
        const char* text;
    } cases[] = {
        {"7 div 2 ints", [](Asm& a) { a.PushI(7).PushI(2).Op(eVM_Div, eVM_Int, eVM_Int).Conv(eVM_Int, eVM_Variable); },
         3, nullptr},
        {"7.0 / 2", [](Asm& a) { a.PushD(7).PushI(2).Op(eVM_Div, eVM_Int, eVM_Double).Conv(eVM_Double, eVM_Variable); },
         3.5, nullptr},
        {"-7 / 2 truncates",
         [](Asm& a) { a.PushI(-7).PushI(2).Op(eVM_Div, eVM_Int, eVM_Int).Conv(eVM_Int, eVM_Variable); }, -3, nullptr},
        {"7.9 div 2.1",
         [](Asm& a) { a.PushD(7.9).PushD(2.1).Op(eVM_Rem, eVM_Double, eVM_Double).Conv(eVM_Double, eVM_Variable); }, 3,
         nullptr},
        {"-7 mod 3",
         [](Asm& a) { a.PushD(-7).PushD(3).Op(eVM_Mod, eVM_Double, eVM_Double).Conv(eVM_Double, eVM_Variable); }, -1,
         nullptr},
        {"-7 mod 3 ints",
         [](Asm& a) { a.PushI(-7).PushI(3).Op(eVM_Mod, eVM_Int, eVM_Int).Conv(eVM_Int, eVM_Variable); }, -1, nullptr},
        {"6.9 & 3.2",
         [](Asm& a) { a.PushD(6.9).PushD(3.2).Op(eVM_And, eVM_Double, eVM_Double).Conv(eVM_Double, eVM_Variable); }, 2,
         nullptr},
        {"-8 >> 1", [](Asm& a) { a.PushI(-8).PushI(1).Op(eVM_Shr, eVM_Int, eVM_Int).Conv(eVM_Int, eVM_Variable); }, -4,
         nullptr},
        {"1 << 33 ints", [](Asm& a) { a.PushI(1).PushI(33).Op(eVM_Shl, eVM_Int, eVM_Int).Conv(eVM_Int, eVM_Variable); },
         2, nullptr},
        {"1 << 33 doubles",
         [](Asm& a) { a.PushD(1).PushD(33).Op(eVM_Shl, eVM_Double, eVM_Double).Conv(eVM_Double, eVM_Variable); },
         8589934592.0, nullptr},
        {"int add wraps",
         [](Asm& a) { a.PushI(2147483647).PushI(1).Op(eVM_Add, eVM_Int, eVM_Int).Conv(eVM_Int, eVM_Variable); },
         -2147483648.0, nullptr},
        {"lowest int / -1",
         [](Asm& a) { a.PushI(INT32_MIN).PushI(-1).Op(eVM_Div, eVM_Int, eVM_Int).Conv(eVM_Int, eVM_Variable); },
         -2147483648.0, nullptr},
        {"lowest int mod -1",
         [](Asm& a) { a.PushI(INT32_MIN).PushI(-1).Op(eVM_Mod, eVM_Int, eVM_Int).Conv(eVM_Int, eVM_Variable); }, 0,
         nullptr},
        {"real variable + int", [](Asm& a) { a.PushVR(2).PushI(3).Op(eVM_Add, eVM_Int, eVM_Variable); }, 5, nullptr},
        {"3 * text",
         [](Asm& a) { a.PushI(3).PushS("ab").Op(eVM_Mul, eVM_String, eVM_Int).Conv(eVM_String, eVM_Variable); }, 0,
         "ababab"},
        {"3 * text variable", [](Asm& a) { a.PushI(3).PushVS("ab").Op(eVM_Mul, eVM_Variable, eVM_Int); }, 0, "ababab"},
        {"-2 * text",
         [](Asm& a) { a.PushD(-2).PushS("ab").Op(eVM_Mul, eVM_String, eVM_Double).Conv(eVM_String, eVM_Variable); }, 0,
         ""},
        {"2.9 * text",
         [](Asm& a) { a.PushD(2.9).PushS("ab").Op(eVM_Mul, eVM_String, eVM_Double).Conv(eVM_String, eVM_Variable); }, 0,
         "abab"},
    };
    for (const Case& c : cases) {
        Asm a;
        c.code(a);
        a.Ret();
        VMRun run;
        Run(a, &run);
        EXPECT_FALSE(run.error) << c.name << ": " << run.message;
        if (c.text) {
            EXPECT_EQ(run.Text(), c.text) << c.name;
        } else {
            EXPECT_EQ(run.Real(), c.real) << c.name;
        }
    }
    // A NaN divisor is not caught.
    VMRun nan;
    Run(Asm().PushD(1).PushD(std::nan("")).Op(eVM_Div, eVM_Double, eVM_Double).Conv(eVM_Double, eVM_Variable).Ret(),
        &nan);
    EXPECT_FALSE(nan.error);
    EXPECT_TRUE(std::isnan(nan.Real()));
}

TEST_P(VMOperators, DivisionByZero)
{
    struct Case {
        uint32_t opcode;
        std::function<void(Asm&)> divisor;
        int type;
        const char* message;
    } cases[] = {
        {eVM_Div, [](Asm& a) { a.PushD(1e-11); }, eVM_Double, "DoDiv :: Divide by zero"},
        {eVM_Div, [](Asm& a) { a.PushI(0); }, eVM_Int, "DoDiv :: Divide by zero"},
        {eVM_Rem, [](Asm& a) { a.PushD(0.5); }, eVM_Double, "DoRem :: Divide by zero"},
        {eVM_Rem, [](Asm& a) { a.PushI(0); }, eVM_Int, "DoRem :: Divide by zero"},
        {eVM_Mod, [](Asm& a) { a.PushI(0); }, eVM_Int, "DoMod :: Divide by zero"},
        {eVM_Mod, [](Asm& a) { a.PushD(-1e-12); }, eVM_Double, "DoMod :: Divide by zero"},
    };
    for (const Case& c : cases) {
        Asm a;
        a.PushI(7);
        c.divisor(a);
        a.Op(c.opcode, c.type, eVM_Int).PopZ(eVM_Double);
        VMRun run;
        Run(a, &run);
        EXPECT_EQ(run.message, c.message);
    }
}

TEST_P(VMOperators, MalformedVariables)
{
    // 16 bytes whose kind word is 2: a double's bytes below a long 2.
    for (auto [opcode, message] :
         {std::pair{eVM_Add, "Malformed variable"}, std::pair{eVM_Mul, "Variable is malformed"},
          std::pair{eVM_Sub, "Malformed variable"}}) {
        Asm a;
        a.PushD(1).PushL(2).PushVR(1).Op(opcode, eVM_Variable, eVM_Variable).PopZ(eVM_Variable);
        VMRun run;
        Run(a, &run);
        EXPECT_EQ(run.message, message);
    }
    VMRun conv;
    Run(Asm().PushD(1).PushL(2).Conv(eVM_Variable, eVM_Double).PopZ(eVM_Double), &conv);
    EXPECT_EQ(conv.message, "Malformed variable");
}

// ---- Comparisons ----------------------------------------------------------

class VMCompare : public VMTest {
protected:
    // left <op> right with the given push code for each side.
    bool Compare(uint32_t opcode, const std::function<void(Asm&)>& left, int leftType,
                 const std::function<void(Asm&)>& right, int rightType, std::string* message = nullptr)
    {
        Asm a;
        left(a);
        right(a);
        a.Op(opcode, rightType, leftType).Conv(eVM_Bool, eVM_Variable).Ret();
        VMRun run;
        Run(a, &run);
        if (message)
            *message = run.message;
        else
            EXPECT_FALSE(run.error) << run.message;
        return run.Real() != 0;
    }
    static std::function<void(Asm&)> Dv(double v)
    {
        return [v](Asm& a) { a.PushD(v); };
    }
};

TEST_P(VMCompare, NumbersWithinTheEpsilon)
{
    const uint32_t ops[] = {eVM_SetLt, eVM_SetLe, eVM_SetEq, eVM_SetNe, eVM_SetGe, eVM_SetGt};
    struct Case {
        double left, right;
        bool lt, le, eq, ne, ge, gt;
    } cases[] = {
        {1, 2, true, true, false, true, false, false},        {2, 1, false, false, false, true, true, true},
        {1, 1, false, true, true, false, true, false},        {0.1 + 0.2, 0.3, false, true, true, false, true, false},
        {1.00002, 1, false, false, false, true, true, true},  {1.000005, 1, false, true, true, false, true, false},
        {1, 1.000005, false, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        const bool expected[] = {c.lt, c.le, c.eq, c.ne, c.ge, c.gt};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Compare(ops[i], Dv(c.left), eVM_Double, Dv(c.right), eVM_Double), expected[i])
                << c.left << " op" << i << " " << c.right;
    }
    g_ScriptEngine.vm.g_TSLMathEpsilon = 0.1;
    EXPECT_TRUE(Compare(eVM_SetEq, Dv(1.05), eVM_Double, Dv(1), eVM_Double));
    g_ScriptEngine.vm.g_TSLMathEpsilon = 1e-05;
}

TEST_P(VMCompare, PairsOfKinds)
{
    auto push = [](Kind k, double n) {
        return [k, n](Asm& a) {
            switch (k) {
            case D: a.PushD(n); break;
            case F: a.PushF(static_cast<float>(n)); break;
            case I: a.PushI(static_cast<int>(n)); break;
            case L: a.PushL(static_cast<int64_t>(n)); break;
            case B: a.PushB(n != 0); break;
            case Vr: a.PushVR(n); break;
            case Vs: a.PushVS("x"); break;
            case S: a.PushS("x"); break;
            default: break;
            }
        };
    };
    auto valid = [](Kind l, Kind r) {
        Kind el = Effective(l), er = Effective(r);
        auto is = [](Kind k, std::initializer_list<Kind> set) {
            for (Kind s : set)
                if (k == s) return true;
            return false;
        };
        if (is(el, {D, I}) && is(er, {D, I})) return true;
        if (el == D && er == L) return true;
        if (is(el, {I, B}) && is(er, {I, B})) return true;
        if ((el == D && er == B) || (el == B && er == D)) return true;
        return el == S && er == S;
    };
    for (int l = 0; l < kKinds; ++l) {
        for (int r = 0; r < kKinds; ++r) {
            std::string message;
            bool equal = Compare(eVM_SetEq, push(Kind(l), 1), StackType(Kind(l)), push(Kind(r), 1), StackType(Kind(r)),
                                 &message);
            const std::string what = std::string(kKindNames[l]) + " == " + kKindNames[r];
            if (valid(Kind(l), Kind(r))) {
                EXPECT_EQ(message, "") << what;
                EXPECT_TRUE(equal) << what;
            } else {
                EXPECT_EQ(message, "DoSet :: Invalid comparison type") << what;
                EXPECT_FALSE(equal) << what;
            }
        }
    }
}

TEST_P(VMCompare, TextsAndAbsentTexts)
{
    const int absent = Var("absent");
    RValue v;
    v.kind = VALUE_STRING;
    v.str = nullptr;
    self->m_variables.SetVar(absent, 0, &v);
    auto text = [](const char* t) { return [t](Asm& a) { a.PushS(t); }; };
    auto none = [absent](Asm& a) { a.PushVar(eVM_Self, absent); };
    EXPECT_TRUE(Compare(eVM_SetLt, text("abc"), eVM_String, text("abd"), eVM_String));
    EXPECT_TRUE(Compare(eVM_SetGt, text("b"), eVM_String, text("abc"), eVM_String));
    EXPECT_TRUE(Compare(eVM_SetEq, text("same"), eVM_String, text("same"), eVM_String));
    EXPECT_TRUE(Compare(eVM_SetEq, none, eVM_Variable, text(""), eVM_String));
    EXPECT_TRUE(Compare(eVM_SetEq, none, eVM_Variable, none, eVM_Variable));
    EXPECT_TRUE(Compare(eVM_SetGt, none, eVM_Variable, text("a"), eVM_String));
    EXPECT_TRUE(Compare(eVM_SetGt, text("a"), eVM_String, none, eVM_Variable));
}

// ---- Conversions, negation, not ------------------------------------------------

TEST_P(VMOperators, ConversionTable)
{
    // From each kind to each plain type and to a variable.
    struct From {
        Kind kind;
        std::function<void(Asm&)> push;
    };
    const From from[] = {
        {D, [](Asm& a) { a.PushD(2.7); }},   {F, [](Asm& a) { a.PushF(2.5f); }},
        {I, [](Asm& a) { a.PushI(-3); }},    {L, [](Asm& a) { a.PushL(5000000000LL); }},
        {B, [](Asm& a) { a.PushB(true); }},  {S, [](Asm& a) { a.PushS("12abc"); }},
        {Vr, [](Asm& a) { a.PushVR(0.7); }}, {Vs, [](Asm& a) { a.PushVS("true"); }},
    };
    const int to[] = {eVM_Double, eVM_Float, eVM_Int, eVM_Long, eVM_Bool, eVM_Variable, eVM_String};
    // Rows by source kind, columns in the order of `to`; null text: a number.
    struct Cell {
        double real;
        const char* text;
        bool error;
    };
    const Cell E{0, nullptr, true};
    auto N = [](double v) { return Cell{v, nullptr, false}; };
    auto T = [](const char* t) { return Cell{0, t, false}; };
    const Cell table[8][7] = {
        /* D 2.7 */ {E, N(double(2.7f)), N(2), N(2), N(1), N(2.7), T("2.7")},
        /* F 2.5 */ {N(2.5), E, N(2), N(2), N(1), N(2.5), T("2.5")},
        /* I -3 */ {N(-3), N(-3), E, N(-3), N(1), N(-3), T("-3")},
        /* L 5e9 */ {N(5e9), N(double(5e9f)), N(705032704), E, N(1), N(5e9), T("5000000000")},
        /* B */ {N(1), N(1), N(1), N(1), E, N(1), T("true")},
        /* S */ {N(12), N(12), N(12), N(12), N(0), T("12abc"), E},
        /* Vr 0.7 */ {N(0.7), N(double(0.7f)), N(0), N(0), N(1), N(0.7), T("0.7")},
        /* Vs */ {N(0), N(0), N(0), N(0), N(1), T("true"), T("true")},
    };
    for (int f = 0; f < 8; ++f) {
        for (int t = 0; t < 7; ++t) {
            const Cell& cell = table[f][t];
            const std::string what = std::string(kKindNames[from[f].kind]) + " to " + VM_TypeName(to[t]);
            Asm a;
            a.PushI(777);
            from[f].push(a);
            a.Conv(StackType(from[f].kind), to[t]);
            if (to[t] != eVM_Variable) a.Conv(to[t], eVM_Variable);
            a.PopVar(eVM_Self, Var("r"), eVM_Variable).PopVar(eVM_Self, Var("s"), eVM_Int);
            self->m_variables.Clear();
            VMRun run;
            Run(a, &run);
            if (cell.error) {
                EXPECT_EQ(run.message, "DoConv :: Execution Error") << what;
                continue;
            }
            EXPECT_FALSE(run.error) << what << ": " << run.message;
            Value r = Get(self, Var("r"));
            if (cell.text) {
                EXPECT_EQ(r.text, cell.text) << what;
            } else {
                EXPECT_FALSE(r.isString) << what;
                EXPECT_EQ(r.real, cell.real) << what;
            }
            EXPECT_EQ(Get(self, Var("s")).real, 777) << what;
        }
    }
}

TEST_P(VMOperators, ConversionEdgeCases)
{
    struct Case {
        const char* name;
        std::function<void(Asm&)> code;  // leaves a variable
        double real;
        const char* text;
    } cases[] = {
        {"-0.7 to bool", [](Asm& a) { a.PushD(-0.7).Conv(eVM_Double, eVM_Bool).Conv(eVM_Bool, eVM_Variable); }, 0,
         nullptr},
        {"0.7 to bool", [](Asm& a) { a.PushD(0.7).Conv(eVM_Double, eVM_Bool).Conv(eVM_Bool, eVM_Variable); }, 1,
         nullptr},
        {"0.5 to bool", [](Asm& a) { a.PushD(0.5).Conv(eVM_Double, eVM_Bool).Conv(eVM_Bool, eVM_Variable); }, 0,
         nullptr},
        {"true to bool", [](Asm& a) { a.PushS("true").Conv(eVM_String, eVM_Bool).Conv(eVM_Bool, eVM_Variable); }, 1,
         nullptr},
        {"TRUE to bool", [](Asm& a) { a.PushS("TRUE").Conv(eVM_String, eVM_Bool).Conv(eVM_Bool, eVM_Variable); }, 0,
         nullptr},
        {"1234567 to text",
         [](Asm& a) { a.PushD(1234567).Conv(eVM_Double, eVM_String).Conv(eVM_String, eVM_Variable); }, 0,
         "1.23457e+06"},
        {"12abc to int", [](Asm& a) { a.PushS("12abc").Conv(eVM_String, eVM_Int).Conv(eVM_Int, eVM_Variable); }, 12,
         nullptr},
        {"huge text to int",
         [](Asm& a) { a.PushS("99999999999").Conv(eVM_String, eVM_Int).Conv(eVM_Int, eVM_Variable); }, 2147483647,
         nullptr},
        {"huge double to int", [](Asm& a) { a.PushD(1e20).Conv(eVM_Double, eVM_Int).Conv(eVM_Int, eVM_Variable); },
         -2147483648.0, nullptr},
        {"false to text", [](Asm& a) { a.PushB(false).Conv(eVM_Bool, eVM_String).Conv(eVM_String, eVM_Variable); }, 0,
         "false"},
    };
    for (const Case& c : cases) {
        Asm a;
        c.code(a);
        a.Ret();
        VMRun run;
        Run(a, &run);
        EXPECT_FALSE(run.error) << c.name << ": " << run.message;
        if (c.text) {
            EXPECT_EQ(run.Text(), c.text) << c.name;
        } else {
            EXPECT_EQ(run.Real(), c.real) << c.name;
        }
    }
    VMRun outside;
    Run(Asm().PushI(1).Conv(eVM_Int, eVM_None), &outside);
    EXPECT_EQ(outside.message, "DoConv :: Execution Error");
}

TEST_P(VMOperators, NegationAndNot)
{
    struct Case {
        const char* name;
        std::function<void(Asm&)> code;  // leaves a variable
        double real;
    } cases[] = {
        {"neg int", [](Asm& a) { a.PushI(5).Op(eVM_Neg, eVM_Int).Conv(eVM_Int, eVM_Variable); }, -5},
        {"neg long", [](Asm& a) { a.PushL(5).Op(eVM_Neg, eVM_Long).Conv(eVM_Long, eVM_Variable); }, -5},
        {"neg float", [](Asm& a) { a.PushF(1.5f).Op(eVM_Neg, eVM_Float).Conv(eVM_Float, eVM_Variable); }, -1.5},
        {"neg double", [](Asm& a) { a.PushD(2.5).Op(eVM_Neg, eVM_Double).Conv(eVM_Double, eVM_Variable); }, -2.5},
        {"neg real variable", [](Asm& a) { a.PushVR(3).Op(eVM_Neg, eVM_Variable); }, -3},
        {"not int", [](Asm& a) { a.PushI(5).Op(eVM_Not, eVM_Int).Conv(eVM_Int, eVM_Variable); }, -6},
        {"not long", [](Asm& a) { a.PushL(0).Op(eVM_Not, eVM_Long).Conv(eVM_Long, eVM_Variable); }, -1},
        {"not true", [](Asm& a) { a.PushB(true).Op(eVM_Not, eVM_Bool).Conv(eVM_Bool, eVM_Variable); }, 0},
        {"not false", [](Asm& a) { a.PushB(false).Op(eVM_Not, eVM_Bool).Conv(eVM_Bool, eVM_Variable); }, 1},
        {"not double", [](Asm& a) { a.PushD(6.9).Op(eVM_Not, eVM_Double).Conv(eVM_Double, eVM_Variable); }, -7},
        {"not float", [](Asm& a) { a.PushF(2.5f).Op(eVM_Not, eVM_Float).Conv(eVM_Float, eVM_Variable); }, -3},
        {"not real variable", [](Asm& a) { a.PushVR(6.9).Op(eVM_Not, eVM_Variable); }, -7},
    };
    for (const Case& c : cases) {
        Asm a;
        c.code(a);
        a.Ret();
        VMRun run;
        Run(a, &run);
        EXPECT_FALSE(run.error) << c.name << ": " << run.message;
        EXPECT_EQ(run.Real(), c.real) << c.name;
    }
    VMRun zero;
    Run(Asm().PushD(0).Op(eVM_Neg, eVM_Double).Conv(eVM_Double, eVM_Variable).Ret(), &zero);
    EXPECT_TRUE(std::signbit(zero.Real()));
    for (auto [opcode, message] : {std::pair{eVM_Neg, "DoNeg :: Execution Engine - Cannot operate on string type"},
                                   std::pair{eVM_Not, "DoNot :: Execution Engine - Cannot operate on string type"}}) {
        for (bool variable : {false, true}) {
            Asm a;
            if (variable)
                a.PushVS("x").Op(opcode, eVM_Variable).PopZ(eVM_Variable);
            else
                a.PushS("x").Op(opcode, eVM_String).PopZ(eVM_String);
            VMRun run;
            Run(a, &run);
            EXPECT_EQ(run.message, message);
        }
    }
}

VM_ENGINES(VMCompare);
VM_ENGINES(VMOperators);

}  // namespace
