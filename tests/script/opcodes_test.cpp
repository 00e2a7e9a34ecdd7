// The instruction encoding: word layout, operand sizes and the fixed words.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/opcodes.h"
#include "script/vm_disasm.h"
#include "script/vm_internal.h"

TEST(Opcodes, WordFieldsRoundTrip)
{
    uint32_t w = VM_Word(eVM_Push, eVM_None, 0, 5);
    EXPECT_EQ(w, 0xC00F0005u);
    EXPECT_EQ(VM_Opcode(w), eVM_Push);
    EXPECT_EQ(VM_Type1(w), eVM_None);
    EXPECT_EQ(VM_Immediate(w), 5);
    EXPECT_FALSE(VM_OperandSize(w));  // a none push carries no operand
    uint32_t p = VM_Word(eVM_Pop, eVM_Variable, eVM_Double, -6);
    EXPECT_EQ(VM_Type1(p), eVM_Variable);
    EXPECT_EQ(VM_Type2(p), eVM_Double);
    EXPECT_EQ(VM_Immediate(p), -6);
    EXPECT_EQ(VM_OperandSize(p), 4);
    EXPECT_EQ(VM_OperandSize(VM_Word(eVM_Push, eVM_Double)), 8);
    EXPECT_EQ(VM_OperandSize(VM_Word(eVM_Add, eVM_Double, eVM_Double)), 0);
}

TEST(Opcodes, BranchDistanceIsSigned24Bits)
{
    EXPECT_EQ(VM_BranchDistance(VM_BranchWord(eVM_B, -3)), -3);
    EXPECT_EQ(VM_BranchDistance(VM_BranchWord(eVM_Bf, 0x7FFFFF)), 0x7FFFFF);
    EXPECT_EQ(VM_Opcode(VM_PatchBranch(VM_BranchWord(eVM_Bt, 0), 12)), eVM_Bt);
}

TEST(Opcodes, SizesAndFixedWords)
{
    const int operand[] = {8, 4, 4, 8, 4, 4, 4};
    const int stack[] = {8, 4, 4, 8, 4, 16, 4};
    for (int t = 0; t <= 6; ++t) {
        EXPECT_EQ(ParamSize(t), operand[t]) << t;
        EXPECT_EQ(ParamSizeOnStack(t), stack[t]) << t;
    }
    EXPECT_EQ(ParamSize(eVM_None), 0);
    EXPECT_EQ(VM_Opcode(VM_BREAKPOINT_WORD), eVM_Break);
    EXPECT_EQ(VM_Count(VM_ARRAY_CHECK_WORD), VM_BREAK_ARRAY_CHECK);
    EXPECT_STREQ(VM_OpcodeName(eVM_PushEnv), "pushenv");
    EXPECT_STREQ(VM_OpcodeName(0x01), "?");
}

// The one list: every listed opcode has its mnemonic, a handler the plain loop
// and the fast path both call, and the format the listing reads; an opcode
// outside the list has none of these.
TEST(Opcodes, TheListGivesEveryInstructionItsNameFormatAndHandler)
{
    int listed = 0, branches = 0;
    for (uint32_t op = 0; op < 256; ++op) {
        const bool known = VM_IsInstruction(op);
        listed += known;
        EXPECT_EQ(known, std::strcmp(VM_OpcodeName(op), "?") != 0) << op;
        EXPECT_EQ(known, vm::Handler(op) != nullptr) << op;
        if (VM_IsBranch(op)) ++branches;
    }
    EXPECT_EQ(listed, 33);
    EXPECT_EQ(branches, 5);
    for (uint32_t op : {eVM_B, eVM_Bt, eVM_Bf, eVM_PushEnv, eVM_PopEnv}) EXPECT_TRUE(VM_IsBranch(op)) << op;
    EXPECT_EQ(vm::Handler(eVM_SetLt), vm::Handler(eVM_SetGt));  // one comparison handler reads its opcode
    EXPECT_EQ(VM_Format(eVM_Pop), eVMF_Pop);
    EXPECT_EQ(VM_Format(eVM_Neg), eVMF_Unary);
}

// The listing reads each instruction by its format: both types of an operator
// or a pop, one of the others, a branch's target, operands and immediates.
TEST(Opcodes, ListingReadsEachFormat)
{
    uint32_t pi[2];
    VM_SplitDouble(2.5, pi);
    const uint32_t words[] = {
        VM_Word(eVM_Push, eVM_Double),
        pi[0],
        pi[1],                                  // 0
        VM_Word(eVM_Push, eVM_None, 0, -3),     // 12
        VM_Word(eVM_Add, eVM_Int, eVM_Double),  // 16
        VM_Word(eVM_Pop, eVM_Variable, eVM_Double, -1),
        VM_VAR_NO_INDEX | VM_VAR_IMMEDIATE | 100001,  // 20
        VM_Word(eVM_Neg, eVM_Int),                    // 28
        VM_BranchWord(eVM_Bf, -2),                    // 32
        VM_Word(eVM_Call, eVM_Int, 0, 2),
        7,                                     // 36
        VM_Word(eVM_Dup, eVM_Variable, 0, 1),  // 44
        VM_POPENV_BREAK_OUT,                   // 48
        VM_ARRAY_CHECK_WORD,                   // 52
    };
    std::string listing;
    VM_Disassemble(words, sizeof words, &listing);
    EXPECT_EQ(listing, "00000  c0000000  push    .d 2.5\n"
                       "00012  c00ffffd  push    .n -3\n"
                       "00016  08020000  add     .i.d\n"
                       "00020  4105ffff  pop     .v.d id 100001 imm -1\n"
                       "00028  0d020000  neg     .i\n"
                       "00032  b9fffffe  bf       -> 00024\n"
                       "00036  da020002  call    .i 7 imm 2\n"
                       "00044  82050001  dup     .v 1\n"
                       "00048  bcf00000  popenv   break-out\n"
                       "00052  ff0fffff  break   .n -1\n");
}
