// The built-in variable table: the instance rows first (the state of the instance game
// code names: position and motion, image, path and timeline, physics body), then the
// global rows of the run (global_variables.h) and the networking layer's rows.
#pragma once

// The instance rows take ids 0 to 77.
constexpr int INSTANCE_VARIABLE_ROWS = 78;

// At start-up: empties the table, then adds the instance rows and the global rows. The
// runner, the game-file writer and the test support all fill the table through it.
void INITIALIZE_Variable_BuiltIn();
void InitLocalVariables();
