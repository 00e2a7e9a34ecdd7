// The script built-ins: script_exists, script_name / script_get_name,
// script_get_text and script_execute. The resource built-ins' table registers them.
#include "script/script_builtins.h"

#include "script/arguments.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/script.h"
#include "script/vm.h"

BUILTIN(F_ScriptExists) { Result_Bool(result, argc >= 1 && Script_Exists(Arg_Round(argc, args, 0))); }

BUILTIN(F_ScriptGetName) { Result_Text(result, Script_Name(argc >= 1 ? Arg_Round(argc, args, 0) : -1)); }

BUILTIN(F_ScriptGetText)
{
    result.SetStringRef(nullptr);
    if (argc < 1) return;
    int index = Arg_Round(argc, args, 0);
    if (Script_Exists(index)) result.SetString(Script_Data(index)->GetText());
}

BUILTIN(F_ScriptExecute)
{
    // Without a script number there is nothing to run: the same report as for a missing script.
    int index = argc >= 1 ? Arg_Round(argc, args, 0) : -1;
    if (!Script_Exists(index)) {
        Error_Show_Action("Trying to execute non-existing script.", false);
        return;
    }
    const int m = argc < ARGUMENT_SLOTS ? argc : ARGUMENT_SLOTS;
    RValue values[ARGUMENT_SLOTS];
    for (int i = 1; i < m; ++i) GetVariable(&values[i - 1], &args[i]);
    DynamicArrayOfRValue list{m - 1, values};
    RValue value;
    const int savedCount = g_ArgumentCount;
    g_ArgumentCount = m - 1;
    const std::optional<ExecStatus> status = Script_Perform(index, self, other, m - 1, &value, &list);
    g_ArgumentCount = savedCount;
    // A suppressed error is shown here; a fatal one was shown already.
    if (status == ExecStatus::Error) Error_Show_Action(Code_Error_String, false);
    result.CopyFrom(value);
    value.Free();
    for (RValue& v : values) v.Free();
}
