// The physics_* built-in functions.
#pragma once

void InitPhysicsFunctions();
