// Room transitions: the number of frames one plays (the transitions themselves are drawn
// by the surface unit).
#pragma once

int GR_Transition_GetSteps();
// Values below 1 become 1.
void GR_Transition_SetSteps(int steps);
// The start value, 80 frames.
void GR_Transition_Reset();
