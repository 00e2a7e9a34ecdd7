// The built-in variables through which game code reads and writes an instance. For now
// the position, the depth and the alarms; the other instance rows and the global rows
// join the table after them in their order.
#pragma once

// At start-up: fills the built-in variable table.
void INITIALIZE_Variable_BuiltIn();
void InitLocalVariables();
