// The instruction set of the bytecode interpreter: opcodes, value types, the
// layout of instruction words and operands, and helpers that build and take
// words apart. The interpreter, the generator, the disassembler and the tracer
// all read this one header.
#pragma once

#include <cstdint>
#include <cstring>

// ---------------------------------------------------------------------------
// Instruction word (32 bits, little-endian in the code):
//
//   bits 31-24  opcode (eVM_Instruction)
//   bits 23-20  second type (eVM_Type)
//   bits 19-16  first type (eVM_Type)
//   bits 15-0   immediate: a signed 16-bit value (an instance selector, a
//               small constant) or an unsigned count, by instruction
//
// Branches (b, bt, bf, pushenv, popenv) use bits 23-0 as one signed 24-bit
// distance in words, measured from the branch word itself: the target is the
// branch word's byte offset + 4 * distance.
//
// When bit 6 (0x40) of the opcode is set, an operand follows the word; its
// size is ParamSize(first type). Multi-byte operands are little-endian, a
// double or long operand has its low word first. The program counter moves
// past the operand before the instruction runs.
// ---------------------------------------------------------------------------

enum eVM_Type : uint8_t {
    eVM_Double = 0,    // IEEE 64-bit
    eVM_Float = 1,     // IEEE 32-bit
    eVM_Int = 2,       // 32-bit signed
    eVM_Long = 3,      // 64-bit signed
    eVM_Bool = 4,      // 32-bit, true when bit 0 is set
    eVM_Variable = 5,  // a whole RValue on the value stack
    eVM_String = 6,    // a 4-byte handle of a text owned by the stack slot
    eVM_None = 15,
};

// How an instruction's word and operand read: the disassembler lists, and
// the fast path's decoder finds branches, by this.
enum eVM_Format : uint8_t {
    eVMF_Types,   // first and second type: an operator, a comparison, a conversion
    eVMF_Unary,   // first type only, the value on top changed in place (neg, not)
    eVMF_Typed,   // first type only (popz, ret, exit)
    eVMF_Push,    // a value of the first type: its operand, or the immediate when none
    eVMF_Pop,     // a variable operand and the stored value's type (none: the stack rearranged)
    eVMF_Dup,     // first type, count - 1 in the immediate
    eVMF_Call,    // the callable index as operand, the argument count in the immediate
    eVMF_Branch,  // a signed 24-bit distance in words (b, bt, bf, pushenv, popenv)
    eVMF_Break,   // first type, a code in the immediate (breakpoint, array-index check)
};

// The one list of instructions: X(name, opcode, mnemonic, format, handler).
// The enum below, the names of listings and traces, the formats, the plain
// loop's dispatch and the fast path's fallback are all made from it; each
// handler is declared from it too (vm_internal.h) and takes the word, the
// stack pointer, the operand and the frame. Opcodes not listed do nothing
// when run (their operand, if bit 6 is set, is skipped).
#define VM_INSTRUCTIONS(X)                                                                                             \
    X(Conv, 0x03, "conv", eVMF_Types, DoConv)                                                                          \
    X(Mul, 0x04, "mul", eVMF_Types, DoMul)                                                                             \
    X(Div, 0x05, "div", eVMF_Types, DoDiv)                                                                             \
    X(Rem, 0x06, "rem", eVMF_Types, DoRem)                                                                             \
    X(Mod, 0x07, "mod", eVMF_Types, DoMod)                                                                             \
    X(Add, 0x08, "add", eVMF_Types, DoAdd)                                                                             \
    X(Sub, 0x09, "sub", eVMF_Types, DoSub)                                                                             \
    X(And, 0x0A, "and", eVMF_Types, DoAnd)                                                                             \
    X(Or, 0x0B, "or", eVMF_Types, DoOr)                                                                                \
    X(Xor, 0x0C, "xor", eVMF_Types, DoXor)                                                                             \
    X(Neg, 0x0D, "neg", eVMF_Unary, DoNeg)                                                                             \
    X(Not, 0x0E, "not", eVMF_Unary, DoNot)                                                                             \
    X(Shl, 0x0F, "shl", eVMF_Types, DoShl)                                                                             \
    X(Shr, 0x10, "shr", eVMF_Types, DoShr)                                                                             \
    X(SetLt, 0x11, "set.lt", eVMF_Types, DoSet)                                                                        \
    X(SetLe, 0x12, "set.le", eVMF_Types, DoSet)                                                                        \
    X(SetEq, 0x13, "set.eq", eVMF_Types, DoSet)                                                                        \
    X(SetNe, 0x14, "set.ne", eVMF_Types, DoSet)                                                                        \
    X(SetGe, 0x15, "set.ge", eVMF_Types, DoSet)                                                                        \
    X(SetGt, 0x16, "set.gt", eVMF_Types, DoSet)                                                                        \
    X(Pop, 0x41, "pop", eVMF_Pop, DoPop)                                                                               \
    X(Dup, 0x82, "dup", eVMF_Dup, DoDup)                                                                               \
    X(Ret, 0x9D, "ret", eVMF_Typed, DoRet)                                                                             \
    X(Exit, 0x9E, "exit", eVMF_Typed, DoExit)                                                                          \
    X(PopZ, 0x9F, "popz", eVMF_Typed, DoPopNull)                                                                       \
    X(B, 0xB7, "b", eVMF_Branch, DoBranch)                                                                             \
    X(Bt, 0xB8, "bt", eVMF_Branch, DoBranch)                                                                           \
    X(Bf, 0xB9, "bf", eVMF_Branch, DoBranch)                                                                           \
    X(PushEnv, 0xBB, "pushenv", eVMF_Branch, DoPushEnv)                                                                \
    X(PopEnv, 0xBC, "popenv", eVMF_Branch, DoPopEnv)                                                                   \
    X(Push, 0xC0, "push", eVMF_Push, DoPush)                                                                           \
    X(Call, 0xDA, "call", eVMF_Call, DoCall)                                                                           \
    X(Break, 0xFF, "break", eVMF_Break, DoBreak)

