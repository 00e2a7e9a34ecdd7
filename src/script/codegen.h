// Last compile phase: the bytecode generator. Walks an optimised syntax tree
// and writes instruction words (opcodes.h), tracking the type of every value
// the code leaves on the value stack to pick typed instructions.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "script/opcodes.h"
#include "script/token.h"

#include "script/vm.h"

// A code buffer made by the generator: it owns its words.
class VMWriteBuffer : public VMBuffer {
public:
    VMWriteBuffer(const uint32_t* words, size_t count);
    ~VMWriteBuffer() override;
};

// A jump target: branches written before it is placed are patched when it is.
struct VMLabel {
    VMLabel* previous;             // the enclosing construct's label of the same role
    const char* name;              // for diagnostics only
    uint32_t offset;               // byte offset where it was placed
    std::vector<uint32_t> fixups;  // byte offsets of branch words waiting for it
    bool placed;
    int useCount;  // break statements that branched to it
};

// The generator. (The interpreter's static interface is class VM in vm.h;
// the generator keeps the same operations under its own name.)
class VMGenerator {
public:
    // Starts a new code buffer of `bytes` initial capacity (second argument unused).
    void Begin(int bytes, int);
    // Hands the written code to *out (when given) and forgets it; null when
    // no word was written. The debug table (a VMDebugInfo pair for each place where
    // the code of another statement begins: its bytecode offset and the statement's
    // offset in the source text) goes to *debug when that is given.
    void End(VMBuffer** out, VMBuffer** debug);

    void CompileProgram(RToken* root);
    void CompilePrimaryExpression(RToken* root);

    // The words written so far (for tests and listings).
    const std::vector<uint32_t>& Words() const { return m_code; }
    int MaxDepth() const { return m_maxDepth; }

    // Compile-time type stack.
    void Push(eVM_Type type);
    eVM_Type Pop();
    eVM_Type Peek(int n = 0) const;

private:
    void Add(uint32_t word) { m_code.push_back(word); }
    void AddVal(double v);
    void AddVal(int64_t v);
    void AddVal(int32_t v) { Add(static_cast<uint32_t>(v)); }

    void Emit(eVM_Instruction op, eVM_Type type1, eVM_Type type2 = eVM_Double, int immediate = 0);
    void EmitI(eVM_Instruction op, eVM_Type type, int32_t value);
    void EmitBranch(eVM_Instruction op, VMLabel* label);
    VMLabel* DefineLabel(const char* name);
    void MarkLabel(VMLabel* label);
    void ConvertTo(eVM_Type type);
    // The code written from here on comes from the source at `position`.
    void MarkSource(int position);

    void CompileStatement(RToken* node);
    void CompileBlock(RToken* node);
    void CompileExpression(RToken* node);
    void CompileConstant(const RValue& value);
    void CompileVariable(RToken* node);
    void CompileFunction(RToken* node);
    void CompileUnary(RToken* node);
    void CompileBinary(RToken* node);
    void BinaryTypeCoercion(int op);
    void CompileAssign(RToken* node);
    void CompileVariableAddress(RToken* node, uint32_t* operand, int* immediate);
    void CompilePop(RToken* target, eVM_Type type);
    void CompileIf(RToken* node);
    void CompileWhile(RToken* node);
    void CompileDo(RToken* node);
    void CompileFor(RToken* node);
    void CompileRepeat(RToken* node);
    void CompileWith(RToken* node);
    void CompileSwitch(RToken* node);
    void CompileBreak();
    void CompileContinue();
    void CompileExit();
    void CompileReturn(RToken* node);
    void CompileGlobalVar(RToken* node);

    // Opens a loop or with: new break and continue labels; the switch values
    // on the stack outside it are not its business.
    struct LoopScope {
        VMLabel* breakLabel;
        VMLabel* continueLabel;
        size_t switchBase;
    };
    LoopScope EnterLoop(VMLabel* breakLabel, VMLabel* continueLabel);
    void LeaveLoop(const LoopScope& saved);

    std::vector<uint32_t> m_code;
    std::vector<uint32_t> m_debug;  // (bytecode offset, source offset) pairs, in code order
    std::vector<eVM_Type> m_types;
    int m_maxDepth = 0;
    std::deque<VMLabel> m_labels;
    VMLabel* m_continue = nullptr;
    VMLabel* m_break = nullptr;
    // Types of the switch values on the value stack, innermost last, and how
    // many of them lie inside the innermost loop (a continue drops those).
    std::vector<eVM_Type> m_switchValues;
    size_t m_switchBase = 0;
};

// Byte size that ranks the result type of arithmetic.
int TypeSize(int type);
