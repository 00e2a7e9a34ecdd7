// Stands for the compiler until its unit is in: no text block compiles.
// The compiler's compile driver replaces this file.
#include "script/code.h"

bool CCode::Compile(const char*)
{
    return false;
}
