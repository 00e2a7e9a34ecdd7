// The event built-ins: event_perform, event_user, event_perform_object and
// event_inherited, the first rows of the misc family.
#pragma once

// Registers the 4 event rows in their fixed order; the registration of the misc
// family (src/shell/tsl_functions.cpp) puts them before the family's other rows.
void InitEventFunctions();
