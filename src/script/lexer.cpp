// The lexer (source text to raw tokens) and the name conversion (raw tokens to
// constants, callable references and variable references).
#include "script/lexer.h"

#include <cstdio>
#include <cstring>

#include "foundation/memory_manager.h"
#include "script/code.h"
#include "script/compile_error.h"
#include "script/constants.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "script/variable_registry.h"

namespace {

// The compiler's reading state.
char*& g_pScript = g_ScriptEngine.compiler.g_pScript;
// Size in bytes of the buffer behind g_pScript. Code_Convert1 replaces the buffer only when a text
// needs more room, so it carries over from one compile to the next.
int& g_LargestScript = g_ScriptEngine.compiler.g_LargestScript;
// Length of the current text with its three trailing blanks, the terminating zero not counted.
int& g_ScripLength = g_ScriptEngine.compiler.g_ScripLength;
int& g_ScriptPos = g_ScriptEngine.compiler.g_ScriptPos;

struct Spelling {
    const char* text;
    int kind;
};

// Matched exactly, case included. A word shorter than 2 or longer than 9 characters would also
// need the length test in Next_Name changed.
const Spelling kKeywords[] = {
    {"begin", TK_BEGIN},       {"end", TK_END_BLOCK},   {"if", TK_IF},         {"then", TK_THEN},
    {"else", TK_ELSE},         {"while", TK_WHILE},     {"do", TK_DO},         {"for", TK_FOR},
    {"until", TK_UNTIL},       {"repeat", TK_REPEAT},   {"exit", TK_EXIT},     {"break", TK_BREAK},
    {"continue", TK_CONTINUE}, {"with", TK_WITH},       {"return", TK_RETURN}, {"switch", TK_SWITCH},
    {"case", TK_CASE},         {"default", TK_DEFAULT}, {"var", TK_VAR},       {"globalvar", TK_GLOBALVAR},
    {"and", TK_AND},           {"or", TK_OR},           {"not", TK_NOT},       {"div", TK_DIV},
    {"mod", TK_MOD},           {"xor", TK_XOR},
};

// Tried before the single symbols, otherwise <= would be cut into < and =. There are no
// three-character symbols: <<= becomes << followed by =.
const Spelling kDoubleSymbols[] = {
    {":=", TK_ASSIGN},        {"+=", TK_ASSIGN_PLUS}, {"-=", TK_ASSIGN_MINUS}, {"*=", TK_ASSIGN_TIMES},
    {"/=", TK_ASSIGN_DIVIDE}, {"&&", TK_AND},         {"||", TK_OR},           {"<=", TK_LESS_EQUAL},
    {"==", TK_EQUAL},         {"!=", TK_NOT_EQUAL},   {"<>", TK_NOT_EQUAL},    {">=", TK_GREATER_EQUAL},
    {"|=", TK_ASSIGN_OR},     {"&=", TK_ASSIGN_AND},  {"^=", TK_ASSIGN_XOR},   {"<<", TK_SHIFT_LEFT},
    {">>", TK_SHIFT_RIGHT},   {"^^", TK_XOR},
};

// A lone = gives TK_ASSIGN, the same kind as :=, even inside a condition; only == gives TK_EQUAL.
const Spelling kSingleSymbols[] = {
    {"!", TK_NOT},     {"%", TK_MOD},        {"&", TK_BIT_AND},     {"(", TK_OPEN},    {")", TK_CLOSE},
    {"*", TK_TIMES},   {"+", TK_PLUS},       {",", TK_COMMA},       {"-", TK_MINUS},   {".", TK_DOT},
    {"/", TK_DIVIDE},  {":", TK_COLON},      {";", TK_SEMICOLON},   {"<", TK_LESS},    {"=", TK_ASSIGN},
    {">", TK_GREATER}, {"[", TK_OPEN_INDEX}, {"]", TK_CLOSE_INDEX}, {"^", TK_BIT_XOR}, {"{", TK_BEGIN},
    {"|", TK_BIT_OR},  {"}", TK_END_BLOCK},  {"~", TK_BIT_NEGATE},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
// The signed comparison makes bytes from 0x80 up negative, so they count as separators too: 0xC3
// is -61. Outside strings and comments such bytes are skipped like blanks.
bool IsSeparator(char c) { return static_cast<signed char>(c) <= 32; }

// Copies the characters from start up to but not including end into a new heap block, which the
// token owns until FREE_RTokenList1 releases it. An empty range gives an empty string, not null.
char* CopyRange(int start, int end)
{
    int n = end - start;
    char* text = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, false));
    std::memcpy(text, g_pScript + start, n);
    text[n] = '\0';
    return text;
}

