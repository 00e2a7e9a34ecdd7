// The misc built-ins: compiling and running code from a string or a file, the
// debug message, and global and instance variables by name. InitMiscFunctions
// also registers the external_* and desktop families.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"
#include "script/arguments.h"
#include "script/builtin_args.h"
#include "script/code.h"
#include "script/desktop_builtins.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/external.h"
#include "script/external_builtins.h"
#include "script/function_registry.h"
#include "script/misc_builtins.h"
#include "script/variable_registry.h"

namespace {

// ---- execute_string / execute_file ----------------------------------------

// Replaces the 16 argument slots by the call's arguments after the first for
// the lifetime of the object, then frees what the run left in them and puts
// the caller's slots back.
class ArgumentSlotsScope {
public:
    ArgumentSlotsScope(int argc, const RValue* args)
    {
        for (int i = 0; i < ARGUMENT_SLOTS; ++i) {
            m_saved[i] = g_ScriptEngine.arguments.Argument[i];
            g_ScriptEngine.arguments.Argument[i] = RValue();
        }
        for (int i = 1; i < argc && i <= ARGUMENT_SLOTS - 1; ++i)
            GetVariable(&g_ScriptEngine.arguments.Argument[i - 1], &args[i]);
    }
    ~ArgumentSlotsScope()
    {
        for (int i = 0; i < ARGUMENT_SLOTS; ++i) {
            g_ScriptEngine.arguments.Argument[i].Free();
            g_ScriptEngine.arguments.Argument[i] = m_saved[i];
        }
    }

private:
    RValue m_saved[ARGUMENT_SLOTS];
};

// Compiles `text` as a program under `name` and runs it; on a compile error
// shows `heading` followed by the error, cut to `limit` characters.
void CompileAndRun(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args, const char* text,
                   const char* name, const char* heading, size_t limit)
{
    ArgumentSlotsScope slots(argc, args);
    CCode block(const_cast<char*>(text), false);
    if (block.Compile(name)) {
        RValue value;
        Code_Execute(self, other, &block, &value);
        result.Free();
        result = value;
        return;
    }
    std::string message = std::string(heading) + (g_Errors.Code_Error_String ? g_Errors.Code_Error_String : "");
    if (message.size() > limit) message.resize(limit);
    Error_Show(message.c_str(), false);
}

BUILTIN(F_ExecuteString)
{
    if (argc < 1) return;
    char name[32];
    std::snprintf(name, sizeof name, "Execute.%d", g_ScriptEngine.compiler.executeStringCount++);
    CompileAndRun(result, self, other, argc, args, Arg_Text(argc, args, 0), name,
                  "COMPILATION ERROR in string to be executed\n", 1023);
}

// The file execute_file runs: the save area's file of that name, else the
// bundle's. False when neither exists.
bool FindProgramFile(const char* name, std::string* path)
{
    char buffer[kFileNameBufferSize];
    LoadSave::_GetSaveFileName(buffer, sizeof buffer, name);
    if (buffer[0] == '\0' || !LoadSave::_FileExists(buffer)) {
        LoadSave::_GetBundleFileName(buffer, sizeof buffer, name);
        if (buffer[0] == '\0' || !LoadSave::_FileExists(buffer)) return false;
    }
    *path = buffer;
    return true;
}

// The program text of a file, read whole: every line keeps its line feed and
// gains one more (a last line without one gets one), so error lines count
// doubled line ends as they always have. False when the file cannot be read.
bool ReadProgramFile(const std::string& path, std::string* text)
{
    int size = 0;
    char* data = LoadSave::_ReadFile(path.c_str(), &size);
    if (data == nullptr) return false;
    text->reserve(static_cast<size_t>(size) + static_cast<size_t>(size) / 8 + 2);
    int start = 0;
    for (int i = 0; i < size; ++i) {
        if (data[i] != '\n') continue;
        text->append(data + start, static_cast<size_t>(i + 1 - start));
        text->push_back('\n');
        start = i + 1;
    }
    if (start < size) {
        text->append(data + start, static_cast<size_t>(size - start));
        text->push_back('\n');
    }
    MemoryManager::Free(data);
    return true;
}

BUILTIN(F_ExecuteFile)
{
    if (argc < 1) return;
    const char* name = Arg_Text(argc, args, 0);
    std::string path;
    if (name == nullptr || !FindProgramFile(name, &path)) {
        Error_Show_Action("Trying to execute non-existing file.", false);
        return;
    }
    std::string text;
    if (!ReadProgramFile(path, &text)) {
        Error_Show_Action("Trying to execute a file that cannot be read.", false);
        return;
    }
    char blockName[32];
    std::snprintf(blockName, sizeof blockName, "ExecuteFile.%d", g_ScriptEngine.compiler.executeFileCount++);
    CompileAndRun(result, self, other, argc, args, text.c_str(), blockName,
                  "COMPILATION ERROR in file to be executed\n", 255);
}

// ---- show_debug_message -------------------------------------------------

BUILTIN(F_ShowDebugMessage)
{
    if (Arg_IsText(argc, args, 0)) {
        const char* text = Arg_Text(argc, args, 0);
        rel_csol->Output("%s\n", text ? text : "");
        return;
    }
    // A real prints as the string() conversion shows it.
    double v = Arg_Real(argc, args, 0);
    double r = std::nearbyint(v);
    if (r == v && r >= -2147483648.0 && r <= 2147483647.0)
        rel_csol->Output("%d\n", static_cast<int>(r));
    else
        rel_csol->Output("%.2f\n", v);
}

// ---- variables by name -----------------------------------------------------

constexpr int kArrayLimit = 32000;
const char* const kArrayIndexMessage = "Array index >= 32000";

// The variable a name argument names; -1 for a real or an empty text, which
// name no variable (the built-in then reads and writes nothing).
int VariableArg(int argc, const RValue* args)
{
    const char* text = Arg_Text(argc, args, 0);
    return text && *text ? Code_Variable_Find(text) : -1;
}

// Combined index of the one- and two-index forms (arguments 1 and 2); -1 after reporting
// a refused index.
int ArrayIndex(int argc, const RValue* args, int dims)
{
    int row = Arg_Round(argc, args, 1);
    if (dims == 1) {
        if (row >= kArrayLimit) {
            Error_Show_Action(kArrayIndexMessage, false);
            return -1;
        }
        return row;
    }
    int column = Arg_Round(argc, args, 2);
    if (row > kArrayLimit - 1 || column > kArrayLimit - 1) {
        Error_Show_Action(kArrayIndexMessage, false);
        return -1;
    }
    return row * kArrayLimit + column;
}

bool GlobalGet(CInstance*, int id, int index, RValue* out) { return Variable_Global_GetVar(id, index, out); }
bool GlobalSet(CInstance*, int id, int index, RValue* value) { return Variable_Global_SetVar(id, index, value); }
bool LocalGet(CInstance* self, int id, int index, RValue* out)
{
    return Variable_GetValue_Direct(self, id, index, out);
}
bool LocalSet(CInstance* self, int id, int index, RValue* value)
{
    return Variable_SetValue_Direct(self, id, index, value);
}

typedef bool (*TVarGet)(CInstance*, int, int, RValue*);
typedef bool (*TVarSet)(CInstance*, int, int, RValue*);

void Exists(RValue& result, CInstance* self, int argc, RValue* args, TVarGet get)
{
    int id = VariableArg(argc, args);
    if (id < 0) return;
    RValue value;
    bool ok = get(self, id, 0, &value);
    value.Free();
    Result_Real(result, ok ? 1.0 : 0.0);
}

void Get(RValue& result, CInstance* self, int argc, RValue* args, int dims, TVarGet get)
{
    int index = dims == 0 ? 0 : ArrayIndex(argc, args, dims);
    int id = VariableArg(argc, args);
    if (index < 0 || id < 0) return;
    RValue value;
    get(self, id, index, &value);
    result.Free();
    result = value;
}

void Set(CInstance* self, int argc, RValue* args, int dims, TVarSet set)
{
    int index = dims == 0 ? 0 : ArrayIndex(argc, args, dims);
    int id = VariableArg(argc, args);
    if (index < 0 || id < 0) return;
    RValue value;
    value.CopyFrom(Arg_Value(argc, args, dims + 1));
    set(self, id, index, &value);
    value.Free();
}

#define VARIABLE_FAMILY(Scope, get, set)                                                                               \
    BUILTIN(F_Variable##Scope##Exists) { Exists(result, self, argc, args, get); }                                      \
    BUILTIN(F_Variable##Scope##Get) { Get(result, self, argc, args, 0, get); }                                         \
    BUILTIN(F_Variable##Scope##ArrayGet) { Get(result, self, argc, args, 1, get); }                                    \
    BUILTIN(F_Variable##Scope##Array2Get) { Get(result, self, argc, args, 2, get); }                                   \
    BUILTIN(F_Variable##Scope##Set) { Set(self, argc, args, 0, set); }                                                 \
    BUILTIN(F_Variable##Scope##ArraySet) { Set(self, argc, args, 1, set); }                                            \
    BUILTIN(F_Variable##Scope##Array2Set) { Set(self, argc, args, 2, set); }

VARIABLE_FAMILY(Global, GlobalGet, GlobalSet)
VARIABLE_FAMILY(Local, LocalGet, LocalSet)
#undef VARIABLE_FAMILY

// After the event rows (src/runtime/event_builtins.h) the external_* family and the
// execute built-ins (both left out under the workshop flag), then kMiscRest (the date_*
// family follows).
const FunctionEntry kMiscExecute[] = {
    {"execute_string", F_ExecuteString, -1},
    {"execute_file", F_ExecuteFile, -1},
};

const FunctionEntry kMiscRest[] = {
    {"window_handle", F_WindowHandle, 0},
    {"show_debug_message", F_ShowDebugMessage, 1},
    {"set_program_priority", F_SetProgramPriority, 1},
    {"set_application_title", F_SetApplicationTitle, 1},
    {"variable_global_exists", F_VariableGlobalExists, 1},
    {"variable_global_get", F_VariableGlobalGet, 1},
    {"variable_global_array_get", F_VariableGlobalArrayGet, 2},
    {"variable_global_array2_get", F_VariableGlobalArray2Get, 3},
    {"variable_global_set", F_VariableGlobalSet, 2},
    {"variable_global_array_set", F_VariableGlobalArraySet, 3},
    {"variable_global_array2_set", F_VariableGlobalArray2Set, 4},
    {"variable_local_exists", F_VariableLocalExists, 1},
    {"variable_local_get", F_VariableLocalGet, 1},
    {"variable_local_array_get", F_VariableLocalArrayGet, 2},
    {"variable_local_array2_get", F_VariableLocalArray2Get, 3},
    {"variable_local_set", F_VariableLocalSet, 2},
    {"variable_local_array_set", F_VariableLocalArraySet, 3},
    {"variable_local_array2_set", F_VariableLocalArray2Set, 4},
    {"clipboard_has_text", F_ClipboardHasText, 0},
    {"clipboard_set_text", F_ClipboardSetText, 1},
    {"clipboard_get_text", F_ClipboardGetText, 0},
};

}  // namespace

void InitMiscFunctions()
{
    if (!g_SteamWorkshop) {
        InitExternalFunctions();
        Function_Add_Table(kMiscExecute);
    }
    Function_Add_Table(kMiscRest);
}
