// Third compile phase: recursive-descent parser from resolved tokens to the
// syntax tree (RToken), for programs and for expressions.
#pragma once

#include "script/lexer.h"
#include "script/token.h"

class CCode;

// Deepest nesting of statements, parentheses and operator chains the parser
// accepts; deeper code fails with kNestingMessage instead of exhausting the
// native stack in the later tree walks.
constexpr int kMaxNesting = 2000;
extern const char* const kNestingMessage;

bool Code_Convert3_Program(CCode* code, RTokenList2* list, RToken* root);
bool Code_Convert3_Expression(CCode* code, RTokenList2* list, RToken* root);
