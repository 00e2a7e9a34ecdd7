// Tree optimiser: one post-order walk that marks `var` locals, resolves
// constant instances, folds operations on constants and marks constant cases.
#include "script/optimiser.h"
#include "script/engine_state.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/memory_manager.h"
#include "script/compile_error.h"

namespace {

// Folded strings longer than this are left for the interpreter to build.
constexpr double kMaxFoldedText = 1 << 20;

// Nearest 32-bit integer, ties to even; out of range gives the x86 answer.
int32_t RoundInt(double v)
{
    // Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    double r = std::nearbyint(v);
    // Written as a negated range test so that NaN, which fails both comparisons, also ends up as
    // INT32_MIN instead of reaching an undefined cast.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// Truncated toward zero to 32 bits; out of range gives the x86 answer.
int32_t TruncInt(double v)
{
    // Drops the fraction on either side of zero: 2.7 gives 2 and -2.7 gives -2.
    double r = std::trunc(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// The threshold is one half, not zero: 0.4 and every negative number count as false.
bool Truth(double v) { return v >= 0.5; }

void SetReal(RValue* value, double v) { value->SetReal(v); }

// Returns false so that a caller can record the error and leave in one return statement.
bool Fail(CCode* code, int position, const char* message)
{
    Code_Report_Error(code, position, message);
    return false;
}

// Orders by bytes, taking a null text as empty. The result is squeezed to -1, 0 or 1 so that the
// comparison operators can test it against 0 just like a difference of two reals.
int CompareTexts(const RValue* a, const RValue* b)
{
    const char* ta = a->GetString();
    const char* tb = b->GetString();
    int c = std::strcmp(ta ? ta : "", tb ? tb : "");
    return (c > 0) - (c < 0);
}

// The parser keeps each declared name's id in the child's index, not in its value. A name declared
// twice is added twice, which the search in Check_Local doesn't mind.
void Add_Local(const RToken* node)
{
    for (int i = 0; i < node->itemnumb; ++i) {
        g_ScriptEngine.compiler.locvar.push_back(node->items[i].index);
        g_ScriptEngine.compiler.locnumb = static_cast<int>(g_ScriptEngine.compiler.locvar.size());
    }
}

bool IsRealConstant(const RToken* node, double value)
{
    return node->kind == TK_CONSTANT && node->value.kind == VALUE_REAL && node->value.real == value;
}

// Turns the parser's unqualified instance -6 into -7 (local) when the id is already in locvar. The
// list fills during the same walk, so after `var a; a = 1` the second `a` becomes local, while a
// use walked before the declaration keeps -6.
void Check_Local(RToken* node)
{
    if (node->itemnumb < 1 || !IsRealConstant(&node->items[0], -6.0)) return;
    for (int id : g_ScriptEngine.compiler.locvar) {
        if (id == node->index) {
            node->items[0].value.real = -7.0;
            return;
        }
    }
}

void Optimize_Variable(CCode* code, RToken* node)
{
    // Exactly one child means an instance and no array index; indexed variables stay TK_VARIABLE,
    // as do those whose instance is still to be computed.
    if (node->itemnumb > 1 || node->itemnumb < 1 || node->items[0].kind != TK_CONSTANT) return;
    const RToken& instance = node->items[0];
    if (instance.value.kind == VALUE_STRING) {
        Code_Report_Error(code, instance.position, "Left hand side must be a real value.");
        return;
    }
    node->kind = TK_VARIABLE_CONST;
    node->instance = RoundInt(instance.value.real);
}

// Replaces a node by the constant `value` (taking over its string).
void BecomeConstant(RToken* node, RValue* value)
{
    // `value` sits inside one of the node's own children, so it is moved out and emptied before
    // the node is cleared; otherwise the clear would reach the string that the result still uses.
    RValue result = *value;
    *value = RValue();
    int position = node->position;
    Code_Token_Clear(node);
    node->kind = TK_CONSTANT;
    node->index = 0;
    node->value = result;
    node->position = position;
}

void Optimize_Unary(CCode* code, RToken* node)
{
    if (node->itemnumb < 1 || node->items[0].kind != TK_CONSTANT) return;
    RToken& operand = node->items[0];
    // The fold happens inside the child, whose value then replaces the parent: for `-5` the child
    // turns from 5 into -5 and the unary node becomes that constant.
    if (PerformUnaryOperation(code, operand.position, node->index, &operand.value))
        BecomeConstant(node, &operand.value);
}

void Optimize_Binary(CCode* code, RToken* node)
{
    if (node->itemnumb < 2 || node->items[0].kind != TK_CONSTANT || node->items[1].kind != TK_CONSTANT) return;
    RToken& left = node->items[0];
    RToken& right = node->items[1];
    // False does not always mean an error: a repeated string over the length limit also returns
    // false, with nothing reported and both operands untouched, and the node stays a binary
    // operation.
    if (PerformBinaryOperation(code, right.position, node->index, &left.value, &right.value))
        BecomeConstant(node, &left.value);
}

void Optimize_Token(CCode* code, RToken* node)
{
    // Children go first so that folds travel upwards: in `(2 + 3) * 4` the sum becomes 5 before
    // the product is looked at, which then becomes 20. Going in source order also lets a `var`
    // register its names before later statements use them.
    for (int i = 0; i < node->itemnumb; ++i) {
        Optimize_Token(code, &node->items[i]);
        if (Code_ErrorRecorded()) return;
    }
    switch (node->kind) {
    case TK_VAR: Add_Local(node); break;
    case TK_VARIABLE:
        // Has to run before Optimize_Variable, which copies the instance into the node; afterwards
        // a change from -6 to -7 in the child would come too late.
        Check_Local(node);
        Optimize_Variable(code, node);
        break;
    case TK_UNARY: Optimize_Unary(code, node); break;
    case TK_BINARY: Optimize_Binary(code, node); break;
    case TK_CASE:
        // The label was folded by the loop above, so `case 1 + 1:` counts as constant too.
        if (node->itemnumb >= 1 && node->items[0].kind == TK_CONSTANT) node->kind = TK_CASE_CONST;
        break;
    default: break;
    }
}

// Repeats `text` n times; false when the result would be too long to fold.
bool RepeatText(RValue* result, int32_t n, const RValue& text)
{
    size_t unit = text.StringLength();
    if (n <= 0 || unit == 0) {
        result->SetStringRef(RefString::Allocate(0));
        return true;
    }
    // Multiplied as doubles so that a huge count can't wrap around. Three bytes times 400000 is
    // 1200000, above the limit of 1048576, so that stays unfolded.
    if (static_cast<double>(unit) * n > kMaxFoldedText) return false;
    RefString* out = RefString::Allocate(unit * n);
    for (int32_t i = 0; i < n; ++i) std::memcpy(out->MutableText() + unit * i, text.GetString(), unit);
    result->SetStringRef(out);
    return true;
}

}  // namespace

bool PerformUnaryOperation(CCode* code, int position, int op, RValue* value)
{
    if (value->kind != VALUE_REAL) return Fail(code, position, "Wrong type of arguments to unary operator.");
    switch (op) {
    case TK_NOT: value->real = Truth(value->real) ? 0.0 : 1.0; break;
    case TK_PLUS: break;
    case TK_MINUS: value->real = -value->real; break;
    // Works on the rounded integer: ~5 gives -6, and 5.5 is first rounded to 6 and gives -7.
    case TK_BIT_NEGATE: value->real = static_cast<double>(~RoundInt(value->real)); break;
    default: break;
    }
    return true;
}

bool PerformBinaryOperation(CCode* code, int position, int op, RValue* left, RValue* right)
{
    bool reals = left->kind == VALUE_REAL && right->kind == VALUE_REAL;
    bool texts = left->kind == VALUE_STRING && right->kind == VALUE_STRING;
    // Read before the kinds are known; a result computed from them is stored only after the
    // operands in use have proved to be reals.
    double a = left->GetReal(), b = right->GetReal();

    // Operators that take two reals and give a real, with their type message.
    auto realOp = [&](const char* message, double result) {
        if (!reals) return Fail(code, position, message);
        SetReal(left, result);
        return true;
    };

    switch (op) {
    case TK_AND: return realOp("Wrong type of arguments for &&.", Truth(a) && Truth(b) ? 1 : 0);
    case TK_OR: return realOp("Wrong type of arguments for ||.", Truth(a) || Truth(b) ? 1 : 0);
    case TK_XOR: return realOp("Wrong type of arguments for ^^.", Truth(a) != Truth(b) ? 1 : 0);
    case TK_PLUS:
        if (texts) {
            size_t la = left->StringLength(), lb = right->StringLength();
            // Built in a new string because the left text is still being read; only then does it
            // replace the left value.
            RefString* out = RefString::Allocate(la + lb);
            if (la) std::memcpy(out->MutableText(), left->GetString(), la);
            if (lb) std::memcpy(out->MutableText() + la, right->GetString(), lb);
            left->SetStringRef(out);
            return true;
        }
        return realOp("Wrong type of arguments to +.", a + b);
    case TK_MINUS: return realOp("Wrong type of arguments to -.", a - b);
    case TK_TIMES:
        // Only a number on the left repeats: `3 * "ab"` gives "ababab", while `"ab" * 3` falls
        // through to the type error.
        if (left->kind == VALUE_REAL && right->kind == VALUE_STRING) return RepeatText(left, RoundInt(a), *right);
        return realOp("Wrong type of arguments to *.", a * b);
    case TK_DIVIDE:
        if (!reals) return Fail(code, position, "Wrong type of arguments to /.");
        if (b == 0.0) return Fail(code, position, "Division by 0.");
        SetReal(left, a / b);
        return true;
    case TK_DIV: {
        if (!reals) return Fail(code, position, "Wrong type of arguments to div.");
        // Both sides are truncated before dividing, so 7.9 div 2.9 is 7 / 2 = 3, and a divisor
        // such as 0.5 becomes 0 and is reported as a division by 0.
        int32_t ia = TruncInt(a), ib = TruncInt(b);
        if (ib == 0) return Fail(code, position, "Division by 0.");
        // Computed in 64 bits so that INT32_MIN div -1 gives 2147483648.
        SetReal(left, static_cast<double>(static_cast<int64_t>(ia) / ib));
        return true;
    }
    case TK_MOD: {
        if (!reals) return Fail(code, position, "Wrong type of arguments to mod.");
        if (b == 0.0) return Fail(code, position, "Modulo by 0.");
        // Truncating the quotient gives the result the sign of the left operand: for -7 mod 3 it
        // is -2, and -7 - 3 * -2 = -1.
        double q = std::trunc(a / b);
        if (q >= -2147483648.0 && q <= 2147483647.0) q = static_cast<int32_t>(q);
        SetReal(left, a - b * q);
        return true;
    }
    case TK_BIT_OR: return realOp("Wrong type of arguments for |.", RoundInt(a) | RoundInt(b));
    case TK_BIT_AND: return realOp("Wrong type of arguments for &.", RoundInt(a) & RoundInt(b));
    case TK_BIT_XOR: return realOp("Wrong type of arguments for ^.", RoundInt(a) ^ RoundInt(b));
    case TK_SHIFT_LEFT: {
        // Shifted as unsigned so that bits may run into the sign bit; the count uses its low five
        // bits only, so 1 << 33 equals 1 << 1 = 2.
        uint32_t shifted = static_cast<uint32_t>(RoundInt(a)) << (RoundInt(b) & 31);
        return realOp("Wrong type of arguments for <<.", static_cast<int32_t>(shifted));
    }
    case TK_SHIFT_RIGHT: return realOp("Wrong type of arguments for >>.", RoundInt(a) >> (RoundInt(b) & 31));
    // Inside an expression a single `=` is a comparison and folds exactly like `==`.
    case TK_ASSIGN:
    case TK_LESS:
    case TK_LESS_EQUAL:
    case TK_EQUAL:
    case TK_NOT_EQUAL:
    case TK_GREATER_EQUAL:
    case TK_GREATER: {
        if (!reals && !texts) return Fail(code, position, "Cannot compare arguments.");
        double d = texts ? CompareTexts(left, right) : a - b;
        bool r = false;
        switch (op) {
        case TK_ASSIGN:
        case TK_EQUAL: r = d == 0; break;
        case TK_LESS: r = d < 0; break;
        case TK_LESS_EQUAL: r = d <= 0; break;
        case TK_NOT_EQUAL: r = d != 0; break;
        case TK_GREATER_EQUAL: r = d >= 0; break;
        default: r = d > 0; break;
        }
        SetReal(left, r ? 1.0 : 0.0);
        return true;
    }
    default: return Fail(code, position, "Internal error: unknown binary operator.");
    }
}

bool Code_Optimize(CCode* code, RToken* root)
{
    // Emptied for each compile, or names declared with `var` in an earlier one would turn
    // variables of this one into locals.
    g_ScriptEngine.compiler.locvar.clear();
    g_ScriptEngine.compiler.locnumb = 0;
    Code_BeginPhase();
    Optimize_Token(code, root);
    return !Code_ErrorRecorded();
}

void FINALIZE_Code_Phase4() {}
