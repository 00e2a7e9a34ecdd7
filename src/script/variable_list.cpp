// Variable lists: lookup by id among the first variables and in the
// buckets, the slabs of lists, the shared record pool, array
// addressing with its out-of-range report, the save record and the text dump.
#include "script/variable_list.h"
#include "script/engine_state.h"

#include <cmath>
#include <cstddef>

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "foundation/slab_pool.h"
#include "script/buffer.h"
#include "script/error.h"
#include "script/variable_registry.h"

RVariable* CVariableList::ms_freeEntries = nullptr;

namespace {

void ReportOutOfRange(int row, int column, int rowCount, int rowLength)
{
    g_ScriptEngine.variables.g_fIndexOutOfRange = true;
    g_ScriptEngine.variables.g_nIndexOutOfRange1 = row;
    g_ScriptEngine.variables.g_nIndexOutOfRange2 = column;
    g_ScriptEngine.variables.g_nMaxIndexRange1 = rowCount;
    g_ScriptEngine.variables.g_nMaxIndexRange2 = rowLength;
}

void FreeItems(RValue* items, int length)
{
    for (int i = 0; i < length; ++i) items[i].Free();
}

}  // namespace

// ---- records -------------------------------------------------------------

void FreeVariableArray(RVariable* var)
{
    for (int r = 0; r < var->m_rowCount; ++r) {
        RArrayRow& row = var->m_pRows[r];
        FreeItems(row.items, row.length);
        MemoryManager::Free(row.items);
    }
    MemoryManager::Free(var->m_pRows);
    var->m_rowCount = 0;
    var->m_pRows = nullptr;
}

void RVariable::Assign(const RVariable& other)
{
    m_pNext = nullptr;
    m_pNextAll = nullptr;
    m_id = other.m_id;
    GetVariable(&m_value, &other.m_value);
    m_rowCount = other.m_rowCount;
    m_pRows = nullptr;
    if (m_rowCount == 0) return;
    m_pRows = static_cast<RArrayRow*>(MemoryManager::Alloc(sizeof(RArrayRow) * m_rowCount, __FILE__, __LINE__, true));
    for (int r = 0; r < m_rowCount; ++r) {
        const RArrayRow& src = other.m_pRows[r];
        RArrayRow& dst = m_pRows[r];
        dst.length = src.length;
        dst.items = nullptr;
        if (src.length == 0) continue;
        dst.items = static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * src.length, __FILE__, __LINE__, false));
        for (int i = 0; i < src.length; ++i) GetVariable(&dst.items[i], &src.items[i]);
    }
}

// Fresh records are cut from slabs in the order they are first needed, so that the
// variables an instance's create code (or its maker) gives it lie beside each other, and
// beside those of the instance made before it: a walk of a room's instances meets them
// in a row, about a line and a half for two variables, where the heap's blocks (a record,
// its header and whatever was made between) took a line or more each. Released records
// go to the shared free list and are handed out again first, as before; no record goes
// back to its slab.
using RecordPool = SlabPool<sizeof(RVariable), alignof(RVariable), 85>;

RVariable* CVariableList::Alloc(int id)
{
    RVariable* var = ms_freeEntries;
    if (var)
        ms_freeEntries = var->m_pNextAll;
    else
        var = static_cast<RVariable*>(RecordPool::Take());
    var->m_pNext = nullptr;
    var->m_pNextAll = nullptr;
    var->m_id = id;
    var->m_rowCount = 0;
    var->m_pRows = nullptr;
    var->m_value = RValue();
    return var;
}

void CVariableList::Free(RVariable* var)
{
    FreeVariableArray(var);
    var->m_pNext = nullptr;
    var->m_pNextAll = ms_freeEntries;
    ms_freeEntries = var;
}

// ---- the list ------------------------------------------------------------

uint64_t CVariableList::ms_generations = 0;

static_assert(sizeof(CVariableList) == 128, "a variable list is two cache lines");

using ListPool = SlabPool<sizeof(CVariableList), alignof(CVariableList), 63>;

void* CVariableList::operator new(size_t) { return ListPool::Take(); }
void CVariableList::operator delete(void* list) { ListPool::Give(list); }

