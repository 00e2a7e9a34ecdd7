// Timelines: loading, moment lookups, compiling, and the timeline table.
#include "gamedata/timeline.h"

#include "gamedata/event.h"
#include "gamedata/event_context.h"
#include "gamedata/resource_lookup.h"
#include "gamedata/resource_slots.h"

#include <algorithm>

// Constructor and destructor are defined here because the header only declares CEvent, and
// destroying the owned events needs the full type.
CTimeLine::CTimeLine() = default;
CTimeLine::~CTimeLine() = default;

// Frees the retired events too, so it must not run while one of this timeline's moments is
// executing.
void CTimeLine::Clear()
{
    m_events.clear();
    m_steps.clear();
    m_retired.clear();
}

bool CTimeLine::LoadFromChunk(const GameFileView& file, uint32_t record)
{
    Clear();
    const uint32_t n = file.u32(record + 4);
    // The size is computed in 64 bits: a count of 0x20000000 times 8 would wrap to 0 in 32 bits
    // and pass. Checking before the reserves also keeps a damaged count from claiming memory.
    if (!file.Contains(record, 8 + uint64_t(n) * 8)) return file.Fault("a timeline's %u moments run past the file", n);
    m_steps.reserve(n);
    m_events.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        // Steps and events share an index, so they are added in pairs. Moment 2 has its step at
        // record + 24 and its event offset at record + 28.
        m_steps.push_back(file.s32(record + 8 + 8 * i));
        m_events.push_back(std::make_unique<CEvent>());
        if (!m_events.back()->LoadFromChunk(file, file.u32(record + 12 + 8 * i))) return false;
    }
    return !file.Failed();
}

// 0 can also be a real step, so a caller that must tell the two apart checks the index first.
int CTimeLine::GetStep(int index) const { return index >= 0 && index < GetCount() ? m_steps[size_t(index)] : 0; }

CEvent* CTimeLine::GetEvent(int index) const
{
    return index >= 0 && index < GetCount() ? m_events[size_t(index)].get() : nullptr;
}

// With steps 0, 10 and 30, position 10 gives 1, 10.5 gives 2 and 31 gives 3, the count.
int CTimeLine::FindLarger(double position) const
{
    // The smallest i with position <= step i.
    return int(std::find_if(m_steps.begin(), m_steps.end(), [&](int s) { return position <= s; }) - m_steps.begin());
}

int CTimeLine::FindSmaller(double position) const
{
    // Searching from the end makes the last match win. With steps 0, 10 and 30, position 10 gives
    // 1 and 9.5 gives 0.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (m_steps[size_t(i)] <= position) return i;
    return -1;
}

void CTimeLine::DeleteMoment(int step)
{
    if (m_steps.empty()) return;
    // FindLarger gives the count when each step is smaller; stepping back to the last moment gives
    // the comparison below an element to read, and it then fails. The lookup expects ascending
    // steps.
    int i = FindLarger(step);
    if (i == GetCount()) i = GetCount() - 1;
    if (m_steps[size_t(i)] != step) return;
    m_steps.erase(m_steps.begin() + i);
    // Kept with the timeline: the moment may be the code that clears it.
    m_retired.push_back(std::move(m_events[size_t(i)]));
    // The move left a null in this slot; erasing it brings the events back in line with the steps.
    m_events.erase(m_events.begin() + i);
}

bool CTimeLine::Compile()
{
    g_EventContext.Current_Event_Type = EVENT_TIMELINE;
    for (int i = 0; i < GetCount(); ++i) {
        // Set before each event compiles, so that the context names the moment at hand;
        // TimeLine_Prepare has set the timeline's index.
        g_EventContext.Current_Event_Number = m_steps[size_t(i)];
        if (!m_events[size_t(i)]->Compile()) return false;
    }
    return true;
}

// ---- The timeline table ----

namespace {
// The table's state, which TimeLine_Reset empties: the timelines by index, and those deleted
// while the game ran, kept until the table is emptied since the deleting code may be one
// of their own moments.
struct TimeLineTableState {
    ResourceSlots<CTimeLine> slots;
    std::vector<std::unique_ptr<CTimeLine>> deleted;
};
TimeLineTableState s_timeLineTable;
ResourceSlots<CTimeLine>& s_timelines = s_timeLineTable.slots;
}  // namespace

void TimeLine_Reset()
{
    s_timelines.Clear();
    // Destroys timelines deleted during play, so no moment of theirs may still be running.
    s_timeLineTable.deleted.clear();
}

bool TimeLine_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    TimeLine_Reset();
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const uint32_t record = list.At(i);
        if (record == 0) {
            // A null record still takes a slot, or later timelines would get lower indexes than
            // the game uses.
            s_timelines.Push(nullptr, nullptr);
            continue;
        }
        auto timeline = std::make_unique<CTimeLine>();
        if (!timeline->LoadFromChunk(file, record)) return false;
        const char* name = file.StringAt(record);
        if (file.Failed()) return false;
        // Never nameless: error reports print the name of the timeline that failed.
        s_timelines.Push(std::move(timeline), name ? name : "");
    }
    return true;
}

bool TimeLine_Prepare()
{
    for (int i = 0; i < TimeLine_Number(); ++i) {
        CTimeLine* timeline = s_timelines.Data(i);
        if (!timeline) continue;
        g_EventContext.Current_Object = i;
        if (!timeline->Compile()) return false;
    }
    return true;
}

int TimeLine_Number() { return s_timelines.Number(); }
bool TimeLine_Exists(int index) { return s_timelines.Exists(index); }
CTimeLine* TimeLine_Data(int index) { return s_timelines.Data(index); }
const char* TimeLine_Name(int index) { return s_timelines.Name(index); }
int TimeLine_Find(const char* name) { return s_timelines.Find(name); }
int TimeLine_Add() { return -1; }
bool TimeLine_Delete(int index)
{
    // Erase hands over ownership; a null result means there was nothing to delete.
    std::unique_ptr<CTimeLine> gone = s_timelines.Erase(index);
    if (!gone) return false;
    s_timeLineTable.deleted.push_back(std::move(gone));
    return true;
}
