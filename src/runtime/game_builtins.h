// The game built-ins: for now the room changes and the end and restart of the game;
// the instance, motion and saved-game rows join this family in their order.
#pragma once

void InitGameFunctions();
