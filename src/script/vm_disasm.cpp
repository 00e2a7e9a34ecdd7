// A listing of bytecode, one instruction a line, for traces and tests.
#include "script/vm_disasm.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "script/opcodes.h"
#include "script/rvalue.h"
#include "script/vm.h"

namespace {

// Turns a block of bytecode into text added to the end of the caller's string. The loop takes the
// instruction word apart, writes its byte offset, raw word and opcode name, then a branch target
// or the types and operand, and steps over the operand words to the next instruction. Each bit of
// text goes through Append, which formats like printf.
void Append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* out, const char* format, ...)
{
    // A piece longer than 255 characters is cut, so a long string constant appears shortened and
    // without its closing quote.
    char piece[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    *out += piece;
}

}  // namespace

void VM_Disassemble(const uint32_t* words, int bytes, std::string* out)
{
    const int count = bytes / 4;
    for (int at = 0; at < count;) {
        const uint32_t w = words[at];
        const uint32_t op = VM_Opcode(w);
        Append(out, "%05d  %08x  %-8s", at * 4, w, VM_OpcodeName(op));
        const int operandWords = VM_OperandSize(w) / 4;
        const eVM_Format format = VM_Format(op);
        if (format == eVMF_Branch) {
            // This word is compared whole, before the distance is taken from it, because it has no
            // target to show.
            if (w == VM_POPENV_BREAK_OUT)
                Append(out, " break-out");
            else
                Append(out, " -> %05d", (at + VM_BranchDistance(w)) * 4);
        } else {
            // The distance counts words from the branch itself, so a branch at word 5 with
            // distance 3 shows 00032.
            Append(out, ".%s", VM_TypeName(VM_Type1(w)));
            if (format == eVMF_Types || format == eVMF_Pop) Append(out, ".%s", VM_TypeName(VM_Type2(w)));
            // Operands are read only when they lie wholly inside the block: at word 10 of 12, a
            // two-word operand is left out.
            if (at + operandWords < count && operandWords > 0) {
                const uint32_t* p = words + at + 1;
                switch (VM_Type1(w)) {
                case eVM_Double: {
                    double d;
                    // Copied bytewise, since an operand is only sure to lie on a 4-byte boundary.
                    std::memcpy(&d, p, 8);
                    Append(out, " %.17g", d);
                    break;
                }
                case eVM_Long: {
                    int64_t l;
                    std::memcpy(&l, p, 8);
                    Append(out, " %" PRId64, l);
                    break;
                }
                case eVM_Float: {
                    float f;
                    std::memcpy(&f, p, 4);
                    Append(out, " %g", static_cast<double>(f));
                    break;
                }
                case eVM_String: {
                    RefString* text = VM_ConstantString(static_cast<int>(*p));
                    Append(out, " \"%s\"", text ? text->Text() : "?");
                    break;
                }
                case eVM_Variable:
                    Append(out, " %s%s%sid %d imm %d", (*p & VM_VAR_NO_INDEX) ? "" : "[index] ",
                           (*p & VM_VAR_IMMEDIATE) ? "" : "(selector on stack) ",
                           (*p & VM_VAR_ADD_100000) ? "+100000 " : "", VM_VarId(*p), VM_Immediate(w));
                    break;
                default: Append(out, " %d imm %d", static_cast<int32_t>(*p), VM_Immediate(w)); break;
                }
            } else if (operandWords == 0 && (format == eVMF_Push || format == eVMF_Dup || format == eVMF_Break)) {
                // Without operand words, the value shown is the one held in the instruction word
                // itself.
                Append(out, " %d", VM_Immediate(w));
            }
        }
        *out += "\n";
        at += 1 + operandWords;
    }
}
