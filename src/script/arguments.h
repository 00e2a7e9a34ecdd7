// The 16 argument slots through which scripts receive their arguments, and
// the action library's relative flag.
#pragma once

#include "script/rvalue.h"

constexpr int ARGUMENT_SLOTS = 16;

// The slots of the running script: a window that each script call moves to
// the callee's own 16 slots and back (outside any script, the base slots).
// `used` bounds the slots that may hold anything but the real 0: slots from it
// on were never handed out, so a call that ends has only those below it to empty.
// `count` is the running script's argument count; a script call saves and
// restores the three together as two 8-byte words.
struct ArgumentSlots {
    RValue* slots;
    int used = ARGUMENT_SLOTS;
    int count = 0;
    RValue& operator[](int slot)
    {
        if (slot >= used) used = slot + 1;
        return slots[slot];
    }
    RValue* begin()
    {
        used = ARGUMENT_SLOTS;
        return slots;
    }
    RValue* end() { return slots + ARGUMENT_SLOTS; }
};
// The slots are g_ScriptEngine.arguments (engine_state.h).
extern int& g_ArgumentCount;  // arguments of the running script (the window's count)

// Slot 0..15 gets the kind, a copy of the text and the real; other slots are ignored.
void Code_Main_SET_Argument(int slot, int kind, double real, const char* text);
// Copies the slot's kind, real and text (into *text, a managed block reused
// when large enough; an absent text frees it).
void Code_Main_GET_Argument(int slot, int* kind, double* real, char** text);
bool Code_Main_GET_Argument_Relative();
void Code_Main_SET_Argument_Relative(int value);
void FINALIZE_Code_Main();
