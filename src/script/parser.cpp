// Recursive-descent parser. Every Interpret_* function fills `node` from the
// token at `pos` and returns the index of the first token it did not consume;
// after each call the caller unwinds once the phase recorded its error
// (Code_ErrorRecorded).
#include "script/parser.h"

#include <cstring>

#include "foundation/memory_manager.h"
#include "script/compile_error.h"
#include "script/function_registry.h"

// Turns the flat token list into a tree of RToken nodes by recursive descent. Interpret_Statement
// picks a function by the first token; those functions add children in a fixed order that gives
// each child its role, and expressions descend through six operator levels to single terms. Two
// pieces of shared state steer the descent: the recorded error, which makes the callers unwind,
// and the compiler's nesting counter, which bounds recursion and tree depth. Both entry points
// reset them before parsing, and handle an empty list themselves because token access needs at
// least one token.
const char* const kNestingMessage = "Code is nested too deeply.";

namespace {

// Also the ceiling for functions that accept a varying number of arguments.
constexpr int kMaxArguments = 16;

// Counts one nesting level for the lifetime of the guard.
struct NestingGuard {
    // False once the limit is passed; the function holding the guard must then return without
    // parsing further.
    bool ok;
    // The counter goes up even when the limit is exceeded, because the destructor lowers it in
    // either case.
    NestingGuard(CCode* code, int position) : ok(++g_ScriptEngine.compiler.nesting <= kMaxNesting)
    {
        if (!ok) Code_Report_Error(code, position, kNestingMessage);
    }
    ~NestingGuard() { --g_ScriptEngine.compiler.nesting; }
};

// Clamping lets callers look at pos + 1 or skip two tokens without checking the length first. The
// list must hold at least one token, since with a count of 0 the index would be -1.
const RToken2& Tok(RTokenList2* list, int pos)
{
    // The list always ends with the end token; never read past it.
    return list->tokens[pos < list->count ? pos : list->count - 1];
}

int Kind(RTokenList2* list, int pos) { return Tok(list, pos).kind; }
int Pos(RTokenList2* list, int pos) { return Tok(list, pos).position; }

void MakeNode(RToken* node, int kind, int index, int position)
{
    Code_Token_Init(node, position);
    node->kind = kind;
    node->index = index;
}

void MakeConstant(RToken* node, const RValue& value, int position)
{
    MakeNode(node, TK_CONSTANT, 0, position);
    GetVariable(&node->value, &value);
}

void MakeReal(RToken* node, double value, int position)
{
    MakeNode(node, TK_CONSTANT, 0, position);
    node->value = RValue(value);
}

// Moves the node's contents into a fresh node of `kind` as its first child.
RToken* PushDown(RToken* node, int kind, int index, int position)
{
    // Parents hold the address of `node`, so the new parent takes over that same place and the old
    // contents move into its child. In `a + b` the node first holds `a`, then becomes the `+` with
    // `a` as child 0, and the caller adds `b` as child 1. The contents are moved, not duplicated,
    // so they keep a single owner.
    RToken old = *node;
    *node = RToken{};
    MakeNode(node, kind, index, position);
    RToken* child = Code_Token_AddChild(node, old.position);
    *child = old;
    return node;
}

int SkipSemicolons(RTokenList2* list, int pos)
{
    while (Kind(list, pos) == TK_SEMICOLON) ++pos;
    return pos;
}

// Declared ahead because the grammar is circular: statements contain statements, and an index or
// argument inside a term is again a full expression.
int Interpret_Statement(CCode* code, RTokenList2* list, int pos, RToken* node);
int Interpret_Expression1(CCode* code, RTokenList2* list, int pos, RToken* node);
int Interpret_Variable2(CCode* code, RTokenList2* list, int pos, RToken* node);

// Expressions separated by `,` up to `close` (a `,` right before it adds
// nothing), each a new child of `node`. Returns the position of `close`.
int Interpret_List(CCode* code, RTokenList2* list, int pos, RToken* node, int close, const char* endMessage,
                   const char* otherMessage)
{
    for (;;) {
        // Tested before parsing an item, which accepts both an empty list and a trailing comma:
        // `f()` gets no children and `f(a, b,)` gets two.
        if (Kind(list, pos) == close) return pos;
        if (Kind(list, pos) == TK_END) {
            Code_Report_Error(code, Pos(list, pos), endMessage);
            return pos;
        }
        pos = Interpret_Expression1(code, list, pos, Code_Token_AddChild(node, Pos(list, pos)));
        if (Code_ErrorRecorded()) return pos;
        int kind = Kind(list, pos);
        if (kind == TK_COMMA)
            ++pos;
        else if (kind == close)
            return pos;
        else {
            Code_Report_Error(code, Pos(list, pos), kind == TK_END ? endMessage : otherMessage);
            return pos;
        }
    }
}

int Interpret_Variable(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    if (Kind(list, pos) != TK_VARIABLE) {
        Code_Report_Error(code, Pos(list, pos), "Variable name expected.");
        return pos;
    }
    MakeNode(node, TK_VARIABLE, Tok(list, pos).index, Pos(list, pos));
    ++pos;
    // Child 0 is the instance, here the unqualified -6 until a dot or the optimiser replaces it;
    // array indexes follow as children 1 and 2. Code that reads a variable node relies on this
    // order.
    MakeReal(Code_Token_AddChild(node, Pos(list, pos)), -6.0, Pos(list, pos));
    if (Kind(list, pos) != TK_OPEN_INDEX) return pos;
    pos = Interpret_List(code, list, pos + 1, node, TK_CLOSE_INDEX, "Symbol ] expected.", "Symbol , or ] expected.");
    if (Code_ErrorRecorded()) return pos;
    ++pos;  // the ]
    // The instance counts as one child, so more than 3 children means more than two indexes:
    // `a[1,2]` has 3 and passes, `a[1,2,3]` has 4 and is reported.
    if (node->itemnumb > 3) Code_Report_Error(code, Pos(list, pos), "Only 1- and 2-dimensional arrays are supported.");
    return pos;
}

int Interpret_Function(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    int index = Tok(list, pos).index;
    MakeNode(node, TK_FUNCTION, index, Pos(list, pos));
    // Skips the name and the token after it without looking at the latter, so the token list must
    // use TK_FUNCTION only for a name followed by an opening parenthesis.
    pos = Interpret_List(code, list, pos + 2, node, TK_CLOSE, "Symbol ) expected.", "Symbol , or ) expected.");
    if (Code_ErrorRecorded()) return pos;
    // A negative count means that the function takes any number of arguments up to kMaxArguments.
    int wanted = Function_GetArguments(index);
    if (node->itemnumb > kMaxArguments || (wanted >= 0 && wanted != node->itemnumb)) {
        Code_Report_Error(code, Pos(list, pos), "Wrong number of arguments to function or script.");
        return pos;
    }
    return pos + 1;
}

int Interpret_Term(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    // Parentheses, unary operators, arguments and indexes all recurse through here, so this one
    // guard bounds the depth of expressions.
    NestingGuard guard(code, Pos(list, pos));
    if (!guard.ok) return pos;
    const RToken2& token = Tok(list, pos);
    switch (token.kind) {
    case TK_CONSTANT: MakeConstant(node, token.value, token.position); return pos + 1;
    case TK_FUNCTION: return Interpret_Function(code, list, pos, node);
    case TK_VARIABLE: return Interpret_Variable(code, list, pos, node);
    case TK_OPEN:
        // Parentheses get no node of their own: the inner expression fills `node` directly, and
        // the grouping survives only as the shape of the tree.
        pos = Interpret_Expression1(code, list, pos + 1, node);
        if (Code_ErrorRecorded()) return pos;
        if (Kind(list, pos) != TK_CLOSE) {
            Code_Report_Error(code, Pos(list, pos), "Symbol ) expected.");
            return pos;
        }
        return pos + 1;
    case TK_NOT:
    case TK_PLUS:
    case TK_MINUS:
    case TK_BIT_NEGATE:
        MakeNode(node, TK_UNARY, token.kind, token.position);
        // The operand is read below all two-operand levels but with its dots, so `-a.b` negates
        // `a.b`, and `-a + b` is `(-a) + b`.
        return Interpret_Variable2(code, list, pos + 1, Code_Token_AddChild(node, Pos(list, pos + 1)));
    default: Code_Report_Error(code, token.position, "Unexpected symbol in expression."); return pos;
    }
}

int Interpret_Variable2(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    pos = Interpret_Term(code, list, pos, node);
    // Each dot wraps what was read so far: `a.b.c` starts as `a`, becomes `b` with instance `a`,
    // then `c` with that `b` as its instance.
    while (!Code_ErrorRecorded() && Kind(list, pos) == TK_DOT) {
        ++pos;
        RToken target{};
        pos = Interpret_Variable(code, list, pos, &target);
        if (Code_ErrorRecorded()) {
            // `target` is not part of the tree yet, so nobody else would free its children.
            FREE_RToken(&target, false);
            return pos;
        }
        // The parsed chain becomes the instance expression (child 0) of the variable.
        FREE_RToken(&target.items[0], false);
        // Both assignments hand over the contents without duplicating them, so neither `target`
        // nor the old node may be freed afterwards.
        target.items[0] = *node;
        *node = target;
    }
    return pos;
}

// The three logical operators share a level, so `a || b && c` groups as `(a || b) && c`. Each of
// these lists ends with 0, which therefore can't be the kind of an operator.
const int kLevel1[] = {TK_AND, TK_OR, TK_XOR, 0};
const int kLevel2[] = {TK_ASSIGN, TK_LESS, TK_LESS_EQUAL, TK_EQUAL, TK_NOT_EQUAL, TK_GREATER_EQUAL, TK_GREATER, 0};
// Bit operators bind tighter than comparisons, unlike in C: `a & 1 == 0` means `(a & 1) == 0`.
const int kLevel3[] = {TK_BIT_OR, TK_BIT_AND, TK_BIT_XOR, 0};
const int kLevel4[] = {TK_SHIFT_LEFT, TK_SHIFT_RIGHT, 0};
const int kLevel5[] = {TK_PLUS, TK_MINUS, 0};
const int kLevel6[] = {TK_TIMES, TK_DIVIDE, TK_DIV, TK_MOD, 0};
// The two-operand levels (Interpret_Expression1 to 6), loosest first; every
// level is left-associative, and below the last comes Interpret_Variable2.
const int* const kLevels[] = {kLevel1, kLevel2, kLevel3, kLevel4, kLevel5, kLevel6};
// Has to equal the number of entries in kLevels; it is also the level at which the recursion
// passes on to Interpret_Variable2.
constexpr int kLevelCount = 6;

bool OnLevel(int level, int kind)
{
    for (const int* op = kLevels[level]; *op != 0; ++op)
        if (*op == kind) return true;
    return false;
}

// Reads one operand from the next tighter level, then wraps it for each operator of its own level.
// In `8 - 3 * 2 - 1` the additive level reads 8, takes `3 * 2` whole from the level below, and
// wraps the result again for `- 1`, giving `(8 - (3 * 2)) - 1`.
int Interpret_Expression(CCode* code, RTokenList2* list, int pos, RToken* node, int level)
{
    if (level == kLevelCount) return Interpret_Variable2(code, list, pos, node);
    int start = Pos(list, pos);
    pos = Interpret_Expression(code, list, pos, node, level + 1);
    int chain = 0;
    while (!Code_ErrorRecorded() && OnLevel(level, Kind(list, pos))) {
        // A left-deep chain grows the tree one level per operator.
        ++chain;
        // The loop itself doesn't recurse, but later passes such as the optimiser recurse once per
        // tree level, so a long chain counts against the same limit as real nesting.
        if (++g_ScriptEngine.compiler.nesting > kMaxNesting) {
            Code_Report_Error(code, Pos(list, pos), kNestingMessage);
            break;
        }
        PushDown(node, TK_BINARY, Kind(list, pos), start);
        ++pos;
        pos = Interpret_Expression(code, list, pos, Code_Token_AddChild(node, Pos(list, pos)), level + 1);
    }
    // `chain` is raised just before the counter on each round, so this restores it exactly, even
    // after the break above.
    g_ScriptEngine.compiler.nesting -= chain;
    return pos;
}

int Interpret_Expression1(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    return Interpret_Expression(code, list, pos, node, 0);
}

int Interpret_Assignment(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    int start = Pos(list, pos);
    pos = Interpret_Variable2(code, list, pos, node);
    if (Code_ErrorRecorded()) return pos;
    // The target is parsed like any term and checked afterwards, which rejects `5 = a` while
    // accepting `a.b[2] = 1`.
    if (node->kind != TK_VARIABLE) {
        Code_Report_Error(code, Pos(list, pos), "Variable name expected.");
        return pos;
    }
    int kind = Kind(list, pos);
    // Relies on the order of the token kinds: the assignment operators must fill these two ranges
    // with nothing else in between.
    bool assign = (kind >= TK_ASSIGN && kind <= TK_ASSIGN_DIVIDE) || (kind >= TK_ASSIGN_OR && kind <= TK_ASSIGN_XOR);
    if (!assign) {
        Code_Report_Error(code, Pos(list, pos), "Assignment operator expected.");
        return pos;
    }
    // The target becomes child 0 and the value child 1, with the exact operator in the node's
    // index: `x += 2` is a TK_ASSIGN node whose index is the kind of `+=`.
    PushDown(node, TK_ASSIGN, kind, start);
    ++pos;
    return Interpret_Expression1(code, list, pos, Code_Token_AddChild(node, Pos(list, pos)));
}

int Interpret_Block(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    // pos is at the { or begin.
    ++pos;
    MakeNode(node, TK_BLOCK, 0, Pos(list, pos));
    for (;;) {
        int kind = Kind(list, pos);
        // Checked before each statement, so an empty block is valid and has no children.
        if (kind == TK_END_BLOCK) return pos + 1;
        if (kind == TK_END) {
            Code_Report_Error(code, Pos(list, pos), "Symbol  } expected.");
            return pos;
        }
        pos = Interpret_Statement(code, list, pos, Code_Token_AddChild(node, Pos(list, pos)));
        if (Code_ErrorRecorded()) return pos;
    }
}

// Declared names of var and globalvar: one constant child per name.
int Interpret_Declaration(CCode* code, RTokenList2* list, int pos, RToken* node, int kind)
{
    ++pos;
    MakeNode(node, kind, 0, Pos(list, pos));
    // Commas between names are optional, so the list runs until a token that isn't a variable; a
    // following statement that starts with a variable needs a semicolon before it.
    while (Kind(list, pos) == TK_VARIABLE) {
        const RToken2& name = Tok(list, pos);
        // Ids below 100000 belong to built-in variables, which can't be made local or global.
        if (name.index < 100000) {
            Code_Report_Error(code, name.position, "Cannot redeclare a builtin variable.");
            return pos;
        }
        RToken* child = Code_Token_AddChild(node, name.position);
        MakeReal(child, 0.0, name.position);
        // The id travels in the index, where the optimiser looks for it; the constant's value of 0
        // is only a filler.
        child->index = name.index;
        ++pos;
        if (Kind(list, pos) == TK_COMMA) ++pos;
    }
    return pos;
}
int Interpret_Var(CCode* c, RTokenList2* l, int p, RToken* n) { return Interpret_Declaration(c, l, p, n, TK_VAR); }
int Interpret_GlobalVar(CCode* c, RTokenList2* l, int p, RToken* n)
{
    return Interpret_Declaration(c, l, p, n, TK_GLOBALVAR);
}

// Parses the next child of `node` as an expression (kind 0) or a statement (kind 1).
int ParseChild(CCode* code, RTokenList2* list, int pos, RToken* node, bool statement)
{
    RToken* child = Code_Token_AddChild(node, Pos(list, pos));
    return statement ? Interpret_Statement(code, list, pos, child) : Interpret_Expression1(code, list, pos, child);
}

int Expect(CCode* code, RTokenList2* list, int pos, int kind, const char* message)
{
    if (Kind(list, pos) != kind) {
        Code_Report_Error(code, Pos(list, pos), message);
        return pos;
    }
    return pos + 1;
}

int Optional(RTokenList2* list, int pos, int kind) { return Kind(list, pos) == kind ? pos + 1 : pos; }

// Hides a return: it assigns to the local `pos` and leaves the enclosing function once an error is
// recorded. The do-while wrapper makes it a single statement, so it can stand alone under an `if`.
#define STEP(call)                                                                                                     \
    do {                                                                                                               \
        pos = (call);                                                                                                  \
        if (Code_ErrorRecorded()) return pos;                                                                          \
    } while (0)

int Interpret_If(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    MakeNode(node, TK_IF, 0, Pos(list, pos + 1));
    STEP(ParseChild(code, list, pos + 1, node, false));
    pos = Optional(list, pos, TK_THEN);
    STEP(ParseChild(code, list, pos, node, true));
    // The inner statement is parsed first and takes any `else` it meets, so an `else` belongs to
    // the nearest `if`. It may follow a semicolon, since Interpret_Statement has already skipped
    // that. A third child exists only when there is an `else`.
    if (Kind(list, pos) == TK_ELSE) STEP(ParseChild(code, list, pos + 1, node, true));
    return pos;
}

int Interpret_While(CCode* code, RTokenList2* list, int pos, RToken* node, int kind)
{
    // while and with: expression, an optional do, statement.
    MakeNode(node, kind, 0, Pos(list, pos + 1));
    STEP(ParseChild(code, list, pos + 1, node, false));
    pos = Optional(list, pos, TK_DO);
    STEP(ParseChild(code, list, pos, node, true));
    return pos;
}

int Interpret_Do(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    MakeNode(node, TK_DO, 0, Pos(list, pos + 1));
    // The body is child 0 and the condition child 1, the reverse of a while loop.
    STEP(ParseChild(code, list, pos + 1, node, true));
    STEP(Expect(code, list, pos, TK_UNTIL, "Keyword until expected."));
    STEP(ParseChild(code, list, pos, node, false));
    return pos;
}

int Interpret_For(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    MakeNode(node, TK_FOR, 0, Pos(list, pos + 1));
    STEP(Expect(code, list, pos + 1, TK_OPEN, "Symbol ( expected."));
    // Children are start, condition, step and body. In `for (i = 0; i < 3; i += 1)` the start is a
    // statement and swallows its own semicolon, but the condition is a bare expression, so the
    // semicolon after it is skipped separately below.
    STEP(ParseChild(code, list, pos, node, true));
    STEP(ParseChild(code, list, pos, node, false));
    pos = Optional(list, pos, TK_SEMICOLON);
    STEP(ParseChild(code, list, pos, node, true));
    STEP(Expect(code, list, pos, TK_CLOSE, "Symbol ) expected."));
    STEP(ParseChild(code, list, pos, node, true));
    return pos;
}

int Interpret_Repeat(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    MakeNode(node, TK_REPEAT, 0, Pos(list, pos + 1));
    STEP(ParseChild(code, list, pos + 1, node, false));
    STEP(ParseChild(code, list, pos, node, true));
    return pos;
}

int Interpret_Return(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    MakeNode(node, TK_RETURN, 0, Pos(list, pos + 1));
    // The value is required: a `return` directly followed by a semicolon fails in Interpret_Term.
    return ParseChild(code, list, pos + 1, node, false);
}

int Interpret_Switch(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    MakeNode(node, TK_SWITCH, 0, Pos(list, pos + 1));
    STEP(ParseChild(code, list, pos + 1, node, false));
    STEP(Expect(code, list, pos, TK_BEGIN, "Symbol {  expected."));
    for (;;) {
        int kind = Kind(list, pos);
        if (kind == TK_END_BLOCK) return pos + 1;
        if (kind == TK_END) {
            Code_Report_Error(code, Pos(list, pos), "Symbol  } expected.");
            return pos;
        }
        // Labels and statements become siblings after the value in child 0; a label doesn't
        // contain the code it leads to. `switch (x) { case 1: a = 1; break; }` gives four
        // children: x, the case, the assignment and the break.
        STEP(ParseChild(code, list, pos, node, true));
    }
}

int Interpret_Case(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    MakeNode(node, TK_CASE, 0, Pos(list, pos + 1));
    STEP(ParseChild(code, list, pos + 1, node, false));
    return Expect(code, list, pos, TK_COLON, "Symbol : expected.");
}

int Interpret_Default(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    MakeNode(node, TK_DEFAULT, 0, Pos(list, pos + 1));
    return Expect(code, list, pos + 1, TK_COLON, "Symbol : expected.");
}

int Interpret_Statement(CCode* code, RTokenList2* list, int pos, RToken* node)
{
    // Covers nested blocks and bodies; it shares its counter with the expressions inside them, so
    // the limit applies to both together.
    NestingGuard guard(code, Pos(list, pos));
    if (!guard.ok) return pos;
    int kind = Kind(list, pos);
    switch (kind) {
    case TK_FUNCTION: STEP(Interpret_Function(code, list, pos, node)); break;
    case TK_BEGIN: STEP(Interpret_Block(code, list, pos, node)); break;
    case TK_IF: STEP(Interpret_If(code, list, pos, node)); break;
    case TK_WHILE: STEP(Interpret_While(code, list, pos, node, TK_WHILE)); break;
    case TK_DO: STEP(Interpret_Do(code, list, pos, node)); break;
    case TK_FOR: STEP(Interpret_For(code, list, pos, node)); break;
    case TK_REPEAT: STEP(Interpret_Repeat(code, list, pos, node)); break;
    case TK_EXIT:
    case TK_BREAK:
    case TK_CONTINUE:
        MakeNode(node, kind, 0, Pos(list, pos));
        ++pos;
        break;
    case TK_WITH: STEP(Interpret_While(code, list, pos, node, TK_WITH)); break;
    case TK_RETURN: STEP(Interpret_Return(code, list, pos, node)); break;
    case TK_SWITCH: STEP(Interpret_Switch(code, list, pos, node)); break;
    case TK_CASE: STEP(Interpret_Case(code, list, pos, node)); break;
    case TK_DEFAULT: STEP(Interpret_Default(code, list, pos, node)); break;
    case TK_VAR: STEP(Interpret_Var(code, list, pos, node)); break;
    case TK_GLOBALVAR: STEP(Interpret_GlobalVar(code, list, pos, node)); break;
    case TK_SEMICOLON:
        // A lone semicolon still fills the node its caller has added, as a childless TK_ERROR
        // placeholder; no error is recorded.
        MakeNode(node, TK_ERROR, 0, Pos(list, pos));
        ++pos;
        break;
    case TK_END: Code_Report_Error(code, Pos(list, pos), "Unexpected end of code reached."); return pos;
    // Anything that starts no other statement is tried as an assignment, so a stray symbol is
    // reported from there.
    default: STEP(Interpret_Assignment(code, list, pos, node)); break;
    }
    // Semicolons are skipped after a statement but not demanded, so `a = 1 b = 2` parses as two
    // statements.
    return SkipSemicolons(list, pos);
}

int Interpret_Program(CCode* code, RTokenList2* list, int pos, RToken* root)
{
    int kind = Kind(list, pos);
    if (kind == TK_BEGIN) {
        STEP(Interpret_Block(code, list, pos, root));
        // Code that opens with a brace must consist of that one block: in `{ a = 1 } b = 2` the
        // `b` is reported.
        if (Kind(list, pos) != TK_END) Code_Report_Error(code, Pos(list, pos), "Program ends before end of the code.");
        return pos;
    }
    if (kind == TK_END) {
        // Code without statements is marked by a TK_END root, not by an empty block.
        root->kind = TK_END;
        return pos;
    }
    root->kind = TK_BLOCK;
    while (Kind(list, pos) != TK_END) {
        STEP(Interpret_Statement(code, list, pos, Code_Token_AddChild(root, Pos(list, pos))));
    }
    return pos;
}

#undef STEP

}  // namespace

bool Code_Convert3_Program(CCode* code, RTokenList2* list, RToken* root)
{
    Code_BeginPhase();
    g_ScriptEngine.compiler.nesting = 0;
    Code_Token_Init(root, list->count > 0 ? list->tokens[0].position : 0);
    // Must come before Interpret_Program, because Tok can't read from an empty list.
    if (list->count == 0) {
        root->kind = TK_END;
        return true;
    }
    Interpret_Program(code, list, 0, root);
    return !Code_ErrorRecorded();
}

bool Code_Convert3_Expression(CCode* code, RTokenList2* list, RToken* root)
{
    Code_BeginPhase();
    g_ScriptEngine.compiler.nesting = 0;
    int position = list->count > 0 ? list->tokens[0].position : 0;
    Code_Token_Init(root, position);
    if (list->count == 0 || list->tokens[0].kind == TK_END) {
        // An empty expression counts as the constant 0, so the caller still gets a tree with a
        // value.
        MakeReal(root, 0.0, position);
        return true;
    }
    Interpret_Expression1(code, list, 0, root);
    return !Code_ErrorRecorded();
}
