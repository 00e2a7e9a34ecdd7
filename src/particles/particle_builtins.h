// The particle family of built-ins (part_* and effect_*).
#pragma once

// Registers the 82 particle built-ins in their fixed order.
void InitParticlesFunctions();