CVariableList::~CVariableList()
{
    Clear();
    delete[] m_pBuckets;
}

RVariable* CVariableList::FindHashed(int id) const
{
    for (RVariable* v = m_pBuckets[id & (BUCKETS - 1)]; v; v = v->m_pNext)
        if (v->m_id == id) return v;
    return nullptr;
}

void CVariableList::LinkHashed(RVariable* var)
{
    RVariable*& bucket = m_pBuckets[var->m_id & (BUCKETS - 1)];
    var->m_pNext = bucket;
    bucket = var;
}

void CVariableList::Clear()
{
    static_assert(offsetof(CVariableList, m_more) == 64, "the first group shares a line with the generation");
    RVariable* var = TakeAll();
    while (var) {
        RVariable* next = var->m_pNextAll;
        var->m_value.Free();
        Free(var);
        var = next;
    }
}

RVariable* CVariableList::TakeAll()
{
    RVariable* all = m_pHead;
    for (int i = 0; i < m_count && i < FIRST_COUNT; ++i) {
        Group& group = i < GROUP ? m_first : m_more;
        group.ids[i % GROUP] = NO_ID;
        group.vars[i % GROUP] = nullptr;
    }
    if (m_count > FIRST_COUNT)
        for (RVariable* var = all; var; var = var->m_pNextAll) m_pBuckets[var->m_id & (BUCKETS - 1)] = nullptr;
    m_pHead = nullptr;
    m_count = 0;
    m_generation = ++ms_generations;
    return all;
}

void CVariableList::Add(RVariable* var)
{
    var->m_pNext = nullptr;
    if (m_count < FIRST_COUNT) {
        Group& group = m_count < GROUP ? m_first : m_more;
        group.ids[m_count % GROUP] = var->m_id;
        group.vars[m_count % GROUP] = var;
    } else {
        if (m_count == FIRST_COUNT) {
            // Growing past the first: every variable joins the chains, oldest
            // first, so that each chain holds its newest first.
            if (!m_pBuckets) m_pBuckets = new RVariable*[BUCKETS]();
            for (int i = 0; i < FIRST_COUNT; ++i) LinkHashed(FirstAt(i));
        }
        LinkHashed(var);
    }
    var->m_pNextAll = m_pHead;
    m_pHead = var;
    ++m_count;
}

void CVariableList::Init(int id)
{
    if (!Find(id)) Add(Alloc(id));
}

void CVariableList::SetVar(int id, int index, const RValue* value)
{
    g_ScriptEngine.variables.g_fIndexOutOfRange = false;
    RVariable* var = Find(id);
    if (!var) {
        var = Alloc(id);
        Add(var);
    }
    if (index == 0) {
        var->m_value.CopyFrom(*value);
        return;
    }
    int row = index / ARRAY_ROW_SPAN;
    int column = index - row * ARRAY_ROW_SPAN;
    if (row >= var->m_rowCount) {
        MemoryManager::SetLength(&var->m_pRows, sizeof(RArrayRow) * (row + 1), __FILE__, __LINE__);
        var->m_rowCount = row + 1;
    }
    if (column < 0 || index < -(ARRAY_ROW_SPAN - 1)) {
        int length = row >= 0 ? var->m_pRows[row].length : -1;
        ReportOutOfRange(row, column, var->m_rowCount, length);
        return;
    }
    RArrayRow& r = var->m_pRows[row];
    if (column >= r.length) {
        // The row's length grows exactly to the highest index written; its
        // block grows by half again, so filling an array in order stays linear.
        // The block's tail beyond the length is zero: real 0 without a string.
        size_t needed = sizeof(RValue) * (static_cast<size_t>(column) + 1);
        size_t capacity = static_cast<size_t>(MemoryManager::GetSize(r.items));
        if (capacity < needed) {
            size_t grown = capacity + capacity / 2;
            MemoryManager::SetLength(&r.items, grown > needed ? grown : needed, __FILE__, __LINE__);
        }
        r.length = column + 1;
    }
    r.items[column].CopyFrom(*value);
}

