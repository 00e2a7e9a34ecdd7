// Evaluates the value text of a user or extension constant: the text is
// compiled as an expression and run once with a temporary instance.
#include "script/constants.h"

#include "script/code.h"
#include "script/rvalue.h"
#include "script/scratch_instance.h"

bool Code_Constant_EvaluateText(const char* text, const char* name, RValue* value)
{
    CCode code(text, true);
    ScratchInstance instance;
    if (!code.Compile(name)) return false;
    Code_Execute(instance.get(), instance.get(), &code, value);
    return true;
}
