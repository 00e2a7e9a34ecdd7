// Inside the interpreter: the fast path over decoded blocks (vm_fast.cpp).
#pragma once

#include <cstdint>

class VMBuffer;
struct VMExec;
struct VMFastCode;

// Runs the frame from its pc on decoded code. True when the frame is done (its
// code ended at depth 0, or an error stopped it); false when it must go on in
// the plain loop from its pc (with the stack pointer handed back).
bool VM_RunFast(VMExec* exec, uint8_t** sp);
// The decoded form of a block, made on first use.
VMFastCode* VM_FastCode(VMBuffer* code, const void* const* labels);
void VM_FreeFastCode(VMFastCode* code);
// The slot the decoded form of a block gives a local variable, -1 when it
// has none (or the block was not decoded).
int VM_LocalSlot(const VMBuffer* code, int id);

// g_ScriptEngine.vm.g_VMCodeGeneration moves whenever a decoded block is freed,
// the script table changes or the built-in variables change: a script call's
// decoded instruction keeps the callee it found while it stays the same. With
// g_ScriptEngine.vm.g_VMPlainLoopOnly every frame runs in the plain loop (the
// tests run their tables both ways); while g_ScriptEngine.debugger.g_VMBreakpointsInCode
// breakpoint words stand in the code, and decoded code does not run either.
