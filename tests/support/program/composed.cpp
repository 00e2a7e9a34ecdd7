// Linked into every test program: the runner composed as the runner composes itself, so a
// loaded game registers its built-ins and steps with its physics and networking.
#include "shell/composition.h"

namespace {
const bool kComposed = (Runner_Compose(), true);
}  // namespace
