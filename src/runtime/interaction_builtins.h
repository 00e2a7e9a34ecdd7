// The interaction built-ins: for now the rows of the high-score table; the splash, dialog,
// chooser, menu, key-map and input rows join this family in their order.
#pragma once

void InitInteractionFunctions();
