// Linked into every test program: the unit tests read the lines each unit writes to the
// runner's own log, so here the log is shown, as -log shows it in the runner.
#include "foundation/console.h"

namespace {
const bool kLogShown = (Console_ShowLog(true), true);
}  // namespace
