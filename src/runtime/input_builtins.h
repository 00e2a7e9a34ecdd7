// The keyboard and mouse built-ins of the interaction family.
#pragma once

// The rows of the interaction family from "keyboard_get_numlock" to "mouse_wait" (the
// key map, key and button checks, the wheel, the joystick rows and the clearing), in
// their order; the family's splash, dialog, high-score and chooser rows come before them.
void InitInteractionInputFunctions();
