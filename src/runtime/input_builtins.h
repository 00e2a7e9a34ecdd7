// The keyboard, mouse and virtual-key built-ins.
#pragma once

// The rows of the interaction family from "keyboard_get_numlock" to "mouse_wait" (the
// key map, key and button checks, the wheel, the joystick rows and the clearing), in
// their order; the family's splash, dialog, high-score and chooser rows come before them.
void InitInteractionInputFunctions();
// The rows of the online-service family that the input unit answers: the virtual keys,
// then the mouse checks and positions by device under their old and current names, in
// their order and before the family's digest rows.
void InitKavoInputFunctions();
