// The event being run (set by the event dispatch before game code runs) and
// the readable names of event types and numbers.
#pragma once

// Event type of a time-line moment.
constexpr int EVENT_TIMELINE = 100000;

// The object index (or time-line index), the event type, the event number
// (for a time line the moment) and the 0-based action index; EventContext{} is
// outside any event.
struct EventContext {
    int Current_Object = 0;
    int Current_Event_Type = 0;
    int Current_Event_Number = 0;
    int Current_Action_Index = 0;
};
extern EventContext g_EventContext;

// Long and short display names, in one static buffer that the next call overwrites.
const char* Get_Event_Name(int type, int number);
const char* Get_Event_Name_Short(int type, int number);
