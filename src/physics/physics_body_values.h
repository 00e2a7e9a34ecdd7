// What the phy_* built-in variables read and write of an instance's body (the values are
// named in src/runtime/physics_variables.h, whose provider these fill).
#pragma once

#include "runtime/physics_variables.h"

class CInstance;

// False when the instance has no body (or the running room no world, where the value
// needs one), and for a contact row outside a collision event of the instance or with an
// index past its points.
bool Physics_ReadBodyValue(CInstance* instance, PhysicsBodyValue value, int index, double* out);
// The same failures; the read-only values are never written.
bool Physics_WriteBodyValue(CInstance* instance, PhysicsBodyValue value, double v);
