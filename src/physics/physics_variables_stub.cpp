// The physics rows before bodies exist: no instance has a body and no room a world that
// could answer, so every read and write fails.
#include "physics/physics_variables.h"

bool Physics_GetVariable(CInstance*, ePhysicsVariable, int, double*) { return false; }

bool Physics_SetVariable(CInstance*, ePhysicsVariable, double) { return false; }
