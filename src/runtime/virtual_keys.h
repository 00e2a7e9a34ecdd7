// The on-screen virtual keys: the 128-slot table (filled from options.ini or by the
// virtual-key built-ins), their hit-testing against the touch slots every step, and the
// drawing of the visible ones over the frame.
#pragma once

class IniFile;

// Makes the table (all slots free) unless it exists; frees it.
void MakeVirtualKeyTable();
void FreeVirtualKeyTable();
// Reads section "IO_VIRTUAL_BUTTONS" and the "IO_BUTTON_<n>" sections of the options.
void ReadVirtualKeyOptions(IniFile* options);
// Hit-tests the active touch slots against slots 0-31 and ORs what they do into this
// step's keys and buttons.
void ProcessVirtualKeys();
// Draws every visible slot as an opaque white rectangle over the finished frame.
void RenderVirtualKeys();

// The table's operations behind the built-ins. Add takes the first free slot and answers
// its handle (slot + 1), 0 when the table is full; the others take a handle 1-128.
int VirtualKey_Add(int x, int y, int w, int h, int key);
void VirtualKey_Delete(int handle);
void VirtualKey_Show(int handle, bool visible);

// The key or button a text of the options file names ("VK_…" and "MB_…" constants, or
// the code of the first character).
int ValueToKey(const char* text);
int ValueToButton(const char* text);
