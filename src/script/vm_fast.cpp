// The interpreter's fast path: each block's words are decoded once into an
// array of instructions that carry their handler's address and their operands
// ready to use (threaded code). The handlers work on the same value stack,
// call records and with loops as ExecuteInstruction, so any instruction they
// do not specialise runs through ExecuteInstruction itself, and a frame can
// leave the fast path for the plain loop at any instruction.
#include "script/vm_fast.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/instance.h"
#include "script/arguments.h"
#include "script/function_registry.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "script/vm_internal.h"
#include "script/vm_stack.h"

extern double g_TSLMathEpsilon;

bool g_VMPlainLoopOnly = false;

using namespace vm;

namespace {

// Handlers, in the order of the label table in RunFast.
enum FOp : uint16_t {
#define FAST_OPS(X)                                                                                    \
    X(End) X(Generic) X(Push4) X(Push8) X(PushText)                                                    \
    X(PushLocal) X(PushSelf) X(PushUnqualified) X(PushGlobal) X(PushBuiltIn) X(PushVariable)           \
    X(PopLocal) X(PopSelf) X(PopUnqualified) X(PopGlobal) X(PopVariable)                              \
    X(B) X(Bt) X(Bf) X(PopZ4) X(PopZ8) X(PopZV) X(DupI)                                                \
    X(ConvIV) X(ConvDV) X(ConvBV) X(ConvVB) X(ConvVI) X(ConvIB) X(ConvDB) X(ConvDI) X(ConvSV)        \
    X(CallBuiltIn) X(CallScript) X(Ret)                                                                \
    ARITH_OPS(X, Add) ARITH_OPS(X, Sub) ARITH_OPS(X, Mul) ARITH_OPS(X, Div) ARITH_OPS(X, Rem)          \
    ARITH_OPS(X, Mod) CMP_OPS(X, Set) CMP_OPS(X, SetBranch)
#define ARITH_OPS(X, NAME) \
    X(NAME##_VV) X(NAME##_VI) X(NAME##_IV) X(NAME##_VD) X(NAME##_DV) X(NAME##_DD) X(NAME##_DI) X(NAME##_ID) X(NAME##_II)
#define CMP_OPS(X, NAME) ARITH_OPS(X, NAME)
#define FAST_ENUM(name) F_##name,
    FAST_OPS(FAST_ENUM)
#undef FAST_ENUM
        F_Count
};

// One decoded instruction.
struct FInsn {
    const void* op;      // the handler's label
    uint32_t word;       // the instruction word
    int32_t pos;         // byte offset of the word
    int32_t next;        // byte offset of the next instruction
    int32_t id;          // variable id, callable index or count
    int32_t sel;         // instance selector, or the comparison's opcode
    union {
        uint64_t bits;         // a 4- or 8-byte constant
        RefString* text;       // a string constant
        TGetVarRoutine getter; // a built-in variable's getter
        const FInsn* target;   // a branch's target
    } a;
};

}  // namespace

struct VMFastCode {
    std::vector<FInsn> insns;        // the last one is the end of the code
    std::vector<int32_t> byWord;     // instruction index of each word, -1 inside an operand
    int size = 0;

