// The input state. Minimal for now: clearing it, which error reports need;
// the input unit grows it with keys, mouse, recording and virtual keys.
#pragma once

// Clears the typed string, keys, characters, mouse buttons and wheel flags.
void IO_Clear();
