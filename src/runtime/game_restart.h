// A restart of the game: the old run ends, nothing it made outlives it, and the game
// starts again from its first room.
#pragma once

// The room-end and game-end events of the old run, then Game_ResetRunState, then the
// game's start.
void Game_Restart();

// Drops what a run of the game made and its rooms do not own: global variables (their
// globalvar declarations stay), data structures, buffers, surfaces, room transitions
// (the defined ones and the steps), open files and the INI document (written first),
// motion-planning grids, playing sounds, pending asynchronous requests and a queued
// saved-game load. Particle types and systems are kept, as the game's particle setup
// outlives a restart.
void Game_ResetRunState();