    const FInsn* At(int pc) const
    {
        if (pc == size) return &insns.back();
        if (pc < 0 || pc > size || pc % 4) return nullptr;
        int index = byWord[pc / 4];
        return index < 0 ? nullptr : &insns[index];
    }
};

namespace {

// ---- Decoding -------------------------------------------------------------

// The arithmetic handler of a pair of stack types (variable, double, int), or
// F_Generic for any other pair.
int PairIndex(int left, int right)
{
    auto slot = [](int t) { return t == eVM_Variable ? 0 : t == eVM_Double ? 1 : t == eVM_Int ? 2 : -1; };
    static const int kOrder[3][3] = {{0, 3, 1}, {4, 5, 6}, {2, 7, 8}};  // VV VD VI / DV DD DI / IV ID II
    int l = slot(left), r = slot(right);
    return l < 0 || r < 0 ? -1 : kOrder[l][r];
}

int ArithBase(uint32_t opcode)
{
    switch (opcode) {
        case eVM_Add: return F_Add_VV;
        case eVM_Sub: return F_Sub_VV;
        case eVM_Mul: return F_Mul_VV;
        case eVM_Div: return F_Div_VV;
        case eVM_Rem: return F_Rem_VV;
        case eVM_Mod: return F_Mod_VV;
        default: return -1;
    }
}

bool IsUserVariable(int id) { return id >= USER_VARIABLE_BASE; }

// Picks the handler of one instruction and fills its operands.
int Decode(FInsn& f, const uint32_t* operand)
{
    const uint32_t w = f.word, op = VM_Opcode(w), t1 = VM_Type1(w), t2 = VM_Type2(w);
    switch (op) {
        case eVM_Push:
            switch (t1) {
                case eVM_None: f.a.bits = static_cast<uint32_t>(VM_Immediate(w)); return F_Push4;
                case eVM_Float:
                case eVM_Int:
                case eVM_Bool: f.a.bits = operand[0]; return F_Push4;
                case eVM_Double:
                case eVM_Long: std::memcpy(&f.a.bits, operand, 8); return F_Push8;
                case eVM_String: f.a.text = VM_ConstantString(static_cast<int>(operand[0])); return F_PushText;
                case eVM_Variable: {
                    const uint32_t v = operand[0];
                    f.id = VM_VarId(v);
                    if ((v & (VM_VAR_NO_INDEX | VM_VAR_IMMEDIATE)) != (VM_VAR_NO_INDEX | VM_VAR_IMMEDIATE))
                        return F_Generic;
                    f.sel = VM_Immediate(w) + ((v & VM_VAR_ADD_100000) ? USER_VARIABLE_BASE : 0);
                    if (!IsUserVariable(f.id)) {
                        if ((f.sel == INSTANCE_SELF || f.sel == INSTANCE_UNQUALIFIED) && f.id >= 0 &&
                            f.id < builtin_numb && builtin_variables[f.id].f_getroutine) {
                            f.a.getter = builtin_variables[f.id].f_getroutine;
                            return F_PushBuiltIn;
                        }
                        return F_PushVariable;
                    }
                    switch (f.sel) {
                        case INSTANCE_LOCAL: return F_PushLocal;
                        case INSTANCE_SELF: return F_PushSelf;
                        case INSTANCE_UNQUALIFIED: return F_PushUnqualified;
                        case INSTANCE_GLOBAL: return F_PushGlobal;
                        default: return F_PushVariable;
                    }
                }
                default: return F_Generic;
            }
        case eVM_Pop: {
            if (t1 != eVM_Variable || t2 == eVM_Float || t2 > eVM_String) return F_Generic;
            const uint32_t v = operand[0];
            f.id = VM_VarId(v);
            if ((v & (VM_VAR_NO_INDEX | VM_VAR_IMMEDIATE)) != (VM_VAR_NO_INDEX | VM_VAR_IMMEDIATE)) return F_Generic;
            f.sel = VM_Immediate(w) + ((v & VM_VAR_ADD_100000) ? USER_VARIABLE_BASE : 0);
            if (!IsUserVariable(f.id)) return F_PopVariable;
            switch (f.sel) {
                case INSTANCE_LOCAL: return F_PopLocal;
                case INSTANCE_SELF: return F_PopSelf;
                case INSTANCE_UNQUALIFIED: return F_PopUnqualified;
                case INSTANCE_GLOBAL: return F_PopGlobal;
                default: return F_PopVariable;
            }
        }
        case eVM_B: return F_B;
        case eVM_Bt: return F_Bt;
        case eVM_Bf: return F_Bf;
        case eVM_PopZ:
            switch (t1) {
                case eVM_Float:
                case eVM_Int:
                case eVM_Bool: return F_PopZ4;
                case eVM_Double:
                case eVM_Long: return F_PopZ8;
                case eVM_Variable: return F_PopZV;
                default: return F_Generic;
            }
        case eVM_Dup: return (VM_TypeByte(w) == eVM_Int && VM_Count(w) == 0) ? F_DupI : F_Generic;
        case eVM_Conv:
            switch (VM_TypeByte(w)) {
                case eVM_Int | (eVM_Variable << 4): return F_ConvIV;
                case eVM_Double | (eVM_Variable << 4): return F_ConvDV;
                case eVM_Bool | (eVM_Variable << 4): return F_ConvBV;
                case eVM_Variable | (eVM_Bool << 4): return F_ConvVB;
                case eVM_Variable | (eVM_Int << 4): return F_ConvVI;
                case eVM_Int | (eVM_Bool << 4): return F_ConvIB;
                case eVM_Double | (eVM_Bool << 4): return F_ConvDB;
                case eVM_Double | (eVM_Int << 4): return F_ConvDI;
                case eVM_String | (eVM_Variable << 4): return F_ConvSV;
                default: return F_Generic;
            }
        case eVM_Call:
            if (t1 != eVM_Int) return F_Generic;
            f.id = static_cast<int32_t>(operand[0]);
            if (f.id >= 0 && f.id < CALLABLE_SCRIPT_BASE) return F_CallBuiltIn;
            if (f.id >= CALLABLE_SCRIPT_BASE && f.id < CALLABLE_EXTENSION_BASE && VM_Count(w) <= ARGUMENT_SLOTS) {
                f.id -= CALLABLE_SCRIPT_BASE;
                return F_CallScript;
            }
            return F_Generic;
        case eVM_Ret: return F_Ret;
        case eVM_SetLt:
        case eVM_SetLe:
        case eVM_SetEq:
        case eVM_SetNe:
        case eVM_SetGe:
        case eVM_SetGt: {
            int pair = PairIndex(t2, t1);
            f.sel = static_cast<int32_t>(op);
            return pair < 0 ? F_Generic : F_Set_VV + pair;
        }
        default: {
            int base = ArithBase(op), pair = PairIndex(t2, t1);
            return base < 0 || pair < 0 ? F_Generic : base + pair;
        }
    }
}

VMFastCode* Translate(const VMBuffer* code, const void* const* labels)
{
    auto* fc = new VMFastCode;
    const int words = code->m_size / 4;
    fc->size = words * 4;
    fc->byWord.assign(words + 1, -1);
    std::vector<int> kinds;
    for (int at = 0; at < words;) {
        FInsn f{};
        f.word = code->m_pBuffer[at];
        f.pos = at * 4;
        const int operandWords = VM_OperandSize(f.word) / 4;
        if (at + 1 + operandWords > words) break;  // cut short by the end: the end comes first
        f.next = f.pos + 4 + 4 * operandWords;
        kinds.push_back(Decode(f, code->m_pBuffer + at + 1));
        fc->byWord[at] = static_cast<int32_t>(fc->insns.size());
        fc->insns.push_back(f);
        at += 1 + operandWords;
    }
    FInsn end{};
    end.pos = end.next = fc->size;
    kinds.push_back(F_End);
    fc->insns.push_back(end);
    // Branch targets; a target that is no instruction start leaves the branch
    // to ExecuteInstruction (the frame then continues in the plain loop).
    std::vector<bool> targeted(fc->insns.size(), false);
    for (size_t i = 0; i < fc->insns.size(); ++i) {
        FInsn& f = fc->insns[i];
        const uint32_t op = VM_Opcode(f.word);
        if (kinds[i] == F_End || (op != eVM_B && op != eVM_Bt && op != eVM_Bf && op != eVM_PushEnv && op != eVM_PopEnv))
            continue;
        const int64_t target = int64_t(f.pos) + 4 * int64_t(VM_BranchDistance(f.word));
        const FInsn* t = (target >= 0 && target <= fc->size) ? fc->At(static_cast<int>(target)) : nullptr;
        if (t) targeted[t - fc->insns.data()] = true;
        if (kinds[i] == F_B || kinds[i] == F_Bt || kinds[i] == F_Bf) {
            if (t) f.a.target = t;
            else kinds[i] = F_Generic;
        }
    }
    // A comparison followed by bt or bf (that nothing else branches to) branches itself.
    for (size_t i = 0; i + 1 < fc->insns.size(); ++i) {
        if (kinds[i] < F_Set_VV || kinds[i] > F_Set_II) continue;
        const int next = kinds[i + 1];
        if ((next != F_Bt && next != F_Bf) || targeted[i + 1]) continue;
        kinds[i] += F_SetBranch_VV - F_Set_VV;
        fc->insns[i].id = next == F_Bt ? 1 : 0;  // branch when the result is this
    }
    for (size_t i = 0; i < fc->insns.size(); ++i) fc->insns[i].op = labels[kinds[i]];
    return fc;
}

// ---- Arithmetic -----------------------------------------------------------

// C's fmod, quicker for whole numbers (the common case): the remainder of two
// integers below 2^53 is exact, with the sign of the dividend (-0 included).
inline double FastFmod(double a, double b)
{
    if (std::fabs(a) < 9007199254740992.0 && std::fabs(b) < 9007199254740992.0) {
        int64_t ia = static_cast<int64_t>(a), ib = static_cast<int64_t>(b);
        if (static_cast<double>(ia) == a && static_cast<double>(ib) == b && ib != 0) {
            int64_t r = ia % ib;
            if (r == 0) return std::signbit(a) ? -0.0 : 0.0;
            return static_cast<double>(r);
        }
    }
    return std::fmod(a, b);
}

enum class Arith { Add, Sub, Mul, Div, Rem, Mod };

// False when the slow path must decide (a divisor that raises the error).
template <Arith A>
inline bool ArithD(double l, double r, double* out)
{
    switch (A) {
        case Arith::Add: *out = l + r; return true;
        case Arith::Sub: *out = l - r; return true;
        case Arith::Mul: *out = l * r; return true;
        case Arith::Div:
            if (std::fabs(r) < 1e-10) return false;
            *out = l / r;
            return true;
        case Arith::Rem: {
            const int32_t b = TruncToInt32(r);
            if (std::fabs(r) < 1e-10 || b == 0) return false;
            *out = static_cast<double>(static_cast<int64_t>(TruncToInt32(l)) / b);
            return true;
        }
        case Arith::Mod:
            if (std::fabs(r) < 1e-10) return false;
            *out = FastFmod(l, r);
            return true;
    }
    return false;
}

template <Arith A>
inline bool ArithI(int32_t l, int32_t r, int32_t* out)
{
    int64_t v = 0;
    switch (A) {
        case Arith::Add: v = int64_t(l) + r; break;
        case Arith::Sub: v = int64_t(l) - r; break;
        case Arith::Mul: v = int64_t(l) * r; break;
        case Arith::Div:
        case Arith::Rem:
            if (r == 0) return false;
            v = int64_t(l) / r;
            break;
        case Arith::Mod:
            if (r == 0) return false;
            v = int64_t(l) % r;
            break;
    }
    *out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

inline bool CompareResult(int opcode, double d, double eps)
{
    switch (opcode) {
        case eVM_SetLt: return d < -eps;
        case eVM_SetLe: return d <= eps;
        case eVM_SetEq: return d > -eps && d < eps;
        case eVM_SetNe: return d < -eps || d > eps;
        case eVM_SetGe: return d >= -eps;
        default: return d > eps;
    }
}

inline void PushReal(uint8_t*& sp, double v)
{
    RValue r(v);
    sp -= 16;
    Store(sp, r);
}

// Copies a stored value for the stack (one more reference of a text).
inline RValue Copy(const RValue& v)
{
    if (v.kind == VALUE_STRING && v.str) v.str->AddRef();
    return v;
}

// Overwrites a stored scalar with a value the caller hands over.
inline void Replace(RValue& slot, const RValue& value)
{
    RValue old = slot;
    slot = value;
    old.Free();
}

inline bool DeclaredGlobal(int id)
{
    const int flag = id - USER_VARIABLE_BASE;
    return flag >= 0 && flag < globdecl.length && globdecl.data[flag];
}

// The popped value of a pop instruction, as a variable; false for a type that is no value.
#define TAKE_VALUE(type, out)                         \
    ([&]() {                                          \
        const int taken_ = TakeValueAt(type, sp, out); \
        sp += taken_ >= 0 ? taken_ : -1 - taken_;     \
        return taken_ >= 0;                           \
    }())

}  // namespace

void VM_FreeFastCode(VMFastCode* code)
{
    delete code;
}

// Runs the frame from its pc. True when the frame is done (its code ended at
// depth 0, or an error stopped it); false when it must go on in the plain loop.
bool VM_RunFast(VMExec* e, uint8_t** spInOut)
{
    static const void* const kLabels[] = {
#define FAST_LABEL(name) &&L_##name,
        FAST_OPS(FAST_LABEL)
#undef FAST_LABEL
    };
    static_assert(sizeof kLabels / sizeof kLabels[0] == F_Count, "one label per handler");

    uint8_t* sp = *spInOut;
    uint8_t* const empty = e->stackTop - kStackTopPad;
    uint8_t* low = e->stack + kStackLowWater;
    VMBuffer* current = e->codeBuffer;
    VMFastCode* fc = nullptr;
    const FInsn* ip = nullptr;
    RVariable* var = nullptr;  // the variable a push or pop found
    bool done = true;

#define NEXT_INSN()                                                                     \
    do {                                                                                \
        if (__builtin_expect(static_cast<uintptr_t>(sp - low) > static_cast<uintptr_t>(empty - low), 0)) \
            goto stack_check;                                                           \
        goto* ip->op;                                                                   \
    } while (0)
#define ADVANCE() \
    do {          \
        ++ip;     \
        NEXT_INSN(); \
    } while (0)
#define SYNC_PC() (e->pc = ip->next)
#define CHECK_ABORT()                  \
    do {                               \
        if (e->aborted) goto finish;   \
    } while (0)

resync:
    if (e->aborted) goto finish;
    if (e->pc >= e->codeSize) {
        if (e->depth == 0) goto finish;
        sp = PerformReturn(sp, e);  // a script ran off its end
        goto resync;
    }
    if (e->codeBuffer != current || !fc) {
        current = e->codeBuffer;
        fc = VM_FastCode(current, kLabels);
    }
    ip = fc->At(e->pc);
    if (!ip) {
        done = false;  // a pc inside an operand: only the plain loop can follow it
        goto finish;
    }
    NEXT_INSN();

stack_check:
    if (sp > empty) {
        SYNC_PC();
        VMError(e, "Stack underflow...");
        goto finish;
    }
    if (e->stackSize >= kStackMax) {
        e->pc = ip->pos;
        VMError(e, "Stack overflow...");
        goto finish;
    }
    e->stackSize += kStackStep;
    e->stack = e->stackTop - e->stackSize;
    low = e->stack + kStackLowWater;
    NEXT_INSN();

L_End:
    e->pc = e->codeSize;
    goto resync;

L_Generic:
    e->pc = ip->pos + 4;
    sp = ExecuteInstruction(ip->word, sp, reinterpret_cast<const uint8_t*>(e->code) + e->pc, e);
    if (e->aborted) goto finish;
    if (e->codeBuffer == current && e->pc == ip->next) ADVANCE();
    goto resync;

    // ---- Constants ----
L_Push4:
    sp -= 4;
    Store<uint32_t>(sp, static_cast<uint32_t>(ip->a.bits));
    ADVANCE();
L_Push8:
    sp -= 8;
    Store<uint64_t>(sp, ip->a.bits);
    ADVANCE();
L_PushText:
    if (ip->a.text) ip->a.text->AddRef();
    sp -= 4;
    Store(sp, StringHandle_Make(ip->a.text));
    ADVANCE();

    // ---- Variables ----
L_PushLocal:
    var = e->locals ? e->locals->Find(ip->id) : nullptr;
    goto push_found;
L_PushSelf:
    var = e->self ? e->self->m_pVariables->Find(ip->id) : nullptr;
    goto push_found;
L_PushUnqualified:
    var = !DeclaredGlobal(ip->id) && e->self ? e->self->m_pVariables->Find(ip->id) : nullptr;
    goto push_found;
L_PushGlobal:
    var = Variable_Global ? Variable_Global->Find(ip->id) : nullptr;
push_found:
    if (!var) goto push_slow;
    sp -= 16;
    Store(sp, Copy(var->m_value));
    ADVANCE();
L_PushBuiltIn: {
    if (ip->id >= builtin_numb || builtin_variables[ip->id].f_getroutine != ip->a.getter) goto push_slow;
    RValue value;
    SYNC_PC();
    g_fIndexOutOfRange = false;
    bool ok = ip->a.getter(e->self, 0, &value);
    sp -= 16;
    Store(sp, value);
    if (!ok) {
        ReportReadError(e, ip->sel, ip->id, 0);
        CHECK_ABORT();
    }
    ADVANCE();
}
L_PushVariable:
push_slow:
    SYNC_PC();
    sp = PushVariable(e, sp, ip->sel, ip->id, 0);
    CHECK_ABORT();
    ADVANCE();

L_PopLocal:
    var = e->locals ? e->locals->Find(ip->id) : nullptr;
    goto pop_found;
L_PopSelf:
    var = e->self ? e->self->m_pVariables->Find(ip->id) : nullptr;
    goto pop_found;
L_PopUnqualified:
    var = !DeclaredGlobal(ip->id) && e->self ? e->self->m_pVariables->Find(ip->id) : nullptr;
    goto pop_found;
L_PopGlobal:
    var = Variable_Global ? Variable_Global->Find(ip->id) : nullptr;
pop_found: {
    if (!var) goto pop_slow;
    RValue value;
    if (!TAKE_VALUE(VM_Type2(ip->word), &value)) goto pop_slow_taken;
    g_fIndexOutOfRange = false;
    Replace(var->m_value, value);
    ADVANCE();
}
L_PopVariable:
pop_slow: {
    RValue value;
    SYNC_PC();
    if (!TAKE_VALUE(VM_Type2(ip->word), &value)) goto pop_slow_taken;
    StoreVariable(e, ip->sel, ip->id, 0, &value);
    CHECK_ABORT();
    ADVANCE();
}
pop_slow_taken:
    SYNC_PC();
    VMError(e, "Pop :: Execution Engine");
    goto finish;

    // ---- Branches and stack ----
L_B:
    ip = ip->a.target;
    NEXT_INSN();
L_Bt: {
    const bool flag = LoadU(sp) & 1;
    sp += 4;
    ip = flag ? ip->a.target : ip + 1;
    NEXT_INSN();
}
L_Bf: {
    const bool flag = LoadU(sp) & 1;
    sp += 4;
    ip = flag ? ip + 1 : ip->a.target;
    NEXT_INSN();
}
L_PopZ4:
    sp += 4;
    ADVANCE();
L_PopZ8:
    sp += 8;
    ADVANCE();
L_PopZV: {
    RValue v = LoadV(sp);
    v.Free();
    sp += 16;
    ADVANCE();
}
L_DupI: {
    if (sp + 4 > empty) goto L_Generic;
    const uint32_t v = LoadU(sp);
    sp -= 4;
    Store(sp, v);
    ADVANCE();
}

    // ---- Conversions ----
L_ConvIV: {
    const int32_t v = LoadI(sp);
    sp += 4;
    PushReal(sp, v);
    ADVANCE();
}
L_ConvDV: {
    const double v = LoadD(sp);
    sp += 8;
    PushReal(sp, v);
    ADVANCE();
}
L_ConvBV: {
    const uint32_t v = LoadU(sp);
    sp += 4;
    PushReal(sp, (v & 1) ? 1.0 : 0.0);
    ADVANCE();
}
L_ConvVB: {
    const RValue v = LoadV(sp);
    if (v.kind != VALUE_REAL) goto L_Generic;
    sp += 16 - 4;
    Store<uint32_t>(sp, v.real > 0.5 ? 1u : 0u);
    ADVANCE();
}
L_ConvVI: {
    const RValue v = LoadV(sp);
    if (v.kind != VALUE_REAL) goto L_Generic;
    sp += 16 - 4;
    Store<int32_t>(sp, TruncToInt32(v.real));
    ADVANCE();
}
L_ConvIB:
    Store<uint32_t>(sp, LoadI(sp) != 0 ? 1u : 0u);
    ADVANCE();
L_ConvDB: {
    const double v = LoadD(sp);
    sp += 4;
    Store<uint32_t>(sp, v > 0.5 ? 1u : 0u);
    ADVANCE();
}
L_ConvDI: {
    const double v = LoadD(sp);
    sp += 4;
    Store<int32_t>(sp, TruncToInt32(v));
    ADVANCE();
}
L_ConvSV: {
    RValue v;
    v.kind = VALUE_STRING;
    v.str = StringHandle_Take(LoadU(sp));
    sp += 4 - 16;
    Store(sp, v);
    ADVANCE();
}

    // ---- Calls ----
L_CallBuiltIn: {
    const int n = static_cast<int>(VM_Count(ip->word));
    if (int64_t(16) * n > empty - sp) goto L_Generic;
    SYNC_PC();
    sp = CallBuiltIn(e, sp, ip->id, n);
    CHECK_ABORT();
    ADVANCE();
}

L_CallScript: {
    const int n = static_cast<int>(VM_Count(ip->word));
    if (int64_t(16) * n > empty - sp) goto L_Generic;
    SYNC_PC();
    const int depth = e->depth;
    sp = CallScript(e, sp, ip->id, n);
    CHECK_ABORT();
    if (e->depth == depth) ADVANCE();  // a script without bytecode gave 0
    current = e->codeBuffer;
    fc = VM_FastCode(current, kLabels);
    ip = fc->insns.data();
    NEXT_INSN();
}
L_Ret: {
    if (e->depth == 0) goto L_Generic;
    RValue result;
    const int taken = TakeValueAt(VM_Type1(ip->word), sp, &result);
    sp += taken >= 0 ? taken : -1 - taken;
    sp = ReturnFromScript(e, result);
    current = e->codeBuffer;
    fc = VM_FastCode(current, kLabels);
    ip = fc->At(e->pc);
    if (!ip) {
        done = false;
        goto finish;
    }
    NEXT_INSN();
}

    // ---- Arithmetic over numbers; anything else goes the plain way ----
#define LOAD_V(p, out)                                        \
    do {                                                      \
        const RValue t_ = LoadV(p);                           \
        if (t_.kind != VALUE_REAL) goto L_Generic;            \
        out = t_.real;                                        \
    } while (0)
#define LOAD_D(p, out) (out = LoadD(p))
#define LOAD_I(p, out) (out = LoadI(p))
#define SIZE_V 16
#define SIZE_D 8
#define SIZE_I 4
#define IS_V_V 1
#define IS_V_D 0
#define IS_V_I 0
#define ARITH_HANDLER(NAME, OP, L, R)                                          \
    L_##NAME##_##L##R: {                                                       \
        double l, r, v;                                                        \
        LOAD_##R(sp, r);                                                       \
        LOAD_##L(sp + SIZE_##R, l);                                            \
        if (!ArithD<Arith::OP>(l, r, &v)) goto L_Generic;                      \
        sp += SIZE_##R + SIZE_##L;                                             \
        if (IS_V_##L || IS_V_##R) {                                            \
            PushReal(sp, v);                                                   \
        } else {                                                               \
            sp -= 8;                                                           \
            Store(sp, v);                                                      \
        }                                                                      \
        ADVANCE();                                                             \
    }
#define ARITH_INT_HANDLER(NAME, OP)                                            \
    L_##NAME##_II: {                                                           \
        int32_t v;                                                             \
        if (!ArithI<Arith::OP>(LoadI(sp + 4), LoadI(sp), &v)) goto L_Generic;  \
        sp += 4;                                                               \
        Store(sp, v);                                                          \
        ADVANCE();                                                             \
    }
#define ARITH_FAMILY(NAME, OP)                                                              \
    ARITH_HANDLER(NAME, OP, V, V) ARITH_HANDLER(NAME, OP, V, I) ARITH_HANDLER(NAME, OP, I, V) \
    ARITH_HANDLER(NAME, OP, V, D) ARITH_HANDLER(NAME, OP, D, V) ARITH_HANDLER(NAME, OP, D, D) \
    ARITH_HANDLER(NAME, OP, D, I) ARITH_HANDLER(NAME, OP, I, D) ARITH_INT_HANDLER(NAME, OP)
    ARITH_FAMILY(Add, Add)
    ARITH_FAMILY(Sub, Sub)
    ARITH_FAMILY(Mul, Mul)
    ARITH_FAMILY(Div, Div)
    ARITH_FAMILY(Rem, Rem)
    ARITH_FAMILY(Mod, Mod)