enum eVM_Instruction : uint8_t {
#define VM_ENUM_ENTRY(name, code, text, format, handler) eVM_##name = code,
    VM_INSTRUCTIONS(VM_ENUM_ENTRY)
#undef VM_ENUM_ENTRY
};

// Bit 6 of the opcode: an operand sized by the first type follows the word.
constexpr uint32_t VM_OPCODE_HAS_OPERAND = 0x40;

// ---- Operand and stack sizes --------------------------------------------

// Bytes of the operand that follows a word with bit 6 set, by first type.
constexpr int ParamSize(int type)
{
    switch (type) {
    case eVM_Double:
    case eVM_Long: return 8;
    case eVM_Float:
    case eVM_Int:
    case eVM_Bool:
    case eVM_Variable:
    case eVM_String: return 4;
    default: return 0;
    }
}

// Bytes a value of the type takes on the value stack.
constexpr int ParamSizeOnStack(int type)
{
    switch (type) {
    case eVM_Double:
    case eVM_Long: return 8;
    case eVM_Float:
    case eVM_Int:
    case eVM_Bool:
    case eVM_String: return 4;
    case eVM_Variable: return 16;
    default: return 0;
    }
}

// ---- Taking a word apart ----------------------------------------------------

constexpr uint32_t VM_Opcode(uint32_t word) { return word >> 24; }
constexpr uint32_t VM_TypeByte(uint32_t word) { return (word >> 16) & 0xFF; }
constexpr uint32_t VM_Type1(uint32_t word) { return (word >> 16) & 0x0F; }
constexpr uint32_t VM_Type2(uint32_t word) { return (word >> 20) & 0x0F; }
constexpr int32_t VM_Immediate(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
constexpr uint32_t VM_Count(uint32_t word) { return word & 0xFFFF; }
// Signed 24-bit branch distance in words.
constexpr int32_t VM_BranchDistance(uint32_t word) { return static_cast<int32_t>(word << 8) >> 8; }
constexpr bool VM_HasOperand(uint32_t word) { return (word >> 24) & VM_OPCODE_HAS_OPERAND; }
// Bytes of the operand that follows this word (0 when none).
constexpr int VM_OperandSize(uint32_t word) { return VM_HasOperand(word) ? ParamSize(VM_Type1(word)) : 0; }

// ---- Building words -------------------------------------------------------

// A word with its first and second types and 16-bit immediate.
constexpr uint32_t VM_Word(uint32_t opcode, uint32_t type1, uint32_t type2 = 0, int32_t immediate = 0)
{
    return (opcode << 24) | ((type2 & 0x0F) << 20) | ((type1 & 0x0F) << 16) |
           (static_cast<uint32_t>(immediate) & 0xFFFF);
}
// A branch word with its signed distance in words from the word itself.
constexpr uint32_t VM_BranchWord(uint32_t opcode, int32_t distance)
{
    return (opcode << 24) | (static_cast<uint32_t>(distance) & 0x00FFFFFF);
}
// Rewrites the distance of a branch word, keeping its opcode byte.
constexpr uint32_t VM_PatchBranch(uint32_t word, int32_t distance)
{
    return (word & 0xFF000000) | (static_cast<uint32_t>(distance) & 0x00FFFFFF);
}

// Operand words of a double and a long, low word first.
inline void VM_SplitDouble(double v, uint32_t out[2]) { std::memcpy(out, &v, 8); }
inline void VM_SplitLong(int64_t v, uint32_t out[2]) { std::memcpy(out, &v, 8); }
inline uint32_t VM_FloatWord(float v)
{
    uint32_t w;
    std::memcpy(&w, &v, 4);
    return w;
}

// ---- Variable operand of push and pop (first type variable) -----------------
//
//   bit 31  set: no array index; clear: an array index (int) is popped
//   bit 30  set: 100000 is added to the instance selector
//   bit 29  set: the selector is the word's signed immediate; clear: popped (int)
//   28-0    variable id: built-in variable (below 10000) or user variable
//           (100000 and up)
//
// With an index and a popped selector, the selector lies below the index on
// the stack; a stored value lies below both (computed first).

constexpr uint32_t VM_VAR_NO_INDEX = 0x80000000u;
constexpr uint32_t VM_VAR_ADD_100000 = 0x40000000u;
constexpr uint32_t VM_VAR_IMMEDIATE = 0x20000000u;
constexpr uint32_t VM_VAR_ID_MASK = 0x1FFFFFFFu;

constexpr int32_t VM_VarId(uint32_t operand) { return static_cast<int32_t>(operand & VM_VAR_ID_MASK); }

// ---- Instance selectors -------------------------------------------------
// 0 to 99999 an object index, 100000 and above an instance id.
enum eVM_Instance : int32_t {
    eVM_Self = -1,
    eVM_Other = -2,
    eVM_All = -3,
    eVM_Noone = -4,
    eVM_Global = -5,
    eVM_Unqualified = -6,  // global when declared by globalvar, else self
    eVM_Local = -7,        // the running block's local variables
};

// ---- Call operand (first type int) --------------------------------------
// The operand is the callable index, the immediate the argument count; the
// arguments are that many variables on the stack, the first one on top.
constexpr int32_t VM_SCRIPT_BASE = 100000;     // 100000 + n: script n
constexpr int32_t VM_EXTENSION_BASE = 500000;  // 500000 + n: extension function n

// ---- String operand (first type string) ----------------------------------
// A 32-bit id of a text kept for the whole run: VM_AddConstantString (vm.h)
// hands them out, for the generator and for the game-file loader's string
// table alike.

// ---- Words with a fixed meaning -------------------------------------------
constexpr uint32_t VM_BREAKPOINT_WORD = 0xFFFF0000u;   // set by the debugger hooks
constexpr uint32_t VM_SINGLE_STEP_WORD = 0xFF0F0000u;  // run in place of a stepped word
constexpr uint32_t VM_ARRAY_CHECK_WORD = 0xFF0FFFFFu;  // check the int index on top
constexpr uint32_t VM_POPENV_BREAK_OUT = 0xBCF00000u;  // leave a with loop at once
constexpr uint32_t VM_BREAK_ARRAY_CHECK = 0xFFFF;      // immediate of the array check

// Mnemonic of an opcode for listings and traces ("?" for one that does nothing).
const char* VM_OpcodeName(uint32_t opcode);
// Whether the opcode is one of the list.
constexpr bool VM_IsInstruction(uint32_t opcode)
{
    switch (opcode) {
#define VM_LISTED_ENTRY(name, code, text, format, handler) case code:
        VM_INSTRUCTIONS(VM_LISTED_ENTRY)
#undef VM_LISTED_ENTRY
        return true;
    default: return false;
    }
}
// The format of a listed opcode (eVMF_Typed for one that does nothing).
constexpr eVM_Format VM_Format(uint32_t opcode)
{
    switch (opcode) {
#define VM_FORMAT_ENTRY(name, code, text, format, handler)                                                             \
    case code: return format;
        VM_INSTRUCTIONS(VM_FORMAT_ENTRY)
#undef VM_FORMAT_ENTRY
    default: return eVMF_Typed;
    }
}
constexpr bool VM_IsBranch(uint32_t opcode) { return VM_Format(opcode) == eVMF_Branch; }
// Short name of a type ("d", "f", "i", "l", "b", "v", "s", "n", "?").
const char* VM_TypeName(uint32_t type);
