// Minimal input state until the input unit lands: there is nothing to clear.
#include "runtime/input.h"

void IO_Clear()
{
}
