// The lexer and the name conversion: token kinds, texts, positions and the
// values of numbers and strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/code.h"
#include "script/lexer.h"
#include "support/script_harness.h"

namespace {

// Runs short sources through Code_Convert1 and compares the raw tokens with tables, then sends raw
// tokens on through Code_Convert2 to see what names and number texts turn into. The second pass
// needs the list of the first and the same CCode, and each list is released by its own free
// function. The tests that call Code_Convert2 directly initialise the harness first, since that
// pass looks names up among the registered ones.
struct Tok {
    int kind;
    // Offset from the start of the source, counted from 0. For a string it is the first character
    // after the quote, so 'open starts at 1.
    int position;
    const char* text;  // null: not checked
};

struct LexCase {
    const char* source;
    std::vector<Tok> tokens;  // without the end token
};

// Returns the tokens with texts that live in a static store, so they stay readable only until the
// next call. The list itself is freed here whether or not the conversion succeeded.
std::vector<RToken1> Lex(const char* source, bool* ok)
{
    std::string text = source;
    CCode code(text.data(), false);
    RTokenList1 list{0, nullptr};
    *ok = Code_Convert1(&code, &list);
    std::vector<RToken1> out;
    for (int i = 0; i < list.count; ++i) {
        RToken1 t = list.tokens[i];
        // The pointer belongs to the list that is freed below, so the copy must not keep it.
        t.text = nullptr;
        out.push_back(t);
    }
    // Keep the texts for the checks by copying them out first.
    static std::vector<std::string> texts;
    // All strings are stored before a pointer to one is taken, because a growing vector moves its
    // strings and would leave earlier pointers dangling. A null text becomes an empty one, so the
    // two can't be told apart in the result.
    texts.clear();
    for (int i = 0; i < list.count; ++i) texts.push_back(list.tokens[i].text ? list.tokens[i].text : "");
    for (size_t i = 0; i < out.size(); ++i) out[i].text = texts[i].data();
    FREE_RTokenList1(&list);
    return out;
}

const LexCase kCases[] = {
    {"", {}},
    {"$", {{TK_NUMBER, 0, "$"}}},
    {"$1G", {{TK_NUMBER, 0, "$1"}, {TK_NAME, 2, "G"}}},
    {"1.2.3", {{TK_NUMBER, 0, "1.2"}, {TK_NUMBER, 3, ".3"}}},
    {"5.", {{TK_NUMBER, 0, "5."}}},
    {"1e5", {{TK_NUMBER, 0, "1"}, {TK_NAME, 1, "e5"}}},
    {"a.5", {{TK_NAME, 0, "a"}, {TK_NUMBER, 1, ".5"}}},
    {"a.b", {{TK_NAME, 0, "a"}, {TK_DOT, 1, nullptr}, {TK_NAME, 2, "b"}}},
    {"x<>y", {{TK_NAME, 0, "x"}, {TK_NOT_EQUAL, 1, nullptr}, {TK_NAME, 3, "y"}}},
    {"a=<b", {{TK_NAME, 0, "a"}, {TK_ASSIGN, 1, nullptr}, {TK_LESS, 2, nullptr}, {TK_NAME, 3, "b"}}},
    {"/*/ x", {{TK_NAME, 4, "x"}}},
    {"a // note\nb", {{TK_NAME, 0, "a"}, {TK_NAME, 10, "b"}}},
    {"a /* x\n y */ b", {{TK_NAME, 0, "a"}, {TK_NAME, 13, "b"}}},
    {"a /* open", {{TK_NAME, 0, "a"}}},
    {"vars Var var", {{TK_NAME, 0, "vars"}, {TK_NAME, 5, "Var"}, {TK_VAR, 9, nullptr}}},
    {"'it\"s' \"a'b\"", {{TK_STRING, 1, "it\"s"}, {TK_STRING, 8, "a'b"}}},
    {"'open", {{TK_STRING, 1, "open  "}}},
    {"\x80"
     "a\xff"
     "b",
     {{TK_NAME, 1, "a"}, {TK_NAME, 3, "b"}}},
    {"begin end { } if then else while do for until repeat exit break continue with return switch case "
     "default var globalvar",
     {{TK_BEGIN, 0, nullptr},   {TK_END_BLOCK, 6, nullptr},  {TK_BEGIN, 10, nullptr},    {TK_END_BLOCK, 12, nullptr},
      {TK_IF, 14, nullptr},     {TK_THEN, 17, nullptr},      {TK_ELSE, 22, nullptr},     {TK_WHILE, 27, nullptr},
      {TK_DO, 33, nullptr},     {TK_FOR, 36, nullptr},       {TK_UNTIL, 40, nullptr},    {TK_REPEAT, 46, nullptr},
      {TK_EXIT, 53, nullptr},   {TK_BREAK, 58, nullptr},     {TK_CONTINUE, 64, nullptr}, {TK_WITH, 73, nullptr},
      {TK_RETURN, 78, nullptr}, {TK_SWITCH, 85, nullptr},    {TK_CASE, 92, nullptr},     {TK_DEFAULT, 97, nullptr},
      {TK_VAR, 105, nullptr},   {TK_GLOBALVAR, 109, nullptr}}},
    {"= := += -= *= /= ( ) ; , [ ] . : |= &= ^=",
     {{TK_ASSIGN, 0, nullptr},
      {TK_ASSIGN, 2, nullptr},
      {TK_ASSIGN_PLUS, 5, nullptr},
      {TK_ASSIGN_MINUS, 8, nullptr},
      {TK_ASSIGN_TIMES, 11, nullptr},
      {TK_ASSIGN_DIVIDE, 14, nullptr},
      {TK_OPEN, 17, nullptr},
      {TK_CLOSE, 19, nullptr},
      {TK_SEMICOLON, 21, nullptr},
      {TK_COMMA, 23, nullptr},
      {TK_OPEN_INDEX, 25, nullptr},
      {TK_CLOSE_INDEX, 27, nullptr},
      {TK_DOT, 29, nullptr},
      {TK_COLON, 31, nullptr},
      {TK_ASSIGN_OR, 33, nullptr},
      {TK_ASSIGN_AND, 36, nullptr},
      {TK_ASSIGN_XOR, 39, nullptr}}},
    {"and && or || not ! < <= == != <> >= > + - * / div mod % xor ^^ | & ^ ~ << >>",
     {{TK_AND, 0, nullptr},         {TK_AND, 4, nullptr},         {TK_OR, 7, nullptr},
      {TK_OR, 10, nullptr},         {TK_NOT, 13, nullptr},        {TK_NOT, 17, nullptr},
      {TK_LESS, 19, nullptr},       {TK_LESS_EQUAL, 21, nullptr}, {TK_EQUAL, 24, nullptr},
      {TK_NOT_EQUAL, 27, nullptr},  {TK_NOT_EQUAL, 30, nullptr},  {TK_GREATER_EQUAL, 33, nullptr},
      {TK_GREATER, 36, nullptr},    {TK_PLUS, 38, nullptr},       {TK_MINUS, 40, nullptr},
      {TK_TIMES, 42, nullptr},      {TK_DIVIDE, 44, nullptr},     {TK_DIV, 46, nullptr},
      {TK_MOD, 50, nullptr},        {TK_MOD, 54, nullptr},        {TK_XOR, 56, nullptr},
      {TK_XOR, 60, nullptr},        {TK_BIT_OR, 63, nullptr},     {TK_BIT_AND, 65, nullptr},
      {TK_BIT_XOR, 67, nullptr},    {TK_BIT_NEGATE, 69, nullptr}, {TK_SHIFT_LEFT, 71, nullptr},
      {TK_SHIFT_RIGHT, 74, nullptr}}},
};

TEST(Lexer, CutsTextIntoTokens)
{
    for (const LexCase& c : kCases) {
        SCOPED_TRACE(c.source);
        bool ok = false;
        std::vector<RToken1> tokens = Lex(c.source, &ok);
        ASSERT_TRUE(ok);
        // The extra one is the end token, which the tables leave out. The check is fatal because
        // the loop below indexes by the expected count.
        ASSERT_EQ(tokens.size(), c.tokens.size() + 1);
        for (size_t i = 0; i < c.tokens.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(tokens[i].kind, c.tokens[i].kind);
            EXPECT_EQ(tokens[i].position, c.tokens[i].position);
            if (c.tokens[i].text) {
                EXPECT_STREQ(tokens[i].text, c.tokens[i].text);
            }
        }
        EXPECT_EQ(tokens.back().kind, TK_END);
    }
}

TEST(Lexer, EndTokenSitsPastTheAppendedBlanks)
{
    bool ok = false;
    // The position is the length of the source plus 3, so 0 gives 3 and 2 gives 5.
    EXPECT_EQ(Lex("", &ok).back().position, 3);
    EXPECT_EQ(Lex("ab", &ok).back().position, 5);
    // Without a text nothing is appended, so the end token sits at 0 rather than 3.
    CCode noText(nullptr, false);
    RTokenList1 list{0, nullptr};
    ASSERT_TRUE(Code_Convert1(&noText, &list));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.tokens[0].kind, TK_END);
    EXPECT_EQ(list.tokens[0].position, 0);
    FREE_RTokenList1(&list);
}

