// Bindings of the data-structure built-ins: id lookup with the shared error,
// argument conversion, copies of results, and the registration table.
#include "library/ds_builtins.h"

#include <cmath>
#include <cstdarg>

#include "foundation/memory_manager.h"
#include "foundation/mutex.h"
#include "library/ds_grid.h"
#include "library/ds_ids.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "library/ds_priority.h"
#include "library/ds_queue.h"
#include "library/ds_stack.h"
#include "library/ds_value.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

namespace {

// Turns script calls on stacks, queues, lists, maps, priority queues and grids into calls on the
// structure an id names. A typical binding converts its arguments, finds the structure in its
// kind's id table and copies the answer into result; a failed lookup ends in the shared error
// reported here. Queue bindings do their table and queue work under g_DsQueueMutex, while the
// other kinds use their tables without a lock. The native functions near the end build argument
// arrays and call the same bindings, so both routes follow the same rules.
void ReportMissing() { Error_Show_Action("Data structure with index does not exist.", false); }

// Returns null after the error has been reported, so a caller just tests the pointer and otherwise
// leaves result as it was handed in.
template <typename T>
T* Lookup(CDS_IdTable<T>& table, int id)
{
    T* structure = table.Get(id);
    if (!structure) ReportMissing();
    return structure;
}

// Converts the id with Arg_Round. ds_list_find_index and ds_grid_sort call the overload above
// instead, with an id they truncate.
template <typename T>
T* Lookup(CDS_IdTable<T>& table, int argc, const RValue* args, int i)
{
    return Lookup(table, Arg_Round(argc, args, i));
}

// The destination and then the source: one error when either is bad.
template <typename T>
bool LookupPair(CDS_IdTable<T>& table, int argc, const RValue* args, T*& first, T*& second)
{
    // Equal ids are not singled out: first and second are then the same pointer, so the Assign or
    // Grid_Operation that follows gets its own structure as the source.
    first = table.Get(Arg_Round(argc, args, 0));
    second = table.Get(Arg_Round(argc, args, 1));
    if (first && second) return true;
    ReportMissing();
    return false;
}

// A null slot, such as KVTSL_ds_stack_pop returns for a bad id, leaves result untouched, so
// callers can pass on a structure's answer without testing it.
void CopyResult(RValue& result, const RValue* slot)
{
    if (slot) result.CopyFrom(*slot);
}

// WriteToString hands its text back through the reference, and the text belongs to this function
// from then on. It is freed once Result_Text has used it, so result must not depend on that buffer
// afterwards. A text left null is written as the empty string.
template <typename T>
void WriteResult(RValue& result, const T& structure)
{
    char* text = nullptr;
    structure.WriteToString(text);
    Result_Text(result, text ? text : "");
    MemoryManager::Free(text);
}

// The read built-ins do nothing unless their text argument is a string with a text.
template <typename T>
void ReadArgument(T& structure, int argc, const RValue* args)
{
    if (const char* text = Arg_Text(argc, args, 1)) structure.ReadFromString(text);
}

// The table takes over the new structure, and the id it returns is the handle the script keeps.
// Lists and maps do not come through here: their create bindings find a free index and set it
// themselves.
template <typename T>
int CreateIn(CDS_IdTable<T>& table, T* structure)
{
    return table.Insert(structure);
}

// The queues are also filled from other threads: one lock serialises every
// queue operation and the queue table. The error is reported after the lock
// is let go.
Mutex g_DsQueueMutex("DsQueueMutex");

// A queue's value handed out: with a text of its own, like the queue's slots.
void QueueResult(RValue& result, const RValue* slot)
{
    // Runs under the queue lock, so the slot cannot change while it is copied. With a text of its
    // own, the result stays usable after the lock is let go, whatever other threads then do to the
    // queue.
    if (slot) DS_CopyValueFresh(result, *slot);
}

// The members that every kind of structure but the queue (whose table is guarded by its
// mutex) shares, over the kind's id table.
template <class T, CDS_IdTable<T>& Table>
BUILTIN(F_DsDestroy)
{
    // Destroy looks the id up itself and answers false when it fails, so no Lookup comes first.
    // Stacks, priority queues and grids use this template; lists and maps have their own bindings,
    // which treat an empty slot differently.
    if (!Table.Destroy(Arg_Round(argc, args, 0))) ReportMissing();
}

template <class T, CDS_IdTable<T>& Table>
BUILTIN(F_DsClear)
{
    // Grids do not use this template, because their clear takes a fill value; see F_DsGridClear.
    if (T* structure = Lookup(Table, argc, args, 0)) structure->Clear();
}

template <class T, CDS_IdTable<T>& Table>
BUILTIN(F_DsCopy)
{
    // Argument 0 is the destination and argument 1 the source. Assign runs when both exist, so a
    // bad source id leaves the destination as it was.
    T *destination, *source;
    if (LookupPair(Table, argc, args, destination, source)) destination->Assign(*source);
}

template <class T, CDS_IdTable<T>& Table>
BUILTIN(F_DsSize)
{
    if (T* structure = Lookup(Table, argc, args, 0)) Result_Real(result, structure->Size());
}

template <class T, CDS_IdTable<T>& Table>
BUILTIN(F_DsEmpty)
{
    if (T* structure = Lookup(Table, argc, args, 0)) Result_Bool(result, structure->Empty());
}

template <class T, CDS_IdTable<T>& Table>
BUILTIN(F_DsWrite)
{
    if (T* structure = Lookup(Table, argc, args, 0)) WriteResult(result, *structure);
}

template <class T, CDS_IdTable<T>& Table>
BUILTIN(F_DsRead)
{
    if (T* structure = Lookup(Table, argc, args, 0)) ReadArgument(*structure, argc, args);
}

// Holds the lock from the lookup to the end of the operation, so no other queue binding can
// destroy the queue in between. The operation has to return normally, because Unlock is a plain
// statement after it and not the work of a guard object.
template <typename F>
void WithQueue(int id, F&& operation)
{
    g_DsQueueMutex.Lock();
    CDS_Queue* queue = thequeues.Get(id);
    if (queue) operation(*queue);
    g_DsQueueMutex.Unlock();
    // The pointer is merely tested for null here; once the lock is released another thread may
    // destroy the queue, so it must not be followed any more.
    if (!queue) ReportMissing();
}

}  // namespace

