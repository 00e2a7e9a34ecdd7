// Stands for the compiler until its unit is in: a text block compiles to no
// bytecode, so running it does nothing. The compiler's driver replaces this file.
#include "script/code.h"

bool CCode::Compile(const char*)
{
    m_compiled = true;
    return true;
}