TEST(Lexer, RefusesCharactersThatStartNoToken)
{
    for (const char* source : {"a # b", "\\", "a = `"}) {
        // Starts as true, so only a refusal by the conversion can make the check pass. In the
        // first and last source valid tokens come before the bad character.
        bool ok = true;
        Lex(source, &ok);
        EXPECT_FALSE(ok) << source;
    }
}

struct NumberCase {
    const char* source;
    double value;
};

// Fraction digits are scaled and added one at a time, so 0.3 is 3 * 0.1 = 0.30000000000000004 and
// 0.75 is 0.7000000000000001 + 0.05. The comparison is exact because EXPECT_DOUBLE_EQ allows 4
// units in the last place and would accept the plain literals too.
TEST(NameConversion, NumbersAccumulateDigitByDigit)
{
    ScriptHarness_Init();
    const NumberCase cases[] = {
        {"0.3", 0.30000000000000004},
        {"0.75", 0.7500000000000001},
        {"$FF", 255},
        {"$ff", 255},
        {"$", 0},
        {".5", 0.5},
        {"5.", 5},
        {"123", 123},
        {"0.1", 0.1},
        {"$7FFFFFFF", 2147483647.0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.source);
        std::string text = c.source;
        CCode code(text.data(), true);
        RTokenList1 raw{0, nullptr};
        RTokenList2 resolved{0, nullptr};
        ASSERT_TRUE(Code_Convert1(&code, &raw));
        ASSERT_TRUE(Code_Convert2(&code, &raw, &resolved));
        // One constant and the end token.
        ASSERT_EQ(resolved.count, 2);
        EXPECT_EQ(resolved.tokens[0].kind, TK_CONSTANT);
        EXPECT_EQ(resolved.tokens[0].value.real, c.value);
        FREE_RTokenList1(&raw);
        FREE_RTokenList2(&resolved);
    }
}

