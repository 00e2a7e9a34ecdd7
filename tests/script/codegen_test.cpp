// The words the generator writes for typical statements, folding into a
// constant block, and freeing syntax trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/code.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/opcodes.h"
#include "script/token.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "support/script_harness.h"

namespace {

// Compiles a program and gives its words (empty when it has no bytecode).
std::vector<uint32_t> Words(const std::string& source, bool* hasCode = nullptr)
{
    ScriptHarness_Init();
    // The block gets a writable copy of the text. It is declared before the block, so it outlives
    // it.
    std::string text = source;
    CCode code(text.data(), false);
    EXPECT_TRUE(code.Compile("Words")) << source;
    VMBuffer* buffer = code.m_pVM;
    if (hasCode) *hasCode = buffer != nullptr;
    if (buffer == nullptr) return {};
    // m_size counts bytes, so 12 bytes make 3 words. They are copied out because the block is
    // destroyed on return.
    return std::vector<uint32_t>(buffer->m_pBuffer, buffer->m_pBuffer + buffer->m_size / 4);
}

// The tests look the number up instead of fixing it, since the same number has to appear in the
// operand word after a push or pop.
uint32_t Var(const char* name)
{
    ScriptHarness_Init();
    return static_cast<uint32_t>(Code_Variable_Find(name));
}

uint32_t Lo(double v)
{
    uint32_t w[2];
    VM_SplitDouble(v, w);
    return w[0];
}
uint32_t Hi(double v)
{
    uint32_t w[2];
    VM_SplitDouble(v, w);
    return w[1];
}

// Flags for an access that takes neither index nor instance from the stack; the instance, such as
// -6, is then part of the instruction. A test drops the flag for a part that was pushed: a[i, j]
// has neither flag, (200000).x only VM_VAR_NO_INDEX.
constexpr uint32_t kPlain = VM_VAR_NO_INDEX | VM_VAR_IMMEDIATE;

TEST(Generator, StoresConstantsInTheirSmallestForm)
{
    uint32_t x = Var("x") | kPlain;
    EXPECT_EQ(Words("x = 5"), (std::vector<uint32_t>{0xC00F0005u, VM_Word(eVM_Pop, eVM_Variable, eVM_Int, -6), x}));
    EXPECT_EQ(Words("x = -0.0"), (std::vector<uint32_t>{0xC00F0000u, VM_Word(eVM_Pop, eVM_Variable, eVM_Int, -6), x}));
    EXPECT_EQ(Words("x = 40000"), (std::vector<uint32_t>{VM_Word(eVM_Push, eVM_Int), 40000u,
                                                         VM_Word(eVM_Pop, eVM_Variable, eVM_Int, -6), x}));
    EXPECT_EQ(Words("x = 0.5"), (std::vector<uint32_t>{VM_Word(eVM_Push, eVM_Double), Lo(0.5), Hi(0.5),
                                                       VM_Word(eVM_Pop, eVM_Variable, eVM_Double, -6), x}));
    uint32_t big[2];
    VM_SplitLong(5000000000LL, big);
    EXPECT_EQ(Words("x = 5000000000"), (std::vector<uint32_t>{VM_Word(eVM_Push, eVM_Long), big[0], big[1],
                                                              VM_Word(eVM_Pop, eVM_Variable, eVM_Long, -6), x}));
}

// The element number is i * 32000 + j, so i = 1 and j = 2 give 32002. Value, instance and index
// are pushed in that order, and the final pop takes both the index and the instance from the
// stack.
TEST(Generator, TwoIndicesCombineAtRunTime)
{
    uint32_t a = Var("a"), i = Var("i") | kPlain, j = Var("j") | kPlain;
    EXPECT_EQ(Words("a[i, j] = 1"),
              (std::vector<uint32_t>{0xC00F0001u,                                    // the value
                                     0xC00FFFFAu,                                    // instance -6
                                     VM_Word(eVM_Push, eVM_Variable, 0, -6), i,      // i
                                     VM_Word(eVM_Conv, eVM_Variable, eVM_Int),       //
                                     VM_Word(eVM_Push, eVM_Int), 32000u,             // i * 32000
                                     VM_Word(eVM_Mul, eVM_Int, eVM_Int),             //
                                     VM_Word(eVM_Push, eVM_Variable, 0, -6), j,      // + j
                                     VM_Word(eVM_Conv, eVM_Variable, eVM_Int),       //
                                     VM_Word(eVM_Add, eVM_Int, eVM_Int),             //
                                     VM_Word(eVM_Pop, eVM_Variable, eVM_Int), a}));  // store, index popped
}

// The sum leaves one value, so the call word carries the argument count 1 and the next word the
// function index. The statement does not use the result, and the closing PopZ drops it.
TEST(Generator, CallsPushArgumentsLastFirst)
{
    uint32_t a = Var("a") | kPlain, b = Var("b") | kPlain;
    int index = -1;
    ASSERT_TRUE(Code_Function_Find("show_debug_message", &index));
    std::vector<uint32_t> w = Words("show_debug_message(a + b)");
    EXPECT_EQ(w,
              (std::vector<uint32_t>{VM_Word(eVM_Push, eVM_Variable, 0, -6), a, VM_Word(eVM_Push, eVM_Variable, 0, -6),
                                     b, VM_Word(eVM_Add, eVM_Variable, eVM_Variable), VM_Word(eVM_Call, eVM_Int, 0, 1),
                                     static_cast<uint32_t>(index), VM_Word(eVM_PopZ, eVM_Variable)}));
}

TEST(Generator, DeclarationsAloneMakeNoCode)
{
    // Starts as true, so the first check below proves that Words cleared it.
    bool hasCode = true;
    EXPECT_TRUE(Words("var a, b;", &hasCode).empty());
    EXPECT_FALSE(hasCode);
    EXPECT_TRUE(Words("globalvar gv1;", &hasCode).empty());
    EXPECT_FALSE(hasCode);
    // The program was compiled but not run, so the declaration takes effect during compilation.
    EXPECT_TRUE(Variable_Global_Declared(Var("gv1")));
    EXPECT_TRUE(Words("", &hasCode).empty());
    EXPECT_FALSE(hasCode);
}

// Compares whole words, operands included, not just instructions.
bool Contains(const std::vector<uint32_t>& words, uint32_t word)
{
    for (uint32_t w : words)
        if (w == word) return true;
    return false;
}

TEST(Generator, WithBreaksOutThroughTheCleanUp)
{
    EXPECT_TRUE(Contains(Words("with (self) { x = 1; break }"), VM_POPENV_BREAK_OUT));
    EXPECT_FALSE(Contains(Words("with (self) { x = 1 }"), VM_POPENV_BREAK_OUT));
}

// 100005 is stored as 100000 + 5, with the 5 in the pop word and a flag for the rest. 200000 would
// leave 100000, too much for a signed 16-bit field, so it is pushed instead.
TEST(Generator, LargeConstantInstancesGoThroughTheStack)
{
    uint32_t x = Var("x");
    std::vector<uint32_t> w = Words("(200000).x = 1");
    EXPECT_EQ(w, (std::vector<uint32_t>{0xC00F0001u, VM_Word(eVM_Push, eVM_Int), 200000u,
                                        VM_Word(eVM_Pop, eVM_Variable, eVM_Int), x | VM_VAR_NO_INDEX}));
    w = Words("(100005).x = 1");
    EXPECT_EQ(w, (std::vector<uint32_t>{0xC00F0001u, VM_Word(eVM_Pop, eVM_Variable, eVM_Int, 5),
                                        x | kPlain | VM_VAR_ADD_100000}));
}

TEST(CodeBlocks, ConstantExpressionFoldsIntoTheBlock)
{
    ScriptHarness_Init();
    std::string text = "1 + 2";
    // The flag true compiles the text as an expression; Words passes false for a program. The
    // result then lives in m_value and no bytecode buffer exists.
    CCode code(text.data(), true);
    ASSERT_TRUE(code.Compile("Folded"));
    EXPECT_EQ(code.m_kind, CODE_CONSTANT);
    EXPECT_EQ(code.m_pVM, nullptr);
    EXPECT_DOUBLE_EQ(code.m_value.GetReal(), 3);
}

TEST(CodeBlocks, SecondCompileFailsAndNamesLoseTheirBlanks)
{
    ScriptHarness_Init();
    std::string text = "x = 1";
    CCode code(text.data(), false);
    ASSERT_TRUE(code.Compile("my block\tname"));
    EXPECT_STREQ(code.m_pName, "my_block_name");
    EXPECT_FALSE(code.Compile("again"));
    EXPECT_NE(std::string(g_Errors.Code_Error_String).find("Internal Error: Recompiling compiled code."),
              std::string::npos);
}

TEST(SyntaxTree, SharedChildrenAreFreedOnce)
{
    RToken root{};
    RToken* first = Code_Token_AddChild(&root, 0);
    Code_Token_AddChild(&root, 0);
    RToken* leaf = Code_Token_AddChild(first, 0);
    leaf->kind = TK_CONSTANT;
    leaf->value = RValue::String("shared text");
    first = &root.items[0];
    // Freeing the tree now meets the same array through both children of the root, but may release
    // it and its text only once.
    root.items[1].items = first->items;  // two nodes, one children array
    root.items[1].itemnumb = first->itemnumb;
    root.value = RValue::String("root text");
    FREE_RToken(&root, false);  // the sanitizer reports any second free
    EXPECT_EQ(root.items, nullptr);
    EXPECT_EQ(root.itemnumb, 0);
}

TEST(SyntaxTree, CopiesAreDeep)
{
    RToken source{};
    source.kind = TK_BINARY;
    RToken* child = Code_Token_AddChild(&source, 3);
    child->kind = TK_CONSTANT;
    child->value = RValue::String("abc");
    RToken copy{};
    ASSIGN_RToken(&copy, &source);
    // The source is freed before the copy is read, so a child or text still shared between them
    // would show up as a read of freed memory.
    FREE_RToken(&source, false);
    ASSERT_EQ(copy.itemnumb, 1);
    EXPECT_STREQ(copy.items[0].value.GetString(), "abc");
    EXPECT_EQ(copy.items[0].position, 3);
    FREE_RToken(&copy, false);
}

}  // namespace
