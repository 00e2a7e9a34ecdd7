// Evaluates the value text of a user or extension constant: the text is
// compiled as an expression and run once with a temporary instance.
#include "script/constants.h"

#include "runtime/instance.h"
#include "script/code.h"
#include "script/rvalue.h"

bool Code_Constant_EvaluateText(const char* text, const char* name, RValue* value)
{
    CCode code(text, true);
    CInstance instance(0.0f, 0.0f, 0, 0, false);
    if (!code.Compile(name)) return false;
    Code_Execute(&instance, &instance, &code, value);
    return true;
}
