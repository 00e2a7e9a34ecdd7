// The two start-up steps between loading and running: opening the graphics device with
// the header's window settings, and preparing every loaded resource kind in order.
#pragma once

// True when the graphics device opened.
bool InitGraphics();
// Prepares extensions, constants, scripts, timelines, objects, rooms and sounds in this
// order, each after its progress line; at the first failure shows that step's text in a
// blocking error window and returns false, so the game does not start.
bool PrepareGame();