// Precision ------------------------------------------------------------------

BUILTIN(F_DsSetPrecision) { DS_SetPrecision(Arg_Real(argc, args, 0)); }

// Stack ----------------------------------------------------------------------

int KVTSL_ds_stack_create() { return CreateIn(thestacks, new CDS_Stack()); }

void KVTSL_ds_stack_push(int id, const RValue& value)
{
    if (CDS_Stack* stack = Lookup(thestacks, id)) stack->Push(value);
}

// Gives null for a bad id, after the error, or else whatever Pop answers. F_DsStackPop copies
// through the pointer at once, before anything else can touch the stack.
RValue* KVTSL_ds_stack_pop(int id)
{
    CDS_Stack* stack = Lookup(thestacks, id);
    return stack ? stack->Pop() : nullptr;
}

BUILTIN(F_DsStackCreate) { Result_Real(result, KVTSL_ds_stack_create()); }

// Fixing the template on a type and its table yields an ordinary function, and TRoutine holds its
// address, so the registration table can list it beside the bindings written out by hand.
constexpr TRoutine F_DsStackDestroy = F_DsDestroy<CDS_Stack, thestacks>;

constexpr TRoutine F_DsStackClear = F_DsClear<CDS_Stack, thestacks>;

constexpr TRoutine F_DsStackCopy = F_DsCopy<CDS_Stack, thestacks>;

constexpr TRoutine F_DsStackSize = F_DsSize<CDS_Stack, thestacks>;

constexpr TRoutine F_DsStackEmpty = F_DsEmpty<CDS_Stack, thestacks>;

BUILTIN(F_DsStackPush) { KVTSL_ds_stack_push(Arg_Round(argc, args, 0), Arg_Value(argc, args, 1)); }

BUILTIN(F_DsStackPop) { CopyResult(result, KVTSL_ds_stack_pop(Arg_Round(argc, args, 0))); }

BUILTIN(F_DsStackTop)
{
    if (CDS_Stack* stack = Lookup(thestacks, argc, args, 0)) CopyResult(result, stack->Top());
}

constexpr TRoutine F_DsStackWrite = F_DsWrite<CDS_Stack, thestacks>;

constexpr TRoutine F_DsStackRead = F_DsRead<CDS_Stack, thestacks>;

// Queue ----------------------------------------------------------------------

BUILTIN(F_DsQueueCreate)
{
    // Inserting changes the queue table, which other threads may be searching, so it needs the
    // same lock as the lookups. The id is a local copy and can be written to result afterwards.
    g_DsQueueMutex.Lock();
    int id = CreateIn(thequeues, new CDS_Queue());
    g_DsQueueMutex.Unlock();
    Result_Real(result, id);
}

BUILTIN(F_DsQueueDestroy)
{
    g_DsQueueMutex.Lock();
    // The outcome is kept in a local so that the error call can wait until the lock is free;
    // reporting earlier would hold up queue work on other threads for as long as the report takes.
    bool destroyed = thequeues.Destroy(Arg_Round(argc, args, 0));
    g_DsQueueMutex.Unlock();
    if (!destroyed) ReportMissing();
}

BUILTIN(F_DsQueueClear)
{
    WithQueue(Arg_Round(argc, args, 0), [](CDS_Queue& queue) { queue.Clear(); });
}

BUILTIN(F_DsQueueCopy)
{
    // WithQueue finds a single queue, so the pair is looked up by hand. Both lookups and the
    // Assign share one locked stretch, which keeps either queue from vanishing halfway; afterwards
    // the pointers are just tested for null.
    g_DsQueueMutex.Lock();
    CDS_Queue* destination = thequeues.Get(Arg_Round(argc, args, 0));
    CDS_Queue* source = thequeues.Get(Arg_Round(argc, args, 1));
    if (destination && source) destination->Assign(*source);
    g_DsQueueMutex.Unlock();
    if (!destination || !source) ReportMissing();
}

BUILTIN(F_DsQueueSize)
{
    // The lambda captures result and the arguments by reference, which is sound because WithQueue
    // runs it before returning and does not keep it.
    WithQueue(Arg_Round(argc, args, 0), [&](CDS_Queue& queue) { Result_Real(result, queue.Size()); });
}

BUILTIN(F_DsQueueEmpty)
{
    WithQueue(Arg_Round(argc, args, 0), [&](CDS_Queue& queue) { Result_Bool(result, queue.Empty()); });
}

BUILTIN(F_DsQueueEnqueue)
{
    // Argument 1 is read inside the operation, so for a bad queue id it is not looked at and
    // nothing is stored.
    WithQueue(Arg_Round(argc, args, 0), [&](CDS_Queue& queue) { queue.Enqueue(Arg_Value(argc, args, 1)); });
}

BUILTIN(F_DsQueueDequeue)
{
    // QueueResult has to copy inside the lambda: once the lock is let go, another thread's
    // operation could change the slot that Dequeue points to.
    WithQueue(Arg_Round(argc, args, 0), [&](CDS_Queue& queue) { QueueResult(result, queue.Dequeue()); });
}

BUILTIN(F_DsQueueHead)
{
    WithQueue(Arg_Round(argc, args, 0), [&](CDS_Queue& queue) { QueueResult(result, queue.Head()); });
}

BUILTIN(F_DsQueueTail)
{
    WithQueue(Arg_Round(argc, args, 0), [&](CDS_Queue& queue) { QueueResult(result, queue.Tail()); });
}

