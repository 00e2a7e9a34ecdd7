// The gamepad_* built-in functions over the pad table.
#pragma once

// Registers the sixteen built-ins, then makes the four default pads.
void InitGamepadFunctions();
