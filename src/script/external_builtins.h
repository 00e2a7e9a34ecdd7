// The external_* built-ins (calls into native libraries).
#pragma once

// Registers the 21 external_* built-ins in their fixed order; the misc
// family's registration calls it after event_perform_object.
void InitExternalFunctions();