void SkipSeparatorsAndComments()
{
    // Loops because blanks and further comments may follow a comment; it ends at the first
    // character that belongs to neither, or at the end of the text.
    for (;;) {
        while (g_ScriptPos < g_ScripLength && IsSeparator(g_pScript[g_ScriptPos])) ++g_ScriptPos;
        if (g_ScriptPos + 1 >= g_ScripLength || g_pScript[g_ScriptPos] != '/') return;
        char next = g_pScript[g_ScriptPos + 1];
        if (next == '/') {
            g_ScriptPos += 2;
            while (g_ScriptPos < g_ScripLength && g_pScript[g_ScriptPos] != '\n' && g_pScript[g_ScriptPos] != '\r')
                ++g_ScriptPos;
            // Steps over one line-end character. After a carriage return, the line feed that
            // follows is skipped as a separator on the next round.
            if (g_ScriptPos < g_ScripLength) ++g_ScriptPos;
        } else if (next == '*') {
            // The search for the closing */ starts at the comment's own '/', so /*/ is complete.
            int p = g_ScriptPos;
            while (p + 1 < g_ScripLength && !(g_pScript[p] == '*' && g_pScript[p + 1] == '/')) ++p;
            // An unclosed comment swallows the rest of the text, so the next token is TK_END and
            // no error is raised.
            g_ScriptPos = p + 1 < g_ScripLength ? p + 2 : g_ScripLength;
        } else {
            return;
        }
    }
}

void Next_Hex(RToken1* token)
{
    // The $ stays in the token's text because NumberValue switches to base 16 when it meets it.
    int start = g_ScriptPos++;
    while (g_ScriptPos < g_ScripLength && IsHexDigit(g_pScript[g_ScriptPos])) ++g_ScriptPos;
    token->kind = TK_NUMBER;
    token->text = CopyRange(start, g_ScriptPos);
}

void Next_Value(RToken1* token)
{
    int start = g_ScriptPos;
    bool point = false;
    while (g_ScriptPos < g_ScripLength) {
        char c = g_pScript[g_ScriptPos];
        // Only the first point belongs to the number; a second one ends it, so 1.2.3 is read as
        // 1.2 and then .3.
        if (c == '.' && !point)
            point = true;
        else if (!IsDigit(c))
            break;
        ++g_ScriptPos;
    }
    token->kind = TK_NUMBER;
    token->text = CopyRange(start, g_ScriptPos);
}

void Next_Name(RToken1* token)
{
    int start = g_ScriptPos;
    while (g_ScriptPos < g_ScripLength && (IsLetter(g_pScript[g_ScriptPos]) || IsDigit(g_pScript[g_ScriptPos])))
        ++g_ScriptPos;
    token->kind = TK_NAME;
    token->text = CopyRange(start, g_ScriptPos);
    int length = g_ScriptPos - start;
    if (length < 2 || length > 9) return;  // no keyword has another length
    for (const Spelling& k : kKeywords) {
        if (std::strcmp(token->text, k.text) == 0) {
            // A keyword token keeps its copied text, which is freed with the list like a name's.
            token->kind = k.kind;
            return;
        }
    }
}

// There are no escape sequences: the string runs to the next quote of the kind that opened it, so
// the other kind and line breaks can stand inside. The position recorded is that of the first
// character after the quote.
void Next_String(RToken1* token)
{
    char quote = g_pScript[g_ScriptPos++];
    int start = g_ScriptPos;
    // An unterminated string keeps two of the three blanks after the text.
    int limit = g_ScripLength - 1;
    while (g_ScriptPos < limit && g_pScript[g_ScriptPos] != quote) ++g_ScriptPos;
    token->kind = TK_STRING;
    token->position = start;
    token->text = CopyRange(start, g_ScriptPos);
    // Without a closing quote the position stays at the limit, and the one blank left over is
    // skipped before TK_END.
    if (g_ScriptPos < limit) ++g_ScriptPos;
}

