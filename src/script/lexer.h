// First two compile phases: the lexer cuts a code block's text into raw tokens,
// the name conversion resolves them into constants, callables and variables.
#pragma once

#include "script/rvalue.h"
#include "script/token.h"

class CCode;

// A raw token: kind (eTokenKind), its characters and its byte offset.
struct RToken1 {
    int kind;
    char* text;  // heap text owned by the token, may be null
    int position;
};

struct RTokenList1 {
    int count;
    RToken1* tokens;
};

// A resolved token: names became constants (5), callables (6) or variables (7).
struct RToken2 {
    int kind;
    int index;     // callable index or variable id
    RValue value;  // kind 5: the constant, its string owned by the token
    int position;
};

struct RTokenList2 {
    int count;
    RToken2* tokens;
};

// The working copy of the text being lexed (followed by three blanks) is in
// g_ScriptEngine.compiler.

bool Code_Convert1(CCode* code, RTokenList1* list);
bool Code_Convert2(CCode* code, RTokenList1* raw, RTokenList2* resolved);

// Fills one raw token at g_ScriptPos and advances past it.
void Next_Token(RToken1* token);

// Free every token's text or value string, then the array; the list becomes empty.
void FREE_RTokenList1(RTokenList1* list);
void FREE_RTokenList2(RTokenList2* list);
