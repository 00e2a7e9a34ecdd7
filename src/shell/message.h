// The platform halves of the runner's message boxes. The error window itself is
// the foundation's (src/foundation/message.h), to which the shell hands
// ShowMessageBoxM at start-up.
#pragma once

#include "foundation/message.h"

// The platform half: a modal message box; false when none could be shown.
bool ShowMessageBoxM(const char* title, const char* text);
// The platform half of the dialogs: a modal box with the labels as its buttons; the
// index of the one chosen, -1 when none could be shown or it was closed without one.
int ShowButtonBoxM(const char* title, const char* text, const char* const* labels, int count);