// Reads two characters at g_ScriptPos, so the caller first checks that a second one exists. On
// false nothing has moved, and Next_Single can try the same place.
bool Next_Double(RToken1* token)
{
    for (const Spelling& s : kDoubleSymbols) {
        if (g_pScript[g_ScriptPos] == s.text[0] && g_pScript[g_ScriptPos + 1] == s.text[1]) {
            token->kind = s.kind;
            g_ScriptPos += 2;
            return true;
        }
    }
    return false;
}

void Next_Single(RToken1* token)
{
    for (const Spelling& s : kSingleSymbols) {
        if (g_pScript[g_ScriptPos] == s.text[0]) {
            token->kind = s.kind;
            ++g_ScriptPos;
            return;
        }
    }
    // No symbol matches. The character is passed over, and Code_Convert1 turns this kind into an
    // error and stops.
    token->kind = TK_ERROR;
    ++g_ScriptPos;
}

// Takes over the token's text: the struct is copied as it is, and the list frees the text later.
void AppendToken(RTokenList1* list, const RToken1& token)
{
    // Room grows three entries at a time (heap block sized in entries).
    int capacity = list->tokens ? MemoryManager::GetSize(list->tokens) / int(sizeof(RToken1)) : 0;
    if (list->count >= capacity) {
        // A capacity of 0 grows to 3, then 3 to 6 and 6 to 12, since doubling is at least as large
        // from 3 on.
        int grown = capacity + 3 > capacity * 2 ? capacity + 3 : capacity * 2;
        list->tokens = static_cast<RToken1*>(
            MemoryManager::ReAlloc(list->tokens, sizeof(RToken1) * grown, __FILE__, __LINE__, true));
    }
    list->tokens[list->count++] = token;
}

// Number text to value, digit by digit: fractions accumulate scale / 10 steps
// rather than a correctly rounded conversion.
double NumberValue(const char* text)
{
    // For $1F the value goes 1, then 1 * 16 + 15 = 31. For 2.75 it goes 2, then 2 + 7 * 0.1, then
    // + 5 * 0.01.
    double v = 0.0, scale = 1.0;
    bool hex = false, fraction = false;
    for (const char* p = text; *p != '\0'; ++p) {
        char c = *p;
        if (c == '$') {
            hex = true;
        } else if (c == '.') {
            fraction = true;
        } else if (hex) {
            // The last branch takes c for A to F without a check; Next_Hex lets nothing but hex
            // digits follow the $.
            int d = IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : c - 'A' + 10;
            v = v * 16.0 + d;
        } else if (!fraction) {
            v = v * 10.0 + (c - '0');
        } else {
            scale /= 10.0;
            v += (c - '0') * scale;
        }
    }
    return v;
}

// The starting state for every conversion. Symbols and keywords need nothing more, as their raw
// kind is already final.
void ClearResolved(RToken2* token, const RToken1& raw)
{
    token->kind = raw.kind;
    token->index = 0;
    token->value = RValue();
    token->position = raw.position;
}

void CreateValueToken(CCode*, const RToken1& raw, RToken2* token)
{
    ClearResolved(token, raw);
    token->kind = TK_CONSTANT;
    token->value.real = NumberValue(raw.text);
}

void CreateStringToken(CCode*, const RToken1& raw, RToken2* token)
{
    ClearResolved(token, raw);
    token->kind = TK_CONSTANT;
    token->value = RValue::String(raw.text);
}

void CreateFunctionToken(CCode* code, const RToken1& raw, RToken2* token)
{
    ClearResolved(token, raw);
    int index = -1;
    if (Code_Function_Find(raw.text, &index)) {
        token->kind = TK_FUNCTION;
        token->index = index;
        return;
    }
    // The prefix has 28 characters, so with at most 560 of the name and the terminator the message
    // needs 589 bytes.
    char message[600];
    std::snprintf(message, sizeof message, "Unknown function or script: %.560s", raw.text);
    Code_Report_Error(code, raw.position, message);
    token->kind = TK_ERROR;
}

// Constants come before variables, so a variable that shares a constant's name can't be reached by
// that name. A name that is no constant is taken as a variable without any error.
void CreateNameToken(CCode*, const RToken1& raw, RToken2* token)
{
    ClearResolved(token, raw);
    RValue value;
    if (Code_Constant_Find(raw.text, &value)) {
        token->kind = TK_CONSTANT;
        token->value = value;  // the lookup's copy now belongs to the token
        return;
    }
    value.Free();
    token->kind = TK_VARIABLE;
    token->index = Code_Variable_Find(raw.text);
}

}  // namespace

