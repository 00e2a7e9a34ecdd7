// The INI built-ins: at most one document is open; it is read from the save
// area or the bundle and written to the save area when it is closed.
#include "library/ini_builtins.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/ini_file.h"
#include "foundation/memory_manager.h"
#include "library/builtin_text.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/rvalue.h"

// One global pointer holds the open document, and null means that none is open. Opening by name or
// from text first closes the current document, so its contents are written out before the pointer
// is replaced. The built-ins that read, write, test or delete check the script's arguments and
// report a missing document, then work on it directly or through the KVTSL_ functions, which test
// the pointer without reporting. Closing returns the document's text, which the caller has to
// free.
IniFile* g_IniFile = nullptr;

namespace {

constexpr const char* kNoDocument = "Trying to read from undefined INI file";
constexpr const char* kNoDocumentToChange = "Trying to change undefined INI file";

// For callers with no use for the closing text: it is freed here, or it would leak.
void CloseDocument() { MemoryManager::Free(KVTSL_ini_close()); }

// The open document, or null after reporting the message.
IniFile* Document(const char* message)
{
    if (!g_IniFile) Error_Show_Action(message, false);
    return g_IniFile;
}

// With argc 0 this is true, so callers test the count first.
bool AllStrings(int argc, const RValue* args)
{
    for (int i = 0; i < argc; ++i) {
        if (!Arg_IsText(argc, args, i)) return false;
    }
    return true;
}

// Six decimals are kept: 2.5 becomes "2.500000" and 0.0000001 becomes "0.000000". The largest
// double needs 309 digits, a point, six decimals, a sign and the terminator, 318 characters, so
// 400 hold any value.
std::string RealText(double value)
{
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

BUILTIN(F_INI_Open_From_String)
{
    CloseDocument();
    if (argc >= 1 && Arg_IsText(argc, args, 0)) KVTSL_ini_open_from_string(Arg_TextOrEmpty(argc, args, 0));
}

BUILTIN(F_INI_Open)
{
    // Closing comes before the argument test, so a call with a bad argument still ends the open
    // document and leaves none.
    CloseDocument();
    if (argc >= 1 && Arg_IsText(argc, args, 0)) KVTSL_ini_open(Arg_TextOrEmpty(argc, args, 0));
}

BUILTIN(F_INI_Close)
{
    char* text = KVTSL_ini_close();
    Result_Text(result, text);
    MemoryManager::Free(text);
}

BUILTIN(F_INI_Read_String)
{
    IniFile* ini = Document(kNoDocument);
    if (!ini) return;
    if (argc != 3 || !AllStrings(argc, args)) {
        Error_Show_Action("ini_read_string wrong type of arguments", false);
        result.SetStringRef(nullptr);
        return;
    }
    Result_Text(result, ini->ReadString(Arg_TextOrEmpty(argc, args, 0), Arg_TextOrEmpty(argc, args, 1),
                                        Arg_TextOrEmpty(argc, args, 2)));
}

BUILTIN(F_INI_Read_Real)
{
    if (argc != 3 || !Arg_IsText(argc, args, 0) || !Arg_IsText(argc, args, 1)) {
        Error_Show_Action("ini_read_real wrong type of arguments", false);
        return;
    }
    // The default may be given as text: "2.5" counts as 2.5.
    double fallback = Arg_IsText(argc, args, 2) ? std::atof(Arg_TextOrEmpty(argc, args, 2)) : Arg_Real(argc, args, 2);
    // Set before the document is looked up, so that a script with no open document still gets its
    // default.
    Result_Real(result, fallback);
    if (!Document(kNoDocument)) return;
    Result_Real(result, KVTSL_ini_read_real(Arg_TextOrEmpty(argc, args, 0), Arg_TextOrEmpty(argc, args, 1), fallback));
}

BUILTIN(F_INI_Write_String)
{
    IniFile* ini = Document(kNoDocument);
    if (!ini) return;
    if (argc != 3 || !AllStrings(argc, args)) {
        Error_Show_Action("Wrong argument types for ini_write_string", false);
        return;
    }
    ini->SetKey(Arg_TextOrEmpty(argc, args, 0), Arg_TextOrEmpty(argc, args, 1), Arg_TextOrEmpty(argc, args, 2));
}

BUILTIN(F_INI_Write_Real)
{
    if (!Document(kNoDocument)) return;
    // Unlike the default of ini_read_real, the value must be a real here; text is refused.
    if (argc != 3 || !Arg_IsText(argc, args, 0) || !Arg_IsText(argc, args, 1) || !Arg_IsReal(argc, args, 2)) {
        Error_Show_Action("Wrong argument types for ini_write_real", false);
        return;
    }
    KVTSL_ini_write_real(Arg_TextOrEmpty(argc, args, 0), Arg_TextOrEmpty(argc, args, 1), Arg_Real(argc, args, 2));
}

BUILTIN(F_INI_Key_Exists)
{
    IniFile* ini = Document(kNoDocument);
    const char* section = Arg_StringText(argc, args, 0);
    const char* key = Arg_StringText(argc, args, 1);
    // A null section or key answers false; with no document the result is left as it was.
    if (ini) Result_Bool(result, section && key && ini->GetKey(section, key));
}

BUILTIN(F_INI_Section_Exists)
{
    IniFile* ini = Document(kNoDocument);
    const char* section = Arg_StringText(argc, args, 0);
    if (ini) Result_Bool(result, section && ini->GetSection(section));
}

BUILTIN(F_INI_Key_Delete)
{
    IniFile* ini = Document(kNoDocumentToChange);
    const char* section = Arg_StringText(argc, args, 0);
    const char* key = Arg_StringText(argc, args, 1);
    // Only a missing document is reported; a null section or key just deletes nothing.
    if (ini && section && key) ini->DeleteKey(section, key);
}

BUILTIN(F_INI_Section_Delete)
{
    IniFile* ini = Document(kNoDocumentToChange);
    const char* section = Arg_StringText(argc, args, 0);
    if (ini && section) ini->DeleteSection(section);
}

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kIniFunctions[] = {
    {"ini_open_from_string", F_INI_Open_From_String, 1},
    {"ini_open", F_INI_Open, 1},
    {"ini_close", F_INI_Close, 0},
    {"ini_read_string", F_INI_Read_String, 3},
    {"ini_read_real", F_INI_Read_Real, 3},
    {"ini_write_string", F_INI_Write_String, 3},
    {"ini_write_real", F_INI_Write_Real, 3},
    {"ini_key_exists", F_INI_Key_Exists, 2},
    {"ini_section_exists", F_INI_Section_Exists, 1},
    {"ini_key_delete", F_INI_Key_Delete, 2},
    {"ini_section_delete", F_INI_Section_Delete, 1},
};

}  // namespace

void InitIniFunctions() { Function_Add_Table(kIniFunctions); }

void KVTSL_ini_open(const char* name)
{
    CloseDocument();
    g_IniFile = new IniFile(name ? name : "", false);
}

void KVTSL_ini_open_from_string(const char* text)
{
    CloseDocument();
    g_IniFile = new IniFile();
    g_IniFile->SetText(text ? text : "");
}

char* KVTSL_ini_close()
{
    if (!g_IniFile) return nullptr;
    // The text must be taken before the delete. Clearing the pointer then makes a second close
    // return null instead of deleting twice.
    char* text = g_IniFile->WriteIniFile();
    delete g_IniFile;
    g_IniFile = nullptr;
    return text;
}

double KVTSL_ini_read_real(const char* section, const char* key, double defaultValue)
{
    IniFile::Key* k = g_IniFile && section && key ? g_IniFile->GetKey(section, key) : nullptr;
    // The default covers a missing key only: a key holding "abc" reads as 0.
    return k ? std::atof(k->str) : defaultValue;
}

void KVTSL_ini_write_real(const char* section, const char* key, double value)
{
    if (g_IniFile) g_IniFile->SetKey(section, key, RealText(value).c_str());
}

// A document the script left open is closed as ini_close would, and its text is dropped.
void Ini_EndOfGame() { CloseDocument(); }
