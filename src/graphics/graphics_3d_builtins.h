// The 3D family of built-ins (mode and render settings, primitives, solids, projections,
// transforms and their stack, lights, models, and three drawing-state functions).
#pragma once

void Init3DFunctions();
