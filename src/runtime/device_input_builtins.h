// The virtual-key and device-mouse built-ins of the online-service family.
#pragma once

// The family's virtual-key rows, then its mouse checks and positions by device under their
// old and current names, in their order and before the family's digest rows.
void InitKavoInputFunctions();