BUILTIN(F_DsQueueWrite)
{
    // The whole text is built while the lock is held, so it shows the queue at one moment and not
    // halfway through another thread's change.
    WithQueue(Arg_Round(argc, args, 0), [&](CDS_Queue& queue) { WriteResult(result, queue); });
}

BUILTIN(F_DsQueueRead)
{
    // The text is parsed into the queue under the lock as well, so other threads' queue bindings
    // see its contents either before or after the read.
    WithQueue(Arg_Round(argc, args, 0), [&](CDS_Queue& queue) { ReadArgument(queue, argc, args); });
}

// List -----------------------------------------------------------------------

BUILTIN(F_DsListCreate)
{
    // Finding the index and filling it are two separate steps, so nothing may create another list
    // between them, or both would get the same id.
    int id = FindFreeDsListIndex();
    thelists.Set(id, new CDS_List());
    Result_Real(result, id);
}

BUILTIN(F_DsListDestroy)
{
    // An id outside the table is the one case reported here. Destroying a list a second time stays
    // silent while its id is still in range, whereas F_DsDestroy reports each id that Destroy
    // refuses.
    int id = Arg_Round(argc, args, 0);
    if (!thelists.InRange(id)) {
        ReportMissing();
        return;
    }
    thelists.Destroy(id);  // an empty slot is ignored
}

constexpr TRoutine F_DsListClear = F_DsClear<CDS_List, thelists>;

constexpr TRoutine F_DsListCopy = F_DsCopy<CDS_List, thelists>;

constexpr TRoutine F_DsListSize = F_DsSize<CDS_List, thelists>;

constexpr TRoutine F_DsListEmpty = F_DsEmpty<CDS_List, thelists>;

BUILTIN(F_DsListAdd)
{
    if (CDS_List* list = Lookup(thelists, argc, args, 0)) list->Add(Arg_Value(argc, args, 1));
}

BUILTIN(F_DsListInsert)
{
    if (CDS_List* list = Lookup(thelists, argc, args, 0)) list->Insert(Arg_Round(argc, args, 1), Arg_Value(argc, args, 2));
}

BUILTIN(F_DsListReplace)
{
    if (CDS_List* list = Lookup(thelists, argc, args, 0)) list->Replace(Arg_Round(argc, args, 1), Arg_Value(argc, args, 2));
}

BUILTIN(F_DsListDelete)
{
    if (CDS_List* list = Lookup(thelists, argc, args, 0)) list->Delete(Arg_Round(argc, args, 1));
}

BUILTIN(F_DsListFindIndex)
{
    // Converts the id with Arg_Trunc where the other list bindings use Arg_Round, so a fractional
    // id can name a different list here.
    if (CDS_List* list = Lookup(thelists, Arg_Trunc(argc, args, 0))) Result_Real(result, list->Find(Arg_Value(argc, args, 1)));
}

BUILTIN(F_DsListFindValue)
{
    if (CDS_List* list = Lookup(thelists, argc, args, 0)) CopyResult(result, list->GetValue(Arg_Round(argc, args, 1)));
}

BUILTIN(F_DsListSort)
{
    if (CDS_List* list = Lookup(thelists, argc, args, 0)) list->Sort(Arg_Flag(argc, args, 1));
}

BUILTIN(F_DsListShuffle)
{
    if (CDS_List* list = Lookup(thelists, argc, args, 0)) list->Shuffle();
}

constexpr TRoutine F_DsListWrite = F_DsWrite<CDS_List, thelists>;

constexpr TRoutine F_DsListRead = F_DsRead<CDS_List, thelists>;

// Map ------------------------------------------------------------------------

// The largest bucket count a map is made with: a larger request would only
// exhaust memory.
static constexpr int kMaxMapBuckets = 1 << 24;

BUILTIN(F_DsMapCreate)
{
    int buckets = CDS_Map::kDefaultBuckets;
    // The bucket count is read when exactly one argument arrives; with none, as from dsMapCreate,
    // the map gets kDefaultBuckets. A request for 20000000 buckets is cut to 1 << 24 = 16777216.
    if (argc == 1) {
        buckets = Arg_Trunc(argc, args, 0);
        if (buckets > kMaxMapBuckets) buckets = kMaxMapBuckets;
    }
    // The same two steps as for lists: the index found here must still be free when Set fills it.
    int id = FindFreeDsMapIndex();
    themaps.Set(id, new CDS_Map(buckets));
    Result_Real(result, id);
}

BUILTIN(F_DsMapDestroy)
{
    // Follows the rule of F_DsListDestroy, reporting just ids outside the table, but the removal
    // goes through DestroyDsMap and not straight to the table.
    int id = Arg_Round(argc, args, 0);
    if (!themaps.InRange(id)) {
        ReportMissing();
        return;
    }
    DestroyDsMap(id);  // an empty slot is ignored
}

constexpr TRoutine F_DsMapClear = F_DsClear<CDS_Map, themaps>;

constexpr TRoutine F_DsMapCopy = F_DsCopy<CDS_Map, themaps>;

constexpr TRoutine F_DsMapSize = F_DsSize<CDS_Map, themaps>;

constexpr TRoutine F_DsMapEmpty = F_DsEmpty<CDS_Map, themaps>;

BUILTIN(F_DsMapAdd)
{
    // The answer of Add goes back to the script as a boolean. dsMapAddInt and dsMapAddString also
    // end up here but drop that answer, so their callers do not learn of it.
    if (CDS_Map* map = Lookup(themaps, argc, args, 0)) Result_Bool(result, map->Add(Arg_Value(argc, args, 1), Arg_Value(argc, args, 2)));
}

BUILTIN(F_DsMapReplace)
{
    if (CDS_Map* map = Lookup(themaps, argc, args, 0)) Result_Bool(result, map->Replace(Arg_Value(argc, args, 1), Arg_Value(argc, args, 2)));
}

