// The syntax tree of the compiler: token and node kinds shared by the lexer,
// the parser, the optimiser and the bytecode generator, and the tree node RToken.
#pragma once

#include "script/rvalue.h"

// Kinds of raw tokens, resolved tokens and tree nodes (one numbering for all).
enum eTokenKind {
    TK_END = -2,    // end of text; as a tree root: empty program
    TK_ERROR = -1,  // a character that starts no token; as a node: empty statement
    TK_NAME = 0,
    TK_NUMBER = 1,
    TK_STRING = 2,
    TK_CONSTANT = 5,
    TK_FUNCTION = 6,
    TK_VARIABLE = 7,
    TK_VARIABLE_CONST = 8,  // variable with its instance resolved at compile time

    TK_BEGIN = 11,
    TK_END_BLOCK = 12,
    TK_IF = 13,
    TK_THEN = 14,
    TK_ELSE = 15,
    TK_WHILE = 16,
    TK_DO = 17,
    TK_FOR = 18,
    TK_UNTIL = 19,
    TK_REPEAT = 20,
    TK_EXIT = 21,
    TK_BREAK = 22,
    TK_CONTINUE = 23,
    TK_WITH = 24,
    TK_RETURN = 25,
    TK_SWITCH = 26,
    TK_CASE = 27,
    TK_DEFAULT = 28,
    TK_VAR = 29,
    TK_GLOBALVAR = 30,
    TK_CASE_CONST = 31,  // case label whose expression folded to a constant

    TK_ASSIGN = 101,
    TK_ASSIGN_PLUS = 102,
    TK_ASSIGN_MINUS = 103,
    TK_ASSIGN_TIMES = 104,
    TK_ASSIGN_DIVIDE = 105,
    TK_OPEN = 106,
    TK_CLOSE = 107,
    TK_SEMICOLON = 108,
    TK_COMMA = 109,
    TK_OPEN_INDEX = 110,
    TK_CLOSE_INDEX = 111,
    TK_DOT = 112,
    TK_COLON = 113,
    TK_ASSIGN_OR = 114,
    TK_ASSIGN_AND = 115,
    TK_ASSIGN_XOR = 116,

    TK_AND = 201,
    TK_OR = 202,
    TK_NOT = 203,
    TK_LESS = 204,
    TK_LESS_EQUAL = 205,
    TK_EQUAL = 206,
    TK_NOT_EQUAL = 207,
    TK_GREATER_EQUAL = 208,
    TK_GREATER = 209,
    TK_PLUS = 210,
    TK_MINUS = 211,
    TK_TIMES = 212,
    TK_DIVIDE = 213,
    TK_DIV = 214,
    TK_MOD = 215,
    TK_XOR = 216,
    TK_BIT_OR = 217,
    TK_BIT_AND = 218,
    TK_BIT_XOR = 219,
    TK_BIT_NEGATE = 220,
    TK_SHIFT_LEFT = 221,
    TK_SHIFT_RIGHT = 222,

    TK_BLOCK = 1000,
    TK_UNARY = 1010,
    TK_BINARY = 1011,
};

// One node of the syntax tree. Children are stored by value in one heap array
// owned by the node.
struct RToken {
    int kind;
    int index;      // callable index, variable id or operator kind
    int instance;   // TK_VARIABLE_CONST: the constant instance
    RValue value;   // TK_CONSTANT: the constant (its string owned by the node)
    int itemnumb;   // child count
    RToken* items;  // children, null when there are none
    int position;   // byte offset into the source text, for error reports
};

// Deep copy of a whole subtree into an empty destination node.
void ASSIGN_RToken(RToken* dst, const RToken* src);

// Frees the children of a node, then makes it an empty statement at `position`.
void Code_Token_Init(RToken* token, int position);

// Frees everything the node owns without freeing the node itself.
void Code_Token_Clear(RToken* token);

// Frees a whole tree, and the root itself when `freeRoot` is true (a root
// allocated on the heap). Every string and every child array is freed once,
// also where two nodes share one children array.
void FREE_RToken(RToken* token, bool freeRoot);

// Frees `count` heap-allocated trees, each with its root.
void FREE_RTokenList(RToken** tokens, int count);

// Appends a zeroed child to a node and returns it; the pointer stays valid
// until the next child is appended.
RToken* Code_Token_AddChild(RToken* parent, int position);
