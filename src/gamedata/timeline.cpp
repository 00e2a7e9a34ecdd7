// Timelines: loading, moment lookups, compiling, and the timeline table.
#include "gamedata/timeline.h"

#include "gamedata/event.h"
#include "gamedata/resource_lookup.h"
#include "runtime/event_context.h"

#include <algorithm>
#include <string>

CTimeLine::CTimeLine() = default;
CTimeLine::~CTimeLine() = default;

void CTimeLine::Clear()
{
    m_events.clear();
    m_steps.clear();
}

bool CTimeLine::LoadFromChunk(const GameFileView& file, uint32_t record)
{
    Clear();
    const uint32_t n = file.u32(record + 4);
    if (!file.Contains(record, 8 + uint64_t(n) * 8)) return file.Fault("a timeline's %u moments run past the file", n);
    m_steps.reserve(n);
    m_events.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        m_steps.push_back(file.s32(record + 8 + 8 * i));
        m_events.push_back(std::make_unique<CEvent>());
        if (!m_events.back()->LoadFromChunk(file, file.u32(record + 12 + 8 * i))) return false;
    }
    return !file.Failed();
}

int CTimeLine::GetStep(int index) const { return index >= 0 && index < GetCount() ? m_steps[size_t(index)] : 0; }

CEvent* CTimeLine::GetEvent(int index) const
{
    return index >= 0 && index < GetCount() ? m_events[size_t(index)].get() : nullptr;
}

int CTimeLine::FindLarger(double position) const
{
    // The smallest i with position <= step i.
    return int(std::find_if(m_steps.begin(), m_steps.end(), [&](int s) { return position <= s; }) - m_steps.begin());
}

int CTimeLine::FindSmaller(double position) const
{
    for (int i = GetCount() - 1; i >= 0; --i)
        if (m_steps[size_t(i)] <= position) return i;
    return -1;
}

void CTimeLine::DeleteMoment(int step)
{
    if (m_steps.empty()) return;
    int i = FindLarger(step);
    if (i == GetCount()) i = GetCount() - 1;
    if (m_steps[size_t(i)] != step) return;
    m_steps.erase(m_steps.begin() + i);
    m_events.erase(m_events.begin() + i);
}

bool CTimeLine::Compile()
{
    Current_Event_Type = EVENT_TIMELINE;
    for (int i = 0; i < GetCount(); ++i) {
        Current_Event_Number = m_steps[size_t(i)];
        if (!m_events[size_t(i)]->Compile()) return false;
    }
    return true;
}

// ---- The timeline table ----

namespace {

struct TimeLineSlot {
    std::unique_ptr<CTimeLine> timeline;
    std::string name;
};

std::vector<TimeLineSlot> g_TimeLines;

}  // namespace

void TimeLine_Init() { g_TimeLines.clear(); }

bool TimeLine_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    TimeLine_Init();
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    g_TimeLines.resize(list.Count());
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const uint32_t record = list.At(i);
        if (record == 0) continue;
        auto timeline = std::make_unique<CTimeLine>();
        if (!timeline->LoadFromChunk(file, record)) return false;
        const char* name = file.StringAt(record);
        if (file.Failed()) return false;
        g_TimeLines[i] = {std::move(timeline), name ? name : ""};
    }
    return true;
}

bool TimeLine_Prepare()
{
    for (int i = 0; i < TimeLine_Number(); ++i) {
        CTimeLine* timeline = g_TimeLines[size_t(i)].timeline.get();
        if (!timeline) continue;
        Current_Object = i;
        if (!timeline->Compile()) return false;
    }
    return true;
}

int TimeLine_Number() { return int(g_TimeLines.size()); }

bool TimeLine_Exists(int index)
{
    return index >= 0 && index < TimeLine_Number() && g_TimeLines[size_t(index)].timeline;
}

CTimeLine* TimeLine_Data(int index)
{
    return TimeLine_Exists(index) ? g_TimeLines[size_t(index)].timeline.get() : nullptr;
}

const char* TimeLine_Name(int index)
{
    return TimeLine_Exists(index) ? g_TimeLines[size_t(index)].name.c_str() : "<undefined>";
}

int TimeLine_Find(const char* name)
{
    if (!name) return -1;
    for (int i = 0; i < TimeLine_Number(); ++i)
        if (g_TimeLines[size_t(i)].timeline && g_TimeLines[size_t(i)].name == name) return i;
    return -1;
}

int TimeLine_Add() { return -1; }

bool TimeLine_Delete(int index)
{
    if (!TimeLine_Exists(index)) return false;
    g_TimeLines.erase(g_TimeLines.begin() + index);
    return true;
}