BUILTIN(F_DsMapDelete)
{
    if (CDS_Map* map = Lookup(themaps, argc, args, 0)) map->Delete(Arg_Value(argc, args, 1));
}

BUILTIN(F_DsMapExists)
{
    if (CDS_Map* map = Lookup(themaps, argc, args, 0)) Result_Bool(result, map->Exists(Arg_Value(argc, args, 1)));
}

BUILTIN(F_DsMapFindValue)
{
    CDS_Map* map = Lookup(themaps, argc, args, 0);
    MapStore* entry = map ? map->Find(Arg_Value(argc, args, 1)) : nullptr;
    // A key that is not found leaves result as it was handed in and reports nothing; the error is
    // kept for a bad map id.
    if (!entry) return;
    // Copied first and masked afterwards, so the marker is cleared in the script's copy while the
    // map's own entry keeps it.
    result.CopyFrom(entry->value);
    // The top eight kind bits go, and with them any nested marker: a nested id reads as a plain real.
    result.kind &= 0x00FFFFFF;
}

// Copies the key and not the value, so a script can walk a map by giving each returned key to
// ds_map_find_next. A null entry leaves result untouched. The kind bits are kept here, unlike in
// F_DsMapFindValue.
static void KeyResult(RValue& result, const MapStore* entry)
{
    if (entry) result.CopyFrom(entry->key);
}

BUILTIN(F_DsMapFindPrevious)
{
    if (CDS_Map* map = Lookup(themaps, argc, args, 0)) KeyResult(result, map->FindPrevious(Arg_Value(argc, args, 1)));
}

BUILTIN(F_DsMapFindNext)
{
    if (CDS_Map* map = Lookup(themaps, argc, args, 0)) KeyResult(result, map->FindNext(Arg_Value(argc, args, 1)));
}

BUILTIN(F_DsMapFindFirst)
{
    if (CDS_Map* map = Lookup(themaps, argc, args, 0)) KeyResult(result, map->FindFirst());
}

BUILTIN(F_DsMapFindLast)
{
    if (CDS_Map* map = Lookup(themaps, argc, args, 0)) KeyResult(result, map->FindLast());
}

constexpr TRoutine F_DsMapWrite = F_DsWrite<CDS_Map, themaps>;

constexpr TRoutine F_DsMapRead = F_DsRead<CDS_Map, themaps>;

// Priority queue -------------------------------------------------------------

BUILTIN(F_DsPriorityCreate) { Result_Real(result, CreateIn(theprio, new CDS_Priority())); }

constexpr TRoutine F_DsPriorityDestroy = F_DsDestroy<CDS_Priority, theprio>;

constexpr TRoutine F_DsPriorityClear = F_DsClear<CDS_Priority, theprio>;

constexpr TRoutine F_DsPriorityCopy = F_DsCopy<CDS_Priority, theprio>;

constexpr TRoutine F_DsPrioritySize = F_DsSize<CDS_Priority, theprio>;

constexpr TRoutine F_DsPriorityEmpty = F_DsEmpty<CDS_Priority, theprio>;

BUILTIN(F_DsPriorityAdd)
{
    if (CDS_Priority* queue = Lookup(theprio, argc, args, 0)) queue->Add(Arg_Value(argc, args, 1), Arg_Value(argc, args, 2));
}

BUILTIN(F_DsPriorityChangePriority)
{
    if (CDS_Priority* queue = Lookup(theprio, argc, args, 0)) queue->Change(Arg_Value(argc, args, 1), Arg_Value(argc, args, 2));
}

BUILTIN(F_DsPriorityFindPriority)
{
    if (CDS_Priority* queue = Lookup(theprio, argc, args, 0)) CopyResult(result, queue->Find(Arg_Value(argc, args, 1)));
}

BUILTIN(F_DsPriorityDeleteValue)
{
    if (CDS_Priority* queue = Lookup(theprio, argc, args, 0)) queue->Delete(Arg_Value(argc, args, 1));
}

BUILTIN(F_DsPriorityDeleteMin)
{
    // DeleteMin and DeleteMax fill result themselves, while FindMin and FindMax hand back a slot
    // for CopyResult to copy.
    if (CDS_Priority* queue = Lookup(theprio, argc, args, 0)) queue->DeleteMin(result);
}

BUILTIN(F_DsPriorityFindMin)
{
    if (CDS_Priority* queue = Lookup(theprio, argc, args, 0)) CopyResult(result, queue->FindMin());
}

BUILTIN(F_DsPriorityDeleteMax)
{
    if (CDS_Priority* queue = Lookup(theprio, argc, args, 0)) queue->DeleteMax(result);
}

BUILTIN(F_DsPriorityFindMax)
{
    if (CDS_Priority* queue = Lookup(theprio, argc, args, 0)) CopyResult(result, queue->FindMax());
}

constexpr TRoutine F_DsPriorityWrite = F_DsWrite<CDS_Priority, theprio>;

constexpr TRoutine F_DsPriorityRead = F_DsRead<CDS_Priority, theprio>;

// Grid -----------------------------------------------------------------------

int KVTSL_ds_grid_create(int w, int h) { return CreateIn(thegrids, new CDS_Grid(w, h)); }

// The script's ds_grid_set comes through here too, so both routes share one lookup and one write.
// The id is needed twice: to find the grid and as an argument of Cell_Operation.
void KVTSL_ds_grid_set(int id, int x, int y, const RValue& value)
{
    if (CDS_Grid* grid = Lookup(thegrids, id)) grid->Cell_Operation(id, eGridOp_Set, x, y, value);
}

// A bad id gives null after the error, and a null from Get_Cell is passed on unchanged. A caller
// must test the pointer; F_DsGridGet leaves that to CopyResult.
RValue* KVTSL_ds_grid_get(int id, int x, int y)
{
    CDS_Grid* grid = Lookup(thegrids, id);
    return grid ? grid->Get_Cell(id, x, y) : nullptr;
}

