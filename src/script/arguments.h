// The 16 argument slots through which scripts receive their arguments, and
// the action library's relative flag.
#pragma once

#include "script/rvalue.h"

constexpr int ARGUMENT_SLOTS = 16;

// The slots of the running script: a window that each script call moves to
// the callee's own 16 slots and back (outside any script, the base slots).
struct ArgumentSlots {
    RValue* slots;
    RValue& operator[](int slot) const { return slots[slot]; }
    RValue* begin() const { return slots; }
    RValue* end() const { return slots + ARGUMENT_SLOTS; }
};
extern ArgumentSlots Argument;
extern int g_ArgumentCount;       // arguments of the running script
extern bool Argument_Relative;

// Slot 0..15 gets the kind, a copy of the text and the real; other slots are ignored.
void Code_Main_SET_Argument(int slot, int kind, double real, const char* text);
// Copies the slot's kind, real and text (into *text, a managed block reused
// when large enough; an absent text frees it).
void Code_Main_GET_Argument(int slot, int* kind, double* real, char** text);
bool Code_Main_GET_Argument_Relative();
void Code_Main_SET_Argument_Relative(int value);
void FINALIZE_Code_Main();
