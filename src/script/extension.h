// Extension packages: named bundles of native libraries and script files that
// the game file carries, whose functions scripts call as 500000 + id. The
// packages are loaded from the extension chunk, prepared (the maker's own
// packages dropped, constants entered, per-id tables built, library functions
// bound), initialised at game start and finalised at game end.
#pragma once

#include <cstdint>

#include "foundation/arrays.h"

class CCode;
class GameFileView;
struct RValue;

constexpr int EXTENSION_MAX_ARGUMENT_TYPES = 16;
constexpr int EXTENSION_TYPE_STRING = 1;  // argument and return types: 1 string, else real
constexpr int EXTENSION_TYPE_REAL = 2;
constexpr int EXTENSION_KIND_CDECL = 12;  // function kind: 12 cdecl, else stdcall
constexpr int EXTENSION_FILE_LIBRARY = 1;
constexpr int EXTENSION_FILE_SCRIPT = 2;

// The packages of this folder are the maker's own and are dropped when the game is prepared.
extern const char* const EXTENSION_MAKER_FOLDER;

// Every text field below is an owned managed copy: a setter copies its
// argument (null frees the field), a getter reads the field in place.

class CExtensionConstant {
public:
    CExtensionConstant() = default;
    virtual ~CExtensionConstant();
    CExtensionConstant(const CExtensionConstant&) = delete;
    CExtensionConstant& operator=(const CExtensionConstant&) = delete;

    const char* GetName() const { return m_pName; }
    void SetName(const char* name);
    const char* GetValue() const { return m_pValue; }
    void SetValue(const char* value);

private:
    char* m_pName = nullptr;
    char* m_pValue = nullptr;
};

class CExtensionFunction {
public:
    CExtensionFunction();
    virtual ~CExtensionFunction();
    CExtensionFunction(const CExtensionFunction&) = delete;
    CExtensionFunction& operator=(const CExtensionFunction&) = delete;

    const char* GetName() const { return m_pName; }
    void SetName(const char* name);
    const char* GetExternalName() const { return m_pExternalName; }
    void SetExternalName(const char* name);
    const char* GetScript() const { return m_pScript; }
    void SetScript(const char* text);

    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    int GetArgCount() const { return m_argCount; }
    void SetArgCount(int count) { m_argCount = count; }
    // Types of arguments 0..15; outside that range reads give the real type and writes do nothing.
    int GetArgType(int index) const;
    void SetArgType(int index, int type);
    int GetReturnType() const { return m_returnType; }
    void SetReturnType(int type) { m_returnType = type; }

private:
    char* m_pName = nullptr;
    char* m_pExternalName = nullptr;
    int m_kind = 0;
    int m_id = 0;
    int m_argCount = -1;  // -1: any number
    int m_argTypes[EXTENSION_MAX_ARGUMENT_TYPES];
    int m_returnType = EXTENSION_TYPE_REAL;
    char* m_pScript = nullptr;  // source of a script-file function
};

class CExtensionFile {
public:
    CExtensionFile() = default;
    virtual ~CExtensionFile();
    CExtensionFile(const CExtensionFile&) = delete;
    CExtensionFile& operator=(const CExtensionFile&) = delete;

    const char* GetFilename() const { return m_pFilename; }
    void SetFilename(const char* name);
    const char* GetInitFunction() const { return m_pInit; }
    void SetInitFunction(const char* name);
    const char* GetFinalFunction() const { return m_pFinal; }
    void SetFinalFunction(const char* name);
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }

    int GetFunctionsCount() const { return m_functionCount; }
    // Deletes the functions past a smaller count, adds default functions up to a larger one
    // (a negative count counts as 0).
    void SetFunctionsCount(int count);
    CExtensionFunction* GetFunction(int index) const;

    int GetConstantsCount() const { return m_constantCount; }
    void SetConstantsCount(int count);
    CExtensionConstant* GetConstant(int index) const;

private:
    char* m_pFilename = nullptr;
    int m_kind = 0;
    char* m_pInit = nullptr;
    char* m_pFinal = nullptr;
    cARRAY_CLASS<CExtensionFunction*> m_functions;
    int m_functionCount = 0;
    cARRAY_CLASS<CExtensionConstant*> m_constants;
    int m_constantCount = 0;
};

class CExtensionPackage {
public:
    // A new package's folder is "temp" and one draw of the game's random generator.
    CExtensionPackage();
    virtual ~CExtensionPackage();
    CExtensionPackage(const CExtensionPackage&) = delete;
    CExtensionPackage& operator=(const CExtensionPackage&) = delete;

    const char* GetName() const { return m_pName; }
    void SetName(const char* name);
    const char* GetFolder() const { return m_pFolder; }
    void SetFolder(const char* folder);

    int GetIncludesCount() const { return m_fileCount; }
    void SetIncludesCount(int count);
    CExtensionFile* GetIncludes(int index) const;

    // The first function of that name (of that id), over the files in order and
    // each file's functions in order; null when none.
    CExtensionFunction* FunctionFindName(const char* name) const;
    CExtensionFunction* FunctionFindId(int id) const;

private:
    // The first function of the files, in order, that matches.
    template <typename Match>
    CExtensionFunction* FindFunction(Match match) const
    {
        for (int i = 0; i < m_fileCount; ++i)
            for (int j = 0; j < m_files[i]->GetFunctionsCount(); ++j)
                if (CExtensionFunction* f = m_files[i]->GetFunction(j); match(f)) return f;
        return nullptr;
    }

    char* m_pName = nullptr;
    char* m_pFolder = nullptr;
    cARRAY_CLASS<CExtensionFile*> m_files;
    int m_fileCount = 0;
};

// The package table (g_ScriptEngine.extensions: Extension_Main_number slots,
// each a package or null) and the per-id tables (maxfunction + 1 entries each)
// built by Extension_Prepare.

// Loads the extension chunk (body and size are file offsets). Every text offset,
// 0 included, is a position in the file. False, with a fault on the file, when a
// record does not lie inside the file.
bool Extension_Load(GameFileView& file, uint32_t body, uint32_t size);
// Drops the maker's packages, enters the constants, builds the per-id tables and
// binds every function; false after reporting a script-file function that does
// not compile.
bool Extension_Prepare();
// Runs every file's initialisation (finalisation) function, packages in slot
// order and files in order: a script of that name, else the package's own
// function of that name. False after reporting the first that cannot run.
bool Extension_Initialize();
bool Extension_Finalize();
// The id of the first kept package's function of that name; -1 when none.
int Extension_Function_GetId(const char* name);
// The argument count of the function with that id (-1 any number), -100 when none has it.
int Extension_Function_GetArguments(int id);
// Calls the function with that id; false, with the result untouched, when the id has
// no binding (outside 0..maxfunction, compiled script code, or before preparation).
bool Extension_Call_DLL_Function(int id, int argc, RValue* args, RValue* result);
// Deletes every package and the per-id tables (before another game is loaded).
void Extension_Reset();