bool CVariableList::GetVar(int id, int index, RValue* out)
{
    g_ScriptEngine.variables.g_fIndexOutOfRange = false;
    RVariable* var = Find(id);
    if (!var) {
        out->kind = VALUE_REAL;
        if (Error_Options().variables) {
            out->real = 12345678.9;
            return false;
        }
        out->real = 0.0;
        return true;
    }
    if (index == 0) {
        GetVariable(out, &var->m_value);
        return true;
    }
    int row = index / ARRAY_ROW_SPAN;
    int column = index - row * ARRAY_ROW_SPAN;
    if (index < -(ARRAY_ROW_SPAN - 1) || row >= var->m_rowCount) {
        ReportOutOfRange(row, column, var->m_rowCount, -1);
        *out = RValue();
        return false;
    }
    const RArrayRow& r = var->m_pRows[row];
    if (column < 0 || column >= r.length) {
        ReportOutOfRange(row, column, var->m_rowCount, r.length);
        *out = RValue();
        return false;
    }
    GetVariable(out, &r.items[column]);
    return true;
}

void CVariableList::Assign(const CVariableList* other)
{
    Clear();
    for (RVariable* src : *other) {
        RVariable* var = Alloc(src->m_id);
        var->Assign(*src);
        Add(var);
    }
}

void FreeRange(CVariableList& list)
{
    for (RVariable* var = list.Head(); var; var = var->m_pNextAll) {
        var->m_value.Free();
        FreeVariableArray(var);
    }
}

// ---- iteration -----------------------------------------------------------

CVariableList::const_iterator::const_iterator(const CVariableList* list, bool atEnd) : m_pList(list)
{
    if (atEnd) return;
    if (list->m_count > FIRST_COUNT)
        SkipEmpty();
    else
        NextOfFirst();
}

void CVariableList::const_iterator::SkipEmpty()
{
    while (!m_pCurrent && m_bucket < BUCKETS) {
        m_pCurrent = m_pList->m_pBuckets[m_bucket];
        if (!m_pCurrent) ++m_bucket;
    }
}

// The first variables in the order of the chains they would be in: the next
// after m_index is the one of the lowest bucket, within a bucket the latest
// added, that comes after it.
void CVariableList::const_iterator::NextOfFirst()
{
    const auto before = [this](int a, int b) {
        const int bucketA = m_pList->FirstIdAt(a) & (BUCKETS - 1), bucketB = m_pList->FirstIdAt(b) & (BUCKETS - 1);
        return bucketA < bucketB || (bucketA == bucketB && a > b);
    };
    int next = -1;
    for (int i = 0; i < m_pList->m_count; ++i)
        if ((m_index < 0 || before(m_index, i)) && (next < 0 || before(i, next))) next = i;
    m_index = next;
    m_pCurrent = next < 0 ? nullptr : m_pList->FirstAt(next);
}

CVariableList::const_iterator& CVariableList::const_iterator::operator++()
{
    if (m_pList->m_count <= FIRST_COUNT) {
        NextOfFirst();
        return *this;
    }
    m_pCurrent = m_pCurrent->m_pNext;
    if (!m_pCurrent) {
        ++m_bucket;
        SkipEmpty();
    }
    return *this;
}

// ---- save record ---------------------------------------------------------

namespace {

void WriteInt(IBuffer* buffer, int value)
{
    buffer->m_Temp.SetReal(value);
    buffer->Write(eBuffer_S32, &buffer->m_Temp);
}

// A count or length read from a save, refused when negative or larger than
// the rest of the buffer can hold at minRecordSize bytes an item.
bool ReadCount(IBuffer* buffer, int minRecordSize, int* count)
{
    if (buffer->Remaining() < 4) return false;
    buffer->Read(eBuffer_S32, &buffer->m_Temp);
    int n = static_cast<int>(buffer->m_Temp.real);
    if (n < 0 || n > buffer->Remaining() / minRecordSize) return false;
    *count = n;
    return true;
}

// Smallest saved value: kind, real and an empty text.
constexpr int kMinValueRecord = 4 + 8 + 1;
// Smallest saved variable: an empty name, its value and a row count.
constexpr int kMinVariableRecord = 1 + kMinValueRecord + 4;

// Reads one saved variable's value and rows into var, or skips them when var is null.
bool ReadVariableBody(IBuffer* buffer, RVariable* var)
{
    RValue scalar;
    if (!scalar.DeSerialise(buffer)) return false;
    if (var)
        var->m_value = scalar;
    else
        scalar.Free();
    int rows;
    if (!ReadCount(buffer, 4, &rows)) return false;
    if (var && rows > 0) {
        var->m_pRows =
            static_cast<RArrayRow*>(MemoryManager::Alloc(sizeof(RArrayRow) * rows, __FILE__, __LINE__, true));
        var->m_rowCount = rows;
    }
    for (int r = 0; r < rows; ++r) {
        int length;
        if (!ReadCount(buffer, kMinValueRecord, &length)) return false;
        RValue* items = nullptr;
        if (var && length > 0) {
            items = static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * length, __FILE__, __LINE__, true));
            var->m_pRows[r].items = items;
            var->m_pRows[r].length = length;
        }
        for (int i = 0; i < length; ++i) {
            RValue item;
            if (!item.DeSerialise(buffer)) return false;
            if (items)
                items[i] = item;
            else
                item.Free();
        }
    }
    return true;
}

}  // namespace

