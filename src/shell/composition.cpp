// The composition of the runner: the registration the loader runs.
#include "shell/composition.h"

#include "gamedata/loader.h"
#include "shell/tsl_functions.h"

void Runner_Compose() { Loader_SetFunctionRegistration(InitTSLFunctions); }
