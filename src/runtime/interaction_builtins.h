// The interaction built-ins: for now the rows of the high-score table and the key-map,
// key, mouse and clearing rows of the input unit; the splash, dialog, chooser and menu rows
// join this family in their order.
#pragma once

void InitInteractionFunctions();
