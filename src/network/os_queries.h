// Questions about the host system.
#pragma once

// The display orientation: always 0 on a desktop.
int GetOrientation();