BUILTIN(F_DsGridCreate)
{
    const int w = Arg_Round(argc, args, 0), h = Arg_Round(argc, args, 1);
    // The size is tested before the grid is constructed, so a refused size builds nothing and the
    // script gets -1 in place of an id. KVTSL_ds_grid_create makes no such test, so any other
    // caller has to check the size first.
    Result_Real(result, CDS_Grid::SizeFits("ds_grid_create", w, h) ? KVTSL_ds_grid_create(w, h) : -1);
}

constexpr TRoutine F_DsGridDestroy = F_DsDestroy<CDS_Grid, thegrids>;

constexpr TRoutine F_DsGridCopy = F_DsCopy<CDS_Grid, thegrids>;

BUILTIN(F_DsGridResize)
{
    CDS_Grid* grid = Lookup(thegrids, argc, args, 0);
    const int w = Arg_Round(argc, args, 1), h = Arg_Round(argc, args, 2);
    // The pointer is tested first, so SizeFits is not asked about a grid that does not exist. A
    // size it refuses leaves the grid as it was.
    if (grid && CDS_Grid::SizeFits("ds_grid_resize", w, h)) grid->Resize(w, h);
}

BUILTIN(F_DsGridWidth)
{
    if (CDS_Grid* grid = Lookup(thegrids, argc, args, 0)) Result_Real(result, grid->Width());
}

BUILTIN(F_DsGridHeight)
{
    if (CDS_Grid* grid = Lookup(thegrids, argc, args, 0)) Result_Real(result, grid->Height());
}

BUILTIN(F_DsGridClear)
{
    if (CDS_Grid* grid = Lookup(thegrids, argc, args, 0)) grid->Clear(Arg_Value(argc, args, 1));
}

BUILTIN(F_DsGridSet)
{
    KVTSL_ds_grid_set(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2), Arg_Value(argc, args, 3));
}

// Shared by ds_grid_add and ds_grid_multiply, which differ in op alone. The id is kept in a local
// because Cell_Operation takes it as well as the lookup.
static void CellOperation(int op, int argc, const RValue* args)
{
    int id = Arg_Round(argc, args, 0);
    if (CDS_Grid* grid = Lookup(thegrids, id))
        grid->Cell_Operation(id, op, Arg_Round(argc, args, 1), Arg_Round(argc, args, 2), Arg_Value(argc, args, 3));
}

BUILTIN(F_DsGridAdd) { CellOperation(eGridOp_Add, argc, args); }

BUILTIN(F_DsGridMultiply) { CellOperation(eGridOp_Multiply, argc, args); }

// Arguments 1 to 4 give the region and argument 5 the operand, all passed in script order. Unlike
// Cell_Operation, Region_Operation is not given the id, so the lookup can convert argument 0
// itself.
static void RegionOperation(int op, int argc, const RValue* args)
{
    if (CDS_Grid* grid = Lookup(thegrids, argc, args, 0))
        grid->Region_Operation(op, Arg_Round(argc, args, 1), Arg_Round(argc, args, 2), Arg_Round(argc, args, 3),
                               Arg_Round(argc, args, 4), Arg_Value(argc, args, 5));
}

BUILTIN(F_DsGridSetRegion) { RegionOperation(eGridOp_Set, argc, args); }

BUILTIN(F_DsGridAddRegion) { RegionOperation(eGridOp_Add, argc, args); }

BUILTIN(F_DsGridMultiplyRegion) { RegionOperation(eGridOp_Multiply, argc, args); }

// Disk centres and radii are reals, passed through unrounded.
static void DiskOperation(int op, int argc, const RValue* args)
{
    if (CDS_Grid* grid = Lookup(thegrids, argc, args, 0))
        grid->Disk_Operation(op, Arg_Real(argc, args, 1), Arg_Real(argc, args, 2), Arg_Real(argc, args, 3), Arg_Value(argc, args, 4));
}

BUILTIN(F_DsGridSetDisk) { DiskOperation(eGridOp_Set, argc, args); }

BUILTIN(F_DsGridAddDisk) { DiskOperation(eGridOp_Add, argc, args); }

BUILTIN(F_DsGridMultiplyDisk) { DiskOperation(eGridOp_Multiply, argc, args); }

// Arguments 0 and 1 are the destination and source grids, and 2 to 7 are six whole numbers passed
// on in script order. Nothing is changed unless both grids exist, and LookupPair reports one error
// even when both are bad.
static void GridRegionOperation(int op, int argc, const RValue* args)
{
    CDS_Grid *destination, *source;
    if (LookupPair(thegrids, argc, args, destination, source))
        destination->Grid_Operation(op, *source, Arg_Round(argc, args, 2), Arg_Round(argc, args, 3),
                                    Arg_Round(argc, args, 4), Arg_Round(argc, args, 5), Arg_Round(argc, args, 6),
                                    Arg_Round(argc, args, 7));
}

BUILTIN(F_DsGridSetGridRegion) { GridRegionOperation(eGridOp_Set, argc, args); }

BUILTIN(F_DsGridAddGridRegion) { GridRegionOperation(eGridOp_Add, argc, args); }

BUILTIN(F_DsGridMultiplyGridRegion) { GridRegionOperation(eGridOp_Multiply, argc, args); }

BUILTIN(F_DsGridGet)
{
    CopyResult(result, KVTSL_ds_grid_get(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2)));
}

using RegionStatistic = double (CDS_Grid::*)(int, int, int, int) const;
using DiskStatistic = double (CDS_Grid::*)(double, double, double) const;

// statistic points to a const member of CDS_Grid, so the sum, maximum, minimum and mean bindings
// share this lookup and conversion and differ in the member they name. A new region statistic
// needs the same four-int signature to fit.
static void RegionResult(RValue& result, int argc, const RValue* args, RegionStatistic statistic)
{
    if (CDS_Grid* grid = Lookup(thegrids, argc, args, 0))
        Result_Real(result, (grid->*statistic)(Arg_Round(argc, args, 1), Arg_Round(argc, args, 2),
                                               Arg_Round(argc, args, 3), Arg_Round(argc, args, 4)));
}