TEST(NameConversion, NamesBecomeConstantsCallablesOrVariables)
{
    ScriptHarness_Init();
    // Not a valid program, which does not matter as nothing is parsed. The eight tokens are the
    // constant, the function, a parenthesis, the first name, a parenthesis, the string, the second
    // name and the end.
    std::string text = "c_red show_debug_message(lexer_test_first) 'str' lexer_test_second";
    CCode code(text.data(), false);
    RTokenList1 raw{0, nullptr};
    RTokenList2 resolved{0, nullptr};
    ASSERT_TRUE(Code_Convert1(&code, &raw));
    ASSERT_TRUE(Code_Convert2(&code, &raw, &resolved));
    ASSERT_EQ(resolved.count, 8);
    EXPECT_EQ(resolved.tokens[0].kind, TK_CONSTANT);
    EXPECT_EQ(resolved.tokens[0].value.real, 255);
    EXPECT_EQ(resolved.tokens[1].kind, TK_FUNCTION);
    EXPECT_EQ(resolved.tokens[3].kind, TK_VARIABLE);
    EXPECT_GE(resolved.tokens[3].index, 100000);
    EXPECT_EQ(resolved.tokens[5].kind, TK_CONSTANT);
    EXPECT_STREQ(resolved.tokens[5].value.GetString(), "str");
    EXPECT_EQ(resolved.tokens[6].kind, TK_VARIABLE);
    // New names are numbered in the order they turn up. Code that used just one of these two names
    // earlier would break the step of 1.
    EXPECT_EQ(resolved.tokens[6].index, resolved.tokens[3].index + 1);
    FREE_RTokenList1(&raw);
    FREE_RTokenList2(&resolved);
}

TEST(NameConversion, ConstantBeforeParenthesisIsAFunctionName)
{
    std::string error;
    // The parenthesis decides the lookup: the name resolves as a constant elsewhere, but before
    // "(" it is searched for among functions and scripts only.
    ASSERT_FALSE(CompileProgram("c_red(1)", &error));
    EXPECT_NE(error.find("Unknown function or script: c_red"), std::string::npos);
}

}  // namespace
