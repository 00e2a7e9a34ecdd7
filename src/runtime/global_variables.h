// The global rows of the built-in variable table: the script's view of the run as a
// whole (script arguments, the running room with its layers and views, score, lives and
// health, input, clock and calendar, the event being run and the last error). They
// ignore the instance the VM passes.
#pragma once

// The global rows take ids 78 to 183; the networking layer's six rows follow.
constexpr int GLOBAL_VARIABLE_ROWS = 106;

// Called by INITIALIZE_Variable_BuiltIn after the instance rows.
void InitGlobalVariables();
// The rows InitGlobalVariables adds after the global rows: the networking layer's, which
// it hands in at program start (a static installer in src/network/kavo_builtins.cpp).
// Null: none.
void GlobalVariables_SetTrailingRows(void (*adds)());