void Next_Token(RToken1* token)
{
    token->text = nullptr;
    SkipSeparatorsAndComments();
    // Taken after the skipping, so an error points at the token itself and not at the blanks
    // before it.
    token->position = g_ScriptPos;
    if (g_ScriptPos >= g_ScripLength) {
        token->kind = TK_END;
        return;
    }
    char c = g_pScript[g_ScriptPos];
    if (c == '$')
        Next_Hex(token);
    else if (IsDigit(c) || (c == '.' && IsDigit(g_pScript[g_ScriptPos + 1])))
        Next_Value(token);
    else if (IsLetter(c))
        Next_Name(token);
    else if (c == '"' || c == '\'')
        Next_String(token);
    else if (g_ScriptPos + 1 < g_ScripLength && Next_Double(token))
        return;
    else
        Next_Single(token);
}

// On success the list ends with TK_END, on failure with the TK_ERROR token. Either way it holds
// texts that the caller must free. The list must be initialised beforehand, as its old contents
// are freed first.
bool Code_Convert1(CCode* code, RTokenList1* list)
{
    Code_BeginPhase();
    FREE_RTokenList1(list);
    const char* text = code->GetText();
    if (text == nullptr) {
        AppendToken(list, RToken1{TK_END, nullptr, 0});
        return true;
    }
    int length = static_cast<int>(std::strlen(text));
    // The 4 extra bytes hold the three blanks and the terminating zero. The old contents are not
    // needed, so the buffer is freed and allocated anew rather than resized.
    if (length + 4 > g_LargestScript) {
        MemoryManager::Free(g_pScript);
        g_pScript = static_cast<char*>(MemoryManager::Alloc(length + 4, __FILE__, __LINE__, false));
        g_LargestScript = length + 4;
    }
    std::memcpy(g_pScript, text, length);
    std::memcpy(g_pScript + length, "   ", 4);
    g_ScripLength = length + 3;
    g_ScriptPos = 0;
    for (;;) {
        RToken1 token;
        Next_Token(&token);
        AppendToken(list, token);
        if (token.kind == TK_END) return true;
        if (token.kind == TK_ERROR) {
            Code_Report_Error(code, token.position, "Unexpected symbol.");
            return false;
        }
    }
}

bool Code_Convert2(CCode* code, RTokenList1* raw, RTokenList2* resolved)
{
    Code_BeginPhase();
    FREE_RTokenList2(resolved);
    if (raw->count == 0) return true;
    // One resolved token for each raw one, so the same index means the same token in both lists.
    resolved->tokens =
        static_cast<RToken2*>(MemoryManager::Alloc(sizeof(RToken2) * raw->count, __FILE__, __LINE__, true));
    for (int i = 0; i < raw->count; ++i) {
        const RToken1& token = raw->tokens[i];
        RToken2* out = &resolved->tokens[i];
        // Raised before the conversion, so that after an error FREE_RTokenList2 also covers the
        // token that failed.
        resolved->count = i + 1;
        switch (token.kind) {
        case TK_NUMBER: CreateValueToken(code, token, out); break;
        case TK_STRING: CreateStringToken(code, token, out); break;
        case TK_NAME:
            // Only an opening parenthesis as the next token makes a name a call. Blanks and
            // comments between the two don't matter, since the lexer has dropped them; the
            // parenthesis keeps its own token.
            if (i + 1 < raw->count && raw->tokens[i + 1].kind == TK_OPEN)
                CreateFunctionToken(code, token, out);
            else
                CreateNameToken(code, token, out);
            break;
        default: ClearResolved(out, token); break;
        }
        if (Code_ErrorRecorded()) return false;
    }
    return true;
}

// The count and pointer are reset at the end, so the list can be filled again or freed a second
// time without touching old texts.
void FREE_RTokenList1(RTokenList1* list)
{
    for (int i = 0; i < list->count; ++i) MemoryManager::Free(list->tokens[i].text);
    MemoryManager::Free(list->tokens);
    list->count = 0;
    list->tokens = nullptr;
}

void FREE_RTokenList2(RTokenList2* list)
{
    for (int i = 0; i < list->count; ++i) list->tokens[i].value.Free();
    MemoryManager::Free(list->tokens);
    list->count = 0;
    list->tokens = nullptr;
}
