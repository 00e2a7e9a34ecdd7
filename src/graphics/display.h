// The display as the runner sees it: this platform has one display, the game window.
#pragma once

int Graphics_DisplayWidth();
int Graphics_DisplayHeight();
int DisplayColorDepth();
int DisplayFrequency();
// Display modes cannot be changed: every test and setting answers true and changes nothing.
bool DisplayTest(int w, int h, int depth, int frequency);
bool DisplaySet(int w, int h, int depth, int frequency);
bool DisplaySetSize(int w, int h);
bool DisplaySetFrequency(int frequency);
bool DisplaySetColorDepth(int depth);
int DisplayGetMouseX();
int DisplayGetMouseY();
void DisplaySetMouse(int x, int y);
void FINALIZE_Graphics_Display();
