// The timelines table, minimal: the TMLN chunk's records and names by slot.
#include "gamedata/timeline.h"

#include "gamedata/resource_lookup.h"

ResourceRecords g_TimeLineRecords;

void TimeLine_Init() { g_TimeLineRecords.Clear(); }
bool TimeLine_Load(GameFileView& file, uint32_t body, uint32_t size) { return g_TimeLineRecords.Load(file, body, size); }
int TimeLine_Number() { return g_TimeLineRecords.Number(); }
int TimeLine_Find(const char* name) { return g_TimeLineRecords.Find(name); }
bool TimeLine_Prepare() { return true; }
const char* TimeLine_Name(int index) { return g_TimeLineRecords.Name(index); }
