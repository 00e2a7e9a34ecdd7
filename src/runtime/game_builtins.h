// The game built-ins: for now the room changes, the end and restart of the game and the
// saved games; the instance and motion rows join this family in their order.
#pragma once

void InitGameFunctions();
