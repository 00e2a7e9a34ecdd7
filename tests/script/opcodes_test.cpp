// The instruction encoding: word layout, operand sizes and the fixed words.
#include <gtest/gtest.h>

#include "script/opcodes.h"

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
