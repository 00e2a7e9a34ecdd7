// Texts of the interpreter: the run-long table of string operands, the handles
// of string stack slots, and the text helpers for code that builds strings.
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/memory_manager.h"
#include "script/engine_state.h"
#include "script/vm.h"
#include "script/vm_stack.h"

namespace {

// String operands: one immortal reference per distinct text. The table lives
// for the process, across resets of the engine: code compiled or loaded refers
// to its texts by id.
struct ConstantTable {
    std::vector<RefString*> texts;
    std::unordered_map<std::string_view, int> ids;  // views into the texts
};

ConstantTable& Constants()
{
    static ConstantTable* table = new ConstantTable;  // lives for the process
    return *table;
}

}  // namespace

int VM_AddConstantString(const char* text, int length)
{
    ConstantTable& table = Constants();
    std::string_view key(text ? text : "", text ? length : 0);
    auto found = table.ids.find(key);
    if (found != table.ids.end()) return found->second;
    RefString* made = RefString::Make(key.data(), key.size());
    int id = static_cast<int>(table.texts.size());
    table.texts.push_back(made);
    table.ids.emplace(std::string_view(made->Text(), made->m_length), id);
    return id;
}

int VM_AddConstantString(const char* text)
{
    return VM_AddConstantString(text, text ? static_cast<int>(std::strlen(text)) : 0);
}

RefString* VM_ConstantString(int id)
{
    ConstantTable& table = Constants();
    if (id < 0 || id >= static_cast<int>(table.texts.size())) return nullptr;
    return table.texts[id];
}

int VM_ConstantStringCount() { return static_cast<int>(Constants().texts.size()); }

namespace vm {

uint32_t StringHandle_Make(RefString* text)
{
    if (!text) return 0;
    StringHandleState& t = g_ScriptEngine.stringHandles;
    uint32_t h = t.freeHead;
    if (h != 0) {
        t.freeHead = static_cast<uint32_t>(t.slots[h] >> 1);
    } else {
        if (t.slots.empty()) t.slots.push_back(0);  // slot 0 stands for the absent text
        h = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(0);
    }
    t.slots[h] = reinterpret_cast<uintptr_t>(text);
    ++t.live;
    return h;
}

RefString* StringHandle_Peek(uint32_t handle)
{
    StringHandleState& t = g_ScriptEngine.stringHandles;
    if (handle == 0 || handle >= t.slots.size() || (t.slots[handle] & 1)) return nullptr;
    return reinterpret_cast<RefString*>(t.slots[handle]);
}

RefString* StringHandle_Take(uint32_t handle)
{
    StringHandleState& t = g_ScriptEngine.stringHandles;
    if (handle == 0 || handle >= t.slots.size() || (t.slots[handle] & 1)) return nullptr;
    RefString* text = reinterpret_cast<RefString*>(t.slots[handle]);
    t.slots[handle] = (static_cast<uintptr_t>(t.freeHead) << 1) | 1;
    t.freeHead = handle;
    --t.live;
    return text;
}

void StringHandle_Release(uint32_t handle)
{
    if (RefString* text = StringHandle_Take(handle)) text->Release();
}

int StringHandle_LiveCount() { return g_ScriptEngine.stringHandles.live; }

}  // namespace vm

char* KVStrDup(const char* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    std::memcpy(copy, text, n);
    return copy;
}

char* KVTSL_AddString(const char* a, const char* b)
{
    size_t na = a ? std::strlen(a) : 0;
    size_t nb = b ? std::strlen(b) : 0;
    char* out = static_cast<char*>(MemoryManager::Alloc(na + nb + 1, __FILE__, __LINE__, false));
    if (na) std::memcpy(out, a, na);
    if (nb) std::memcpy(out + na, b, nb);
    out[na + nb] = 0;
    return out;
}

void KVStrFree(char* text) { MemoryManager::Free(text); }