// The disk counterpart needs its own helper because these members take three reals, which must not
// be rounded, where the region members take four ints.
static void DiskResult(RValue& result, int argc, const RValue* args, DiskStatistic statistic)
{
    if (CDS_Grid* grid = Lookup(thegrids, argc, args, 0))
        Result_Real(result,
                    (grid->*statistic)(Arg_Real(argc, args, 1), Arg_Real(argc, args, 2), Arg_Real(argc, args, 3)));
}

BUILTIN(F_DsGridGetSum) { RegionResult(result, argc, args, &CDS_Grid::Get_Sum); }

BUILTIN(F_DsGridGetMax) { RegionResult(result, argc, args, &CDS_Grid::Get_Max); }

BUILTIN(F_DsGridGetMin) { RegionResult(result, argc, args, &CDS_Grid::Get_Min); }

BUILTIN(F_DsGridGetMean) { RegionResult(result, argc, args, &CDS_Grid::Get_Mean); }

BUILTIN(F_DsGridGetDiskSum) { DiskResult(result, argc, args, &CDS_Grid::Get_Disk_Sum); }

BUILTIN(F_DsGridGetDiskMax) { DiskResult(result, argc, args, &CDS_Grid::Get_Disk_Max); }

BUILTIN(F_DsGridGetDiskMin) { DiskResult(result, argc, args, &CDS_Grid::Get_Disk_Min); }

BUILTIN(F_DsGridGetDiskMean) { DiskResult(result, argc, args, &CDS_Grid::Get_Disk_Mean); }

BUILTIN(F_DsGridValueExists)
{
    // The value sought comes after the area that is searched: at index 5 here, behind four bounds,
    // and at index 4 in the disk forms, behind three reals.
    if (CDS_Grid* grid = Lookup(thegrids, argc, args, 0))
        Result_Bool(result, grid->Value_Exists(Arg_Round(argc, args, 1), Arg_Round(argc, args, 2),
                                               Arg_Round(argc, args, 3), Arg_Round(argc, args, 4), Arg_Value(argc, args, 5)));
}

BUILTIN(F_DsGridValueX)
{
    if (CDS_Grid* grid = Lookup(thegrids, argc, args, 0))
        Result_Real(result, grid->Value_X(Arg_Round(argc, args, 1), Arg_Round(argc, args, 2), Arg_Round(argc, args, 3),
                                          Arg_Round(argc, args, 4), Arg_Value(argc, args, 5)));
}

BUILTIN(F_DsGridValueY)
{
    if (CDS_Grid* grid = Lookup(thegrids, argc, args, 0))
        Result_Real(result, grid->Value_Y(Arg_Round(argc, args, 1), Arg_Round(argc, args, 2), Arg_Round(argc, args, 3),
                                          Arg_Round(argc, args, 4), Arg_Value(argc, args, 5)));
}

BUILTIN(F_DsGridValueDiskExists)
{
    if (CDS_Grid* grid = Lookup(thegrids, argc, args, 0))
        Result_Bool(result, grid->Value_Disk_Exists(Arg_Real(argc, args, 1), Arg_Real(argc, args, 2),
                                                    Arg_Real(argc, args, 3), Arg_Value(argc, args, 4)));
}

BUILTIN(F_DsGridValueDiskX)
{
    if (CDS_Grid* grid = Lookup(thegrids, argc, args, 0))
        Result_Real(result, grid->Value_Disk_X(Arg_Real(argc, args, 1), Arg_Real(argc, args, 2),
                                               Arg_Real(argc, args, 3), Arg_Value(argc, args, 4)));
}

BUILTIN(F_DsGridValueDiskY)
{
    if (CDS_Grid* grid = Lookup(thegrids, argc, args, 0))
        Result_Real(result, grid->Value_Disk_Y(Arg_Real(argc, args, 1), Arg_Real(argc, args, 2),
                                               Arg_Real(argc, args, 3), Arg_Value(argc, args, 4)));
}

BUILTIN(F_DsGridShuffle)
{
    if (CDS_Grid* grid = Lookup(thegrids, argc, args, 0)) grid->Shuffle();
}

constexpr TRoutine F_DsGridWrite = F_DsWrite<CDS_Grid, thegrids>;

constexpr TRoutine F_DsGridRead = F_DsRead<CDS_Grid, thegrids>;

// Exactly three real arguments, or nothing at all happens (and nothing is reported).
BUILTIN(F_DsGridSort)
{
    if (argc != 3) return;
    // The types are checked before the lookup, so a call with a string among its arguments stays
    // silent even when its grid id is bad as well.
    for (int i = 0; i < 3; ++i)
        if (!Arg_IsReal(argc, args, i)) return;
    // The id and argument 1 are truncated where most grid bindings round, and the last argument is
    // read with Arg_FlagAbove where ds_list_sort uses Arg_Flag.
    if (CDS_Grid* grid = Lookup(thegrids, Arg_Trunc(argc, args, 0)))
        grid->Sort(Arg_Trunc(argc, args, 1), Arg_FlagAbove(argc, args, 2));
}

// Native queue functions -----------------------------------------------------

static int RoundedResult(const RValue& result) { return static_cast<int>(std::lrint(result.GetReal())); }

// Native code takes the same route as a script, lock included. The id comes back in result as a
// real, so it is rounded to an int.
int DsQueueCreate()
{
    RValue result;
    F_DsQueueCreate(result, nullptr, nullptr, 0, nullptr);
    return RoundedResult(result);
}

