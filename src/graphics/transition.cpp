// The room-transition settings.
#include "graphics/transition.h"

namespace {

struct TransitionState {
    int steps = 80;
};
TransitionState s_transition;

}  // namespace

int GR_Transition_GetSteps() { return s_transition.steps; }

void GR_Transition_SetSteps(int steps) { s_transition.steps = steps < 1 ? 1 : steps; }

void GR_Transition_Reset() { s_transition = TransitionState(); }
