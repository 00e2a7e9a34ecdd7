// Timelines: moments, each a step number with one event that runs on an instance when
// its timeline position passes that step; the lookups the step uses; the table.
#pragma once

#include "foundation/game_file.h"

#include <cstdint>
#include <memory>
#include <vector>

class CEvent;

class CTimeLine {
public:
    CTimeLine();
    virtual ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    void Clear();
    // Reads the TMLN record at `record`: the name, the moment count, then a step and an
    // event record offset per moment. False when it does not fit the file.
    bool LoadFromChunk(const GameFileView& file, uint32_t record);
    int GetCount() const { return int(m_steps.size()); }
    // 0 outside 0..count-1.
    int GetStep(int index) const;
    // Null outside 0..count-1.
    CEvent* GetEvent(int index) const;
    // The first moment whose step is >= position; the count when there is none.
    int FindLarger(double position) const;
    // The last moment whose step is <= position; -1 when there is none.
    int FindSmaller(double position) const;
    // Removes the moment with exactly this step, if any.
    void DeleteMoment(int step);
    // Compiles every moment (event type 100000, number = the step); false at the first failure.
    bool Compile();

private:
    std::vector<std::unique_ptr<CEvent>> m_events;
    std::vector<int> m_steps;
    std::vector<std::unique_ptr<CEvent>> m_retired;  // events of removed moments
};

void TimeLine_Reset();
bool TimeLine_Load(GameFileView& file, uint32_t body, uint32_t size);
bool TimeLine_Prepare();
int TimeLine_Number();
bool TimeLine_Exists(int index);
CTimeLine* TimeLine_Data(int index);
// "<undefined>" when there is no such timeline.
const char* TimeLine_Name(int index);
int TimeLine_Find(const char* name);
// Timelines cannot be made at run time: always -1.
int TimeLine_Add();
// Removes the slot: later timelines move down one index. The timeline's moments stay
// valid until the table is emptied.
bool TimeLine_Delete(int index);