// Expects n pairs after n, each a double followed by a const char*. A text that is not null is
// enqueued and its real ignored; otherwise the real is. With n = 2, the pairs 0.0, "a" and 5.0,
// null enqueue the text a and then 5. Both halves must be passed with exactly these types, since
// va_arg cannot check them.
void DsQueueEnqueue(int id, int n, ...)
{
    // A negative id is skipped without the error that the binding would report, and the other
    // native queue functions that take an id test for it in the same way.
    if (id < 0) return;
    va_list pairs;
    va_start(pairs, n);
    for (int i = 0; i < n; ++i) {
        // Both halves are read in each round, even when one goes unused, to keep va_arg in step
        // with the pairs.
        double real = va_arg(pairs, double);
        const char* text = va_arg(pairs, const char*);
        RValue args[2] = {RValue(id), text ? RValue::String(text) : RValue(real)};
        RValue result;
        F_DsQueueEnqueue(result, nullptr, nullptr, 2, args);
        // The string was made for this round alone, and the queue's slots hold texts of their own,
        // so it is freed once the enqueue is done; otherwise each text would leak.
        args[1].Free();
    }
    va_end(pairs);
}

// A negative id leaves out as it was. Any other bad id is reported by the binding, and out then
// loses its old value and takes the default-constructed result.
void DsQueueDequeue(int id, RValue& out)
{
    if (id < 0) return;
    RValue args[1] = {RValue(id)};
    RValue result;
    F_DsQueueDequeue(result, nullptr, nullptr, 1, args);
    // The old value of out is released before it is overwritten, so out must hold a valid RValue
    // on entry and not raw memory.
    out.Free();
    out = result;
}

// A negative id is returned as it came, so a caller sees a number below zero and no error is
// reported.
int DsQueueSize(int id)
{
    if (id < 0) return id;
    RValue args[1] = {RValue(id)};
    RValue result;
    F_DsQueueSize(result, nullptr, nullptr, 1, args);
    return RoundedResult(result);
}

void DsQueueClear(int id)
{
    if (id < 0) return;
    RValue args[1] = {RValue(id)};
    // The clear binding writes nothing here; the variable exists because a binding's signature
    // asks for a result.
    RValue result;
    F_DsQueueClear(result, nullptr, nullptr, 1, args);
}

// Native entries -------------------------------------------------------------

extern "C" int dsMapCreate()
{
    // With a count of 0 the binding does not read args, so the null array is fine and the map gets
    // the default bucket count.
    RValue result;
    F_DsMapCreate(result, nullptr, nullptr, 0, nullptr);
    return RoundedResult(result);
}

extern "C" void dsMapAddInt(int map, const char* key, int value)
{
    RValue args[3] = {RValue(map), RValue::String(key), RValue(value)};
    RValue result;
    F_DsMapAdd(result, nullptr, nullptr, 3, args);
    // The key's string was made for this call and is freed when the binding is done, so the map
    // must not depend on it afterwards. The two numbers need no Free.
    args[1].Free();
}

extern "C" void dsMapAddString(int map, const char* key, const char* value)
{
    RValue args[3] = {RValue(map), RValue::String(key), RValue::String(value)};
    RValue result;
    F_DsMapAdd(result, nullptr, nullptr, 3, args);
    // Key and value are both strings made here, so both are freed, and not before the binding has
    // returned.
    args[1].Free();
    args[2].Free();
}

extern "C" int dsListCreate()
{
    RValue result;
    F_DsListCreate(result, nullptr, nullptr, 0, nullptr);
    return RoundedResult(result);
}

extern "C" void dsListAddInt(int list, int value)
{
    RValue args[2] = {RValue(list), RValue(value)};
    RValue result;
    F_DsListAdd(result, nullptr, nullptr, 2, args);
}

extern "C" void dsListAddString(int list, const char* value)
{
    RValue args[2] = {RValue(list), RValue::String(value)};
    RValue result;
    F_DsListAdd(result, nullptr, nullptr, 2, args);
    // The same rule as for the map functions: the text belongs to this call and is freed once the
    // list has added it.
    args[1].Free();
}

// Registration ---------------------------------------------------------------