void CVariableList::Serialise(IBuffer* buffer) const
{
    WriteInt(buffer, m_count);
    for (RVariable* var : *this) {
        buffer->Write(Code_Variable_Find_Name(var->m_id));
        var->m_value.Serialise(buffer);
        WriteInt(buffer, var->m_rowCount);
        for (int r = 0; r < var->m_rowCount; ++r) {
            const RArrayRow& row = var->m_pRows[r];
            WriteInt(buffer, row.length);
            for (int i = 0; i < row.length; ++i) row.items[i].Serialise(buffer);
        }
    }
}

bool CVariableList::DeSerialise(IBuffer* buffer)
{
    Clear();
    int count;
    bool ok = ReadCount(buffer, kMinVariableRecord, &count);
    for (int n = 0; ok && n < count; ++n) {
        if (buffer->Remaining() < kMinVariableRecord) {
            ok = false;
            break;
        }
        char* name = buffer->ReadString();
        int id = name ? Variable_FindNameNoAlloc(name) : -1;
        RVariable* var = nullptr;
        if (id < 0)
            dbg_csol->Output("WARNING: Load game failed to find variable \"%s\"\n", name ? name : "");
        else
            var = Alloc(id);
        MemoryManager::Free(name);
        ok = ReadVariableBody(buffer, var);
        if (var) Add(var);  // linked even when cut short, so that Clear releases it
    }
    if (!ok) {
        Clear();
        dbg_csol->Output("ERROR: Load game failed: the saved variable list is damaged\n");
    }
    return ok;
}

// ---- text dump -----------------------------------------------------------

void OutputValue(tagIConsole* console, const RValue* value)
{
    if (value->kind == VALUE_STRING) {
        const char* text = value->GetString();
        console->Output("\"%s\"", text ? text : "");
    } else if (value->kind == VALUE_REAL) {
        double v = value->real;
        double r = std::nearbyint(v);
        if (r == v && std::fabs(r) < 2147483648.0)
            console->Output("%d", static_cast<int>(r));
        else
            console->Output("%f", v);
    }
}

void OutputVariable(tagIConsole* console, const RVariable* var)
{
    const char* name = Code_Variable_Find_Name(var->m_id);
    if (var->m_rowCount == 0) {
        console->Output("%s(%d) = ", name, var->m_id);
        OutputValue(console, &var->m_value);
        console->Output("\n");
        return;
    }
    constexpr int kShown = 30;
    console->Output("%s(%d) = { ", name, var->m_id);
    for (int r = 0; r < var->m_rowCount && r < kShown; ++r) {
        const RArrayRow& row = var->m_pRows[r];
        console->Output("{ ");
        for (int i = 0; i < row.length && i < kShown; ++i) {
            if (i > 0) console->Output(" ,");
            OutputValue(console, r == 0 && i == 0 ? &var->m_value : &row.items[i]);
        }
        if (row.length > kShown) console->Output(" ... ");
        console->Output("},  ");
    }
    if (var->m_rowCount > kShown) console->Output(" ... ");
    console->Output(" }");
    console->Output("\n");
}

void CVariableList::Dump(tagIConsole& console) const
{
    for (RVariable* var : *this) OutputVariable(&console, var);
}
