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

// Keeps named texts in one global linked list that the script built-ins share. A write goes
// through Write, which finds the record or appends a new one and then replaces its text; a read
// goes through ValueOf, which hands out the record's own text or null. Reals are stored as text
// and parsed again on reading, so either kind of read works on either kind of write.
SimpleRegistry g_registry;

void SRValue::SetString(const char* text)
{
    // The old value goes before the copy is made, so the text passed in must not point into it.
    MemoryManager::Free(value);
    size_t n = text ? std::strlen(text) : 0;
    // Only n bytes are copied below, so the terminator has to come from the allocation itself.
    // Null text becomes an empty text, not a null value.
    value = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, true));
    if (n) std::memcpy(value, text, n);
}

// Does not look for an existing record: a second one of the same name would stay hidden behind the
// first, so call Find before it, as Write does.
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

// The name must not be null. "Score" and "SCORE" reach the same record, which keeps the spelling
// it was created with.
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
    // Without this the next CreateValue would link its record to a deleted one.
    tail = nullptr;
}

namespace {

void Write(const char* name, const char* text)
{
    if (!name) return;
    SRValue* record = g_registry.Find(name);
    if (!record) record = g_registry.CreateValue(name);
    record->SetString(text);
}

// The text still belongs to the record: it lasts until the next write to that name or until Clear.
const char* ValueOf(int argc, const RValue* args)
{
    const char* name = Arg_StringText(argc, args, 0);
    SRValue* record = name ? g_registry.Find(name) : nullptr;
    return record ? record->value : nullptr;
}

BUILTIN(F_Registry_Write_String) { Write(Arg_StringText(argc, args, 0), Arg_Text(argc, args, 1)); }

BUILTIN(F_Registry_Write_Real)
{
    // The longest finite double takes 317 characters here (sign, 309 digits, point, 6 decimals),
    // so nothing is cut. Decimals past the sixth are lost: 0.1234567 is stored as "0.123457".
    char text[400];
    std::snprintf(text, sizeof text, "%f", Arg_Real(argc, args, 1));
    Write(Arg_StringText(argc, args, 0), text);
}

BUILTIN(F_Registry_Read_String) { Result_Text(result, ValueOf(argc, args)); }

BUILTIN(F_Registry_Read_Real)
{
    const char* value = ValueOf(argc, args);
    // Text that does not start with a number reads as 0, and "12abc" reads as 12.
    Result_Real(result, value ? std::atof(value) : 0.0);
}

BUILTIN(F_Registry_Exists)
{
    const char* name = Arg_StringText(argc, args, 0);
    Result_Bool(result, name && g_registry.Find(name));
}

BUILTIN(F_Registry_Nothing) {}

BUILTIN(F_Registry_Read_String_Ext) { result.SetStringRef(nullptr); }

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

void InitRegistryFunctions() { Function_Add_Table(kRegistryFunctions); }