static const FunctionEntry kDataStructureFunctions[] = {
    {"ds_set_precision", F_DsSetPrecision, 1},

    {"ds_stack_create", F_DsStackCreate, 0},
    {"ds_stack_destroy", F_DsStackDestroy, 1},
    {"ds_stack_clear", F_DsStackClear, 1},
    {"ds_stack_copy", F_DsStackCopy, 2},
    {"ds_stack_size", F_DsStackSize, 1},
    {"ds_stack_empty", F_DsStackEmpty, 1},
    {"ds_stack_push", F_DsStackPush, 2},
    {"ds_stack_pop", F_DsStackPop, 1},
    {"ds_stack_top", F_DsStackTop, 1},
    {"ds_stack_write", F_DsStackWrite, 1},
    {"ds_stack_read", F_DsStackRead, 2},

    {"ds_queue_create", F_DsQueueCreate, 0},
    {"ds_queue_destroy", F_DsQueueDestroy, 1},
    {"ds_queue_clear", F_DsQueueClear, 1},
    {"ds_queue_copy", F_DsQueueCopy, 2},
    {"ds_queue_size", F_DsQueueSize, 1},
    {"ds_queue_empty", F_DsQueueEmpty, 1},
    {"ds_queue_enqueue", F_DsQueueEnqueue, 2},
    {"ds_queue_dequeue", F_DsQueueDequeue, 1},
    {"ds_queue_head", F_DsQueueHead, 1},
    {"ds_queue_tail", F_DsQueueTail, 1},
    {"ds_queue_write", F_DsQueueWrite, 1},
    {"ds_queue_read", F_DsQueueRead, 2},

    {"ds_list_create", F_DsListCreate, 0},
    {"ds_list_destroy", F_DsListDestroy, 1},
    {"ds_list_clear", F_DsListClear, 1},
    {"ds_list_copy", F_DsListCopy, 2},
    {"ds_list_size", F_DsListSize, 1},
    {"ds_list_empty", F_DsListEmpty, 1},
    {"ds_list_add", F_DsListAdd, 2},
    {"ds_list_insert", F_DsListInsert, 3},
    {"ds_list_replace", F_DsListReplace, 3},
    {"ds_list_delete", F_DsListDelete, 2},
    {"ds_list_find_index", F_DsListFindIndex, 2},
    {"ds_list_find_value", F_DsListFindValue, 2},
    {"ds_list_sort", F_DsListSort, 2},
    {"ds_list_shuffle", F_DsListShuffle, 1},
    {"ds_list_write", F_DsListWrite, 1},
    {"ds_list_read", F_DsListRead, 2},

    {"ds_map_create", F_DsMapCreate, 0},
    {"ds_map_destroy", F_DsMapDestroy, 1},
    {"ds_map_clear", F_DsMapClear, 1},
    {"ds_map_copy", F_DsMapCopy, 2},
    {"ds_map_size", F_DsMapSize, 1},
    {"ds_map_empty", F_DsMapEmpty, 1},
    {"ds_map_add", F_DsMapAdd, 3},
    {"ds_map_replace", F_DsMapReplace, 3},
    {"ds_map_delete", F_DsMapDelete, 2},
    {"ds_map_exists", F_DsMapExists, 2},
    {"ds_map_find_value", F_DsMapFindValue, 2},
    {"ds_map_find_previous", F_DsMapFindPrevious, 2},
    {"ds_map_find_next", F_DsMapFindNext, 2},
    {"ds_map_find_first", F_DsMapFindFirst, 1},
    {"ds_map_find_last", F_DsMapFindLast, 1},
    {"ds_map_write", F_DsMapWrite, 1},
    {"ds_map_read", F_DsMapRead, 2},

    {"ds_priority_create", F_DsPriorityCreate, 0},
    {"ds_priority_destroy", F_DsPriorityDestroy, 1},
    {"ds_priority_clear", F_DsPriorityClear, 1},
    {"ds_priority_copy", F_DsPriorityCopy, 2},
    {"ds_priority_size", F_DsPrioritySize, 1},
    {"ds_priority_empty", F_DsPriorityEmpty, 1},
    {"ds_priority_add", F_DsPriorityAdd, 3},
    {"ds_priority_change_priority", F_DsPriorityChangePriority, 3},
    {"ds_priority_find_priority", F_DsPriorityFindPriority, 2},
    {"ds_priority_delete_value", F_DsPriorityDeleteValue, 2},
    {"ds_priority_delete_min", F_DsPriorityDeleteMin, 1},
    {"ds_priority_find_min", F_DsPriorityFindMin, 1},
    {"ds_priority_delete_max", F_DsPriorityDeleteMax, 1},
    {"ds_priority_find_max", F_DsPriorityFindMax, 1},
    {"ds_priority_write", F_DsPriorityWrite, 1},
    {"ds_priority_read", F_DsPriorityRead, 2},

    {"ds_grid_create", F_DsGridCreate, 2},
    {"ds_grid_destroy", F_DsGridDestroy, 1},
    {"ds_grid_copy", F_DsGridCopy, 2},
    {"ds_grid_resize", F_DsGridResize, 3},
    {"ds_grid_width", F_DsGridWidth, 1},
    {"ds_grid_height", F_DsGridHeight, 1},
    {"ds_grid_clear", F_DsGridClear, 2},
    {"ds_grid_set", F_DsGridSet, 4},
    {"ds_grid_add", F_DsGridAdd, 4},
    {"ds_grid_multiply", F_DsGridMultiply, 4},
    {"ds_grid_set_region", F_DsGridSetRegion, 6},
    {"ds_grid_add_region", F_DsGridAddRegion, 6},
    {"ds_grid_multiply_region", F_DsGridMultiplyRegion, 6},
    {"ds_grid_set_disk", F_DsGridSetDisk, 5},
    {"ds_grid_add_disk", F_DsGridAddDisk, 5},
    {"ds_grid_multiply_disk", F_DsGridMultiplyDisk, 5},
    {"ds_grid_set_grid_region", F_DsGridSetGridRegion, 8},
    {"ds_grid_add_grid_region", F_DsGridAddGridRegion, 8},
    {"ds_grid_multiply_grid_region", F_DsGridMultiplyGridRegion, 8},
    {"ds_grid_get", F_DsGridGet, 3},
    {"ds_grid_get_sum", F_DsGridGetSum, 5},
    {"ds_grid_get_max", F_DsGridGetMax, 5},
    {"ds_grid_get_min", F_DsGridGetMin, 5},
    {"ds_grid_get_mean", F_DsGridGetMean, 5},
    {"ds_grid_get_disk_sum", F_DsGridGetDiskSum, 4},
    {"ds_grid_get_disk_max", F_DsGridGetDiskMax, 4},
    {"ds_grid_get_disk_min", F_DsGridGetDiskMin, 4},
    {"ds_grid_get_disk_mean", F_DsGridGetDiskMean, 4},
    {"ds_grid_value_exists", F_DsGridValueExists, 6},
    {"ds_grid_value_x", F_DsGridValueX, 6},
    {"ds_grid_value_y", F_DsGridValueY, 6},
    {"ds_grid_value_disk_exists", F_DsGridValueDiskExists, 5},
    {"ds_grid_value_disk_x", F_DsGridValueDiskX, 5},
    {"ds_grid_value_disk_y", F_DsGridValueDiskY, 5},
    {"ds_grid_shuffle", F_DsGridShuffle, 1},
    {"ds_grid_write", F_DsGridWrite, 1},
    {"ds_grid_read", F_DsGridRead, 2},
    {"ds_grid_sort", F_DsGridSort, 3},
};
// Stops the build when a row is lost or doubled, so adding a built-in means raising this number
// too. It does not notice rows that change places or a wrong argument count.
static_assert(sizeof(kDataStructureFunctions) / sizeof(kDataStructureFunctions[0]) == 111);

void InitDataStructuresFunctions() { Function_Add_Table(kDataStructureFunctions); }
