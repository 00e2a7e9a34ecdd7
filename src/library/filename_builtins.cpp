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

namespace {

// A name argument; a real names nothing.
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

BUILTIN(F_Filename_Name) { SetManaged(result, ExtractFileName(Arg_TextOrEmpty(argc, args, 0))); }

// With its trailing separator; empty when the separator is the first character.
BUILTIN(F_Filename_Path)
{
    std::string name = Arg_TextOrEmpty(argc, args, 0);
    size_t cut = LastSeparator(name);
    Result_Text(result, cut == std::string::npos || cut == 0 ? std::string() : name.substr(0, cut + 1));
}

BUILTIN(F_Filename_Dir) { SetManaged(result, ExtractFilePath(Arg_TextOrEmpty(argc, args, 0))); }

BUILTIN(F_Filename_Drive) { Result_Text(result, Arg_TextOrEmpty(argc, args, 0)); }

BUILTIN(F_Filename_Ext) { SetManaged(result, ExtractFileExt(Arg_TextOrEmpty(argc, args, 0))); }

// With a dot in the name the new extension replaces from the last dot as
// given; without one a dot is added before it.
BUILTIN(F_Filename_Change_Ext)
{
    std::string name = Arg_TextOrEmpty(argc, args, 0);
    std::string ext = Arg_TextOrEmpty(argc, args, 1);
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
        Result_Real(result, 0);
        return;
    }
    dbg_csol->Output("Cannot execute %s\n", program.c_str());
    Result_Real(result, -1);
}

BUILTIN(F_Execute_Program)
{
    std::string program = Arg_TextOrEmpty(argc, args, 0);
    std::string arguments = Arg_TextOrEmpty(argc, args, 1);
    char* folder = GetCurrentDir();
    bool wait = Arg_Flag(argc, args, 2);
    bool launched = File_Execute(program.c_str(), arguments.c_str(), folder, wait) != 0;
    MemoryManager::Free(folder);
    Execute(result, program, launched);
}

BUILTIN(F_Execute_Shell)
{
    std::string program = Arg_TextOrEmpty(argc, args, 0);
    std::string arguments = Arg_TextOrEmpty(argc, args, 1);
    char* folder = GetCurrentDir();
    bool launched = File_ShellExecute(program.c_str(), arguments.c_str(), folder) != 0;
    MemoryManager::Free(folder);
    Execute(result, program, launched);
}

BUILTIN(F_Parameter_Count) { Result_Real(result, ParamCount()); }

BUILTIN(F_Parameter_String)
{
    char* text = nullptr;
    ParamStr(&text, argc > 0 ? Arg_Round(argc, args, 0) : 0);
    SetManaged(result, text);
}

BUILTIN(F_Environment_Get_Variable)
{
    std::string name = Arg_TextOrEmpty(argc, args, 0);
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

void InitFileNameFunctions() { Function_Add_Table(kFileNameFunctions); }