    // ---- Comparisons; those followed by a branch take it themselves ----
#define CMP_HANDLER(L, R)                                                      \
    L_Set_##L##R: {                                                            \
        double l, r;                                                           \
        LOAD_##R(sp, r);                                                       \
        LOAD_##L(sp + SIZE_##R, l);                                            \
        sp += SIZE_##R + SIZE_##L - 4;                                         \
        Store<uint32_t>(sp, CompareResult(ip->sel, l - r, g_TSLMathEpsilon)); \
        ADVANCE();                                                             \
    }                                                                          \
    L_SetBranch_##L##R: {                                                      \
        double l, r;                                                           \
        LOAD_##R(sp, r);                                                       \
        LOAD_##L(sp + SIZE_##R, l);                                            \
        uint8_t* after = sp + SIZE_##R + SIZE_##L;                             \
        if (after - 4 < low) goto L_Set_##L##R; /* the plain pair's stack check */ \
        sp = after;                                                            \
        const bool result = CompareResult(ip->sel, l - r, g_TSLMathEpsilon);  \
        ip = (result == (ip->id != 0)) ? ip[1].a.target : ip + 2;              \
        NEXT_INSN();                                                           \
    }
    CMP_HANDLER(V, V)
    CMP_HANDLER(V, I)
    CMP_HANDLER(I, V)
    CMP_HANDLER(V, D)
    CMP_HANDLER(D, V)
    CMP_HANDLER(D, D)
    CMP_HANDLER(D, I)
    CMP_HANDLER(I, D)
L_Set_II: {
    const double d = static_cast<int32_t>(static_cast<uint32_t>(LoadI(sp + 4)) - static_cast<uint32_t>(LoadI(sp)));
    sp += 4;
    Store<uint32_t>(sp, CompareResult(ip->sel, d, g_TSLMathEpsilon));
    ADVANCE();
}
L_SetBranch_II: {
    if (sp + 8 - 4 < low) goto L_Set_II;
    const double d = static_cast<int32_t>(static_cast<uint32_t>(LoadI(sp + 4)) - static_cast<uint32_t>(LoadI(sp)));
    sp += 8;
    const bool result = CompareResult(ip->sel, d, g_TSLMathEpsilon);
    ip = (result == (ip->id != 0)) ? ip[1].a.target : ip + 2;
    NEXT_INSN();
}

finish:
    *spInOut = sp;
    return done;
}

VMFastCode* VM_FastCode(VMBuffer* code, const void* const* labels)
{
    if (!code->m_pFast) code->m_pFast = Translate(code, labels);
    return code->m_pFast;
}

VMBuffer::~VMBuffer()
{
    VM_FreeFastCode(m_pFast);
}
