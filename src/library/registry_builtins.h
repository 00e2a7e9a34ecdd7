// The registry substitute: named text values kept in memory for the run of the
// program (nothing is read from or written to disk), with names compared
// without regard to case.
#pragma once

struct SRValue {
    char* name = nullptr;   // C heap
    char* value = nullptr;  // managed, always text
    SRValue* next = nullptr;

    // Replaces the value by a managed copy of the text.
    void SetString(const char* text);
};

class SimpleRegistry {
public:
    ~SimpleRegistry() { Clear(); }
    // Appends a record with a copy of the name and no value.
    SRValue* CreateValue(const char* name);
    SRValue* Find(const char* name) const;
    void Clear();

    SRValue* head = nullptr;
    SRValue* tail = nullptr;
};

extern SimpleRegistry g_registry;

// Registers the eleven registry built-ins in their fixed order.
void InitRegistryFunctions();
