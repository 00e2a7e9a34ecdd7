// The registry built-ins over the in-memory registry substitute; the forms
// with a key path have no effect.
#include "library/registry_builtins.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/memory_manager.h"
#include "library/builtin_text.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"
#include "script/rvalue.h"

SimpleRegistry g_registry;

void SRValue::SetString(const char* text)
{
    MemoryManager::Free(value);
    size_t n = text ? std::strlen(text) : 0;
    value = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, true));
    if (n) std::memcpy(value, text, n);
}

SRValue* SimpleRegistry::CreateValue(const char* name)
{
    auto* record = new SRValue;
    record->name = strdup(name ? name : "");
    if (tail)
        tail->next = record;
    else
        head = record;
    tail = record;
    return record;
}

SRValue* SimpleRegistry::Find(const char* name) const
{
    for (SRValue* r = head; r; r = r->next) {
        if (strcasecmp(r->name, name) == 0) return r;
    }
    return nullptr;
}

void SimpleRegistry::Clear()
{
    while (head) {
        SRValue* next = head->next;
        std::free(head->name);
        MemoryManager::Free(head->value);
        delete head;
        head = next;
    }
    tail = nullptr;
}

namespace {

// A name argument; a real names no record.
const char* NameArg(int argc, const RValue* args, int i)
{
    const char* text = Arg_Text(argc, args, i);
    return text ? text : (i < argc && args[i].IsString() ? "" : nullptr);
}

void Write(const char* name, const char* text)
{
    if (!name) return;
    SRValue* record = g_registry.Find(name);
    if (!record) record = g_registry.CreateValue(name);
    record->SetString(text);
}

const char* ValueOf(int argc, const RValue* args)
{
    const char* name = NameArg(argc, args, 0);
    SRValue* record = name ? g_registry.Find(name) : nullptr;
    return record ? record->value : nullptr;
}

void F_Registry_Write_String(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Write(NameArg(argc, args, 0), Arg_Text(argc, args, 1));
}

void F_Registry_Write_Real(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    char text[400];
    std::snprintf(text, sizeof text, "%f", Arg_Real(argc, args, 1));
    Write(NameArg(argc, args, 0), text);
}

void F_Registry_Read_String(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Result_Text(result, ValueOf(argc, args));
}

void F_Registry_Read_Real(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const char* value = ValueOf(argc, args);
    result.SetReal(value ? std::atof(value) : 0.0);
}

void F_Registry_Exists(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const char* name = NameArg(argc, args, 0);
    Result_Bool(result, name && g_registry.Find(name));
}

void F_Registry_Nothing(RValue& result, CInstance*, CInstance*, int, RValue*) {}

void F_Registry_Read_String_Ext(RValue& result, CInstance*, CInstance*, int, RValue*) { result.SetStringRef(nullptr); }

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kRegistryFunctions[] = {
    {"registry_write_string", F_Registry_Write_String, 2},
    {"registry_write_real", F_Registry_Write_Real, 2},
    {"registry_read_string", F_Registry_Read_String, 1},
    {"registry_read_real", F_Registry_Read_Real, 1},
    {"registry_exists", F_Registry_Exists, 1},
    {"registry_write_string_ext", F_Registry_Nothing, 3},
    {"registry_write_real_ext", F_Registry_Nothing, 3},
    {"registry_read_string_ext", F_Registry_Read_String_Ext, 2},
    {"registry_read_real_ext", F_Registry_Nothing, 2},
    {"registry_exists_ext", F_Registry_Nothing, 2},
    {"registry_set_root", F_Registry_Nothing, 1},
};

}  // namespace

void AddRegistryFunctions() { Function_Add_Table(kRegistryFunctions); }
