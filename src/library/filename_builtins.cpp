// Built-ins that take file names apart (the last backslash counts before the
// last slash), that would run programs (nothing is launched on this
// platform), and that ask for parameters and environment variables.
#include "library/filename_builtins.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/console.h"
#include "foundation/file_names.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "library/builtin_text.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"
#include "script/rvalue.h"
#include "shell/platform_hooks.h"

namespace {

// A name argument; a real names nothing.
std::string NameArg(int argc, const RValue* args, int i)
{
    const char* text = Arg_Text(argc, args, i);
    return text ? text : "";
}

// The result takes a managed string the file layer made.
void SetManaged(RValue& result, char* text)
{
    Result_Text(result, text);
    MemoryManager::Free(text);
}

size_t LastSeparator(const std::string& name)
{
    size_t cut = name.rfind('\\');
    return cut != std::string::npos ? cut : name.rfind('/');
}

void F_Filename_Name(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SetManaged(result, ExtractFileName(NameArg(argc, args, 0).c_str()));
}

// With its trailing separator; empty when the separator is the first character.
void F_Filename_Path(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    std::string name = NameArg(argc, args, 0);
    size_t cut = LastSeparator(name);
    Result_Text(result, cut == std::string::npos || cut == 0 ? std::string() : name.substr(0, cut + 1));
}

void F_Filename_Dir(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SetManaged(result, ExtractFilePath(NameArg(argc, args, 0).c_str()));
}

void F_Filename_Drive(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Result_Text(result, NameArg(argc, args, 0));
}

void F_Filename_Ext(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    SetManaged(result, ExtractFileExt(NameArg(argc, args, 0).c_str()));
}

// With a dot in the name the new extension replaces from the last dot as
// given; without one a dot is added before it.
void F_Filename_Change_Ext(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    std::string name = NameArg(argc, args, 0);
    std::string ext = NameArg(argc, args, 1);
    if (name.empty() || ext.empty()) {
        Result_Text(result, "");
        return;
    }
    size_t dot = name.rfind('.');
    Result_Text(result, dot != std::string::npos ? name.substr(0, dot) + ext : name + "." + ext);
}

void Execute(RValue& result, const std::string& program, bool launched)
{
    if (launched) {
        result.SetReal(0);
        return;
    }
    dbg_csol->Output("Cannot execute %s\n", program.c_str());
    result.SetReal(-1);
}

void F_Execute_Program(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    std::string program = NameArg(argc, args, 0);
    std::string arguments = NameArg(argc, args, 1);
    char* folder = GetCurrentDir();
    bool wait = argc > 2 && Arg_Flag(args, 2);
    bool launched = File_Execute(program.c_str(), arguments.c_str(), folder, wait) != 0;
    MemoryManager::Free(folder);
    Execute(result, program, launched);
}

void F_Execute_Shell(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    std::string program = NameArg(argc, args, 0);
    std::string arguments = NameArg(argc, args, 1);
    char* folder = GetCurrentDir();
    bool launched = File_ShellExecute(program.c_str(), arguments.c_str(), folder) != 0;
    MemoryManager::Free(folder);
    Execute(result, program, launched);
}

void F_Parameter_Count(RValue& result, CInstance*, CInstance*, int, RValue*) { result.SetReal(ParamCount()); }

void F_Parameter_String(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    char* text = nullptr;
    ParamStr(&text, argc > 0 ? Round_Int32(args[0].GetReal()) : 0);
    SetManaged(result, text);
}

void F_Environment_Get_Variable(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    std::string name = NameArg(argc, args, 0);
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    Result_Text(result, value);
}

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kFileNameFunctions[] = {
    {"filename_name", F_Filename_Name, 1},
    {"filename_path", F_Filename_Path, 1},
    {"filename_dir", F_Filename_Dir, 1},
    {"filename_drive", F_Filename_Drive, 1},
    {"filename_ext", F_Filename_Ext, 1},
    {"filename_change_ext", F_Filename_Change_Ext, 2},
    {"execute_program", F_Execute_Program, 3},
    {"execute_shell", F_Execute_Shell, 2},
    {"parameter_count", F_Parameter_Count, 0},
    {"parameter_string", F_Parameter_String, 1},
    {"environment_get_variable", F_Environment_Get_Variable, 1},
};

}  // namespace

void AddFileNameFunctions() { Function_Add_Table(kFileNameFunctions); }
